/*
 * Shows the messages of the current chat channel as a scrolling stack of cells and sends typed
 * text or held-button voice through the chat managers. Messages arrive through the listener
 * methods, become cells in cellMap, and refreshInfoLayer places them by key, with key 0 at the
 * top. Sent texts wait in pendingTexts until the library echoes them or reports a failure; both
 * are matched by order alone, so each text must be queued and taken exactly once. Voice input runs
 * from touch to timer to ManagerChat, and lifting the finger ends it.
 */
#include "src/chat/ChatRoomScene.h"

#include "engine/actions/IntervalActions.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/Log.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/ScrollView.h"
#include "src/app/GameManager.h"
#include "src/chat/InfoCell.h"
#include "src/chat/ManagerFriendChat.h"
#include "src/home/HomeScene.h"
#include "src/social/SocialUi.h"
#include "src/store/LoginDB.h"
#include "src/store/TextDB.h"
#include "src/store/UserDB.h"
#include "src/ui/BaseButton.h"

namespace {
const char* const kTag = "ChatRoomScene";
const char* const kSendName = "sendMsg";
const char* const kSwitchName = "switchoverInput";

std::string armatureFile(const char* name) {
    return GameManager::getInstance()->getresPath() + "animation/" + name + ".ExportJson";
}
} // namespace

ChatRoomScene* ChatRoomScene::create() {
    return engine::createWithInit(new ChatRoomScene);
}

ChatRoomScene::ChatRoomScene() {
    // The manager is given this raw pointer, so the destructor has to take it back before the
    // object goes away.
    ManagerChat::getInstance()->registerChatListener(this);
    engine::ArmatureDataManager* armatures = engine::ArmatureDataManager::getInstance();
    armatures->addArmatureFileInfo(armatureFile("wx_xinhao"));
    armatures->addArmatureFileInfo(armatureFile("wx_xinhao2"));
}

ChatRoomScene::~ChatRoomScene() {
    // Asks only for a manager that already exists, so that destroying this layer during shutdown
    // does not depend on one being there.
    if (ManagerChat* chat = ManagerChat::getExisting())
        chat->relaseChatListener(this);
    engine::ArmatureDataManager* armatures = engine::ArmatureDataManager::getInstance();
    armatures->removeArmatureFileInfo(armatureFile("wx_xinhao"));
    armatures->removeArmatureFileInfo(armatureFile("wx_xinhao2"));
}

bool ChatRoomScene::init() {
    if (!engine::Layer::init())
        return false;
    initView();
    return true;
}

// Gives the starting size of the message area, for example 480 by 428 in a 960 by 640 window. It
// reads windowSize, so initView must have set that first.
engine::Size ChatRoomScene::getResetContentSize() const {
    return engine::Size(windowSize.width / 2, windowSize.height * 0.7f - 20);
}

void ChatRoomScene::initView() {
    // Comes first because getResetContentSize, called further down, works from this member.
    windowSize = engine::Director::getInstance()->getWinSize();
    const float W = windowSize.width;
    const float H = windowSize.height;

    inputBar = engine::Node::create();
    inputBar->setPosition(0, -10);
    addChild(inputBar, 5);

    switchButton = BaseButton::createButton(ButtonType_Scale, "voice_input.png", "",
                                            [this](engine::Ref* sender) { btnClick(sender); });
    switchButton->setName(kSwitchName);
    switchButton->setScale(GameManager::getInstance()->getWinScale());
    const engine::Size switchSize = switchButton->getBtnSize();
    switchButton->setPosition(switchSize.width / 2 + 5, switchSize.height - 10);

    sendButton = BaseButton::createButton(ButtonType_Scale, "send_ico.png", "",
                                          [this](engine::Ref* sender) { btnClick(sender); });
    sendButton->setName(kSendName);
    const engine::Size sendSize = sendButton->getBtnSize();

    // The field takes what the two buttons leave of the left half: with W 960 and buttons 60 wide
    // it gets 480 - 40 - 60 - 60 = 320.
    const engine::Size fieldSize(W / 2 - 40 - sendSize.width - switchSize.width, 59);
    engine::Scale9Sprite* barBackground = SocialUi::scale9("bubble_small_.png", engine::Size(550, 80));
    barBackground->setPosition(barBackground->getContentSize().width / 2 + 5, fieldSize.height - 5);
    inputBar->addChild(barBackground);
    inputBar->addChild(switchButton, 2);

    fieldBackground = SocialUi::scale9("ranking_bg.png", fieldSize);
    fieldBackground->setPosition(fieldSize.width / 2 + 10 + switchSize.width, fieldSize.height - 5);
    inputBar->addChild(fieldBackground, 1);
    // Placed from the field's right edge, so it follows the field's width. In the example above
    // the field's centre is at 230 and its edge at 390, which puts the button's centre at 390 + 30
    // + 10 = 430.
    sendButton->setPosition(fieldBackground->getPosition().x + fieldSize.width / 2 + sendSize.width / 2 + 10, 55);
    inputBar->addChild(sendButton, 2);

    editBox = engine::EditBox::create(engine::Size(fieldSize.width - 10, fieldSize.height - 15),
                                      SocialUi::scale9("white.png"));
    editBox->setFontColor(engine::Color3B(0, 0, 0));
    editBox->setReturnType(engine::EditBox::KeyboardReturnType::DONE);
    editBox->setPosition(fieldSize.width / 2, fieldSize.height / 2);
    fieldBackground->addChild(editBox, 10);

    const engine::Size holdSize(W / 2 - 20 - sendSize.width - switchSize.width, 65);
    holdButton = SocialUi::scale9("btn_start_record.png", holdSize);
    holdButton->setAnchorPoint({0.5f, 0.5f});
    holdButton->setPosition(holdSize.width / 2 + 10 + 1.5f * switchSize.width, holdSize.height - 10);
    // Text entry is the opening mode; switchInput swaps this button with the field and the send
    // button.
    holdButton->setVisible(false);
    engine::Sprite* talk = SocialUi::sprite("btn_talk_txt.png");
    talk->setPosition(holdSize.width / 2, holdSize.height / 2);
    holdButton->addChild(talk, 10);
    inputBar->addChild(holdButton, 2);

    contentLayer = engine::Layer::create();
    contentLayer->setContentSize(getResetContentSize());
    // The view stays 415 high while contentLayer inside it grows with the messages, which is what
    // makes the list scroll.
    scrollView = engine::ScrollView::create(engine::Size(W / 2, 415), contentLayer);
    scrollView->setDirection(engine::ScrollView::Direction::VERTICAL);
    scrollView->setPosition(0, 90);
    scrollView->setContentOffset(engine::Vec2(0, 0));
    addChild(scrollView, 1);

    recordIndicator = SocialUi::sprite("voice_front.png");
    recordIndicator->setScale(0.8f);
    recordIndicator->setPosition(W / 4, H / 2);
    recordIndicator->setVisible(false);
    engine::Sprite* back = SocialUi::sprite("voice_back.png");
    const engine::Size front = recordIndicator->getContentSize();
    back->setPosition(front.width / 2, front.height / 2);
    // The ring turns without end, but as a child it is seen only while recordIndicator is visible,
    // so no touch handler has to start or stop it.
    back->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.0f, 360)));
    recordIndicator->addChild(back, -1);
    addChild(recordIndicator, 20);

    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) { return onTouchBegan(touch, event); };
    listener->onTouchMoved = [this](engine::Touch* touch, engine::Event* event) { onTouchMoved(touch, event); };
    listener->onTouchEnded = [this](engine::Touch* touch, engine::Event* event) { onTouchEnded(touch, event); };
    // The listener hangs on holdButton, although the handlers belong to this layer and test the
    // button's area themselves.
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, holdButton);
}

// ---- showing ----

void ChatRoomScene::removeInfoList() {
    if (!contentLayer)
        return;
    contentLayer->removeAllChildren();
    // cellMap holds plain pointers to the cells just removed, so it must be emptied in the same
    // step; a later layout would otherwise walk over dead cells. Clearing heldList also lets the
    // next history list in.
    heldList.clear();
    cellMap.clear();
    // refreshInfoLayer only ever enlarges the content, so this is where the height of a long
    // conversation is given up again.
    contentLayer->setContentSize(getResetContentSize());
    scrollView->setContentOffset(engine::Vec2(0, 0), false);
    refreshInfoLayer();
}

// Makes one cell and files it under the given key, which must be free, since an occupied key would
// lose its cell from the layout. Nothing is placed here: the caller runs refreshInfoLayer once
// after its last cell.
void ChatRoomScene::addCell(const ChatMsgInfo& info, int own, int position) {
    InfoCell* cell = InfoCell::create();
    if (!cell)
        return;
    cell->setHomeScene(homeScene);
    cell->setData(info, own ? InfoType_Own : InfoType_Other);
    cellMap[position] = cell;
    contentLayer->addChild(cell);
}

// Replaces whatever is shown, unlike onReceiveHistoryMsgInfo, which gives way to a list already
// held.
void ChatRoomScene::setChatInfoVec(const std::vector<ChatMsgInfo>& list) {
    removeInfoList();
    fillList(list);
}

void ChatRoomScene::fillList(const std::vector<ChatMsgInfo>& list) {
    heldList = list;
    // The sender id of a message is decimal text, so the own id is turned into text once for the
    // comparisons below.
    const std::string ownId = std::to_string(ManagerChat::getInstance()->getYYUserId());
    const int n = static_cast<int>(list.size());
    // The list comes newest first and the keys run the other way: of three messages the first gets
    // key 2 and the last key 0, so the newest stands at the bottom, where live messages are added
    // too.
    for (int i = 0; i < n; ++i)
        addCell(list[i], list[i].sendId == ownId ? 1 : 0, n - 1 - i);
    refreshInfoLayer();
}

// Counts a gap for each cell, the last included. Cells of 50, 60 and 70 with a gap of, say, 10
// make 210.
float ChatRoomScene::getInfoContentAllHeight() const {
    float sum = 0;
    for (const auto& entry : cellMap)
        sum += entry.second->getCellHeight() + kCellGap;
    return sum;
}

// Stacks the cells downwards in key order, first making the content high enough. A short stack
// hangs from the top of the existing area; a taller one sets the new height. With the 210 from
// above, in content no higher than that, the cells land at y 160, 90 and 10, leaving one gap below
// the last. The scroll offset is left as it is.
void ChatRoomScene::refreshInfoLayer() {
    if (!contentLayer)
        return;
    const float stack = getInfoContentAllHeight();
    const engine::Size size = contentLayer->getContentSize();
    float top = size.height;
    if (size.height <= stack) {
        contentLayer->setContentSize(engine::Size(size.width, stack));
        top = stack;
    }
    float y = top;
    bool first = true;
    for (const auto& entry : cellMap) {
        InfoCell* cell = entry.second;
        y -= cell->getCellHeight() + (first ? 0 : kCellGap);
        first = false;
        cell->setPosition(20, y);
    }
}

// Adds a cell at the end of the map while holding its size to the limit, whose sign is ignored. At
// limit 3, adding D to 0:A, 1:B, 2:C drops A and gives 0:B, 1:C, 2:D. Keys must run from 0 without
// holes. Only the map changes: the cells' parent and positions are the caller's concern.
void ChatRoomScene::managerInfoMap(InfoCell* cell, int limit) {
    const size_t bound = static_cast<size_t>(limit < 0 ? -limit : limit);
    if (cellMap.size() < bound) {
        cellMap[static_cast<int>(cellMap.size())] = cell;
        return;
    }
    // The shifted map is built apart and swapped in, since keys of a std::map cannot be changed in
    // place.
    std::map<int, InfoCell*> moved;
    for (const auto& entry : cellMap) {
        if (entry.first > 0)
            moved[entry.first - 1] = entry.second;
    }
    moved[static_cast<int>(moved.size())] = cell;
    cellMap.swap(moved);
}

// ---- sending ----

void ChatRoomScene::warn(int textId) {
    // The dialog belongs to the home scene; without one the warning is dropped silently.
    if (homeScene)
        homeScene->showDialog(TextDB::getInstance()->getStringById(textId));
}

// Looks for each mask word anywhere in the text, with exact letter case, so the word "bad" also
// stops "badge".
bool ChatRoomScene::detectionOfIllegalCharacters(const std::string& text) const {
    for (const std::string& word : LoginDB::getInstance()->getMaskWordVec()) {
        // An empty word would match every text.
        if (!word.empty() && text.find(word) != std::string::npos)
            return true;
    }
    return false;
}

// Checks the field's text, sends it through the manager of the current channel and remembers it
// until its echo or failure comes back.
void ChatRoomScene::sendText() {
    const std::string text = editBox->getText();
    if (text.empty()) {
        warn(kEmptyText);
        return;
    }
    // Emptied before the checks, so a text with a forbidden word does not stay in the field; only
    // a refused send puts the text back.
    editBox->setText("");
    if (detectionOfIllegalCharacters(text)) {
        warn(kIllegalText);
        return;
    }
    const ChatSourceType source = ManagerChat::getInstance()->getCurChatSourceType();
    bool sent = false;
    if (source == ChatSource_Private) {
        // IM user ids of partners start at 1, so a smaller value means that no friend is chosen.
        if (ManagerFriendChat::getInstance()->getCurChatYYUid() < 1) {
            warn(kNoFriendText);
            return;
        }
        sent = ManagerFriendChat::getInstance()->sendMsgInfo(text);
    } else if (source == ChatSource_Room) {
        sent = ManagerChat::getInstance()->sendMsgInfo(text);
    }
    // Only an accepted text is queued. Queuing a refused one would shift the order, and each later
    // echo would show the text before its own.
    if (sent)
        pendingTexts.push_back(text);
    else
        editBox->setText(text);
}

void ChatRoomScene::switchInput() {
    voiceMode = !voiceMode;
    inputMode = voiceMode ? 1 : 0;
    // The icon shows the mode the next press leads to, not the one now active.
    switchButton->setButtonImg(voiceMode ? "text_input.png" : "voice_input.png", "");
    fieldBackground->setVisible(!voiceMode);
    sendButton->setVisible(!voiceMode);
    holdButton->setVisible(voiceMode);
}

// Both buttons share this handler and are told apart by the names given in initView, so a renamed
// button would stop reacting.
void ChatRoomScene::btnClick(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node)
        return;
    if (node->getName() == kSendName)
        sendText();
    else if (node->getName() == kSwitchName)
        switchInput();
}

// ---- hold to talk ----

engine::Rect ChatRoomScene::getBtnInputVoiceRect() const {
    // convertToNodeSpaceAR measures from the anchor, here the button's middle, so the rectangle is
    // centred on zero: a size of 200 by 65 covers -100 to 100 and -32.5 to 32.5.
    const engine::Size size = holdButton->getContentSize();
    return engine::Rect(-size.width / 2, -size.height / 2, size.width, size.height);
}

// Decides whether a touch starts a hold. Returning false gives up the touch, and its moves and end
// are then not delivered here.
bool ChatRoomScene::onTouchBegan(engine::Touch* touch, engine::Event* event) {
    (void)event;
    if (isPrivate() && homeScene && voiceMode && ManagerFriendChat::getInstance()->getCurChatYYUid() < 1) {
        warn(kNoFriendText);
        return false;
    }
    if (!voiceMode || !holdButton->isEffectivelyVisible() ||
        !getBtnInputVoiceRect().containsPoint(holdButton->convertToNodeSpaceAR(touch->getLocation())))
        return false;
    // Counting starts afresh for each hold, with a tick every 0.1 seconds.
    holdTicks = 0;
    schedule(&ChatRoomScene::updateTime, 0.1f);
    holdButton->setScale(0.8f);
    recordIndicator->setVisible(true);
    return true;
}

// Delays recording until the button has been held for kRecordTicks ticks; if that were 5,
// recording would start after about half a second. A shorter tap thus records nothing.
void ChatRoomScene::updateTime(float dt) {
    (void)dt;
    if (++holdTicks < kRecordTicks)
        return;
    // Stopped before recording starts, so that one hold starts it only once.
    unschedule(&ChatRoomScene::updateTime);
    holdTicks = 0;
    ManagerChat::getInstance()->startRecordVoice(ChatSource_Room);
}

void ChatRoomScene::onTouchMoved(engine::Touch* touch, engine::Event* event) {
    (void)touch;
    (void)event;
    // Moving changes nothing: a finger that slides off the button keeps the hold going until it is
    // lifted.
    ENGINE_LOGD(kTag, "hold moved at tick %d", holdTicks);
}

// Undoes what onTouchBegan set up and ends the recording. Stopping the timer keeps a short tap
// from starting a recording after the finger is gone; stopRecordVoice is called after such a tap
// too.
void ChatRoomScene::onTouchEnded(engine::Touch* touch, engine::Event* event) {
    (void)touch;
    (void)event;
    recordIndicator->setVisible(false);
    holdButton->setScale(1.0f);
    unschedule(&ChatRoomScene::updateTime);
    holdTicks = 0;
    ManagerChat::getInstance()->stopRecordVoice();
}

// ---- chat ----

void ChatRoomScene::onReceiveHistoryMsgInfo(std::vector<ChatMsgInfo> list) {
    // A list already held wins, so a late or repeated history answer does not add its messages a
    // second time.
    if (!heldList.empty())
        return;
    // The front entry is the newest, so its index and source are the ones confirmed as read, and
    // only for a private partner with a real id.
    if (!list.empty() && isPrivate() && list.front().peerYYUid >= 1)
        ManagerFriendChat::getInstance()->affirmInfoByYYUID(list.front().peerYYUid, list.front().index,
                                                            list.front().source);
    fillList(list);
}

// Shows one live message below the others, after sorting out private messages of other
// conversations and giving own messages their local name and text.
void ChatRoomScene::onReceiveNewMsgInfo(ChatMsgInfo info, int own) {
    const bool ownText = own != 0 && info.type == InfoContent_Text;
    if (isPrivate()) {
        ManagerFriendChat* friends = ManagerFriendChat::getInstance();
        if (info.peerYYUid != friends->getCurChatYYUid()) {
            // Another conversation's message; an own text's echo still takes its waiting text.
            if (ownText && !pendingTexts.empty())
                pendingTexts.pop_front();
            return;
        }
        // Reached only for the conversation on screen, so messages of other partners are not
        // confirmed here.
        friends->affirmReceiveInfo(info.index, info.source);
    }
    if (own != 0) {
        info.sendName = UserDB::getInstance()->getUserName();
        if (ownText && !pendingTexts.empty()) {
            // The echo shows the text as the player typed it, taken from the front because echoes
            // are expected in sending order.
            info.text = pendingTexts.front();
            pendingTexts.pop_front();
        }
    }
    // Keys run from 0, so the map's size is the next free one: with keys 0 to 4 the new cell gets
    // 5 and lands at the bottom.
    addCell(info, own, static_cast<int>(cellMap.size()));
    refreshInfoLayer();
}

void ChatRoomScene::onSendMsgFailed(ChatMsgInfo info, ChatSourceType source) {
    // Failures of the other channel, of voice messages or with nothing waiting leave the queue and
    // the field untouched.
    if (source != ManagerChat::getInstance()->getCurChatSourceType() || info.type != InfoContent_Text ||
        pendingTexts.empty())
        return;
    // The text goes back into the field, unless the player has typed something new meanwhile.
    const std::string text = pendingTexts.front();
    // Taken out even when the field is in use and the text is not restored, so that the queue
    // stays in step with later echoes.
    pendingTexts.pop_front();
    if (editBox->getText().empty())
        editBox->setText(text);
}
