/*
 * Drives the chat room view on the engine harness with touches, typed text and scripted results of
 * the voice library, then reads back its cells, labels and recorded sends. A sent text leaves the
 * field at once and waits in a pending list until the library's echo turns it into a cell or a
 * refusal returns it to the field. Lists arrive newest first, while the cell map counts from the
 * top, so the first record has the highest key. Chat source, chosen friend and mask words live in
 * singletons and must be set before the action they affect. Library results need settle or
 * deliver, timed effects need advance.
 */
#include "src/chat/ChatRoomScene.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/armature/Armature.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/EditBox.h"
#include "proto/base.data.pb.h"
#include "proto/game.pb.h"
#include "src/chat/InfoCell.h"
#include "src/social/BadgePop.h"
#include "src/store/LoginDB.h"
#include "src/ui/BaseButton.h"
#include "tests/src/chat/ChatUiFixture.h"

namespace chat_test {
namespace {

// Builds a record as if from another player. The default ext1 "12" is a plain role id, which gives
// head image 001 and player id 12.
ChatMsgInfo message(const std::string& text, int senderImId, const std::string& ext1 = "12",
                    int type = InfoContent_Text) {
    ChatMsgInfo info;
    info.text = text;
    info.sendId = std::to_string(senderImId);
    info.sendName = "player" + std::to_string(senderImId);
    info.ext1 = ext1;
    info.type = type;
    info.time = "2026-12-25 10:00:00";
    return info;
}

// Numbers texts and senders alike: record 0 is "msg 0" from 900, record 1 is "msg 1" from 901. As
// lists are newest first, "msg 0" counts as the newest.
std::vector<ChatMsgInfo> messages(int count) {
    std::vector<ChatMsgInfo> out;
    for (int i = 0; i < count; ++i)
        out.push_back(message("msg " + std::to_string(i), 900 + i));
    return out;
}

class ChatRoomSceneTest : public ChatUiTest {
protected:
    // The home scene is handed over before the view is added to it. The home scene then holds the
    // view, so the returned pointer is good only while the view stays its child.
    ChatRoomScene* openView() {
        ChatRoomScene* made = ChatRoomScene::create();
        made->setHomeScene(home);
        home->addChild(made, 50);
        return made;
    }
    void type(ChatRoomScene* view, const std::string& text) { view->getEditBox()->setText(text); }
    // Sending goes through a tap on the button, so the touch handling is tested along with the
    // sending rules.
    void send(ChatRoomScene* view) { tapNode(view->getSendButton()); }
    // The cell texts in stacking order (top first).
    static std::vector<std::string> shown(const ChatRoomScene* view) {
        std::vector<std::string> out;
        for (const auto& entry : view->getCellMap())
            out.push_back(entry.second->getTextLabel()->getString());
        return out;
    }
};

TEST_F(ChatRoomSceneTest, ShortStackHangsFromTheTopOfTheLayer) {
    ChatRoomScene* view = openView();
    view->setChatInfoVec(messages(2));
    const engine::Size reset = view->getResetContentSize();
    EXPECT_EQ(view->getContentLayer()->getContentSize(), reset);
    const InfoCell* top = view->getCellMap().at(0);
    const InfoCell* next = view->getCellMap().at(1);
    // Positions are lower edges. With one-line cells 80 high in a layer of height H, the top cell
    // sits at H - 80 and the next at H - 80 - 80 - 10 = H - 170.
    EXPECT_FLOAT_EQ(top->getPositionY(), reset.height - top->getCellHeight());
    EXPECT_FLOAT_EQ(next->getPositionY(), top->getPositionY() - next->getCellHeight() - 10);
    EXPECT_FLOAT_EQ(top->getPositionX(), 20);
    // The list comes newest first; the first record is shown at the bottom.
    EXPECT_EQ(shown(view), (std::vector<std::string>{"msg 1", "msg 0"}));
}

TEST_F(ChatRoomSceneTest, LongStackMakesTheLayerExactlyAsTall) {
    ChatRoomScene* view = openView();
    view->setChatInfoVec(messages(30));
    // Each cell adds its height and one gap of 10, the bottom one included: 30 one-line cells of
    // 80 make 30 * 90 = 2700, which is more than the reset height.
    const float stack = view->getInfoContentAllHeight();
    EXPECT_GT(stack, view->getResetContentSize().height);
    EXPECT_FLOAT_EQ(view->getContentLayer()->getContentSize().height, stack);
    const InfoCell* bottom = view->getCellMap().at(29);
    EXPECT_FLOAT_EQ(bottom->getPositionY(), 10 * 1.0f); // the last gap stays below the bottom cell
    // A new list resets the layer.
    view->setChatInfoVec(messages(1));
    EXPECT_EQ(view->getContentLayer()->getContentSize(), view->getResetContentSize());
    // The 30 old cells are gone; a new list replaces the cells and does not add to them.
    EXPECT_EQ(view->getCellMap().size(), 1u);
}

TEST_F(ChatRoomSceneTest, HistoryIsTakenOnlyWhileNoListIsHeld) {
    ChatRoomScene* view = openView();
    view->onReceiveHistoryMsgInfo(messages(2));
    EXPECT_EQ(view->getCellMap().size(), 2u);
    // The second history is ignored as a whole, not merged: both the cells and the held list stay
    // at 2.
    view->onReceiveHistoryMsgInfo(messages(5));
    EXPECT_EQ(view->getCellMap().size(), 2u);
    EXPECT_EQ(view->getHeldList().size(), 2u);
}

TEST_F(ChatRoomSceneTest, OwnEchoesShowTheirTypedTextsInOrderAndTheCurrentName) {
    // The scripted answer has to be in place before anything is sent; 0 stands for success, and
    // the refusal test uses 5.
    VoiceScript::roomSendEcho(0);
    loginToRoom();
    ChatRoomScene* view = openView();
    type(view, "first");
    send(view);
    type(view, "second");
    send(view);
    EXPECT_EQ(view->getEditBox()->getText(), "");
    // Both texts are still waiting because no echo has been let through. Echoes are matched to
    // them in sending order.
    EXPECT_EQ(view->getPendingTexts().size(), 2u);
    UserDB::getInstance()->setUserName("Mia Rose"); // renamed before the echoes came
    settle();
    runFrames(1);
    // The later message goes below the earlier one, so reading from the top gives the order of
    // typing.
    EXPECT_EQ(shown(view), (std::vector<std::string>{"first", "second"}));
    for (const auto& entry : view->getCellMap()) {
        EXPECT_EQ(entry.second->getInfoType(), InfoType_Own);
        // The name is taken when the echo is shown, so the rename made after sending already
        // counts.
        EXPECT_EQ(entry.second->getNameLabel()->getString(), "Mia Rose");
    }
    EXPECT_TRUE(view->getPendingTexts().empty());
}

TEST_F(ChatRoomSceneTest, RefusedTextGoesBackIntoTheField) {
    VoiceScript::roomSendEcho(5);
    loginToRoom();
    ChatRoomScene* view = openView();
    type(view, "oops");
    send(view);
    settle();
    EXPECT_TRUE(view->getCellMap().empty());
    EXPECT_EQ(view->getEditBox()->getText(), "oops");
    // The refused text must leave the pending list too, or the next echo would be paired with it.
    EXPECT_TRUE(view->getPendingTexts().empty());
}

TEST_F(ChatRoomSceneTest, SendingRules) {
    struct Case {
        std::vector<std::string> maskWords;
        ChatSourceType source;
        int friendId;
        const char* text;
        int warning; // 0: none
        bool sent;
        const char* why;
    };
    // In the second row "abadword" contains "bad", so warning 54 comes up and nothing is sent. In
    // the third "Bad" does not match "bad", so the text goes out. An empty mask word is found in
    // any string by a plain search and has to be skipped.
    const Case cases[] = {
        {{}, ChatSource_Room, 0, "", 55, false, "an empty field"},
        {{"bad"}, ChatSource_Room, 0, "abadword", 54, false, "a mask word inside a longer word"},
        {{"Bad"}, ChatSource_Room, 0, "bad", 0, true, "mask words match case-sensitively"},
        {{"", "zzz"}, ChatSource_Room, 0, "hello", 0, true, "an empty mask word matches nothing"},
        {{}, ChatSource_Private, 0, "hi", 221, false, "a private text without a chosen friend"},
        {{}, ChatSource_Private, 600, "hi", 0, true, "a private text to the chosen friend"},
    };
    loginToRoom();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // These three settings sit in singletons and outlast a view, so each case sets all of them
        // and inherits nothing from the row before.
        LoginDB::getInstance()->setMaskWordVec(c.maskWords);
        ManagerChat::getInstance()->setCurChatSourceType(c.source);
        ManagerFriendChat::getInstance()->setCurChatYYUid(c.friendId);
        // Clearing the record makes the counts below belong to this case alone.
        VoiceSdk::clearSends();
        ChatRoomScene* view = openView();
        type(view, c.text);
        send(view);
        if (c.warning) {
            EXPECT_TRUE(warned(c.warning));
        }
        // Room and private sends are added up, so a text sent on both channels would count as 2
        // and fail.
        const size_t sends = VoiceSdk::sendsOf(yvcmd::kRoomModule, yvcmd::kRoomText).size() +
                             VoiceSdk::sendsOf(yvcmd::kPrivateModule, yvcmd::kPrivateText).size();
        EXPECT_EQ(sends, c.sent ? 1u : 0u);
        // The old view goes before the next case opens its own; otherwise two would lie on top of
        // each other and share the touches.
        view->removeFromParent();
        advance(3); // the warning bubble fades away
    }
}

TEST_F(ChatRoomSceneTest, HoldToTalkRecordsAfterHalfASecondAndAlwaysStops) {
    loginToRoom();
    ChatRoomScene* view = openView();
    tapNode(view->getSwitchButton());
    ASSERT_TRUE(view->isVoiceMode());
    EXPECT_TRUE(view->getHoldButton()->isVisible());
    EXPECT_FALSE(view->getSendButton()->isVisible());
    // The touch helpers take world coordinates, so the button's anchor point is converted once and
    // used for both presses.
    const engine::Vec2 hold = view->getHoldButton()->convertToWorldSpaceAR(engine::Vec2::ZERO);

    touchDown(0, hold);
    EXPECT_TRUE(view->getRecordIndicator()->isVisible());
    // 0.3 seconds is below the half second needed to start recording, though the indicator is
    // already up.
    advance(0.3);
    touchUp(0, hold);
    EXPECT_TRUE(VoiceSdk::sendsOf(yvcmd::kToolModule, yvcmd::kRecordStart).empty()) << "a short press records nothing";
    // The release sends a stop even though no recording was started, so a recording cannot outlive
    // the press.
    EXPECT_EQ(VoiceSdk::sendsOf(yvcmd::kToolModule, yvcmd::kRecordStop).size(), 1u);
    EXPECT_FALSE(view->getRecordIndicator()->isVisible());

    touchDown(0, hold);
    // 0.65 seconds is past the half second, so the start goes out while the finger is still down.
    advance(0.65);
    EXPECT_EQ(VoiceSdk::sendsOf(yvcmd::kToolModule, yvcmd::kRecordStart).size(), 1u);
    touchUp(0, hold);
    // Sends are not cleared between the two presses: 2 is one stop from the short press and one
    // from this one.
    EXPECT_EQ(VoiceSdk::sendsOf(yvcmd::kToolModule, yvcmd::kRecordStop).size(), 2u);

    tapNode(view->getSwitchButton());
    EXPECT_FALSE(view->isVoiceMode());
    EXPECT_FALSE(view->getHoldButton()->isVisible());
}

TEST_F(ChatRoomSceneTest, HoldToTalkInPrivateWithoutAFriendWarns) {
    loginToRoom();
    ManagerChat::getInstance()->setCurChatSourceType(ChatSource_Private);
    ChatRoomScene* view = openView();
    tapNode(view->getSwitchButton());
    const engine::Vec2 hold = view->getHoldButton()->convertToWorldSpaceAR(engine::Vec2::ZERO);
    touchDown(0, hold);
    // A full second is well past the recording delay, so the missing start is due to the missing
    // friend and not to a short press.
    advance(1);
    touchUp(0, hold);
    EXPECT_TRUE(warned(221)) << "text 221: the content's id for the warning";
    EXPECT_TRUE(VoiceSdk::sendsOf(yvcmd::kToolModule, yvcmd::kRecordStart).empty());
}

TEST_F(ChatRoomSceneTest, HeadImagesAndPlayerIdsFromTheRoleIdText) {
    struct Case {
        const char* ext1;
        const char* head;
        int playerId;
        const char* why;
    };
    const Case cases[] = {
        {"25", "chat_head_002.png", 25, "25 mod 12 is 1"},
        {"12", "chat_head_001.png", 12, "a multiple of 12"},
        {"abc", "chat_head_001.png", 0, "no number counts as 0"},
        {"", "chat_head_001.png", 0, "empty"},
        {"123-[3 server]", "chat_head_004.png", 123, "a room sender: the number before the dash"},
        {"-1", "chat_head_012.png", 0, "a negative number keeps the head in range"},
        {"-13-[3 server]", "chat_head_012.png", 0, "a dash first leaves no id"},
    };
    // The image number is the role number mod 12, plus 1: 123 mod 12 is 3, giving 004. In C++ -13
    // % 12 is -1, which must be wrapped to 11 to give 012. The player id is cut at the dash, and
    // negative or unreadable numbers become 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(InfoCell::headImageOf(c.ext1), c.head);
        EXPECT_EQ(InfoCell::playerIdOf(c.ext1), c.playerId);
    }
}

TEST_F(ChatRoomSceneTest, BubblesAreSizedByTheText) {
    ChatRoomScene* view = openView();
    std::vector<ChatMsgInfo> list = {message("hello", 900), message(std::string(120, 'x'), 901),
                                     message("http://voice.test/1.amr", 902, "12", InfoContent_Voice)};
    // The bubble of a voice record shows this recognised text, not the address held in its text
    // field.
    list[2].voiceText = "hi";
    view->setChatInfoVec(list);
    const float half = winSize().width / 2;
    // Key 2 is the bottom cell and belongs to the first record, "hello"; the voice record, last in
    // the list, is on top at key 0.
    const InfoCell* shortCell = view->getCellMap().at(2);
    // Five letters at 10 each plus 50 make a bubble 100 wide and 50 high.
    EXPECT_EQ(shortCell->getBubbleSize(), engine::Size(5 * 10 + 50, 50)); // one line: L + 50 wide, 50 high
    const InfoCell* longCell = view->getCellMap().at(1);
    // 120 letters would need 1250, so the width stops at half the window less 110 and the text
    // wraps; the height then follows the label.
    EXPECT_FLOAT_EQ(longCell->getBubbleSize().width, half - 2 * 40 - 30);
    EXPECT_FLOAT_EQ(longCell->getBubbleSize().height, longCell->getTextLabel()->getContentSize().height + 20);
    const InfoCell* voiceCell = view->getCellMap().at(0);
    // Two letters give 20 + 50, and the icon adds 10: 80 wide.
    EXPECT_EQ(voiceCell->getBubbleSize(), engine::Size(2 * 10 + 50 + 10, 50)); // the icon's half added
    EXPECT_EQ(voiceCell->getTextLabel()->getString(), "hi");
    EXPECT_TRUE(voiceCell->getVoiceIcon()->isVisible());
    EXPECT_FLOAT_EQ(shortCell->getCellHeight(), 50 + 20 + 10);
}

TEST_F(ChatRoomSceneTest, HeadTapOpensTheCardOfThatPlayerOnly) {
    ChatRoomScene* view = openView();
    view->setChatInfoVec({message("hi", 900, "123-[3 server]")});
    InfoCell* cell = view->getCellMap().at(0);
    tapNode(cell->getHead());
    const std::vector<protodata::PlayerInfoRequest> asked =
        sentOf<protodata::PlayerInfoRequest>(HandlerGame::kPlayerInfoCmdId);
    ASSERT_EQ(asked.size(), 1u);
    // The number before the dash in "123-[3 server]" is what gets asked for.
    EXPECT_EQ(asked[0].uid(), 123);
    // Player info answers are seen by each screen that waits for one, so the cell has to compare
    // the id in the answer with the one it asked for.
    HandlerGame::getInstance()->requestFindPlayerInfo(456); // another screen asks too: two answers to come

    protodata::PlayerInfoResponse other;
    other.set_issuccess(1);
    other.mutable_playerinfo()->set_uid(456);
    answer(HandlerGame::kPlayerInfoCmdId, other);
    EXPECT_TRUE(all<BadgePop>().empty()) << "another screen's answer opens nothing here";
    // The foreign answer must not end the wait, or the cell's own answer would then be ignored.
    EXPECT_EQ(cell->getAwaitingCardUid(), 123);

    // The copy keeps the success flag; only the id and name are replaced, so the id alone decides
    // whether the card opens.
    protodata::PlayerInfoResponse mine = other;
    mine.mutable_playerinfo()->set_uid(123);
    mine.mutable_playerinfo()->set_playname("Ann");
    answer(HandlerGame::kPlayerInfoCmdId, mine);
    EXPECT_EQ(all<BadgePop>().size(), 1u);
    // The wait is over once the card is open, so a later answer for 123 does not open another.
    EXPECT_EQ(cell->getAwaitingCardUid(), 0);
}

TEST_F(ChatRoomSceneTest, HeadHeldThreeSecondsShowsTheIdInstead) {
    ChatRoomScene* view = openView();
    view->setChatInfoVec({message("hi", 900, "123-[3 server]")});
    InfoCell* cell = view->getCellMap().at(0);
    const engine::Vec2 head = cell->getHead()->convertToWorldSpaceAR(engine::Vec2::ZERO);
    touchDown(0, head);
    // Just past the three seconds, so the hold has already fired when the finger lifts.
    advance(3.05);
    touchUp(0, head);
    EXPECT_TRUE(cell->getIdLabel()->isVisible());
    // The label shows the whole sender text with the server part, not only the number 123.
    EXPECT_EQ(cell->getIdLabel()->getString(), "123-[3 server]");
    // The release after a long hold must not count as a tap as well.
    EXPECT_TRUE(sentOf<protodata::PlayerInfoRequest>(HandlerGame::kPlayerInfoCmdId).empty());
}

TEST_F(ChatRoomSceneTest, VoiceBubblesPlayAddressesAndTakeTurns) {
    VoiceScript::playEnd(0);
    loginToRoom();
    ChatRoomScene* view = openView();
    ChatMsgInfo remote = message("http://voice.test/1.amr", 900, "12", InfoContent_Voice);
    ChatMsgInfo local = message("/sdcard/their_clip.amr", 901, "12", InfoContent_Voice);
    view->setChatInfoVec({remote, local});
    // The local clip is last in the list and so on top, at key 0.
    InfoCell* localCell = view->getCellMap().at(0);
    InfoCell* remoteCell = view->getCellMap().at(1);

    tapNode(localCell->getBubble());
    EXPECT_TRUE(VoiceSdk::sendsOf(yvcmd::kToolModule, yvcmd::kPlay).empty()) << "another device's local path";

    // Without a scripted answer the library reports no end by itself, so the clip is still playing
    // at the second tap.
    VoiceSdk::respond(yvcmd::kToolModule, yvcmd::kPlay, nullptr); // plays until stopped
    tapNode(remoteCell->getBubble());
    ASSERT_EQ(VoiceSdk::sendsOf(yvcmd::kToolModule, yvcmd::kPlay).size(), 1u);
    ASSERT_NE(remoteCell->getPlayingAnimation(), nullptr);
    EXPECT_FALSE(remoteCell->getVoiceIcon()->isVisible());

    // A tap while a clip plays stops it; the tapped one plays once the end is reported.
    tapNode(remoteCell->getBubble());
    EXPECT_EQ(VoiceSdk::sendsOf(yvcmd::kToolModule, yvcmd::kPlayStop).size(), 1u);
    // The replay is only noted for now; starting it before the end is reported would have the late
    // end stop the new animation.
    EXPECT_TRUE(remoteCell->getReplay());
    // The test reports the end by hand, which clears the animation at once. The replay follows a
    // moment later, hence the short advance before the second play is counted.
    deliver(yvcmd::kToolModule, yvcmd::kPlayEnded, VoiceRecord().setInteger(1, 0));
    EXPECT_EQ(remoteCell->getPlayingAnimation(), nullptr);
    advance(0.1);
    EXPECT_EQ(VoiceSdk::sendsOf(yvcmd::kToolModule, yvcmd::kPlay).size(), 2u);
    EXPECT_NE(remoteCell->getPlayingAnimation(), nullptr);
}

TEST_F(ChatRoomSceneTest, PrivateMessagesOfAnotherFriendAreDropped) {
    loginToRoom();
    ManagerChat::getInstance()->setCurChatSourceType(ChatSource_Private);
    ManagerFriendChat::getInstance()->setCurChatYYUid(600);
    ChatRoomScene* view = openView();
    // The sender is 601 while the open chat is with 600, so the message gets no cell.
    deliver(yvcmd::kPrivateModule, yvcmd::kPrivateMessage, VoiceScript::privateMessage(4, 601, "Ola", "x", 0));
    EXPECT_TRUE(view->getCellMap().empty());
    deliver(yvcmd::kPrivateModule, yvcmd::kPrivateMessage, VoiceScript::privateMessage(5, 600, "Pia", "y", 0));
    EXPECT_EQ(shown(view), std::vector<std::string>{"y"});
    // One confirmation, for message 5: the dropped message 4 is not reported as read, since the
    // player never saw it here.
    const std::vector<VoiceSend> confirms = VoiceSdk::sendsOf(yvcmd::kCloudModule, yvcmd::kReadConfirm);
    ASSERT_EQ(confirms.size(), 1u);
    EXPECT_EQ(confirms[0].request.getInteger(1), 5);
}

} // namespace
} // namespace chat_test
