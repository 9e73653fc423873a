#include "src/social/SocialUi.h"

#include "engine/base/Log.h"
#include "engine/fs/FileUtils.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/scene/Node.h"
#include "engine/text/Label.h"
#include "src/app/GameManager.h"

namespace {
const char* const kTag = "SocialUi";

bool isFile(const std::string& image) {
    return engine::FileUtils::getInstance()->exists(image);
}
} // namespace

engine::Sprite* SocialUi::sprite(const std::string& image) {
    engine::Sprite* made =
        isFile(image) ? engine::Sprite::create(image) : engine::Sprite::createWithSpriteFrameName(image);
    if (made)
        return made;
    ENGINE_LOGW(kTag, "no image %s, an empty sprite stands in", image.c_str());
    return engine::Sprite::create();
}

engine::Scale9Sprite* SocialUi::scale9(const std::string& image, const engine::Size& size) {
    engine::Scale9Sprite* made =
        isFile(image) ? engine::Scale9Sprite::create(image) : engine::Scale9Sprite::createWithSpriteFrameName(image);
    if (!made) {
        ENGINE_LOGW(kTag, "no image %s, an empty nine-slice stands in", image.c_str());
        made = engine::Scale9Sprite::create();
    }
    if (size.width > 0 || size.height > 0)
        made->setPreferredSize(size);
    return made;
}

engine::Label* SocialUi::label(const std::string& text, float fontSize, const engine::Color3B& color) {
    engine::Label* made =
        engine::Label::createWithTTF(text, GameManager::getInstance()->getresPath() + kFont, fontSize);
    made->setTextColor(engine::Color4B(color, 255));
    return made;
}

bool SocialUi::isShown(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    return !node || node->isEffectivelyVisible();
}
