/*
 * Assembles the common window of the pops as a node tree: a root at the screen centre, the frame
 * picture on it, and icon, labels and buttons on the frame. build hands the root to the pop and
 * returns a PopFrame of plain pointers into that tree, which owns nothing and is usable only while
 * the tree lives. setTexts and addButton then work through those pointers, so build has to come
 * first.
 */
#include "src/ui/PopFrame.h"

#include "engine/base/Log.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/text/Label.h"
#include "src/ui/BasePop.h"
#include "src/ui/FrameSprite.h"

using namespace engine;

namespace {
constexpr int kFrameChildZ = 50;
constexpr float kButtonRowBelowCentre = 120.0f;
} // namespace

PopFrame PopFrame::build(BasePop* pop, const Size& frameSize) {
    pop->setTouchMode(Layer::TouchMode::AllAtOnce);
    pop->setTouchEnabled(true);
    const Size win = Director::getInstance()->getWinSize();
    const std::string font = gameFontFile();
    PopFrame frame;
    frame.rootNode = Node::create();
    frame.rootNode->setPosition(win.width / 2, win.height / 2);
    frame.bgSprite = Scale9Sprite::createWithSpriteFrameName("bg_prop.png");
    if (!frame.bgSprite) {
        ENGINE_LOGW("PopFrame", "frame image bg_prop.png missing; the window has no frame picture");
        // An empty sprite stands in for the picture, because everything below is sized by it and
        // attached to it.
        frame.bgSprite = Scale9Sprite::create();
    }
    frame.bgSprite->setPreferredSize(frameSize);
    // Read back from the sprite after sizing; the title, the content text and the button row are
    // placed from this size, measured from the frame's lower left corner.
    frame.bgSize = frame.bgSprite->getContentSize();
    frame.rootNode->addChild(frame.bgSprite);
    const float w = frame.bgSize.width;
    const float h = frame.bgSize.height;

    if (Sprite* icon = Sprite::createWithSpriteFrameName("icon_prompt.png")) {
        icon->setPosition(15, h - 15);
        frame.bgSprite->addChild(icon, kFrameChildZ);
    }
    frame.titleLabel = Label::createWithTTF("title", font, 28, Size::ZERO, TextHAlignment::CENTER, TextVAlignment::TOP);
    frame.titleLabel->setAnchorPoint(Vec2(0.5f, 0.5f));
    frame.titleLabel->setColor(Color3B(0, 0, 0));
    frame.titleLabel->setPosition(w / 2, h - 55);
    frame.bgSprite->addChild(frame.titleLabel, kFrameChildZ);

    // The text wraps 50 points short of the frame width, so a frame of 600 gives lines of at most
    // 550. The label hangs from its top edge at 70 above the centre and grows downwards. The
    // centre line of the buttons is 190 points below that edge whatever the frame height, which is
    // the room the content has.
    frame.contentLabel = Label::createWithTTF("content", font, 25, Size(frameSize.width - 50, frameSize.height),
                                              TextHAlignment::LEFT, TextVAlignment::TOP);
    frame.contentLabel->setAnchorPoint(Vec2(0.5f, 1.0f));
    frame.contentLabel->setColor(Color3B(0, 0, 0));
    frame.contentLabel->setPosition(w / 2 + 5, h / 2 + 70);
    frame.bgSprite->addChild(frame.contentLabel, kFrameChildZ);
    pop->setNode(frame.rootNode);
    return frame;
}

// Needs a frame from build; in a default-constructed one both labels are null.
void PopFrame::setTexts(const std::string& title, const std::string& content) const {
    titleLabel->setString(title);
    contentLabel->setString(content);
}

BaseButton* PopFrame::addButton(const std::string& image, int tag, float offsetX,
                                BaseButton::ClickCallback callback) const {
    BaseButton* button = BaseButton::createButton(ButtonType_Scale, image, "", std::move(callback));
    // Nothing has been added to the frame at this point, so callers must check the result before
    // using it.
    if (!button)
        return nullptr;
    button->setTag(tag);
    // In a frame of 600 x 400 an offset of -100 puts the button at (200, 80).
    button->setPosition(bgSize.width / 2 + offsetX, bgSize.height / 2 - kButtonRowBelowCentre);
    bgSprite->addChild(button, kFrameChildZ);
    return button;
}
