/*
 * Drives the chat window as a player would: a tap on the top bar opens it, and taps inside it move
 * between the room, the friends and the search. Scripted results of the voice library and replies
 * of a fake game server come back through the real managers, and the checks read both ends: the
 * requests sent and the cells, marks and warnings shown. Order matters: history and echo scripts
 * are set before the login that sets them off, and frames have to run between a tap and its
 * effect. The window, the bar and the tests share the same manager singletons.
 */
#include "src/chat/ChatViewPop.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/gfx/Image.h"
#include "engine/gfx/ScreenCapture.h"
#include "engine/gfx/SpriteFrame.h"
#include "engine/gfx/Texture2D.h"
#include "engine/text/Label.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/TableView.h"
#include "engine/ui/TableViewCell.h"
#include "proto/base.data.pb.h"
#include "proto/game.pb.h"
#include "src/app/GameManager.h"
#include "src/chat/ChatRoomScene.h"
#include "src/chat/FriendAndRoomLayer.h"
#include "src/chat/InfoCell.h"
#include "src/chat/SearchFriendLayer.h"
#include "src/home/TopBar.h"
#include "src/store/FriendDB.h"
#include "src/ui/BaseButton.h"
#include "tests/src/chat/ChatUiFixture.h"

namespace chat_test {
namespace {

// The level is derived from the uid, so records differ without one more argument: uid 1201 gives
// 1201 % 30 = 1 and uid 1234 gives 4.
protodata::PlayerDataPro player(int uid, int yyuid, const std::string& name) {
    protodata::PlayerDataPro record;
    record.set_uid(uid);
    record.set_yyuid(yyuid);
    record.set_playname(name);
    record.set_lv(uid % 30);
    return record;
}

class ChatViewPopTest : public ChatUiTest {
protected:
    // The base set-up has to run first, because it creates the home scene the bar is attached to.
    // Ann is listed before Bo and the tests rely on that order: cell 0 of the friend list is Ann
    // (IM id 601), cell 1 is Bo (602).
    void SetUp() override {
        ChatUiTest::SetUp();
        ann = player(1201, 601, "Ann");
        bo = player(1202, 602, "Bo");
        FriendDB::getInstance()->setPlayerFriendDataProVec({&ann, &bo});
        bar = TopBar::create();
        bar->sethomeScene(home);
        bar->setPosition(0, winSize().height); // its origin at the top-left corner, as on the home scene
        home->addChild(bar, 40);
    }

    // Goes through the bar's button instead of creating the window directly, so the bar holds the
    // window and can be asked for it. The bar returns null while no window is open.
    ChatViewPop* open() {
        tapNode(bar->getChatButton());
        runFrames(20); // the entrance
        return bar->getChatViewPop();
    }
    FriendAndRoomLayer* list(ChatViewPop* pop) { return pop->getListLayer(); }
    void tapCell(ChatViewPop* pop, int idx) {
        // A failed assertion leaves this helper but not the calling test, which runs on. The point
        // (200, 50) is in the cell's own coordinates and is converted because the tap is made in
        // world coordinates.
        engine::TableViewCell* cell = list(pop)->getTable()->cellAtIndex(idx);
        ASSERT_NE(cell, nullptr);
        tap(cell->convertToWorldSpace(engine::Vec2(200, 50)));
    }
    void friendTab(ChatViewPop* pop) { tapNode(pop->getFriendTab()); }
    // The content of a cell is a child tagged with the cell's own index, and the icons are
    // children of that, hence two lookups. Null comes back when the table gives no cell for idx;
    // the tests call isVisible on the result directly, so idx has to name a cell that is present.
    engine::Node* cellIcon(ChatViewPop* pop, int idx, int tag) {
        engine::TableViewCell* cell = list(pop)->getTable()->cellAtIndex(idx);
        return cell ? cell->getChildByTag(idx)->getChildByTag(tag) : nullptr;
    }
    // A private message of a friend, received now.
    void receive(int fromImId, uint32_t index, const std::string& text) {
        // The sender's name and the time are fixed because the tests here tell messages apart by
        // IM id, index and text.
        deliver(yvcmd::kPrivateModule, yvcmd::kPrivateMessage,
                VoiceScript::privateMessage(index, fromImId, "someone", text, 1767225600));
    }

    // Members and not locals of SetUp, because the friend database is given their addresses.
    protodata::PlayerDataPro ann;
    protodata::PlayerDataPro bo;
    TopBar* bar = nullptr;
};

TEST_F(ChatViewPopTest, OpensOnTheRoomWithItsHistoryAndClosesThroughTheBar) {
    // Scripted before the login, since entering the room is what requests the history. The three
    // messages come back as three cells below.
    VoiceScript::history({VoiceScript::historyPage(100, 3)});
    loginToRoom();
    // Leaves the manager on the private channel, so the check for the room further down proves
    // that opening the window resets it.
    ManagerChat::getInstance()->setCurChatSourceType(ChatSource_Private); // the friend tab was open last time
    ChatViewPop* pop = open();
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(ManagerChat::getInstance()->getCurChatSourceType(), ChatSource_Room);
    EXPECT_TRUE(GameManager::getInstance()->getCurOpenChat());
    EXPECT_TRUE(list(pop)->isRoomMode());
    ASSERT_NE(pop->getChatRoomScene(), nullptr);
    EXPECT_EQ(pop->getChatRoomScene()->getCellMap().size(), 3u);

    tapNode(bar->getChatButton()); // one window at a time
    EXPECT_EQ(all<ChatViewPop>().size(), 1u);

    tapNode(byTag(ChatViewPop::kCloseTag, pop));
    runFrames(2);
    EXPECT_EQ(bar->getChatViewPop(), nullptr);
    EXPECT_TRUE(all<ChatViewPop>().empty());
    EXPECT_FALSE(GameManager::getInstance()->getCurOpenChat());
}

TEST_F(ChatViewPopTest, FriendWithFewMessagesIsFetchedOnceForTheChosenFriend) {
    loginToRoom();
    ChatViewPop* pop = open();
    friendTab(pop);
    EXPECT_EQ(list(pop)->getSelectedIndex(), -1);
    EXPECT_EQ(pop->getChatRoomScene(), nullptr) << "nothing shows until a friend is chosen";
    // The live friend list changes after the tab was shown: the fetch is still for the chosen friend.
    protodata::PlayerDataPro cy = player(1203, 603, "Cy");
    // The live list now holds Cy alone at index 0, while cell 1 on the screen is still Bo. Looking
    // the tapped index up in the live list would run past its end; the 602 expected below comes
    // from the friends the tab was filled with.
    FriendDB::getInstance()->setPlayerFriendDataProVec({&cy});
    tapCell(pop, 1);
    tapCell(pop, 1); // the same cell again changes nothing
    const std::vector<VoiceSend> fetches = VoiceSdk::sendsOf(yvcmd::kCloudModule, yvcmd::kOfflineRequest);
    ASSERT_EQ(fetches.size(), 1u);
    EXPECT_EQ(fetches[0].request.getUint32(2), 602u);
    EXPECT_EQ(ManagerFriendChat::getInstance()->getCurChatYYUid(), 602);
    EXPECT_EQ(pop->getShownCellIndex(), 1);
}

TEST_F(ChatViewPopTest, FriendWithAConversationIsConfirmedOnlyWhenUnread) {
    loginToRoom();
    ManagerFriendChat* friends = ManagerFriendChat::getInstance();
    // Both messages arrive before any window exists, so the count of 2 is kept by the friend
    // manager and not by a view.
    receive(601, 7, "one");
    receive(601, 8, "two");
    ASSERT_EQ(friends->getUnReadInfo(601).unReadNum, 2);
    ChatViewPop* pop = open();
    friendTab(pop);
    EXPECT_TRUE(cellIcon(pop, 0, FriendAndRoomLayer::kNewInfoTag)->isVisible());
    tapCell(pop, 0);
    EXPECT_FALSE(cellIcon(pop, 0, FriendAndRoomLayer::kNewInfoTag)->isVisible());
    EXPECT_TRUE(cellIcon(pop, 0, FriendAndRoomLayer::kFriendInfoTag)->isVisible());
    // Two stored messages are enough to show the conversation without asking the cloud for more,
    // in contrast to the friend with no messages in the test above.
    EXPECT_TRUE(VoiceSdk::sendsOf(yvcmd::kCloudModule, yvcmd::kOfflineRequest).empty());
    std::vector<VoiceSend> confirms = VoiceSdk::sendsOf(yvcmd::kCloudModule, yvcmd::kReadConfirm);
    ASSERT_EQ(confirms.size(), 1u);
    EXPECT_EQ(confirms[0].request.getInteger(1), 8); // the newest
    EXPECT_EQ(friends->getUnReadInfo(601).unReadNum, 0);
    EXPECT_EQ(pop->getChatRoomScene()->getCellMap().size(), 2u);
    EXPECT_FALSE(bar->isUnreadMarkShown());

    // Back to the room and to the same friend: nothing unread, nothing confirmed again.
    tapNode(pop->getRoomTab());
    friendTab(pop);
    tapCell(pop, 0);
    // The recorded sends add up over the whole test, so a size of 1 still means the first
    // confirmation and no second one.
    EXPECT_EQ(VoiceSdk::sendsOf(yvcmd::kCloudModule, yvcmd::kReadConfirm).size(), 1u);
}

TEST_F(ChatViewPopTest, AnotherFriendsMessageIsCountedOnceAndMarksItsCell) {
    loginToRoom();
    ChatViewPop* pop = open();
    friendTab(pop);
    tapCell(pop, 0); // Ann's conversation shows
    // Bo is not the chosen friend, so his message stays unread: his cell swaps the friend icon for
    // the new-message icon and the bar gets its mark.
    receive(602, 3, "from Bo");
    EXPECT_EQ(ManagerFriendChat::getInstance()->getUnReadInfo(602).unReadNum, 1);
    EXPECT_TRUE(cellIcon(pop, 1, FriendAndRoomLayer::kNewInfoTag)->isVisible());
    EXPECT_FALSE(cellIcon(pop, 1, FriendAndRoomLayer::kFriendInfoTag)->isVisible());
    EXPECT_TRUE(bar->isUnreadMarkShown());

    receive(601, 4, "from Ann");
    // Ann's conversation is on the screen, so her message counts as read on arrival. The single
    // cell also shows that Bo's message did not slip into her view.
    EXPECT_EQ(ManagerFriendChat::getInstance()->getUnReadInfo(601).unReadNum, 0);
    EXPECT_EQ(pop->getChatRoomScene()->getCellMap().size(), 1u);

    // While the room shows, a friend's message is still counted (by the store, once).
    tapNode(pop->getRoomTab());
    // Ann was the last friend chosen, yet her message is unread now: what counts is the
    // conversation being on the screen, not the remembered choice. One message gives 1; counting
    // in both the store and the window would give 2.
    receive(601, 5, "again");
    EXPECT_EQ(ManagerFriendChat::getInstance()->getUnReadInfo(601).unReadNum, 1);
}

TEST_F(ChatViewPopTest, SearchFindsAPlayerAndAddStaysDisabledUntilTheReply) {
    loginToRoom();
    ChatViewPop* pop = open();
    tapNode(byTag(ChatViewPop::kSearchTag, pop));
    SearchFriendLayer* search = pop->getSearchFriendLayer();
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(pop->getChatRoomScene(), nullptr);

    // The box is still empty, so the tap has to end in a warning and no request may leave for the
    // server.
    tapNode(search->getSearchButton());
    EXPECT_TRUE(warned(SearchFriendLayer::kEmptyText));
    EXPECT_TRUE(sentOf<protodata::PlayerInfoRequest>(HandlerGame::kPlayerInfoCmdId).empty());

    search->getEditBox()->setText("1234");
    tapNode(search->getSearchButton());
    ASSERT_EQ(sentOf<protodata::PlayerInfoRequest>(HandlerGame::kPlayerInfoCmdId).size(), 1u);
    // Both requests carry the same command id, and the answer for 999 is delivered first although
    // the search asked first. Taking the first answer to arrive as the search result would show
    // the wrong player, and the add button would appear too early.
    HandlerGame::getInstance()->requestFindPlayerInfo(999); // a card asks too: two answers to come
    protodata::PlayerInfoResponse other;
    other.set_issuccess(1);
    *other.mutable_playerinfo() = player(999, 1, "Not me");
    answer(HandlerGame::kPlayerInfoCmdId, other);
    EXPECT_EQ(search->getAddButton(), nullptr) << "a card's answer is no search result";

    protodata::PlayerInfoResponse found;
    found.set_issuccess(1);
    *found.mutable_playerinfo() = player(1234, 700, "Dee");
    answer(HandlerGame::kPlayerInfoCmdId, found);
    ASSERT_NE(search->getAddButton(), nullptr);
    tapNode(search->getAddButton());
    // The button stays off while the request is under way, so a second tap cannot send another
    // one. An empty reply body is enough to turn it on again.
    EXPECT_FALSE(search->getAddButton()->getBtnEnabled());
    const std::vector<protodata::AddFriendRequest> adds =
        sentOf<protodata::AddFriendRequest>(HandlerGame::kAddFriendCmdId);
    ASSERT_EQ(adds.size(), 1u);
    EXPECT_EQ(adds[0].uid(), 1234);
    EXPECT_EQ(adds[0].relationtype(), 2);
    EXPECT_EQ(adds[0].affirmfriend(), 0);
    answer(HandlerGame::kAddFriendCmdId, protodata::AddFriendResponse());
    EXPECT_TRUE(search->getAddButton()->getBtnEnabled());
    EXPECT_TRUE(warned(SearchFriendLayer::kAddedText));
}

TEST_F(ChatViewPopTest, PlayerNotFoundWarns) {
    loginToRoom();
    ChatViewPop* pop = open();
    tapNode(byTag(ChatViewPop::kSearchTag, pop));
    SearchFriendLayer* search = pop->getSearchFriendLayer();
    search->getEditBox()->setText("42");
    tapNode(search->getSearchButton());
    protodata::PlayerInfoResponse missing;
    missing.set_issuccess(0);
    answer(HandlerGame::kPlayerInfoCmdId, missing);
    EXPECT_TRUE(warned(SearchFriendLayer::kNotFoundText));
    EXPECT_EQ(search->getAddButton(), nullptr);
}

// The road of a chat: the window opens with the room history, a room text goes out and its echo shows, a friend's
// message marks the top bar; the window is captured.
TEST_F(ChatViewPopTest, RoomTextEchoesAndAFriendsMessageMarksTheBar) {
    const struct {
        const char* frame;
        uint32_t rgba;
    } colours[] = {
        {"bar_bk.png", 0xe8dcc8ffu},     {"chat_bg.png", 0xfaf6eeffu},       {"into_bg_05.png", 0xffffffffu},
        {"into_bg_03.png", 0x9fe28fffu}, {"chat_head_002.png", 0xf2c230ffu}, {"chat_head_006.png", 0x30a2f2ffu},
        {"btn_close.png", 0xcc4444ffu},  {"chat_room_02.png", 0xf08080ffu},  {"chat_friend_01.png", 0xb0b0b0ffu},
        {"send_ico.png", 0x4477ccffu},   {"ranking_bg.png", 0xddddddffu},    {"ico_list_selected_01.png", 0xffe0b0ffu},
        {"ico_world.png", 0x4488ccffu},  {"bubble_small_.png", 0xc8b8a0ffu}, {"voice_input.png", 0x77bb77ffu},
    };
    // The plain colours replace the blank frames under the same names, so the parts can be told
    // apart in the capture. This is done before the window opens and its sprites look the names
    // up.
    for (const auto& c : colours) {
        // Four bytes a pixel make 40 * 40 * 4 = 6400 bytes. The pixel buffer is a temporary that
        // lives until the end of this statement.
        engine::Image* image = engine::Image::createWithRawData(engine::PngFixture::solidPixels(40, 40, c.rgba).data(),
                                                                40 * 40 * 4, 40, 40);
        engine::SpriteFrameCache::getInstance()->addSpriteFrame(
            engine::SpriteFrame::createWithTexture(engine::Texture2D::createWithImage(image),
                                                   engine::Rect(0, 0, 40, 40)),
            c.frame);
    }
    VoiceScript::history({VoiceScript::historyPage(1, 2)});
    VoiceScript::roomSendEcho(0);
    loginToRoom();
    ChatViewPop* pop = open();
    ChatRoomScene* view = pop->getChatRoomScene();
    ASSERT_EQ(view->getCellMap().size(), 2u);

    view->getEditBox()->setText("hello everyone");
    tapNode(view->getSendButton());
    settle();
    runFrames(1);
    ASSERT_EQ(view->getCellMap().size(), 3u);
    // The last entry of the map has the greatest key; the echo is expected there, after the two
    // history messages.
    const InfoCell* echo = view->getCellMap().rbegin()->second;
    EXPECT_EQ(echo->getInfoType(), InfoType_Own);
    EXPECT_EQ(echo->getTextLabel()->getString(), "hello everyone");
    EXPECT_EQ(echo->getHeadImage(), "chat_head_006.png"); // role id 77
    const VoiceRecord sent = VoiceSdk::sendsOf(yvcmd::kRoomModule, yvcmd::kRoomText).at(0).request;
    EXPECT_EQ(sent.getString(3), "77-[3 server]");

    EXPECT_FALSE(bar->isUnreadMarkShown());
    receive(601, 9, "psst");
    EXPECT_TRUE(bar->isUnreadMarkShown());
    EXPECT_EQ(view->getCellMap().size(), 3u) << "a private message is not shown in the room";

    runFrames(2);
    const std::string path = writablePath() + "chat_window.png";
    ASSERT_TRUE(engine::ScreenCapture::getInstance()->saveRunningScene(path));
    engine::Image* image = engine::Image::createWithImageFile(path);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), 1136);
    // The first point is in the middle of the width (1136 / 2 = 568), inside the window; the
    // second is close to a corner, outside it. Equal pixels would mean that the window was not
    // drawn.
    EXPECT_NE(image->getPixel(568, 320), image->getPixel(2, 2)) << "the window is drawn over the dimmed scene";
    testing_support::copyFile(path, GROVE_CAPTURE_DIR "/chat_window.png");

    // Closed, the bar's mark still shows the friend's message.
    tapNode(byTag(ChatViewPop::kCloseTag, pop));
    runFrames(2);
    // Closing does not read anything: Ann's conversation was never opened, so her message is still
    // unread.
    EXPECT_TRUE(bar->isUnreadMarkShown());
}

// A bar that goes after a newer bar took the unread slot leaves the newer one registered.
TEST_F(ChatViewPopTest, AnOldBarGoingAwayLeavesTheNewOne) {
    TopBar* newer = TopBar::create();
    home->addChild(newer);
    EXPECT_EQ(ManagerFriendChat::getInstance()->getUnReadInfoListener(), newer);
    // The slot holds one listener, and the newer bar has it by now. A bar that emptied the slot on
    // leaving without checking that it is still the holder would cut the newer one off from unread
    // messages. The pointer is cleared because the bar may be gone after the removal.
    bar->removeFromParent();
    bar = nullptr;
    runFrames(1);
    EXPECT_EQ(ManagerFriendChat::getInstance()->getUnReadInfoListener(), newer);
}

} // namespace
} // namespace chat_test
