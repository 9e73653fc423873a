/*
 * Lays out one chat message as a bubble with a head, a name and a time, and answers presses on it.
 * setData starts the work: it keeps a copy of the message and has iniData build and size the
 * nodes, so the touch handlers have nothing to work on before it. Pressing a voice bubble starts
 * its clip through the chat service, whose end report restores the icon and may start a waiting
 * replay. A short press on the head asks the game handler for the player, and the matching reply
 * opens a card; a long one reveals the id label.
 */
#include "src/chat/InfoCell.h"

#include <cstdio>
#include <cstdlib>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/base/Log.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "engine/text/Label.h"
#include "proto/base.data.pb.h"
#include "proto/game.pb.h"
#include "src/app/TimeManager.h"
#include "src/home/HomeScene.h"
#include "src/social/BadgePop.h"
#include "src/social/SocialUi.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"

namespace {
const char* const kTag = "InfoCell";
const engine::Color3B kBlack(0, 0, 0);
const engine::Color3B kGray(128, 128, 128);
const engine::Color3B kCrimson(220, 20, 60);
const engine::Rect kBubbleInsets(40, 30, 1, 1);

// The leading decimal number of a text (an optional sign, then digits); 0 when it has none. Clamped to int.
long leadingNumber(const std::string& text) {
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return value;
}

engine::Label* systemLabel(const std::string& text, const char* font, float size, const engine::Color3B& color) {
    engine::Label* label = engine::Label::createWithSystemFont(text, font, size);
    label->setTextColor(engine::Color4B(color, 255));
    return label;
}
} // namespace

InfoCell* InfoCell::create() {
    return engine::createWithInit(new InfoCell);
}

InfoCell::InfoCell() {
    ManagerChat::getInstance()->registerChatListener(this);
    HandlerGame::getInstance()->registerListener(this);
}

InfoCell::~InfoCell() {
    // Either service may already be gone when the last cells are destroyed, so both are looked up
    // without assuming they exist.
    if (ManagerChat* chat = ManagerChat::getExisting())
        chat->relaseChatListener(this);
    if (HandlerGame* handler = HandlerGame::getExisting())
        handler->releaseListener(this);
}

bool InfoCell::init() {
    return engine::Node::init();
}

std::string InfoCell::headImageOf(const std::string& ext1) {
    const long number = leadingNumber(ext1) % kHeadCount;
    // A remainder keeps the sign of the number, so a negative one is moved up by kHeadCount before
    // 1 is added. The result runs from 1 to kHeadCount: remainder 6 gives chat_head_007.png, and a
    // text without a number gives chat_head_001.png.
    const int head = static_cast<int>(number < 0 ? number + kHeadCount : number) + 1;
    char name[32];
    std::snprintf(name, sizeof name, "chat_head_%03d.png", head);
    return name;
}

int InfoCell::playerIdOf(const std::string& ext1) {
    // Takes the part before the first dash: "1234-56" gives 1234. Without a dash the whole text is
    // used.
    const std::string first = ext1.substr(0, ext1.find('-'));
    const long value = leadingNumber(first);
    // 0 stands for no usable player; onTouchEnded sends no request for it.
    return value > 0 && value <= 0x7fffffffL ? static_cast<int>(value) : 0;
}

void InfoCell::setData(const ChatMsgInfo& info, InfoType type) {
    m_Info = info;
    infoType = type;
    // An own message takes the local player's role id, whatever the message carried. This has to
    // come before iniData, because both the head image and the id label are made from it.
    if (type == InfoType_Own)
        m_Info.ext1 = std::to_string(UserDB::getInstance()->getUserData(0)->getRoleId());
    headImage = headImageOf(m_Info.ext1);
    iniData(headImage.c_str());
}

// Builds the nodes around y = 0 with sizes taken from the real images and texts, then lifts them
// once the bubble's height is known. It adds a new set of nodes at each call.
void InfoCell::iniData(const char* headImageName) {
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    const float halfWidth = window.width / 2;
    const bool own = infoType == InfoType_Own;

    contentNode = engine::Node::create();
    contentNode->setPosition(20, -20);
    addChild(contentNode);

    head = SocialUi::sprite(headImageName);
    const engine::Size headSize = head->getContentSize();
    const float hw = headSize.width;
    const float hh = headSize.height;
    // Own messages have the head on the right, others at x = 0. With a window 1136 wide and a head
    // of 60, halfWidth is 568 and an own head sits at 568 - 60 - 20 = 488.
    const float hx = own ? halfWidth - hw - 20 : 0;
    head->setPosition(hx, 0);
    contentNode->addChild(head);

    const std::string name = own ? UserDB::getInstance()->getUserName() : m_Info.sendName;
    nameLabel = SocialUi::label(name, 20, kBlack);
    const engine::Size nameSize = nameLabel->getContentSize();
    const float nw = nameSize.width;
    const float nh = nameSize.height;
    contentNode->addChild(nameLabel);

    // A message without a time shows the current one.
    const std::string time = m_Info.time.empty() ? TimeManager::getInstance()->getCurDateTime() : m_Info.time;
    timeLabel = systemLabel(time, "Batang", 18, kGray);
    const float th = timeLabel->getContentSize().height;
    contentNode->addChild(timeLabel);
    if (own) {
        nameLabel->setAnchorPoint({1, 0.5f});
        nameLabel->setPosition(hx - hw / 2 - 20, nh);
        timeLabel->setAnchorPoint({1, 0.5f});
        // The name ends 20 from the head's edge and is nw wide, so this leaves 10 between the time
        // and the name. The other side keeps the same gap.
        timeLabel->setPosition(hx - hw / 2 - 30 - nw, th);
    } else {
        nameLabel->setAnchorPoint({0, 0.5f});
        nameLabel->setPosition(hw / 2 + 10, nh - 5);
        timeLabel->setAnchorPoint({0, 0.5f});
        timeLabel->setPosition(hw / 2 + nw + 20, th);
    }

    idLabel = systemLabel(m_Info.ext1, "Batang", 18, kCrimson);
    idLabel->setAnchorPoint({0, 0.5f});
    idLabel->setPosition(0, -15);
    idLabel->setVisible(false);
    // As a child of the head, the label moves along when the head is lifted below.
    head->addChild(idLabel, kIdLabelZ);

    // Both stay 0 for a text message, so the icon's share drops out of the width formulas below.
    float iw = 0;
    float ih = 0;
    if (isVoice()) {
        voiceIcon = SocialUi::sprite(own ? "voice_01.png" : "voice_02.png");
        voiceIcon->setScale(0.8f);
        voiceIconSize = voiceIcon->getContentSize();
        iw = voiceIconSize.width;
        ih = voiceIconSize.height;
    }

    // The text's one-line width first, then wrapped at the bubble's limit.
    textLabel = systemLabel(isVoice() ? m_Info.voiceText : m_Info.text, "Marker Felt", 20, kBlack);
    textLabel->setAnchorPoint({0, 1});
    const float oneLine = textLabel->getContentSize().width;
    // Room for the text after a head's width on both sides and the margins, cut to a whole number:
    // 568 - 120 - 70 = 378 in the example above.
    const float limit = static_cast<float>(static_cast<int>(halfWidth - 2 * hw - 70));
    textLabel->setWidth(limit);
    const engine::Size wrapped = textLabel->getContentSize();
    if (isVoice())
        textLabel->setWidth(limit - iw);
    // One line or little more gets a fixed height of 50; above 40 the bubble follows the text, so
    // 64 becomes 84.
    bubbleHeight = wrapped.height <= 40 ? 50 : wrapped.height + 20;
    // A short text gets a bubble to fit: a line of 100 in a label 378 wide makes 150 for a text
    // message. A line of 600 takes the full width, 568 - 120 - 30 = 418, which is the text limit
    // plus 40.
    bubbleWidth = oneLine < wrapped.width ? oneLine + 50 + iw / 2 : halfWidth - 2 * hw - 30;

    bubble = SocialUi::scale9(own ? "into_bg_03.png" : "into_bg_05.png");
    bubble->setCapInsets(kBubbleInsets);
    bubble->setPreferredSize(engine::Size(bubbleWidth, bubbleHeight));
    // The anchor is the top corner nearest the head, so the bubble grows downwards and away from
    // it. getMsgBgRect depends on this choice.
    bubble->setAnchorPoint(own ? engine::Vec2(1, 1) : engine::Vec2(0, 1));
    bubble->setPosition(own ? hx - hw / 2 - 20 : hw / 2 + 10, 0);
    contentNode->addChild(bubble);
    // Below zero for now; the lift adds bubbleHeight + 10. With nh = 24 and a height of 50 the
    // text's top goes from -22 to 38, that is 12 under the bubble's top.
    textLabel->setPosition(own ? 20 : iw + 20, -nh / 2 - 10);
    bubble->addChild(textLabel, 11);

    if (voiceIcon) {
        // This height already counts the bubble, so the icon is left out of the lift. The position
        // is kept because the playing animation is placed from it.
        voiceIconPosition = own ? engine::Vec2(hx - hw / 2 - iw - 20, bubbleHeight - ih / 2 + 10)
                                : engine::Vec2(2 * iw + 10, bubbleHeight - ih / 2 + 10);
        voiceIcon->setPosition(voiceIconPosition);
        contentNode->addChild(voiceIcon, 12);
    }

    const float rise = bubbleHeight + 10;
    // The text is lifted as well as its parent, because its offset was set in the bubble's own
    // coordinates and not in those of the content node.
    for (engine::Node* node : {static_cast<engine::Node*>(head), static_cast<engine::Node*>(nameLabel),
                               static_cast<engine::Node*>(timeLabel), static_cast<engine::Node*>(textLabel),
                               static_cast<engine::Node*>(bubble)})
        node->setPosition(node->getPosition() + engine::Vec2(0, rise));
    // A bubble of 50 with a head 60 high makes a cell of 50 + 30 + 10 = 90.
    setCellHeight(bubbleHeight + hh / 2 + 10);

    auto* listener = engine::EventListenerTouchOneByOne::create();
    // Touches are not swallowed, so a drag that starts on a message can still reach the scroll
    // view around it.
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) { return onTouchBegan(touch, event); };
    listener->onTouchMoved = [this](engine::Touch* touch, engine::Event* event) { onTouchMoved(touch, event); };
    listener->onTouchEnded = [this](engine::Touch* touch, engine::Event* event) { onTouchEnded(touch, event); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, bubble);
}

// ---- touches ----

engine::Rect InfoCell::getMsgBgRect() const {
    // Measured from the bubble's anchor, to match convertToNodeSpaceAR. An own bubble of 150 by 50
    // covers x from -150 to 0 and y from -50 to 0; the other side covers x from 0 to 150.
    return infoType == InfoType_Own ? engine::Rect(-bubbleWidth, -bubbleHeight, bubbleWidth, bubbleHeight)
                                    : engine::Rect(0, -bubbleHeight, bubbleWidth, bubbleHeight);
}

engine::Rect InfoCell::getHeadRect() const {
    const engine::Size size = head ? head->getContentSize() : engine::Size();
    return engine::Rect(-size.width / 2, -size.height / 2, size.width, size.height);
}

bool InfoCell::canPlay() const {
    if (m_Info.text.empty())
        return false;
    // For a voice message, text holds the reference to the clip and voiceText the words shown. An
    // own clip needs only a reference, while another player's must also pass the address check.
    return infoType == InfoType_Own || ManagerChat::isVoiceAddress(m_Info.text);
}

bool InfoCell::onTouchBegan(engine::Touch* touch, engine::Event* event) {
    (void)event;
    // Before setData there is no bubble, and a hidden cell must not react.
    if (!bubble || !isEffectivelyVisible())
        return false;
    if (isVoice() && getMsgBgRect().containsPoint(bubble->convertToNodeSpaceAR(touch->getLocation()))) {
        bubblePressed = true;
        return true;
    }
    if (getHeadRect().containsPoint(head->convertToNodeSpaceAR(touch->getLocation()))) {
        headPressed = true;
        // The count starts again with the press and the timer adds one each second, so it holds
        // the whole seconds the head has been held.
        longPressCount = 0;
        schedule(&InfoCell::updateCaluteTimes, 1.0f);
        return true;
    }
    return false;
}

void InfoCell::onTouchMoved(engine::Touch* touch, engine::Event* event) {
    (void)touch;
    (void)event;
}

void InfoCell::onTouchEnded(engine::Touch* touch, engine::Event* event) {
    (void)event;
    const engine::Vec2 where = touch->getLocation();
    if (isVoice() && bubblePressed && getMsgBgRect().containsPoint(bubble->convertToNodeSpaceAR(where))) {
        ManagerChat* chat = ManagerChat::getInstance();
        if (!canPlay()) {
            ENGINE_LOGW(kTag, "no clip this device can play (%zu bytes of reference)", m_Info.text.size());
        } else if (chat->getCurIsPlayVoice()) {
            // Set before stopVoice, so the flag is already there if the end is reported during
            // that call. This branch also runs when the clip playing is this cell's own, which
            // then starts over.
            replay = true;
            chat->stopVoice();
        } else {
            chat->playVoice(m_Info.text);
            createPlayVoiceAction();
        }
    }
    // Stopped wherever the finger is lifted, otherwise the count would go on after the press.
    unschedule(&InfoCell::updateCaluteTimes);
    if (headPressed) {
        if (longPressCount < kLongPressSeconds) {
            const int id = playerIdOf(m_Info.ext1);
            if (id >= 1) {
                // Noted before the request goes out, so onPlayerInfo can recognise the reply.
                awaitingUid = id;
                HandlerGame::getInstance()->requestFindPlayerInfo(id);
            }
        } else if (getHeadRect().containsPoint(head->convertToNodeSpaceAR(where))) {
            idLabel->setVisible(true);
        }
        longPressCount = 0;
    }
    bubblePressed = false;
    headPressed = false;
}

void InfoCell::updateCaluteTimes(float dt) {
    (void)dt;
    ++longPressCount;
}

// ---- voice ----

void InfoCell::createPlayVoiceAction() {
    // A running animation is kept, so a second start cannot leave one behind that nothing removes.
    if (!isVoice() || playing)
        return;
    const bool own = infoType == InfoType_Own;
    playing = engine::Armature::create(own ? "wx_xinhao2" : "wx_xinhao");
    // Without the animation the clip still plays, and only the picture stays still.
    if (!playing) {
        ENGINE_LOGW(kTag, "no playing animation, the icon stays");
        return;
    }
    playing->getAnimation()->play("wait", -1, 1);
    playing->setPosition(voiceIconPosition + engine::Vec2(own ? -2.f : 3.f, -2));
    playing->setScale(0.8f);
    contentNode->addChild(playing, 12);
    // Hidden and not removed, because onPlayVoiceEnd shows it again.
    if (voiceIcon)
        voiceIcon->setVisible(false);
}

void InfoCell::onPlayVoiceEnd() {
    if (!isVoice())
        return;
    // A cell that was not playing has no animation to remove. When clip A plays and B is pressed,
    // A loses its animation here, while B finds its replay flag set and starts shortly after.
    if (playing) {
        playing->removeFromParent();
        playing = nullptr;
    }
    if (voiceIcon)
        voiceIcon->setVisible(true);
    // The short delay starts the next clip after this end report has been handled, not from inside
    // it.
    if (replay)
        scheduleOnce(&InfoCell::playVoice, 0.05f);
}

void InfoCell::playVoice(float dt) {
    (void)dt;
    ManagerChat::getInstance()->playVoice(m_Info.text);
    createPlayVoiceAction();
    // Cleared so that the normal end of this clip does not start it again.
    replay = false;
}

// ---- card ----

void InfoCell::onPlayerInfo(protodata::PlayerInfoResponse* response) {
    // Every reply reaches every cell: take only the one for the player this cell asked for.
    if (awaitingUid == 0 || !response || !response->has_playerinfo() || response->playerinfo().uid() != awaitingUid)
        return;
    // Cleared before the success test, so a refused request ends the wait too and a later reply
    // for that player opens no card unless the head is pressed again.
    awaitingUid = 0;
    if (response->issuccess() != 1 || !homeScene)
        return;
    BadgePop* card = BadgePop::create();
    if (!card)
        return;
    card->show(homeScene, PopAction_Scale);
    card->initView(&response->playerinfo());
}
