/*
 * Builds one contestant card as a node tree and refills it in place. init() creates the children
 * with placeholder contents, and setInfo later redresses the same figure and rewrites the same
 * labels, so a card can be reused for one record after another. The setters use those children
 * directly and therefore need a successful init() first. A tap on the vote button goes through
 * voteHandler, which is looked up at tap time, so setBtnVote can supply the handler after the
 * button exists.
 */
#include "src/social/FashionWeekPeople.h"

#include <cstdio>
#include <string>

#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/text/Label.h"
#include "src/scenery/AutoPeople.h"
#include "src/social/SocialUi.h"
#include "src/store/TextDB.h"
#include "src/store/UserDB.h"
#include "src/ui/BaseButton.h"
#include "src/ui/FrameSprite.h"

namespace {
constexpr int kCaptionText = 235;

// The longest int has 11 characters, so the name needs at most 24 bytes with its terminator and
// fits the buffer.
std::string badgeImage(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "fashion_%d.png", number);
    return name;
}

engine::Label* cardLabel(const std::string& text, float size, const engine::Color4B& color, bool outline) {
    engine::Label* label = engine::Label::createWithTTF(text, gameFontFile(), size);
    label->setTextColor(color);
    if (outline)
        label->enableOutline(color, 1);
    label->setHorizontalAlignment(engine::TextHAlignment::LEFT);
    // Anchored at the left middle, so a longer name or vote count grows to the right from its
    // fixed x.
    label->setAnchorPoint(engine::Vec2(0, 0.5f));
    return label;
}
} // namespace

FashionWeekPeople* FashionWeekPeople::create() {
    return engine::createWithInit(new FashionWeekPeople);
}

bool FashionWeekPeople::init() {
    if (!Node::init())
        return false;
    UserData* own = UserDB::getInstance()->getUserData();
    figure = AutoPeople::create();
    if (!figure)
        return false;
    // The player's own clothes and gender dress the figure until setInfo brings a record.
    figure->initPeople(own->getclothes(), own->getGender() == 0 ? UserSkeletonModel::Man : UserSkeletonModel::Lady);
    figure->setScale(0.9f);
    addChild(figure);

    nameBox = SocialUi::sprite("fashion_box.png");
    nameBox->setPosition(130, 300);
    addChild(nameBox);
    badge = SocialUi::sprite(badgeImage(1));
    badge->setPosition(55, 182);
    nameBox->addChild(badge);
    const engine::Color4B cyan(89, 236, 241, 255);
    nameLabel = cardLabel("玩家昵称七个", 22, cyan, true);
    nameLabel->setPosition(18, 127);
    nameBox->addChild(nameLabel, 10);
    engine::Label* caption =
        cardLabel(TextDB::getInstance()->getStringById(kCaptionText), 20, engine::Color4B(255, 255, 255, 255), false);
    caption->setPosition(18, 95);
    nameBox->addChild(caption, 10);
    votesLabel = cardLabel("0", 20, engine::Color4B(255, 255, 255, 255), false);
    votesLabel->setPosition(18, 65);
    nameBox->addChild(votesLabel, 10);

    voteButton = BaseButton::createButton(ButtonType_Scale, "fashion_btn4.png", "", [this](engine::Ref* sender) {
        // Calling an empty std::function throws, so a tap before setBtnVote is ignored.
        if (voteHandler)
            voteHandler(sender);
    });
    voteButton->setTag(1);
    voteButton->setPosition(110, 200);
    voteButton->setVisible(false);
    addChild(voteButton, 10);
    return true;
}

void FashionWeekPeople::setInfo(const protodata::PlayerDataPro& record) {
    const bool man = record.sex() == 0;
    figure->initPeople(record.clothes(), man ? UserSkeletonModel::Man : UserSkeletonModel::Lady);
    // Set in both cases because cards are reused: a woman shown after a man must return from -10
    // to 0.
    figure->setPositionY(man ? -10.0f : 0.0f);
    nameLabel->setString(record.playname());
    votesLabel->setString(std::to_string(record.fashionweekticks()));
}

void FashionWeekPeople::setBtnVote(int number, std::function<void(engine::Ref*)> handler) {
    voteHandler = std::move(handler);
    voteButton->setTag(number);
    // The badge keeps its present picture when the frame cache has no frame of that name.
    if (engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(badgeImage(number)))
        badge->setSpriteFrame(frame);
}

void FashionWeekPeople::setVote(bool flag) {
    voteButton->setVisible(flag);
}

void FashionWeekPeople::setShow123(bool flag) {
    badge->setVisible(flag);
}
