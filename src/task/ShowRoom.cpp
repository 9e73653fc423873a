/*
 * Builds, animates and closes a reward window whose pieces sit in three groups: heading, content
 * and OK button. The container nodes carry the movement, while the groups list the drawn pieces
 * that fade. Opening fills in the texts and the reward row first, because the layout is computed
 * from the height of the wrapped text. The flags opened and closing let one OK tap through, which
 * runs the end callback, plays the exit and removes the window from its parent.
 */
#include "src/task/ShowRoom.h"

#include <cstdlib>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/text/Label.h"
#include "src/figure/SkeletonDataPro.h"
#include "src/store/TextDB.h"
#include "src/store/UserDB.h"
#include "src/ui/BaseButton.h"
#include "src/ui/FrameSprite.h"

using engine::Label;
using engine::Size;
using engine::Vec2;

namespace {

const char* const kTag = "ShowRoom";
const engine::Color4B kInk(10, 10, 10, 255);
const engine::Rect kBubbleInsets(20, 10, 2, 2);

Label* label(const std::string& text, float size, const Vec2& anchor, const Vec2& position,
             const Size& dimensions = Size::ZERO, engine::TextHAlignment align = engine::TextHAlignment::CENTER) {
    Label* made = gameTextLabel(text, size, kInk, anchor, dimensions, align);
    made->setPosition(position);
    return made;
}

// The piece at `index` of a ","-joined text, empty pieces kept; past the end, the empty text.
std::string pieceAt(const std::string& text, size_t index) {
    // Each round moves start just behind the next comma. For "100,0,5,0" and index 2, start goes
    // from 0 to 4 to 6, the next comma is at 7, and the result is "5".
    size_t start = 0;
    for (size_t i = 0; i < index; ++i) {
        start = text.find(',', start);
        if (start == std::string::npos)
            return "";
        ++start;
    }
    const size_t end = text.find(',', start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

} // namespace

ShowRoom* ShowRoom::create() {
    return engine::createWithInit(new ShowRoom());
}

bool ShowRoom::init() {
    if (!engine::Node::init())
        return false;
    setPosition(engine::Director::getInstance()->getWinSize().width, 0);
    TextDB* texts = TextDB::getInstance();

    headNode = engine::Node::create();
    addChild(headNode, 3);
    engine::Scale9Sprite* headBubble = frameScale9("bubble_small.png", kBubbleInsets);
    headBubble->setPreferredSize(Size(350, 72));
    headBubble->setAnchorPoint(Vec2(1, 0.5f));
    headNode->addChild(headBubble);
    Label* heading = label(texts->getStringById(kHeadingText), 22, Vec2(0, 0.5f), Vec2(-330, 0));
    headNode->addChild(heading, 10);
    headGroup = {headBubble, heading};

    contentNode = engine::Node::create();
    addChild(contentNode, 1);
    contentBubble = frameScale9("bubble_small.png", kBubbleInsets);
    contentBubble->setPreferredSize(Size(520, 300));
    // Anchored at its top right corner, so the height set later in runOpening extends the bubble
    // downwards and leaves its top edge in place.
    contentBubble->setAnchorPoint(Vec2(1, 1));
    contentNode->addChild(contentBubble);
    titleLabel = label(texts->getStringById(kTitleText), 20, Vec2(0, 0.5f), Vec2(-425, -25));
    contentNode->addChild(titleLabel);
    // The width is fixed at 390 and the height left at 0, so the text wraps and the label grows
    // with it; runOpening measures that height.
    contentLabel = label("content", 18, Vec2(0, 1), Vec2(-425, -55), Size(390, 0), engine::TextHAlignment::LEFT);
    contentNode->addChild(contentLabel);
    engine::Sprite* star = frameSprite("ico_bmoor.png");
    star->setPosition(-472, -43);
    contentNode->addChild(star);
    contentGroup = {contentBubble, titleLabel, contentLabel, star};

    okButton = BaseButton::createButton(ButtonType_Gray, "btn_list1.png", "",
                                        [this](engine::Ref* sender) { okHandle(sender); });
    if (!okButton)
        return false;
    engine::Sprite* okPicture = okButton->getButtonSpriteBg();
    // Shifts the button left by half its picture, so a picture 100 wide gives x = -50. Without a
    // picture x stays 0.
    const float okX = okPicture ? -okPicture->getContentSize().width / 2 : 0;
    okButton->setPosition(okX, 106);
    addChild(okButton, 2);
    // The text hangs on the picture or, failing that, on the button itself; either way it moves
    // along with okButton.
    Label* ok = label("OK", 18, Vec2(1, 0.5f), Vec2(50, 0));
    (okPicture ? static_cast<engine::Node*>(okPicture) : okButton)->addChild(ok);
    buttonGroup = {ok};
    if (okPicture)
        buttonGroup.push_back(okPicture);
    return true;
}

// ---- opening ------------------------------------------------------------------------------------

void ShowRoom::openShowRoom(const std::string& title, const std::string& content, const std::string& rewardText) {
    // The text has to be in place before runOpening measures it, and the reward row has to exist
    // by then so that its icons are hidden and faded with the rest of the content.
    titleLabel->setString(title);
    contentLabel->setString(content);
    if (!rewardText.empty())
        buildRewardRow(rewardText);
    runOpening();
}

// Walks the four positions and makes an item for each usable value. Items close up over gaps
// because made counts items, not positions: "100,0,5,0" puts money at x = 47 and stamina at x =
// 137.
void ShowRoom::buildRewardRow(const std::string& text) {
    rewardRow = engine::Node::create();
    rewardRow->setPosition(-450, -260);
    contentNode->addChild(rewardRow);
    const int gender = UserDB::getInstance()->getUserData()->getGender();
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    int made = 0;
    for (size_t i = 0; i < 4; ++i) {
        // strtol stops at the first character that is no digit, so "12x" counts as 12 and an empty
        // piece as 0.
        const int value = static_cast<int>(std::strtol(pieceAt(text, i).c_str(), nullptr, 10));
        if (value == 0)
            continue;
        const bool clothing = i == 3;
        std::string iconName;
        switch (i) {
        case 0:
            iconName = "ico_money.png";
            reward.money = value;
            break;
        case 1:
            iconName = "ico_kv.png";
            reward.kValue = value;
            break;
        case 2:
            iconName = "ico_stamina.png";
            reward.stamina = value;
            break;
        default:
            iconName = SkeletonDataPro::getInstance()->getClotingDataById(value, gender).icon;
            break;
        }
        // Tested before made is raised, so a left-out piece of clothing takes no place in the row.
        if (clothing && (iconName.empty() || !frames->hasSpriteFrame(iconName))) {
            ENGINE_LOGW(kTag, "no icon for clothing %d, the reward row leaves it out", value);
            continue;
        }
        engine::Node* item = engine::Node::create();
        item->setPosition(47.f + 90.f * static_cast<float>(made++), 0);
        engine::Sprite* icon = frameSprite(iconName);
        icon->setScale(clothing ? 0.4f : 0.8f);
        item->addChild(icon);
        // The clothing piece holds an id rather than an amount, so its label reads "+1".
        Label* amount = label("+" + std::to_string(clothing ? 1 : value), 18, Vec2(0.5f, 0.5f), Vec2(30, -15));
        amount->setTextColor(engine::Color4B(200, 0, 0, 255));
        item->addChild(amount);
        icon->setOpacity(0);
        amount->setOpacity(0);
        // Joining contentGroup is what makes the row's pieces fade in and out with the content;
        // rewardRow itself only moves with contentNode.
        contentGroup.push_back(icon);
        contentGroup.push_back(amount);
        rewardRow->addChild(item);
    }
}

// Makes a separate action for each node, since a running action belongs to one target. Without a
// delay the bare fade runs at once.
void ShowRoom::fadeGroup(const Group& group, float delay, bool in) {
    for (engine::Node* node : group) {
        engine::FiniteTimeAction* fade =
            in ? static_cast<engine::FiniteTimeAction*>(engine::FadeIn::create(0.2f)) : engine::FadeOut::create(0.2f);
        node->runAction(delay > 0 ? engine::Sequence::create(engine::DelayTime::create(delay), fade) : fade);
    }
}

void ShowRoom::runOpening() {
    for (const Group* group : {&headGroup, &contentGroup, &buttonGroup})
        for (engine::Node* node : *group)
            node->setOpacity(0);
    // Everything below is placed from this whole-number text height. With h = 100 the heading ends
    // at y = 420, the content at 372, the bubble is 226 high and the reward row sits at -192,
    // which is 34 above the bubble's lower edge.
    const float h = static_cast<float>(static_cast<int>(contentLabel->getBoundingBox().size.height));

    headNode->setPosition(0, 80);
    // The heading rises for 0.3 s, rests for 0.8 s and moves on at 1.1 s, just when the content
    // starts to move and fade in.
    headNode->runAction(engine::Sequence::create(engine::MoveTo::create(0.3f, Vec2(0, 160)),
                                                 engine::DelayTime::create(0.8f),
                                                 engine::MoveTo::create(0.2f, Vec2(0, h + 320))));
    fadeGroup(headGroup, 0, true);

    contentNode->setPosition(0, 150);
    contentNode->runAction(
        engine::Sequence::create(engine::DelayTime::create(1.1f), engine::MoveTo::create(0.2f, Vec2(0, h + 272))));
    fadeGroup(contentGroup, 1.1f, true);
    contentBubble->setPreferredSize(Size(contentBubble->getContentSize().width, h + 126));

    const float okX = okButton->getPositionX();
    okButton->setPosition(okX, 180);
    // The flag is raised by the last step of the sequence, so OK works only once the button has
    // reached its final place.
    okButton->runAction(engine::Sequence::create(engine::DelayTime::create(1.6f),
                                                 engine::MoveTo::create(0.2f, Vec2(okX, 104)),
                                                 engine::CallFunc::create([this] { opened = true; })));
    fadeGroup(buttonGroup, 1.6f, true);

    // Replaces the provisional position from buildRewardRow, now that the text height is known.
    if (rewardRow)
        rewardRow->setPosition(-450, -92 - h);
}

// ---- closing ------------------------------------------------------------------------------------

void ShowRoom::okHandle(engine::Ref* sender) {
    (void)sender;
    if (!opened || closing)
        return;
    // Set before the callback runs, so a tap or a nested call during it cannot start a second
    // closing.
    closing = true;
    runClosing();
}

void ShowRoom::runClosing() {
    // Holds a reference for the rest of the method, because the callback may drop the last one
    // held elsewhere.
    engine::RefPtr<ShowRoom> keep(this);
    if (endCallback)
        endCallback(this, 1);
    headNode->runAction(
        engine::Sequence::create(engine::DelayTime::create(0.1f), engine::MoveBy::create(0.2f, Vec2(0, 40))));
    fadeGroup(headGroup, 0.1f, false);
    contentNode->runAction(
        engine::Sequence::create(engine::DelayTime::create(0.25f), engine::MoveBy::create(0.2f, Vec2(0, 40))));
    fadeGroup(contentGroup, 0.25f, false);
    // The button group leaves last and so carries the removal: the heading is done after 0.3 s,
    // the content after 0.45 s and the button after 0.6 s.
    okButton->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.4f), engine::MoveBy::create(0.2f, Vec2(0, 40)), engine::CallFunc::create([this] {
            // Keeps the show alive through stage 2 and its own removal. The callback runs first,
            // while the show still has its parent.
            engine::RefPtr<ShowRoom> self(this);
            if (endCallback)
                endCallback(this, 2);
            removeFromParentAndCleanup(true);
        })));
    fadeGroup(buttonGroup, 0.4f, false);
}
