/*
 * Drives the friend chat store both by direct calls and by records delivered as the voice library
 * would, then checks four results: unread records, filed conversations, requests sent and what
 * listeners were told. Before each test the unread listener and the chat listener are registered,
 * so their recorded values cover the whole test body. Replies scripted through VoiceScript are
 * queued first and take effect at settle(), so checks on filed messages come after it, while
 * checks on outgoing requests can come before.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "proto/base.data.pb.h"
#include "src/app/GameManager.h"
#include "tests/src/chat/ChatFixture.h"

namespace chat_test {
namespace {

// Keeps the reported values in order of arrival, so a test can tell a missing or repeated
// notification from a wrong value.
struct RecordingBar : ManagerFriendChat::ChatUnReadInfoListener {
    std::vector<int> values;
    void onUnReadInfo(int unread) override { values.push_back(unread); }
};

// The two ids are separate: uid is the player's id and also forms the name (1200 gives
// "friend1200"), while conversations and unread records are keyed by yyuid.
std::shared_ptr<protodata::PlayerDataPro> friendRecord(int uid, int yyuid) {
    auto record = std::make_shared<protodata::PlayerDataPro>();
    record->set_uid(uid);
    record->set_yyuid(yyuid);
    record->set_playname("friend" + std::to_string(uid));
    return record;
}

// An endIndex of 0 is also what the store reports for a friend without a record.
UnReadChatMsgInfo unreadRecord(int yyuid, int count, int endIndex = 0) {
    UnReadChatMsgInfo record;
    record.yyuid = yyuid;
    record.unReadNum = count;
    record.endIndex = endIndex;
    record.source = "P2P";
    return record;
}

class ManagerFriendChatTest : public ChatTest {
protected:
    void SetUp() override {
        ChatTest::SetUp();
        store = ManagerFriendChat::getInstance();
        store->registerUnReadInfoListener(&bar);
        ManagerChat::getInstance()->registerChatListener(&views);
    }
    // The chat manager holds a pointer to views, a member of this fixture, so it is unregistered
    // before the base class tears down. The manager may not exist by then, hence the null check.
    void TearDown() override {
        if (ManagerChat* chat = ManagerChat::getExisting())
            chat->relaseChatListener(&views);
        ChatTest::TearDown();
    }

    ManagerFriendChat* store = nullptr;
    RecordingBar bar;
    RecordingListener views;
};

// The query answers 1 while at least one friend has unread messages; it never sums the counts, so
// 0, 2 and 3 give 1 rather than 5.
TEST_F(ManagerFriendChatTest, UnreadIsAYesOrNoOverAllFriends) {
    store->setP2PInfoStatue(5, unreadRecord(5, 0));
    store->setP2PInfoStatue(9, unreadRecord(9, 2));
    store->setP2PInfoStatue(12, unreadRecord(12, 3));
    EXPECT_EQ(store->getPlayerInfoUnReadNum(), 1);
    store->affirmInfoByYYUID(9, 1, "P2P");
    EXPECT_EQ(store->getPlayerInfoUnReadNum(), 1);
    store->affirmInfoByYYUID(12, 1, "P2P");
    EXPECT_EQ(store->getPlayerInfoUnReadNum(), 0);
    // Storing the three records told the bar nothing. Each confirmation did: 1 after friend 9,
    // because friend 12 still had 3 unread, then 0 after friend 12.
    EXPECT_EQ(bar.values, (std::vector<int>{1, 0}));
}

// A second argument of 1 adds one to the friend's count and 0 resets it. The bar receives the
// yes-or-no answer, so the second call reports 1 although the count is already 2.
TEST_F(ManagerFriendChatTest, CountingAddsOrResetsAndTellsTheBarEachTime) {
    store->setP2PChatIsRead(7, 1);
    store->setP2PChatIsRead(7, 1);
    EXPECT_EQ(store->getUnReadInfo(7).unReadNum, 2);
    store->setP2PChatIsRead(7, 0);
    EXPECT_EQ(store->getUnReadInfo(7).unReadNum, 0);
    EXPECT_EQ(bar.values, (std::vector<int>{1, 1, 0}));
}

TEST_F(ManagerFriendChatTest, LibraryUnreadRecordTellsNobody) {
    loginToRoom();
    VoiceRecord record;
    // Field 1 becomes the source, 2 the yyuid, 4 the end index, 5 the extra value and 7 the unread
    // count.
    record.setString(1, "P2P").setInteger(2, 44).setInteger(4, 9).setInteger(5, 1).setInteger(7, 3);
    deliver(yvcmd::kCloudModule, yvcmd::kUnread, record);
    const UnReadChatMsgInfo stored = store->getUnReadInfo(44);
    EXPECT_EQ(stored.source, "P2P");
    EXPECT_EQ(stored.yyuid, 44);
    EXPECT_EQ(stored.endIndex, 9);
    EXPECT_EQ(stored.extra, 1);
    EXPECT_EQ(stored.unReadNum, 3);
    EXPECT_TRUE(bar.values.empty());
    EXPECT_EQ(store->getPlayerInfoUnReadNum(), 1); // the bar sees it at its next query
}

TEST_F(ManagerFriendChatTest, ConfirmingAFriendWithoutUnreadSendsNothing) {
    loginToRoom();
    // The store has no unread count for friend 9 yet, so the call ends without a request. After
    // one counted message the same call sends exactly one, with the index in field 1 and the
    // source in field 2.
    store->affirmInfoByYYUID(9, 4, "P2P");
    EXPECT_TRUE(VoiceSdk::sendsOf(yvcmd::kCloudModule, yvcmd::kReadConfirm).empty());
    store->setP2PChatIsRead(9, 1);
    store->affirmInfoByYYUID(9, 4, "P2P");
    const std::vector<VoiceSend> confirms = VoiceSdk::sendsOf(yvcmd::kCloudModule, yvcmd::kReadConfirm);
    ASSERT_EQ(confirms.size(), 1u);
    EXPECT_EQ(confirms[0].request.getInteger(1), 4);
    EXPECT_EQ(confirms[0].request.getString(2), "P2P");
}

// Who counts a live private message: only received ones, once, under the partner, unless shown.
TEST_F(ManagerFriendChatTest, ReceivedMessagesCountUnlessTheirConversationIsShown) {
    struct Case {
        bool windowOpen;
        ChatSourceType tab;
        int shown;
        int expected;
        const char* why;
    };
    // Only the fifth row suppresses counting: the window is open, the private tab is selected and
    // the shown yyuid is the sender's. Each other row breaks at least one of these three
    // conditions.
    const Case cases[] = {
        {false, ChatSource_Room, 0, 1, "window closed"},
        {true, ChatSource_Room, 0, 1, "room tab shows: nobody else counts it"},
        {true, ChatSource_Private, 0, 1, "friend tab, nobody chosen"},
        {true, ChatSource_Private, 601, 1, "another friend's conversation shows"},
        {true, ChatSource_Private, 600, 0, "this friend's conversation shows"},
        {false, ChatSource_Private, 600, 1, "closed window remembers the friend"},
    };
    loginToRoom();
    int index = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Resets the count so that each row expects 0 or 1 regardless of the rows before it.
        store->setP2PChatIsRead(600, 0);
        GameManager::getInstance()->setCurOpenChat(c.windowOpen);
        ManagerChat::getInstance()->setCurChatSourceType(c.tab);
        store->setShownChatYYUid(c.shown);
        deliver(yvcmd::kPrivateModule, yvcmd::kPrivateMessage,
                VoiceScript::privateMessage(index++, 600, "Pia", "hi", 1767225600));
        EXPECT_EQ(store->getUnReadInfo(600).unReadNum, c.expected);
    }
    // Filing does not depend on counting: all six messages are kept, including the one that was
    // not counted.
    EXPECT_EQ(store->getChatMsgVec(600).size(), 6u);
}

TEST_F(ManagerFriendChatTest, OwnPrivateEchoIsFiledUnderTheFriendAndNeverUnread) {
    // The echo must be scripted before the message is sent, as it is the reply to that send.
    VoiceScript::privateSendEcho(0);
    loginToRoom();
    ManagerChat::getInstance()->setCurChatSourceType(ChatSource_Private);
    store->setCurPlayerData(friendRecord(1200, 600));
    ASSERT_TRUE(store->sendMsgInfo("hello you"));
    const VoiceRecord sent = VoiceSdk::sendsOf(yvcmd::kPrivateModule, yvcmd::kPrivateText)[0].request;
    // The request is addressed to the friend's yyuid 600, not to the uid 1200.
    EXPECT_EQ(sent.getUint32(1), 600u);
    EXPECT_EQ(sent.getString(2), "hello you");
    EXPECT_EQ(sent.getString(3), "77");
    EXPECT_EQ(sent.getString(4), "");
    settle();
    EXPECT_EQ(texts(store->getCurChatP2PMsgVec()), std::vector<std::string>{"hello you"});
    // The echo adds no unread under the player's own id, nor under the friend it is filed with.
    EXPECT_EQ(store->getUnReadInfo(kOwnImId).unReadNum, 0);
    EXPECT_EQ(store->getUnReadInfo(600).unReadNum, 0);
    ASSERT_EQ(views.ownFlags, std::vector<int>{1});
}

TEST_F(ManagerFriendChatTest, OfflineBatchIsHandedOverAtTheEndIndex) {
    VoiceScript::offline({VoiceScript::offlineMessage(700, 7, "one", 100),
                          VoiceScript::offlineMessage(700, 8, "two", 200),
                          VoiceScript::offlineMessage(700, 9, "three", 300)});
    loginToRoom();
    // Sets the index that triggers the handover. Without this record the end index would be 0, and
    // none of 7, 8 and 9 would match it.
    store->setP2PInfoStatue(700, unreadRecord(700, 3, 8));
    store->cloudMsgResq(700, "P2P");
    const VoiceRecord request = VoiceSdk::sendsOf(yvcmd::kCloudModule, yvcmd::kOfflineRequest)[0].request;
    EXPECT_EQ(request.getString(1), "P2P");
    EXPECT_EQ(request.getUint32(2), 700u);
    EXPECT_EQ(request.getInteger(3), 0);
    EXPECT_EQ(request.getInteger(4), 15);
    settle();
    // Handed over when index 8 arrived, as the conversation stood then; 9 is filed after.
    ASSERT_EQ(views.lists.size(), 1u);
    // Lists run from newest to oldest: "two" at time 200 comes before "one" at 100.
    EXPECT_EQ(texts(views.lists[0]), (std::vector<std::string>{"two", "one"}));
    EXPECT_EQ(texts(store->getChatMsgVec(700)), (std::vector<std::string>{"three", "two", "one"}));
}

// The source decides only whether a message is filed. The end index is still compared, so
// listeners get a list even though nothing was stored.
TEST_F(ManagerFriendChatTest, NonP2PSourceIsNotFiledAndHandsOverAnEmptyList) {
    loginToRoom();
    VoiceRecord message = VoiceScript::offlineMessage(700, 0, "group", 100);
    message.setString(1, "GROUP");
    deliver(yvcmd::kCloudModule, yvcmd::kOfflineMessage, message);
    EXPECT_TRUE(store->getChatMsgVec(700).empty());
    ASSERT_EQ(views.lists.size(), 1u); // index 0 equals the absent record's end index
    EXPECT_TRUE(views.lists[0].empty());
}

// There is one slot, and registering replaces its holder. Releasing compares the pointer first, so
// a late release by the replaced listener has no effect.
TEST_F(ManagerFriendChatTest, TheSlotIsClearedOnlyByTheListenerItHolds) {
    RecordingBar newer;
    store->registerUnReadInfoListener(&newer);
    store->releaseUnReadInfoListener(&bar); // an older bar going away leaves the newer one
    EXPECT_EQ(store->getUnReadInfoListener(), &newer);
    store->releaseUnReadInfoListener(&newer);
    EXPECT_EQ(store->getUnReadInfoListener(), nullptr);
    store->setP2PChatIsRead(3, 1); // nobody to tell
    EXPECT_TRUE(bar.values.empty());
    EXPECT_TRUE(newer.values.empty());
}

// Choosing a friend sets the current conversation by yyuid, while the stored record keeps its uid;
// it creates no unread news for that friend.
TEST_F(ManagerFriendChatTest, ChosenFriendDecidesTheConversationAndTheRoomTag) {
    EXPECT_TRUE(store->getCurChatP2PMsgVec().empty()); // no friend chosen yet
    store->setCurPlayerData(friendRecord(1200, 600));
    EXPECT_EQ(store->getCurChatYYUid(), 600);
    EXPECT_EQ(store->getCurPlayerData()->uid(), 1200);
    EXPECT_EQ(store->getCurService(), "[3 server]");
    EXPECT_FALSE(store->getHaveUnReadNews(600));
}

} // namespace
} // namespace chat_test
