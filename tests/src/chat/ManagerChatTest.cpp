/*
 * Checks the chat managers without a screen: calls on them become numbered-field requests recorded
 * by a scripted voice library, and results delivered from that library become stored messages and
 * listener calls. A test usually scripts the results, logs in, acts, lets the queue settle and
 * then compares what was sent, what was stored and what the listener heard. Requests can be read
 * straight after the call, while results and their effects need the settling first. The managers,
 * the player record and the key-value store are shared singletons, so settings have to be written
 * before the step that reads them.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/data/JsonNode.h"
#include "engine/store/KeyValueStore.h"
#include "src/app/TimeManager.h"
#include "tests/src/chat/ChatFixture.h"

namespace chat_test {
namespace {

// Adds one recording listener to the chat fixture, standing where the chat views would be. It is
// registered before the test body runs, so it hears everything from the start of the library on.
class ManagerChatTest : public ChatTest {
protected:
    void SetUp() override {
        ChatTest::SetUp();
        ManagerChat::getInstance()->registerChatListener(&views);
    }
    // The listener is a member of this object and has to be released before it is destroyed, or
    // the manager could keep a dangling pointer. Asking for the existing manager avoids creating
    // one just to tear it down, and null is simply skipped.
    void TearDown() override {
        if (ManagerChat* chat = ManagerChat::getExisting())
            chat->relaseChatListener(&views);
        ChatTest::TearDown();
    }
    // The stored flag is true when music is off. A missing key reads as false, so music counts as
    // on until something is stored.
    bool musicOff() { return engine::KeyValueStore::getInstance()->getBool("usekey4", false); }

    RecordingListener views;
};

TEST_F(ManagerChatTest, StartsTheLibraryOnceAndLogsInOnce) {
    ManagerChat* chat = ManagerChat::getInstance();
    // The result 0 stands for a fresh start, and the rest of the test depends on it, hence the
    // assertion. The language request is part of the start itself: it is expected without any
    // further call.
    ASSERT_EQ(chat->chatSdkInit(), 0);
    EXPECT_EQ(VoiceSdk::appId(), ManagerChat::kDefaultAppId);
    EXPECT_EQ(VoiceSdk::workDir(), writablePath());
    ASSERT_EQ(VoiceSdk::sendsOf(yvcmd::kToolModule, yvcmd::kLanguage).size(), 1u);
    EXPECT_EQ(VoiceSdk::sendsOf(yvcmd::kToolModule, yvcmd::kLanguage)[0].request.getInteger(1), 1);

    // The login flow goes on only on 0: a second start of the run neither starts the library nor logs in.
    EXPECT_EQ(chat->chatSdkInit(), 1);
    EXPECT_EQ(VoiceSdk::initCount(), 1);
}

TEST_F(ManagerChatTest, RefusedStartLeavesTheServiceStoppedAndTriesAgainLater) {
    // Any result other than 0 is a refusal; 7 is just a value that can be recognised when
    // chatSdkInit hands it through. The service must not be marked as started then, because the
    // second attempt would return 1 instead of starting the library.
    VoiceSdk::setInitResult(7);
    ManagerChat* chat = ManagerChat::getInstance();
    EXPECT_EQ(chat->chatSdkInit(), 7);
    EXPECT_FALSE(chat->getIsInit());
    EXPECT_TRUE(VoiceSdk::sendsOf(yvcmd::kToolModule, yvcmd::kLanguage).empty());
    VoiceSdk::setInitResult(0);
    EXPECT_EQ(chat->chatSdkInit(), 0);
}

TEST_F(ManagerChatTest, ApplicationIdAndRoomChannelAreSettings) {
    // Both settings are stored before the login helper runs, because the application id is used at
    // the start of the library and the channel at the login. The number is stored as text and has
    // to arrive as the number 4242.
    engine::KeyValueStore::getInstance()->setString(ManagerChat::kAppIdKey, "4242");
    engine::KeyValueStore::getInstance()->setString(ManagerChat::kRoomChannelKey, "0x009");
    VoiceScript::roomSendEcho(0);
    loginToRoom();
    EXPECT_EQ(VoiceSdk::appId(), 4242u);
    ManagerChat::getInstance()->sendMsgInfo("hi");
    settle();
    // The channel has to be the same in all three requests, though its place differs: field 3 of
    // the login and of the history request, but field 2 of a room text. Without the setting it is
    // 0x001, as the other tests show.
    EXPECT_EQ(VoiceSdk::sendsOf(yvcmd::kLoginModule, yvcmd::kLogin)[0].request.getString(3), "0x009");
    EXPECT_EQ(VoiceSdk::sendsOf(yvcmd::kRoomModule, yvcmd::kHistoryRequest)[0].request.getString(3), "0x009");
    EXPECT_EQ(VoiceSdk::sendsOf(yvcmd::kRoomModule, yvcmd::kRoomText)[0].request.getString(2), "0x009");
}

// The login text is JSON written by the writer: names with quotes or backslashes stay one string.
TEST_F(ManagerChatTest, LoginTextKeepsAnyNameInsideItsString) {
    struct Case {
        const char* name;
        const char* why;
    };
    const Case cases[] = {
        {"Mia", "a plain name"},
        {"Mi\"a", "a quote would end the string"},
        {"Mi\\a", "a backslash would escape the closing quote"},
        {"\",\"uid\":\"1", "a name that would add a member"},
    };
    ManagerChat* chat = ManagerChat::getInstance();
    ASSERT_EQ(chat->chatSdkInit(), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each round logs in again on the same started library, so the earlier sends are dropped
        // to leave exactly one login to look at.
        VoiceSdk::clearSends();
        chat->loginChat("77", c.name, "chat-7");
        const std::vector<VoiceSend> logins = VoiceSdk::sendsOf(yvcmd::kLoginModule, yvcmd::kLogin);
        ASSERT_EQ(logins.size(), 1u);
        const VoiceRecord& request = logins[0].request;
        std::unique_ptr<engine::JsonNode> json = engine::JsonNode::parse(request.getString(1));
        ASSERT_NE(json, nullptr);
        // Pasted in unescaped, the last name would give {"uid":"77","nickname":"","uid":"1"},
        // which has three members and a second uid. Two members, with uid first, show that the
        // name stayed inside its string.
        ASSERT_EQ(json->childCount(), 2);
        EXPECT_EQ(json->firstChild()->name(), "uid");
        EXPECT_EQ(json->member("uid")->text(), "77");
        EXPECT_EQ(json->member("nickname")->text(), c.name);
        EXPECT_EQ(request.getString(2), "chat-7");
        EXPECT_EQ(request.getString(3), "0x001");
        EXPECT_EQ(request.getUint8(4), 1);
    }
    // The sends are cleared at the start of a round and not at its end, so the login of the last
    // case is still there. This pins the exact text: each of the four quotes in the name gets one
    // backslash.
    EXPECT_EQ(VoiceSdk::sendsOf(yvcmd::kLoginModule, yvcmd::kLogin)[0].request.getString(1),
              "{\"uid\":\"77\",\"nickname\":\"\\\",\\\"uid\\\":\\\"1\"}");
}

TEST_F(ManagerChatTest, LoginResultSetsTheFlagAndTheImUserId) {
    VoiceScript::history({VoiceScript::historyPage(100, 1)});
    loginToRoom(4321);
    ManagerChat* chat = ManagerChat::getInstance();
    EXPECT_TRUE(chat->getLoginSuccess());
    EXPECT_EQ(chat->getYYUserId(), 4321);
    // The accepted id is kept in two places, the chat manager and the player's own record, and
    // both have to agree.
    EXPECT_EQ(UserDB::getInstance()->getUserData(0)->getYYUid(), 4321);
    EXPECT_EQ(chat->getHistoryStep(), 2); // login accepted, then the first page came
}

TEST_F(ManagerChatTest, FailedLoginKeepsTheIdButNotAZeroInThePlayerRecord) {
    // The login result is 3 with an IM id of 0. Anything but 0 as the result is a failure, so the
    // flag stays false and no history is requested.
    VoiceScript::login(3, 0);
    ManagerChat* chat = ManagerChat::getInstance();
    ASSERT_EQ(chat->chatSdkInit(), 0);
    chat->loginChat("77", "Mia", "chat-7");
    settle();
    EXPECT_FALSE(chat->getLoginSuccess());
    EXPECT_EQ(chat->getYYUserId(), 0);
    EXPECT_EQ(UserDB::getInstance()->getUserData(0)->getYYUid(), 0);
    EXPECT_TRUE(VoiceSdk::sendsOf(yvcmd::kRoomModule, yvcmd::kHistoryRequest).empty());
}

TEST_F(ManagerChatTest, FullFirstPageBringsOneMorePageAndBothReachTheViews) {
    // A page of 20 is as long as the request asks for, so older messages may remain and a second
    // page is fetched. The first page has the indices 100 to 119, and the second request starts
    // from 119. The second page has five, 200 to 204, and ends the fetching.
    VoiceScript::history({VoiceScript::historyPage(100, 20), VoiceScript::historyPage(200, 5)});
    loginToRoom();
    const std::vector<VoiceSend> requests = VoiceSdk::sendsOf(yvcmd::kRoomModule, yvcmd::kHistoryRequest);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].request.getInteger(1), 0);
    EXPECT_EQ(requests[0].request.getInteger(2), -20);
    EXPECT_EQ(requests[1].request.getInteger(1), 119); // the 20th message's index
    EXPECT_EQ(requests[1].request.getInteger(2), -20);
    // The views hear once, with both pages joined: 20 + 5 = 25 messages in the order in which they
    // came.
    ASSERT_EQ(views.lists.size(), 1u);
    EXPECT_EQ(views.lists[0].size(), 25u);
    EXPECT_EQ(views.lists[0].front().index, 100);
    EXPECT_EQ(views.lists[0].back().index, 204);
}

TEST_F(ManagerChatTest, ShortFirstPageIsOnlyStored) {
    // One message below the full page of 20. There is no second request, and the page is stored
    // without a call to the listener; a view that opens later reads it from the store.
    VoiceScript::history({VoiceScript::historyPage(100, 19)});
    loginToRoom();
    EXPECT_EQ(VoiceSdk::sendsOf(yvcmd::kRoomModule, yvcmd::kHistoryRequest).size(), 1u);
    EXPECT_TRUE(views.lists.empty());
    EXPECT_EQ(ManagerChat::getInstance()->getChatMsgInfoVec().size(), 19u);
}

TEST_F(ManagerChatTest, RoomEnteredAgainDoesNotRepeatTheHistory) {
    VoiceScript::history({VoiceScript::historyPage(100, 3), VoiceScript::historyPage(100, 3)});
    loginToRoom();
    VoiceRecord entered;
    // An empty text means the room was entered without trouble, so the history is requested again.
    // The second page brings the same indices 100 to 102, and messages already stored are
    // recognised by them and left out.
    entered.setString(1, "");
    deliver(yvcmd::kRoomModule, yvcmd::kRoomEntered, entered);
    EXPECT_EQ(VoiceSdk::sendsOf(yvcmd::kRoomModule, yvcmd::kHistoryRequest).size(), 2u);
    EXPECT_EQ(indices(ManagerChat::getInstance()->getChatMsgInfoVec()), (std::vector<int>{100, 101, 102}));
}

TEST_F(ManagerChatTest, RoomEnteredWithATextAsksForNoHistory) {
    // The login itself succeeds; it is the room result that carries a text. Such a text is treated
    // as a refusal, so the manager must not go on to the history.
    VoiceScript::login(0, kOwnImId, true, "busy");
    ManagerChat* chat = ManagerChat::getInstance();
    ASSERT_EQ(chat->chatSdkInit(), 0);
    chat->loginChat("77", "Mia", "chat-7");
    settle();
    EXPECT_TRUE(VoiceSdk::sendsOf(yvcmd::kRoomModule, yvcmd::kHistoryRequest).empty());
}

TEST_F(ManagerChatTest, RoomMessageWhilePrivateShowsIsStoredAtTheFrontAndShownToNobody) {
    VoiceScript::history({VoiceScript::historyPage(100, 2)});
    loginToRoom();
    // The source type says which channel is on the screen. A room message is stored in either
    // case, but the listener is called only while the room shows. Live messages go in front of the
    // history, so the list starts with the newest one.
    ManagerChat::getInstance()->setCurChatSourceType(ChatSource_Private);
    deliver(yvcmd::kRoomModule, yvcmd::kRoomMessage, VoiceScript::roomMessage(9, "live", "Bo"));
    EXPECT_TRUE(views.newMessages.empty());
    EXPECT_EQ(texts(ManagerChat::getInstance()->getChatMsgInfoVec()),
              (std::vector<std::string>{"live", "msg 100", "msg 101"}));

    ManagerChat::getInstance()->setCurChatSourceType(ChatSource_Room);
    deliver(yvcmd::kRoomModule, yvcmd::kRoomMessage, VoiceScript::roomMessage(9, "shown", "Bo"));
    ASSERT_EQ(views.newMessages.size(), 1u);
    EXPECT_EQ(views.newMessages[0].text, "shown");
    EXPECT_EQ(views.ownFlags[0], 0);
}

// Every field of each result kind lands where the mapping says, with distinct values so a swap shows.
TEST_F(ManagerChatTest, ResultFieldsMapIntoMessages) {
    loginToRoom();
    TimeManager* clock = TimeManager::getInstance();

    VoiceRecord room;
    // The field numbers are the wire layout of a live room message. Values differ from field to
    // field, so two mixed-up fields cannot cancel out in the comparison.
    room.setInteger(1, 11).setString(2, "room text").setString(3, "Ann").setString(4, "12-[3 server]");
    room.setString(5, "e1").setInteger(6, 66).setString(7, "e3").setInteger(8, 1).setInteger(9, 9).setString(10, "vt");

    VoiceRecord privateMsg;
    // The index and the source of a private message sit in fields 110 and 111, apart from the
    // message fields 1 to 12.
    privateMsg.setUint32(110, 41).setString(111, "P2P").setUint32(1, 600).setString(2, "Pia").setString(3, "x3");
    privateMsg.setString(4, "x4").setInteger(5, 1767225600).setInteger(6, 2).setString(7, "hello");
    privateMsg.setString(8, "x8").setInteger(9, 4).setString(10, "pv").setString(11, "13").setInteger(12, 120);

    VoiceRecord body;
    body.setInteger(1, 700).setString(2, "Ola").setInteger(5, 1767225700).setInteger(6, 1).setString(7, "http://v/1");
    body.setInteger(9, 5).setString(10, "ov").setString(11, "14");
    // The envelope carries the index 52 and the source, while sender, time, type and text come
    // from the nested record. The mapping has to read both levels, and the same field number means
    // different things in each: field 2 is an id outside and a name inside.
    VoiceRecord offline;
    offline.setString(1, "P2P").setInteger(2, 700).setUint32(110, 52).setString(111, "P2P").setObject(6, body);

    VoiceRecord element;
    element.setInteger(1, 31).setString(2, "2026-12-25 10:00:00").setInteger(3, 800).setString(4, "old");
    element.setString(5, "Hal").setString(6, "15-[2 server]").setString(7, "h7").setInteger(8, 88);
    element.setString(9, "h9").setInteger(10, 2).setInteger(11, 0).setString(12, "hv");
    VoiceRecord page;
    page.addObject(1, element);

    ManagerFriendChat* friends = ManagerFriendChat::getInstance();
    deliver(yvcmd::kRoomModule, yvcmd::kRoomMessage, room);
    deliver(yvcmd::kPrivateModule, yvcmd::kPrivateMessage, privateMsg);
    deliver(yvcmd::kCloudModule, yvcmd::kOfflineMessage, offline);
    deliver(yvcmd::kRoomModule, yvcmd::kHistory, page);

    // The live message is at the front of the room list and the history element at the back, so
    // each can be picked without a search. These are copies, which the rows below refer to, so
    // they have to outlive the rows.
    const ChatMsgInfo r = ManagerChat::getInstance()->getChatMsgInfoVec().front();
    const ChatMsgInfo p = friends->getChatMsgVec(600).front();
    const ChatMsgInfo o = friends->getChatMsgVec(700).front();
    const ChatMsgInfo h = ManagerChat::getInstance()->getChatMsgInfoVec().back();

    struct Row {
        const char* why;
        const ChatMsgInfo& got;
        ChatMsgInfo want;
    };
    // Members that are not set here keep their defaults and are compared as well, so a value
    // written to a member it does not belong to is also caught.
    ChatMsgInfo wr;
    // A live room result has no time field, so the current time of the clock is expected. Private
    // and offline messages bring seconds, which the same clock turns into text.
    wr.time = clock->getCurDateTime();
    wr.sendId = "11", wr.text = "room text", wr.sendName = "Ann", wr.ext1 = "12-[3 server]";
    wr.extra1 = "e1", wr.extra2 = 66, wr.extra3 = "e3", wr.type = 1, wr.voiceDuration = 9, wr.voiceText = "vt";
    ChatMsgInfo wp;
    wp.index = 41, wp.source = "P2P", wp.time = clock->getCurDateTime(1767225600), wp.sendId = "600";
    wp.text = "hello", wp.sendName = "Pia", wp.ext1 = "13", wp.type = 2, wp.voiceDuration = 4, wp.voiceText = "pv";
    // The peer of a received private message is its sender, 600 here, and that id is also the key
    // under which the conversation is stored.
    wp.extra4 = "x3", wp.extra5 = "x4", wp.extra6 = "x8", wp.extra7 = 120, wp.peerYYUid = 600, wp.isPrivate = true;
    ChatMsgInfo wo;
    wo.offlineSource = "P2P", wo.index = 52, wo.source = "P2P", wo.time = clock->getCurDateTime(1767225700);
    wo.sendId = "700", wo.text = "http://v/1", wo.sendName = "Ola", wo.ext1 = "14", wo.type = 1;
    wo.voiceDuration = 5, wo.voiceText = "ov", wo.peerYYUid = 700, wo.isPrivate = true;
    ChatMsgInfo wh;
    // The history brings its time as finished text, which must not be converted. The sender's id
    // arrives as the integer 800 but is held as text, as in the other kinds. The duration in field
    // 11 is 0, so the default is expected.
    wh.index = 31, wh.time = "2026-12-25 10:00:00", wh.sendId = "800", wh.text = "old", wh.sendName = "Hal";
    wh.ext1 = "15-[2 server]", wh.extra1 = "h7", wh.extra2 = 88, wh.extra3 = "h9", wh.type = 2, wh.voiceText = "hv";
    const Row rows[] = {
        {"a live room message, stamped now", r, wr},
        {"a live private message, stamped from its seconds", p, wp},
        {"an offline message: envelope outside, message in field 6", o, wo},
        {"a history element, its time text as it stands", h, wh},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const ChatMsgInfo& g = row.got;
        const ChatMsgInfo& w = row.want;
        EXPECT_EQ(g.offlineSource, w.offlineSource);
        EXPECT_EQ(g.index, w.index);
        EXPECT_EQ(g.source, w.source);
        EXPECT_EQ(g.time, w.time);
        EXPECT_EQ(g.sendId, w.sendId);
        EXPECT_EQ(g.text, w.text);
        EXPECT_EQ(g.sendName, w.sendName);
        EXPECT_EQ(g.ext1, w.ext1);
        EXPECT_EQ(g.extra1, w.extra1);
        EXPECT_EQ(g.extra2, w.extra2);
        EXPECT_EQ(g.extra3, w.extra3);
        EXPECT_EQ(g.type, w.type);
        EXPECT_EQ(g.voiceDuration, w.voiceDuration);
        EXPECT_EQ(g.voiceText, w.voiceText);
        EXPECT_EQ(g.extra4, w.extra4);
        EXPECT_EQ(g.extra5, w.extra5);
        EXPECT_EQ(g.extra6, w.extra6);
        EXPECT_EQ(g.extra7, w.extra7);
        EXPECT_EQ(g.peerYYUid, w.peerYYUid);
        EXPECT_EQ(g.isPrivate, w.isPrivate);
    }
}

// What players write is theirs: message texts reach the log at the debug level only.
TEST_F(ManagerChatTest, MessageTextsAreLoggedAtTheDebugLevelOnly) {
    engine::ScopedLogLevel debugLines(engine::LogLevel::Debug); // the texts are shown at Debug only
    VoiceScript::roomSendEcho(0);
    loginToRoom();
    VoiceRecord room;
    room.setInteger(1, 11).setString(2, "secret room text").setString(3, "Ann").setString(4, "12-[3 server]");
    deliver(yvcmd::kRoomModule, yvcmd::kRoomMessage, room);
    deliver(yvcmd::kPrivateModule, yvcmd::kPrivateMessage,
            VoiceScript::privateMessage(9, 600, "Pia", "secret private text", 1767225600));
    ASSERT_TRUE(ManagerChat::getInstance()->sendMsgInfo("secret own text"));
    settle();
    int atDebug = 0;
    for (const engine::testing::LogLine& line : log().lines()) {
        // Each of the three texts holds this word, which picks their lines out of everything else
        // in the log.
        if (line.message.find("secret") == std::string::npos)
            continue;
        EXPECT_EQ(line.level, engine::LogLevel::Debug) << line.message;
        ++atDebug;
    }
    // Without this count the test would also pass if no text were logged at all, for the loop
    // would then have nothing to check.
    EXPECT_GE(atDebug, 3) << "each of the three messages";
}

TEST_F(ManagerChatTest, OfflineMessageWithoutBodyIsDropped) {
    loginToRoom();
    // The last argument leaves out the nested record, which holds the message itself. The envelope
    // still names 700, yet no conversation may be filled from it.
    deliver(yvcmd::kCloudModule, yvcmd::kOfflineMessage, VoiceScript::offlineMessage(700, 3, "x", 0, false));
    EXPECT_TRUE(ManagerFriendChat::getInstance()->getChatMsgVec(700).empty());
}

TEST_F(ManagerChatTest, OwnRoomTextGoesOutAndItsEchoIsFiledAndShown) {
    VoiceScript::roomSendEcho(0);
    loginToRoom();
    ASSERT_TRUE(ManagerChat::getInstance()->sendMsgInfo("hello all"));
    // The request can be read before the queue settles, because sending happens within the call.
    // The third field joins the role id and the server, the same form in which other players' room
    // messages arrive.
    const VoiceRecord sent = VoiceSdk::sendsOf(yvcmd::kRoomModule, yvcmd::kRoomText)[0].request;
    EXPECT_EQ(sent.getString(1), "hello all");
    EXPECT_EQ(sent.getString(2), "0x001");
    EXPECT_EQ(sent.getString(3), "77-[3 server]");
    settle();
    // Only the result makes the message appear. It is shown with the own flag at 1, under the own
    // IM id and name, and is filed at the front like a live message from others.
    ASSERT_EQ(views.newMessages.size(), 1u);
    EXPECT_EQ(views.ownFlags[0], 1);
    EXPECT_EQ(views.newMessages[0].text, "hello all");
    EXPECT_EQ(views.newMessages[0].sendId, std::to_string(kOwnImId));
    EXPECT_EQ(views.newMessages[0].sendName, "Mia");
    EXPECT_EQ(ManagerChat::getInstance()->getChatMsgInfoVec().front().text, "hello all");
}

// Each send result echoes its own message: two quick sends come back as two, in order.
TEST_F(ManagerChatTest, QuickSendsEchoTheirOwnMessages) {
    loginToRoom();
    ManagerChat* chat = ManagerChat::getInstance();
    ASSERT_TRUE(chat->sendMsgInfo("first"));
    ASSERT_TRUE(chat->sendMsgInfo("second"));
    VoiceRecord ok;
    ok.setInteger(1, 0);
    // The results carry nothing but a 0 and do not say which text they belong to, so the manager
    // has to pair them with its waiting messages, oldest first. Both are queued before settling,
    // so both texts are waiting when the first result is handled. Keeping just the latest text
    // would echo "second" twice.
    VoiceSdk::deliver(yvcmd::kRoomModule, yvcmd::kRoomSent, ok);
    VoiceSdk::deliver(yvcmd::kRoomModule, yvcmd::kRoomSent, ok);
    settle();
    EXPECT_EQ(texts(views.newMessages), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(chat->getPendingOwnCount(ChatSource_Room), 0u);
}

TEST_F(ManagerChatTest, RefusedSendIsNeitherFiledNorShownAndTheViewsHear) {
    VoiceScript::roomSendEcho(12);
    loginToRoom();
    ManagerChat* chat = ManagerChat::getInstance();
    // True means that the library took the request; the refusal, 12, comes later as a result. The
    // waiting message is then handed to the failure call, so a view can tell which text was lost.
    ASSERT_TRUE(chat->sendMsgInfo("lost"));
    settle();
    EXPECT_TRUE(views.newMessages.empty());
    EXPECT_TRUE(chat->getChatMsgInfoVec().empty());
    ASSERT_EQ(views.failed.size(), 1u);
    EXPECT_EQ(views.failed[0].text, "lost");
}

TEST_F(ManagerChatTest, SendNotAcceptedWaitsForNoResult) {
    loginToRoom();
    // Here the library turns the request down at once, so no result will ever follow. A message
    // left waiting would be paired with the result of the next send and shift every later echo by
    // one.
    VoiceSdk::setSendResult(yvcmd::kRoomModule, yvcmd::kRoomText, 4);
    EXPECT_FALSE(ManagerChat::getInstance()->sendMsgInfo("x"));
    EXPECT_EQ(ManagerChat::getInstance()->getPendingOwnCount(ChatSource_Room), 0u);
}

TEST_F(ManagerChatTest, RecordingGoesToAFileNamedAfterTheImIdAndTheClock) {
    loginToRoom();
    // The clock is set so that the name can be predicted: IM id 5000, an underscore, the seconds
    // and the ending give 5000_1767225600.amr in the writable folder.
    TimeManager::getInstance()->setCurTime(1767225600);
    ManagerChat::getInstance()->startRecordVoice(ChatSource_Room);
    const std::vector<VoiceSend> starts = VoiceSdk::sendsOf(yvcmd::kToolModule, yvcmd::kRecordStart);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].request.getString(1), writablePath() + "5000_1767225600.amr");
    EXPECT_EQ(starts[0].request.getString(2), "");
}

TEST_F(ManagerChatTest, RecognisedClipGoesToTheChannelCurrentWhenRecognitionEnds) {
    VoiceScript::recording(4, "clip-ref", "ext", 0, "hi there", "rext");
    VoiceScript::privateSendEcho(0);
    loginToRoom();
    ManagerChat* chat = ManagerChat::getInstance();
    // Recording starts for the room, but the target is read again when the recognised text
    // arrives. By then friend 600 is chosen, so the clip goes out as a private voice message and
    // nothing goes to the room.
    chat->startRecordVoice(ChatSource_Room);
    ManagerFriendChat::getInstance()->setCurChatYYUid(600);
    chat->setCurChatSourceType(ChatSource_Private); // the user switched to a friend while it was recorded
    chat->stopRecordVoice();
    settle();
    EXPECT_TRUE(VoiceSdk::sendsOf(yvcmd::kRoomModule, yvcmd::kRoomVoice).empty());
    const std::vector<VoiceSend> voices = VoiceSdk::sendsOf(yvcmd::kPrivateModule, yvcmd::kPrivateVoice);
    ASSERT_EQ(voices.size(), 1u);
    EXPECT_EQ(voices[0].request.getInteger(1), 600);
    EXPECT_EQ(voices[0].request.getString(2), "clip-ref");
    // The clip goes out with its length of 4 and the recognised text beside its reference. The
    // last field is the bare role id, without the server part that a room text carries.
    EXPECT_EQ(voices[0].request.getInteger(3), 4);
    EXPECT_EQ(voices[0].request.getString(4), "hi there");
    EXPECT_EQ(voices[0].request.getString(5), "77");
    ASSERT_NE(chat->getVoiceInfo(), nullptr);
    EXPECT_EQ(chat->getVoiceInfo()->localPath, "clip-ref");
    // The recording result brought "ext" and the recognition result "rext"; the later one is what
    // remains.
    EXPECT_EQ(chat->getVoiceInfo()->extInfo, "rext");
    ASSERT_EQ(views.newMessages.size(), 1u);
    EXPECT_EQ(views.newMessages[0].type, InfoContent_Voice);
    EXPECT_EQ(views.newMessages[0].voiceText, "hi there");
    EXPECT_EQ(views.newMessages[0].voiceDuration, 4);
    EXPECT_EQ(views.newMessages[0].peerYYUid, 600);
}

TEST_F(ManagerChatTest, FailedRecognitionSendsNothing) {
    // The recording succeeds and the recognition ends with 9. The clip is sent only after a
    // recognition that ended with 0, but its reference is still kept in the voice info.
    VoiceScript::recording(4, "clip-ref", "ext", 9, "");
    loginToRoom();
    ManagerChat::getInstance()->startRecordVoice(ChatSource_Room);
    ManagerChat::getInstance()->stopRecordVoice();
    settle();
    EXPECT_TRUE(VoiceSdk::sendsOf(yvcmd::kRoomModule, yvcmd::kRoomVoice).empty());
    ASSERT_NE(ManagerChat::getInstance()->getVoiceInfo(), nullptr);
    EXPECT_EQ(ManagerChat::getInstance()->getVoiceInfo()->filePath, "clip-ref");
}

TEST_F(ManagerChatTest, OnlyAddressesArePlayedAsAddresses) {
    struct Case {
        const char* reference;
        int field;
        const char* why;
    };
    const Case cases[] = {
        {"http://voice.test/1.amr", 1, "an http address"},
        {"https://voice.test/1.amr", 1, "an https address"},
        {"/data/http_clips/1.amr", 2, "a local path holding the letters http"},
        {"clip-http://x", 2, "http:// not at the start"},
        {"", 2, "an empty reference"},
    };
    loginToRoom();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        VoiceSdk::clearSends();
        ManagerChat::getInstance()->playVoice(c.reference);
        const std::vector<VoiceSend> plays = VoiceSdk::sendsOf(yvcmd::kToolModule, yvcmd::kPlay);
        ASSERT_EQ(plays.size(), 1u);
        // Comparing the whole list of fields shows that the other one was not filled in as well.
        EXPECT_EQ(plays[0].request.fields(), std::vector<int>{c.field});
        EXPECT_EQ(plays[0].request.getString(c.field), c.reference);
    }
}

// Recording inside a playback (or the other way round) keeps the music off until both have ended.
TEST_F(ManagerChatTest, NestedPausesBringTheMusicBackOnceBothEnd) {
    // The recognition fails on purpose: the music has to come back after a recording that leads to
    // no message, too.
    VoiceScript::recording(2, "clip", "", 9, "");
    loginToRoom();
    ManagerChat* chat = ManagerChat::getInstance();
    ASSERT_FALSE(musicOff());
    chat->playVoice("http://voice.test/1.amr");
    EXPECT_TRUE(chat->getCurIsPlayVoice());
    EXPECT_TRUE(musicOff());
    chat->startRecordVoice(ChatSource_Room);
    // Playback and recording each add one pause: 0, then 1, then 2. The end of the playback takes
    // it to 1, which keeps the music off, and the end of the recording takes it to 0, which brings
    // the music back.
    EXPECT_EQ(chat->getMusicPauseCount(), 2);
    deliver(yvcmd::kToolModule, yvcmd::kPlayEnded, VoiceRecord().setInteger(1, 0));
    EXPECT_FALSE(chat->getCurIsPlayVoice());
    EXPECT_EQ(views.playEnds, 1);
    EXPECT_TRUE(musicOff()); // still recording
    chat->stopRecordVoice();
    settle();
    EXPECT_FALSE(musicOff());
    EXPECT_EQ(chat->getMusicPauseCount(), 0);
}

TEST_F(ManagerChatTest, ShortPressStopIsSentWithoutTouchingTheMusic) {
    loginToRoom();
    // No recording was started, so there is no pause to undo. Switching the music back on here
    // regardless would overwrite the player's own setting with false.
    engine::KeyValueStore::getInstance()->setBool("usekey4", true); // the player turned music off
    ManagerChat::getInstance()->stopRecordVoice();
    EXPECT_EQ(VoiceSdk::sendsOf(yvcmd::kToolModule, yvcmd::kRecordStop).size(), 1u);
    EXPECT_TRUE(musicOff());
}

TEST_F(ManagerChatTest, ListenersAreHeldOnceAndReleasedOnce) {
    ManagerChat* chat = ManagerChat::getInstance();
    RecordingListener other;
    // The fixture's listener is registered already, so the second one makes 2, and adding it again
    // must not make 3, or it would hear each message twice. Of the two releases the first takes
    // the count to 1 and the second finds nothing to remove. The listener is a local, so it has to
    // be out of the list before the test returns.
    chat->registerChatListener(&other);
    chat->registerChatListener(&other);
    EXPECT_EQ(chat->getListenerCount(), 2u);
    chat->relaseChatListener(&other);
    chat->relaseChatListener(&other);
    EXPECT_EQ(chat->getListenerCount(), 1u);
}

} // namespace
} // namespace chat_test
