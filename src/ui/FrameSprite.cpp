#include "src/ui/FrameSprite.h"

#include "engine/base/Log.h"
#include "engine/gfx/Sprite.h"
#include "engine/text/Label.h"
#include "src/app/GameManager.h"

engine::Sprite* frameSprite(const std::string& frameName) {
    if (engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frameName))
        return sprite;
    ENGINE_LOGW("FrameSprite", "no sprite frame %s; an empty sprite stands in", frameName.c_str());
    return engine::Sprite::create();
}

std::string gameFontFile() {
    return GameManager::getInstance()->getresPath() + "fonts/fangzhengzhjt.ttf";
}

engine::Label* gameLabel(const std::string& text, float size, const engine::Color3B& color,
                         const engine::Vec2& anchor) {
    engine::Label* label = engine::Label::createWithTTF(text, gameFontFile(), size);
    label->setColor(color);
    label->setAnchorPoint(anchor);
    return label;
}
