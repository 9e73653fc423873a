/*
 * Turns image names and texts into ready-made nodes for the social screens. Sprites and
 * nine-slices share one lookup, isFile, and fall back to an empty node; tabButton and pager are
 * put together from the simpler builders. The nodes come back without a parent, so the caller has
 * to place and add them.
 */
#include "src/social/SocialUi.h"

#include "engine/base/Log.h"
#include "engine/fs/FileUtils.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Node.h"
#include "engine/text/Label.h"
#include "src/ui/BaseButton.h"
#include "src/ui/FrameSprite.h"

namespace {
const char* const kTag = "SocialUi";

// Decides between the two kinds of image name. When a file and a sprite frame share a name, the
// file wins.
bool isFile(const std::string& image) {
    return engine::FileUtils::getInstance()->exists(image);
}
} // namespace

engine::Sprite* SocialUi::sprite(const std::string& image) {
    engine::Sprite* made =
        isFile(image) ? engine::Sprite::create(image) : engine::Sprite::createWithSpriteFrameName(image);
    // Null here means either a missing frame or a file that exists but could not be loaded; both
    // end in the empty sprite.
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
    // The default size of 0 by 0 skips this and leaves the natural size. One positive side is
    // enough to apply both, so 200 by 0 sets a height of 0.
    if (size.width > 0 || size.height > 0)
        made->setPreferredSize(size);
    return made;
}

engine::Label* SocialUi::label(const std::string& text, float fontSize, const engine::Color3B& color) {
    engine::Label* made = engine::Label::createWithTTF(text, gameFontFile(), fontSize);
    made->setTextColor(engine::Color4B(color, 255));
    return made;
}

// The action is taken by value and moved on, so each button holds its own copy; pager relies on
// this to give one action to both arrows.
BaseButton* SocialUi::button(const std::string& image, int tag, Action action) {
    BaseButton* made = BaseButton::createButton(ButtonType_Scale, image, "", std::move(action));
    made->setTag(tag);
    return made;
}

BaseButton* SocialUi::tabButton(const std::string& image, const std::string& caption, int tag, Action action) {
    BaseButton* made = button(image, tag, std::move(action));
    engine::Sprite* label = sprite(caption);
    const engine::Size size = made->getBtnSize();
    // The caption is placed in the button's own coordinates: on a button of 120 by 40 it sits at
    // 60, 20.
    label->setPosition(size.width / 2, size.height / 2);
    made->addChild(label, 1);
    return made;
}

SocialUi::Pager SocialUi::pager(const std::string& text, const Action& changePage) {
    Pager made;
    made.node = engine::Node::create();
    made.up = button("upRank.png", kPageUpTag, changePage);
    made.up->setScale(1.3f);
    made.up->setPosition(0, 40);
    made.node->addChild(made.up, 5);
    made.down = button("downRank.png", kPageDownTag, changePage);
    made.down->setScale(1.3f);
    made.down->setPosition(0, -40);
    made.node->addChild(made.down, 5);
    engine::LayerColor* box = engine::LayerColor::create(engine::Color4B(255, 255, 255, 255), 60, 30);
    // The box is 60 by 30, so this offset centres it on the node's origin, between the arrows at
    // 40 and -40. The label's 30, 15 is the middle of the box and so falls on that origin too.
    box->setPosition(-30, -15);
    made.node->addChild(box, 10);
    made.label = label(text, 18, engine::Color3B(180, 20, 20));
    made.label->setPosition(30, 15);
    box->addChild(made.label);
    return made;
}

bool SocialUi::isShown(engine::Ref* sender) {
    // The cast gives null for a null sender as well, which therefore counts as shown.
    auto* node = dynamic_cast<engine::Node*>(sender);
    return !node || node->isEffectivelyVisible();
}
