/*
 * Creates sprites and labels for the UI with shared defaults. The sprite helpers replace a missing
 * frame with an empty object and log a warning, so callers can position or attach the result
 * without a null check. Both label helpers take their font from gameFontFile, so a change there
 * reaches them together.
 */
#include "src/ui/FrameSprite.h"

#include "engine/base/Log.h"
#include "engine/core/Rect.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/text/Label.h"
#include "src/app/GameManager.h"

engine::Sprite* frameSprite(const std::string& frameName) {
    if (engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frameName))
        return sprite;
    ENGINE_LOGW("FrameSprite", "no sprite frame %s; an empty sprite stands in", frameName.c_str());
    return engine::Sprite::create();
}

engine::Scale9Sprite* frameScale9(const std::string& frameName, const engine::Rect& insets) {
    if (engine::Scale9Sprite* sprite = engine::Scale9Sprite::createWithSpriteFrameName(frameName, insets))
        return sprite;
    ENGINE_LOGW("FrameSprite", "no sprite frame %s; an empty nine-slice stands in", frameName.c_str());
    return engine::Scale9Sprite::create();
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

// Unlike gameLabel, this sets the text colour, with alpha, instead of the node colour, and lays
// the text out in a box of the given dimensions, starting from its top.
engine::Label* gameTextLabel(const std::string& text, float size, const engine::Color4B& ink,
                             const engine::Vec2& anchor, const engine::Size& dimensions, engine::TextHAlignment align) {
    engine::Label* label =
        engine::Label::createWithTTF(text, gameFontFile(), size, dimensions, align, engine::TextVAlignment::TOP);
    label->setTextColor(ink);
    label->setAnchorPoint(anchor);
    return label;
}
