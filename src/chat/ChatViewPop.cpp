/*
 * Builds the window's frame, panels and buttons, then swaps what fills the right panel: a message
 * view, the friend search, or nothing. Button taps arrive in btnCallBack and touched list cells in
 * friendAndRoomCellCallBack; both remove what must go before creating what comes next, because the
 * create methods leave an existing view alone. A null chatRoom or search pointer means that view
 * is not shown, and the handlers rely on it. init has to run before setHomeScene, since the
 * message view is added to a panel that initView makes.
 */
#include "src/chat/ChatViewPop.h"

#include "engine/base/Log.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/ui/TableViewCell.h"
#include "proto/base.data.pb.h"
#include "src/app/GameManager.h"
#include "src/chat/ChatRoomScene.h"
#include "src/chat/FriendAndRoomLayer.h"
#include "src/chat/ManagerChat.h"
#include "src/chat/ManagerFriendChat.h"
#include "src/chat/SearchFriendLayer.h"
#include "src/home/HomeScene.h"
#include "src/social/SocialUi.h"
#include "src/store/TextDB.h"
#include "src/ui/BaseButton.h"

namespace {
const char* const kTag = "ChatViewPop";
const engine::Size kFrameSize(1020, 573);
const engine::Size kLeftSize(410, 510);
const engine::Size kRightSize(560, 510);
const engine::Rect kFrameInsets(35, 35, 1, 1);
const engine::Rect kPanelInsets(22, 24, 1, 1);

// The inset rectangle marks a 1 by 1 middle that stretches, so the border drawn in the image keeps
// its width at the preferred size.
engine::Scale9Sprite* panel(const char* image, const engine::Size& size, const engine::Rect& insets) {
    engine::Scale9Sprite* made = SocialUi::scale9(image);
    made->setCapInsets(insets);
    made->setPreferredSize(size);
    return made;
}
} // namespace

ChatViewPop* ChatViewPop::create() {
    return engine::createWithInit(new ChatViewPop);
}

ChatViewPop::ChatViewPop() {
    GameManager::getInstance()->setCurOpenChat(true);
}

ChatViewPop::~ChatViewPop() {
    // Both stores are checked for null, so the window can still be destroyed after either of them
    // has gone.
    if (GameManager* manager = GameManager::getExisting())
        manager->setCurOpenChat(false);
    if (ManagerFriendChat* friends = ManagerFriendChat::getExisting())
        friends->setShownChatYYUid(0);
}

bool ChatViewPop::init() {
    if (!BasePop::init())
        return false;
    if (!content) {
        content = engine::Node::create();
        setNode(content);
    }
    initView();
    return true;
}

void ChatViewPop::initView() {
    // Positions are measured from the window's centre: left is -510 and bottom is -286.5, and
    // their negatives are the right and top edges.
    const float left = -kFrameSize.width / 2;
    const float bottom = -kFrameSize.height / 2;
    engine::Scale9Sprite* frame = panel("bar_bk.png", kFrameSize, kFrameInsets);
    content->addChild(frame);

    leftPanel = panel("chat_bg.png", kLeftSize, kPanelInsets);
    leftPanel->setAnchorPoint({0, 0});
    leftPanel->setPosition(left + 10, bottom + 10);
    content->addChild(leftPanel, 1);
    rightPanel = panel("chat_bg.png", kRightSize, kPanelInsets);
    rightPanel->setAnchorPoint({0, 0});
    // Works out to x = 510 - 30 - 560 = -80. The left panel ends at -500 + 410 = -90, which leaves
    // a gap of 10 between the two.
    rightPanel->setPosition(-left - 30 - kRightSize.width, bottom + 10);
    content->addChild(rightPanel, 1);

    auto click = [this](engine::Ref* sender) { btnCallBack(sender); };
    BaseButton* close = BaseButton::createButton(ButtonType_Scale, "btn_close.png", "", click);
    close->setTag(kCloseTag);
    const engine::Size closeSize = close->getBtnSize();
    close->setPosition(-left - closeSize.width / 2, -bottom - closeSize.height / 2);
    content->addChild(close, 5);

    // The middle of the strip above the panels: their top is at -286.5 + 10 + 510 = 233.5, and
    // half of the remaining 43 puts the buttons at 255.
    const float stripY = bottom + 10 + kLeftSize.height + (kFrameSize.height - 20 - kLeftSize.height) / 2;
    friendTab = BaseButton::createButton(ButtonType_Scale, "chat_friend_01.png", "", click);
    friendTab->setTag(kFriendTabTag);
    // The tabs sit at one quarter and three quarters of the left panel's width, x = -397.5 and
    // -192.5.
    friendTab->setPosition(left + 10 + kLeftSize.width / 4, stripY);
    content->addChild(friendTab, 5);
    roomTab = BaseButton::createButton(ButtonType_Scale, "chat_room_02.png", "", click);
    roomTab->setTag(kRoomTabTag);
    roomTab->setPosition(left + 10 + kLeftSize.width * 3 / 4, stripY);
    content->addChild(roomTab, 5);

    BaseButton* searchButton =
        BaseButton::createScale9Button("ico_search_bg.png", "ico_search_bg.png", engine::Size(160, 44),
                                       engine::Size(160, 44), ButtonType_Scale, click);
    searchButton->setTag(kSearchTag);
    searchButton->setContent(TextDB::getInstance()->getStringById(kSearchText));
    searchButton->setTailImg("ico_search.png", 1.0f);
    searchButton->setPosition(rightPanel->getPosition().x + 100, stripY);
    content->addChild(searchButton, 5);

    listLayer = FriendAndRoomLayer::create();
    listLayer->setPosition(0, 5);
    listLayer->setBtnCallBack([this](engine::Ref* cell) { friendAndRoomCellCallBack(cell); });
    // The list has no table yet, so false makes it build one. The call also sets the current chat
    // source to the room, which matches the tab images chosen above.
    listLayer->setRoomListData(false);
    leftPanel->addChild(listLayer, 2);
}

void ChatViewPop::setHomeScene(HomeScene* scene) {
    // Stored first, because initInfoList creates the message view and hands it this scene.
    homeScene = scene;
    initInfoList();
}

void ChatViewPop::initInfoList() {
    createChatRoomScene();
    // The room is row 0 of the list, so touching that row while the room shows counts as a repeat
    // and is ignored.
    shownCellIndex = 0;
    if (chatRoom)
        chatRoom->setChatInfoVec(ManagerChat::getInstance()->getChatMsgInfoVec());
}

void ChatViewPop::setShownFriend(int yyuid) {
    ManagerFriendChat::getInstance()->setShownChatYYUid(yyuid);
}

// ---- right side ----

void ChatViewPop::createChatRoomScene() {
    // Keeps a view that is already there. Code that wants a fresh one calls removeChatRoomScene
    // first.
    if (chatRoom)
        return;
    chatRoom = ChatRoomScene::create();
    if (!chatRoom)
        return;
    chatRoom->setHomeScene(homeScene);
    chatRoom->setAnchorPoint({0, 0});
    rightPanel->addChild(chatRoom, kRightZ);
}

void ChatViewPop::removeChatRoomScene() {
    if (!chatRoom)
        return;
    chatRoom->removeFromParent();
    // The panel's tree owned the view, so the pointer must not outlive the removal; null also lets
    // the next create call make a new one.
    chatRoom = nullptr;
}

void ChatViewPop::createSearchFriendLayer() {
    if (search)
        return;
    search = SearchFriendLayer::create();
    if (!search)
        return;
    search->setPosition(220, 430);
    search->setHomeScene(homeScene);
    rightPanel->addChild(search, kRightZ);
}

void ChatViewPop::removeSearchFriendLayer() {
    if (!search)
        return;
    search->removeFromParent();
    search = nullptr;
}

// ---- buttons and cells ----

void ChatViewPop::btnCallBack(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node)
        return;
    ManagerChat* chat = ManagerChat::getInstance();
    switch (node->getTag()) {
    case kFriendTabTag:
        // The right side stays empty until a friend is touched. shownCellIndex keeps its old value
        // here, which does no harm because a null chatRoom lets any row through in
        // friendAndRoomCellCallBack.
        removeSearchFriendLayer();
        removeChatRoomScene();
        friendTab->setButtonImg("chat_friend_02.png", "");
        roomTab->setButtonImg("chat_room_01.png", "");
        chat->setCurChatSourceType(ChatSource_Private);
        listLayer->setFriendListData(true);
        setShownFriend(0);
        break;
    case kRoomTabTag:
        // The view is rebuilt even if the room already shows, so its input mode and waiting texts
        // start from their defaults.
        removeChatRoomScene();
        removeSearchFriendLayer();
        createChatRoomScene();
        friendTab->setButtonImg("chat_friend_01.png", "");
        roomTab->setButtonImg("chat_room_02.png", "");
        chat->setCurChatSourceType(ChatSource_Room);
        listLayer->setRoomListData(true);
        shownCellIndex = 0;
        setShownFriend(0);
        if (chatRoom)
            chatRoom->setChatInfoVec(chat->getChatMsgInfoVec());
        break;
    case kSearchTag:
        removeChatRoomScene();
        createSearchFriendLayer();
        // No conversation is visible during a search, so the store must not go on treating the
        // last friend's messages as seen.
        setShownFriend(0);
        break;
    case kCloseTag:
        // The window does not close itself: without a callback this button does nothing.
        if (buttonCallback)
            buttonCallback(node);
        break;
    default:
        break;
    }
}

void ChatViewPop::friendAndRoomCellCallBack(engine::Ref* sender) {
    auto* cell = dynamic_cast<engine::TableViewCell*>(sender);
    if (!cell)
        return;
    const int idx = static_cast<int>(cell->getIdx());
    ENGINE_LOGI(kTag, "------cell idx=%d", idx);
    // A repeat is ignored only while a message view exists. After a search opened from row 2,
    // touching row 2 again passes this test and brings the conversation back.
    if (chatRoom && idx == shownCellIndex)
        return;
    removeSearchFriendLayer();
    shownCellIndex = idx;
    // Moving from one friend to another reuses the view; setChatInfoVec below replaces its
    // content.
    createChatRoomScene();
    if (!chatRoom)
        return;
    ManagerChat* chat = ManagerChat::getInstance();
    if (chat->getCurChatSourceType() != ChatSource_Private) {
        chatRoom->setChatInfoVec(chat->getChatMsgInfoVec());
        return;
    }
    ManagerFriendChat* friends = ManagerFriendChat::getInstance();
    // The list hands the chosen friend to the private store before it calls back, so this is
    // already that friend's conversation. The local vector keeps the reference to its newest
    // message valid during the call below.
    const std::vector<ChatMsgInfo> conversation = friends->getCurChatP2PMsgVec();
    chatRoom->setChatInfoVec(conversation);
    FriendAndRoomLayer::Friend chosen = listLayer->getCurPlayerData();
    setShownFriend(chosen ? chosen->yyuid() : 0);
    // With 0 or 1 messages held, the stored ones are requested. From 2 on, the front message,
    // which is the newest, supplies the peer, index and source to affirm, provided its peer id is
    // above 0.
    if (conversation.size() < 2) {
        // The chosen friend's stored messages: the live friend list may have changed since it was shown.
        if (chosen)
            friends->cloudMsgResq(chosen->yyuid(), ManagerFriendChat::kP2PSource);
    } else if (conversation.front().peerYYUid > 0) {
        const ChatMsgInfo& newest = conversation.front();
        friends->affirmInfoByYYUID(newest.peerYYUid, newest.index, newest.source);
    }
}
