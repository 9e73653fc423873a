// The connection's state machine over the in-process fake socket: one request in flight, the reply timer,
// the error hold and the scenes' retries, socket replacement, and what reaches the handlers.

#include "engine/base/Log.h"
#include "engine/base/WallClock.h"
#include "engine/net/FakeWebSocket.h"
#include "engine/testing/EngineTest.h"
#include "tests/src/net/NetTestSupport.h"

using engine::FakeWebSocketHub;
using engine::WebSocket;
using namespace nettest;

namespace {

const char* const kUrl = "ws://gate.test:9000";
const char* const kOtherUrl = "ws://game.test:9100";

class ConnectionTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        writeErrorTexts(writablePath());
        FakeWebSocketHub::install();
        conn = Connection::getInstance();
        recorder = std::make_unique<Recorder>();
    }
    void TearDown() override {
        recorder.reset();
        EngineTest::TearDown();
    }

    // One engine tick: socket notifications, then the scene's pump.
    void pump(float dt = 0.02f) {
        drainQueue();
        conn->updateMe(dt);
    }
    // `seconds` of scene time in 0.02 s steps.
    void run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / 0.02f + 0.5f); ++i) {
            pump();
        }
    }
    engine::FakeWebSocket* socket(size_t i = 0) { return FakeWebSocketHub::socket(i); }
    // A reply envelope numbered `cmdIndex`.
    static std::string numbered(int cmdId, int cmdIndex, int sCode = 1) {
        return standin::GameServerStandIn::envelope(cmdId, sCode, sCode == 1 ? "" : "refused", "", "", cmdIndex);
    }
    const std::vector<std::string>& sent(size_t i = 0) { return FakeWebSocketHub::record(i).sent; }

    Connection* conn = nullptr;
    std::unique_ptr<Recorder> recorder;
};

TEST_F(ConnectionTest, EnvelopeCarriesTokenAndBodyAndIsNumberedWhenQueued) {
    auto before = conn->getCommandRequest(13001, "body-1");
    EXPECT_EQ(before->cmdid(), 13001);
    EXPECT_TRUE(before->has_tokenstr());
    EXPECT_EQ(before->tokenstr(), "");
    EXPECT_EQ(before->serializedstring(), "body-1");
    EXPECT_FALSE(before->has_cmdindex());

    conn->setTokenStr("tok");
    auto after = conn->getCommandRequest(13015, "body-2");
    EXPECT_EQ(after->tokenstr(), "tok");

    conn->sendMsg(std::move(before), kUrl);
    conn->sendMsg(std::move(after), kUrl);
    pump();
    ASSERT_EQ(sent().size(), 1u);
    const auto first = decode(sent()[0]);
    EXPECT_EQ(first.cmdindex(), 1);
    EXPECT_EQ(first.tokenstr(), ""); // built before the token was set
    EXPECT_EQ(first.serializedstring(), "body-1");
}

// Two requests queued together: the second goes out only after the first reply was handled, on a later pump.
TEST_F(ConnectionTest, OneRequestInFlightAtATime) {
    queue(13001, kUrl);
    queue(13003, kUrl);
    EXPECT_EQ(FakeWebSocketHub::created(), 1u);
    EXPECT_TRUE(sent().empty()); // nothing is sent by sendMsg

    pump(); // opens, sends the head
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(conn->getWaitWebNum(), 2);
    run(1.0f);
    EXPECT_EQ(sent().size(), 1u);

    socket()->receiveBinary(reply(13001));
    drainQueue();
    ASSERT_EQ(recorder->got.size(), 1u);
    EXPECT_EQ(recorder->got[0].cmdId, 13001);
    EXPECT_EQ(conn->getWaitWebNum(), 1);
    EXPECT_EQ(sent().size(), 1u); // not from inside the reply
    conn->updateMe(0.02f);
    ASSERT_EQ(sent().size(), 2u);
    EXPECT_EQ(decode(sent()[1]).cmdid(), 13003);
    EXPECT_EQ(decode(sent()[1]).cmdindex(), 2);
}

// The payment push answers no request: the head stays in flight and keeps its time-out.
TEST_F(ConnectionTest, PaymentPushMidFlightKeepsTheHeadAndItsTimeOut) {
    queue(13015, kUrl);
    pump();
    run(5.0f);
    socket()->receiveBinary(reply(13025));
    pump();
    ASSERT_EQ(recorder->got.size(), 1u);
    EXPECT_EQ(recorder->got[0].cmdId, 13025);
    EXPECT_EQ(conn->getWaitWebNum(), 1);

    run(10.0f);
    ASSERT_EQ(recorder->errors().size(), 1u);
    EXPECT_EQ(recorder->errors()[0].errorType, Connection::kErrorClosed);
    EXPECT_EQ(sent().size(), 1u);
}

// An unasked reply with an error status answers nothing: in flight or idle, it reaches no handler, neither holds
// the connection nor dispatches an error, and the head keeps its place and its time-out; a success push after it
// is still heard.
TEST_F(ConnectionTest, AnUnaskedErrorFrameIsDropped) {
    struct Case {
        const char* name;
        int cmdId;
        bool inFlight;
    };
    const Case cases[] = {
        {"payment state, request in flight", 13025, true},
        {"binding, request in flight", 10012, true},
        {"user data, request in flight", 10001, true},
        {"payment state, nothing asked", 13025, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        recorder->listen(10012);
        recorder->listen(10001);
        queue(13001, kUrl);
        pump();
        if (c.inFlight) {
            socket()->receiveBinary(reply(13001));
            queue(13015, kUrl);
            pump();
            pump();
            ASSERT_EQ(sent().size(), 2u);
            recorder->got.clear();
        } else {
            socket()->receiveBinary(reply(13001));
            pump();
            recorder->got.clear();
        }
        run(5.0f);
        socket()->receiveBinary(reply(c.cmdId, 300, "refused"));
        pump();
        EXPECT_TRUE(recorder->got.empty());
        EXPECT_FALSE(conn->isOnHold());
        EXPECT_TRUE(log().contains("answers no request; dropped")) << log().text();
        socket()->receiveBinary(reply(c.cmdId));
        pump();
        ASSERT_EQ(recorder->got.size(), 1u) << "a success push is heard";
        EXPECT_EQ(recorder->got[0].cmdId, c.cmdId);
        if (!c.inFlight)
            continue;
        EXPECT_EQ(conn->getQueuedCommandIds(), std::vector<int>{13015});
        run(4.8f);
        EXPECT_TRUE(recorder->errors().empty());
        run(0.4f); // 10 s after the send
        ASSERT_EQ(recorder->errors().size(), 1u);
        EXPECT_EQ(recorder->errors()[0].errorType, Connection::kErrorClosed);
    }
}

// A server error and then the good reply to the same request: the reply says the request was applied, so the error
// is withdrawn. The hold is lifted, the request answered (its reply heard once, after the one error) and the next
// request goes out without a retry; the scenes' late answer to the error changes nothing.
TEST_F(ConnectionTest, AGoodReplyAfterItsErrorWithdrawsTheError) {
    queue(13015, kUrl, "task");
    queue(13003, kUrl);
    pump();
    socket()->receiveBinary(numbered(13015, 1, 300));
    pump();
    ASSERT_TRUE(conn->isOnHold());
    ASSERT_EQ(recorder->errors().size(), 1u);
    EXPECT_EQ(recorder->errors()[0].errorType, 300);
    socket()->receiveBinary(numbered(13015, 1));
    pump();
    EXPECT_FALSE(conn->isOnHold());
    ASSERT_EQ(recorder->got.size(), 2u);
    EXPECT_EQ(recorder->got[1].cmdId, 13015);
    EXPECT_EQ(conn->getAnsweredCount(), 1u);
    pump();
    ASSERT_EQ(sent().size(), 2u) << "the next request goes out, the answered one is not resent";
    EXPECT_EQ(decode(sent()[1]).cmdid(), 13003);
    conn->reTry(true);
    conn->cleanMessage();
    EXPECT_EQ(conn->getQueuedCommandIds(), std::vector<int>{13003}) << "off hold, the scenes' answers do nothing";
    EXPECT_EQ(recorder->errors().size(), 1u);
}

// A server that fills the number with a count of its own never echoes a request's number: every reply answers its
// request by the id, whatever its number. Once a server echoed one, numbers are compared, over its reconnections
// too; another server's address is learnt again.
TEST_F(ConnectionTest, NumbersAreComparedOnlyOnceTheServerEchoedOne) {
    queue(13015, kUrl);
    queue(13015, kUrl);
    queue(13015, kUrl);
    pump();
    socket()->receiveBinary(numbered(13015, 41)); // its own count
    pump();
    pump();
    socket()->receiveBinary(numbered(13015, 42));
    pump();
    EXPECT_EQ(conn->getAnsweredCount(), 2u) << "a server numbering its own way is answered";
    EXPECT_FALSE(conn->serverEchoesNumbers());
    pump();
    ASSERT_EQ(sent().size(), 3u);
    socket()->receiveBinary(numbered(13015, 3)); // the request's own number: an echoing server
    pump();
    EXPECT_EQ(conn->getAnsweredCount(), 3u);
    EXPECT_TRUE(conn->serverEchoesNumbers());

    queue(13015, kUrl);
    pump();
    socket()->receiveBinary(numbered(13015, 3)); // the previous request's late copy
    pump();
    EXPECT_EQ(conn->getAnsweredCount(), 3u) << "from an echoing server another number is a late copy";
    EXPECT_TRUE(log().contains("answers no request in flight")) << log().text();

    // A reconnection to the same server keeps it: the late copy arriving first on the new socket is still dropped.
    socket(0)->peerClose();
    pump();
    ASSERT_TRUE(conn->isOnHold());
    conn->reTry(true);
    pump(); // reconnects
    pump(); // open: the request goes out again
    ASSERT_EQ(FakeWebSocketHub::created(), 2u);
    ASSERT_EQ(sent(1).size(), 1u);
    EXPECT_TRUE(conn->serverEchoesNumbers());
    socket(1)->receiveBinary(numbered(13015, 3));
    pump();
    EXPECT_EQ(conn->getAnsweredCount(), 3u);
    socket(1)->receiveBinary(numbered(13015, 4));
    pump();
    EXPECT_EQ(conn->getAnsweredCount(), 4u);

    // Another server learns again.
    queue(13003, kOtherUrl);
    pump();
    pump();
    EXPECT_FALSE(conn->serverEchoesNumbers());
    FakeWebSocketHub::last()->receiveBinary(numbered(13003, 77));
    pump();
    EXPECT_EQ(conn->getAnsweredCount(), 5u) << "the new server has not echoed yet";
    EXPECT_EQ(conn->getQueueSize(), 0u);
}

// The replies a server sends unasked (the payment state, a binding, user data) reach their handler and leave the
// request in flight at the head.
TEST_F(ConnectionTest, UnaskedRepliesLeaveTheHead) {
    for (int id : {13025, 10012, 10001}) {
        SCOPED_TRACE(id);
        TearDown();
        SetUp();
        recorder->listen(10012);
        recorder->listen(10001);
        queue(13015, kUrl);
        pump();
        socket()->receiveBinary(reply(id));
        pump();
        ASSERT_EQ(recorder->got.size(), 1u);
        EXPECT_EQ(recorder->got[0].cmdId, id);
        EXPECT_EQ(conn->getQueuedCommandIds(), std::vector<int>{13015});
        EXPECT_EQ(conn->getAnsweredCount(), 0u);
    }
}

// A server error holds the queue; the scenes resend (same number) or drop.
TEST_F(ConnectionTest, ServerErrorHoldsTheQueueUntilTheScenesAnswer) {
    queue(13015, kUrl, "task");
    queue(13003, kUrl);
    pump();
    socket()->receiveBinary(reply(13015, 200, "refused"));
    pump();
    ASSERT_EQ(recorder->errors().size(), 1u);
    const Seen error = recorder->errors()[0];
    EXPECT_EQ(error.errorType, 200);
    EXPECT_EQ(error.errorText, "refused");
    EXPECT_EQ(error.errorCmdId, 13015);
    EXPECT_TRUE(conn->isOnHold());
    EXPECT_EQ(conn->getWaitWebNum(), 0);
    EXPECT_EQ(conn->getQueueSize(), 2u);
    run(20.0f); // on hold: nothing is sent and nothing times out
    EXPECT_EQ(sent().size(), 1u);
    EXPECT_EQ(recorder->errors().size(), 1u);

    conn->reTry(true);
    EXPECT_EQ(conn->getWaitWebNum(), 2);
    pump();
    ASSERT_EQ(sent().size(), 2u);
    EXPECT_EQ(decode(sent()[1]).cmdindex(), 1);
    EXPECT_EQ(decode(sent()[1]).serializedstring(), "task");

    socket()->receiveBinary(reply(13015, 400));
    pump();
    conn->reTry(false); // drops the head; the next one goes out
    pump();
    ASSERT_EQ(sent().size(), 3u);
    EXPECT_EQ(decode(sent()[2]).cmdid(), 13003);
    EXPECT_EQ(conn->getQueueSize(), 1u);
}

TEST_F(ConnectionTest, CleanMessageEmptiesTheQueueAndLeavesTheHold) {
    queue(13015, kUrl);
    queue(13003, kUrl);
    pump();
    socket()->receiveBinary(reply(13015, 100));
    pump();
    conn->cleanMessage();
    EXPECT_FALSE(conn->isOnHold());
    EXPECT_EQ(conn->getWaitWebNum(), 0);
    run(15.0f);
    EXPECT_EQ(sent().size(), 1u);
    EXPECT_EQ(recorder->errors().size(), 1u);
}

// No reply within 10 s on an open socket: the connection closes it and reports the close.
TEST_F(ConnectionTest, TimeOutWhileOpenClosesAndReports10002) {
    queue(13015, kUrl);
    pump();
    run(9.9f);
    EXPECT_TRUE(recorder->errors().empty());
    run(0.2f);
    ASSERT_EQ(recorder->errors().size(), 1u);
    EXPECT_EQ(recorder->errors()[0].errorType, 10002);
    EXPECT_EQ(recorder->errors()[0].errorText, kText53);
    EXPECT_EQ(recorder->errors()[0].errorCmdId, -1);
    EXPECT_EQ(FakeWebSocketHub::record(0).closeCalls, 1);
    EXPECT_TRUE(conn->isOnHold());
    EXPECT_EQ(conn->getQueueSize(), 1u);
}

// A socket that never opens for a waiting request: 10001 and a fresh socket.
TEST_F(ConnectionTest, TimeOutWhileConnectingReports10001AndReconnects) {
    FakeWebSocketHub::setOpenMode(FakeWebSocketHub::OpenMode::Never);
    queue(13001, kUrl);
    run(10.1f);
    ASSERT_EQ(recorder->errors().size(), 1u);
    EXPECT_EQ(recorder->errors()[0].errorType, 10001);
    EXPECT_EQ(recorder->errors()[0].errorText, kText50);
    EXPECT_EQ(FakeWebSocketHub::created(), 2u);
    EXPECT_TRUE(conn->isOnHold());

    FakeWebSocketHub::last()->acceptOpen();
    conn->reTry(true);
    pump();
    ASSERT_EQ(FakeWebSocketHub::record(1).sent.size(), 1u);
    EXPECT_EQ(decode(FakeWebSocketHub::record(1).sent[0]).cmdindex(), 1);
}

// An open socket with nothing in flight never times out.
TEST_F(ConnectionTest, IdleSocketStaysOpenWithoutErrors) {
    queue(13001, kUrl);
    pump();
    socket()->receiveBinary(reply(13001));
    pump();
    run(60.0f);
    EXPECT_TRUE(recorder->errors().empty());
    EXPECT_EQ(FakeWebSocketHub::created(), 1u);
    EXPECT_EQ(FakeWebSocketHub::record(0).closeCalls, 0);
    EXPECT_EQ(socket()->getReadyState(), WebSocket::State::OPEN);
}

// A socket made again for an empty queue (after an idle close and the scenes' retry) has no timer either; the
// retry left the hold, so the next request goes out.
TEST_F(ConnectionTest, SocketReopenedForAnEmptyQueueNeverTimesOut) {
    queue(13001, kUrl);
    pump();
    socket(0)->receiveBinary(reply(13001));
    pump();
    socket(0)->peerClose();
    pump();
    ASSERT_EQ(recorder->errors().size(), 1u);
    ASSERT_TRUE(conn->isOnHold());
    conn->reTry(true);
    EXPECT_FALSE(conn->isOnHold());
    pump(); // reconnects
    pump(); // open, nothing to send
    ASSERT_EQ(FakeWebSocketHub::created(), 2u);
    run(60.0f);
    EXPECT_EQ(recorder->errors().size(), 1u);
    EXPECT_EQ(FakeWebSocketHub::created(), 2u);
    EXPECT_EQ(FakeWebSocketHub::record(1).closeCalls, 0);
    EXPECT_EQ(socket(1)->getReadyState(), WebSocket::State::OPEN);
    queue(13003, kUrl);
    pump();
    ASSERT_EQ(sent(1).size(), 1u);
    EXPECT_EQ(decode(sent(1)[0]).cmdid(), 13003);
}

// The reply time-out counts 10.0 s or more: one pump of exactly 10 s after the send fires it.
TEST_F(ConnectionTest, TimeOutFiresAtExactlyTenSeconds) {
    queue(13015, kUrl);
    pump();
    ASSERT_EQ(sent().size(), 1u);
    conn->updateMe(10.0f);
    ASSERT_EQ(recorder->errors().size(), 1u);
    EXPECT_EQ(recorder->errors()[0].errorType, 10002);
    EXPECT_EQ(FakeWebSocketHub::record(0).closeCalls, 1);
}

// A request waiting on a socket that is still connecting always times out, also when it is left by `reTry(false)`
// or queued after `cleanMessage`; with nothing waiting, the connecting socket is left alone.
TEST_F(ConnectionTest, RequestWaitingOnAConnectingSocketAlwaysTimesOut) {
    FakeWebSocketHub::setOpenMode(FakeWebSocketHub::OpenMode::Never);
    queue(13001, kUrl);
    queue(13003, kUrl);
    run(10.1f);
    ASSERT_EQ(recorder->errors().size(), 1u);
    EXPECT_EQ(recorder->errors()[0].errorType, 10001);

    conn->reTry(false); // 13003 is left waiting
    run(9.9f);
    EXPECT_EQ(recorder->errors().size(), 1u);
    run(0.2f);
    ASSERT_EQ(recorder->errors().size(), 2u);
    EXPECT_EQ(recorder->errors()[1].errorType, 10001);

    conn->cleanMessage(); // nothing waits: no time-out, no new socket
    run(30.0f);
    EXPECT_EQ(recorder->errors().size(), 2u);
    EXPECT_EQ(FakeWebSocketHub::created(), 3u);

    queue(13015, kUrl); // same url: the connecting socket is kept
    run(9.9f);
    EXPECT_EQ(recorder->errors().size(), 2u);
    run(0.2f);
    ASSERT_EQ(recorder->errors().size(), 3u);
    EXPECT_EQ(recorder->errors()[2].errorType, 10001);
    EXPECT_EQ(FakeWebSocketHub::created(), 4u);
}

// A socket that cannot be set up ("ws://" has no host) is reported once and waits for the scenes.
TEST_F(ConnectionTest, SocketThatCannotBeSetUpReports10002AndHolds) {
    queue(13001, "ws://");
    EXPECT_TRUE(recorder->errors().empty()); // not from inside sendMsg
    pump();
    ASSERT_EQ(recorder->errors().size(), 1u);
    EXPECT_EQ(recorder->errors()[0].errorType, 10002);
    EXPECT_EQ(recorder->errors()[0].errorText, kText51);
    EXPECT_TRUE(conn->isOnHold());
    const size_t attempts = FakeWebSocketHub::created();
    run(30.0f);
    EXPECT_EQ(FakeWebSocketHub::created(), attempts);
    EXPECT_EQ(recorder->errors().size(), 1u);

    conn->reTry(true); // one more attempt, one more report
    pump();
    EXPECT_EQ(recorder->errors().size(), 2u);
    EXPECT_EQ(FakeWebSocketHub::created(), attempts + 1);
}

// Only the reply to the request in flight takes it off the queue; a reply for a request not yet sent is dropped.
TEST_F(ConnectionTest, StrayReplyDoesNotRemoveAnUnsentRequest) {
    queue(13001, kUrl);
    queue(13003, kUrl);
    pump();
    socket()->receiveBinary(reply(13001)); // answers the head
    socket()->receiveBinary(reply(13003)); // answers nothing: 13003 was not sent yet
    drainQueue();
    ASSERT_EQ(recorder->got.size(), 1u);
    EXPECT_EQ(recorder->got[0].cmdId, 13001);
    EXPECT_EQ(conn->getQueueSize(), 1u);
    conn->updateMe(0.02f);
    ASSERT_EQ(sent().size(), 2u);
    EXPECT_EQ(decode(sent()[1]).cmdid(), 13003);
}

// A frame that answers no request in flight is dropped: it reaches no handler, keeps the head and its timer
// (the time-out still comes 10 s after the send) and puts nothing on hold, whatever its status.
TEST_F(ConnectionTest, FramesThatAnswerNoRequestInFlightChangeNothing) {
    struct Case {
        const char* name;
        std::vector<std::string> frames;
    };
    const Case cases[] = {
        {"another command's reply", {reply(13019)}},
        {"another command's error", {reply(13019, 200, "refused")}},
        {"the previous request's reply again", {reply(13001)}},
        {"the error envelope's id from the server", {reply(10194)}},
        {"two strays in one tick", {reply(13003), reply(13001, 400)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        recorder->listen(13019);
        queue(13001, kUrl);
        queue(13015, kUrl);
        pump();
        socket()->receiveBinary(reply(13001));
        pump();
        pump(); // 13015 goes out
        ASSERT_EQ(sent().size(), 2u);
        recorder->got.clear();
        run(5.0f);
        for (const std::string& frame : c.frames)
            socket()->receiveBinary(frame);
        pump();
        EXPECT_TRUE(recorder->got.empty());
        EXPECT_FALSE(conn->isOnHold());
        EXPECT_EQ(conn->getQueuedCommandIds(), std::vector<int>{13015});
        EXPECT_TRUE(log().contains("answers no request in flight")) << log().text();
        run(4.8f);
        EXPECT_TRUE(recorder->errors().empty());
        run(0.4f); // 10 s after the send
        ASSERT_EQ(recorder->errors().size(), 1u);
        EXPECT_EQ(recorder->errors()[0].errorType, Connection::kErrorClosed);
    }
}

// Two copies of the reply in one tick: the first answers the request, the copy changes nothing.
TEST_F(ConnectionTest, ACopyOfTheReplyIsDropped) {
    queue(13015, kUrl);
    pump();
    socket()->receiveBinary(reply(13015));
    socket()->receiveBinary(reply(13015));
    pump();
    EXPECT_EQ(recorder->got.size(), 1u);
    EXPECT_EQ(conn->getQueueSize(), 0u);
    EXPECT_EQ(conn->getAnsweredCount(), 1u);
    EXPECT_TRUE(recorder->errors().empty());
}

// From a server that echoed a request's number, the reply's number decides with its id: the request's own number or
// 0 (no number) answers the request in flight; any other number, an earlier request's late answer among them, is
// dropped whatever its status, and the head keeps its place and its timer.
TEST_F(ConnectionTest, TheReplysNumberMustBeTheRequestsOrNone) {
    struct Case {
        const char* name;
        int cmdIndex;
        int sCode;
        bool answers;
    };
    const Case cases[] = {
        {"the request's own number", 2, 1, true},       {"no number (a server that does not echo)", 0, 1, true},
        {"the previous request's number", 1, 1, false}, {"the previous request's number on an error", 1, 200, false},
        {"a number not given yet", 3, 1, false},        {"a negative number", -2, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        queue(13015, kUrl);
        queue(13015, kUrl);
        pump();
        socket()->receiveBinary(numbered(13015, 1)); // the server echoes
        pump();
        pump(); // the second goes out, number 2
        ASSERT_EQ(sent().size(), 2u);
        ASSERT_EQ(decode(sent()[1]).cmdindex(), 2);
        recorder->got.clear();
        run(5.0f);
        protodata::CommandResponse response;
        ASSERT_TRUE(response.ParseFromString(reply(13015, c.sCode, c.sCode == 1 ? "" : "refused")));
        response.set_cmdindex(c.cmdIndex);
        socket()->receiveBinary(response.SerializeAsString());
        pump();
        EXPECT_FALSE(conn->isOnHold());
        EXPECT_TRUE(recorder->errors().empty());
        if (c.answers) {
            EXPECT_EQ(recorder->got.size(), 1u);
            EXPECT_EQ(conn->getQueueSize(), 0u);
            EXPECT_EQ(conn->getAnsweredCount(), 2u);
            continue;
        }
        EXPECT_TRUE(recorder->got.empty());
        EXPECT_EQ(conn->getQueuedCommandIds(), std::vector<int>{13015});
        EXPECT_TRUE(log().contains("answers no request in flight")) << log().text();
        // The real answer still answers it.
        socket()->receiveBinary(reply(13015));
        pump();
        EXPECT_EQ(recorder->got.size(), 1u);
        EXPECT_EQ(conn->getQueueSize(), 0u);
    }
}

// With no answer after the dropped one (from a server that echoes), the head's time-out still comes 10 s after its
// send.
TEST_F(ConnectionTest, AnEarlierRequestsAnswerLeavesTheTimeOut) {
    queue(13015, kUrl);
    queue(13015, kUrl);
    pump();
    socket()->receiveBinary(numbered(13015, 1));
    pump();
    pump();
    run(5.0f);
    protodata::CommandResponse response;
    ASSERT_TRUE(response.ParseFromString(reply(13015)));
    response.set_cmdindex(1);
    socket()->receiveBinary(response.SerializeAsString());
    pump();
    EXPECT_EQ(recorder->got.size(), 1u); // the first request's answer only
    EXPECT_EQ(conn->getQueueSize(), 1u);
    run(4.8f);
    EXPECT_TRUE(recorder->errors().empty());
    run(0.4f); // 10 s after the send
    ASSERT_EQ(recorder->errors().size(), 1u);
    EXPECT_EQ(recorder->errors()[0].errorType, Connection::kErrorClosed);
}

// A command id beyond 16 bits is dropped: no handler (not even the one its low bits name), head kept.
TEST_F(ConnectionTest, CommandIdBeyond16BitsIsDropped) {
    recorder->listen(static_cast<uint16_t>(70000 & 0xFFFF));
    queue(13015, kUrl);
    pump();
    socket()->receiveBinary(reply(70000));
    pump();
    EXPECT_TRUE(recorder->got.empty());
    EXPECT_EQ(conn->getQueueSize(), 1u);
}

// The awaited reply answers the head even when its id has no handler.
TEST_F(ConnectionTest, ReplyWithoutHandlerStillAnswersTheHead) {
    queue(13008, kUrl);
    pump();
    socket()->receiveBinary(reply(13008));
    pump();
    EXPECT_TRUE(recorder->got.empty());
    EXPECT_EQ(conn->getQueueSize(), 0u);
}

// A new URL replaces the socket silently; the request in flight goes out again on the new one.
TEST_F(ConnectionTest, UrlChangeResendsTheRequestInFlightOnTheNewSocket) {
    queue(13001, kUrl);
    pump();
    ASSERT_EQ(sent(0).size(), 1u);
    queue(13003, kOtherUrl);
    EXPECT_EQ(conn->getUrl(), kOtherUrl);
    EXPECT_EQ(FakeWebSocketHub::created(), 2u);
    EXPECT_EQ(FakeWebSocketHub::record(0).closeCalls, 1);
    pump();
    ASSERT_EQ(sent(1).size(), 1u);
    EXPECT_EQ(decode(sent(1)[0]).cmdindex(), 1);
    socket(1)->receiveBinary(reply(13001));
    pump();
    ASSERT_EQ(sent(1).size(), 2u);
    EXPECT_EQ(decode(sent(1)[1]).cmdindex(), 2);
    EXPECT_TRUE(recorder->errors().empty());
    EXPECT_EQ(FakeWebSocketHub::record(1).url, kOtherUrl);
}

// A socket already closing when it is replaced sends no close of its own; the new socket's close is reported.
TEST_F(ConnectionTest, ReplacedClosingSocketGivesNoSecondReport) {
    queue(13001, kUrl);
    pump();
    socket(0)->raiseError(WebSocket::ErrorCode::UNKNOWN);
    pump(); // the error; the pump replaces the closing socket
    ASSERT_EQ(recorder->errors().size(), 1u);
    EXPECT_EQ(recorder->errors()[0].errorType, 10003);
    EXPECT_EQ(recorder->errors()[0].errorText, kText52);
    EXPECT_EQ(FakeWebSocketHub::created(), 2u);
    run(1.0f); // the old socket's close, if any, is not the current one's
    EXPECT_EQ(recorder->errors().size(), 1u);

    conn->reTry(true);
    pump();
    socket(1)->peerClose();
    pump();
    ASSERT_EQ(recorder->errors().size(), 2u);
    EXPECT_EQ(recorder->errors()[1].errorType, 10002);
    EXPECT_EQ(recorder->errors()[1].errorText, kText53);
}

TEST_F(ConnectionTest, SocketErrorsMapToClientCodes) {
    struct Case {
        WebSocket::ErrorCode error;
        int code;
        const char* text;
    };
    const Case cases[] = {{WebSocket::ErrorCode::TIME_OUT, 10001, kText50},
                          {WebSocket::ErrorCode::CONNECTION_FAILURE, 10002, kText51},
                          {WebSocket::ErrorCode::UNKNOWN, 10003, kText52}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        TearDown();
        SetUp();
        queue(13001, kUrl);
        run(0.1f);
        FakeWebSocketHub::last()->raiseError(c.error);
        drainQueue();
        ASSERT_EQ(recorder->errors().size(), 1u);
        EXPECT_EQ(recorder->errors()[0].errorType, c.code);
        EXPECT_EQ(recorder->errors()[0].errorText, c.text);
        EXPECT_EQ(recorder->errors()[0].errorCmdId, -1);
        EXPECT_TRUE(conn->isOnHold());
    }
}

TEST_F(ConnectionTest, PeerCloseReports10002AndKeepsTheHead) {
    queue(13015, kUrl);
    pump();
    socket()->peerClose();
    pump();
    ASSERT_EQ(recorder->errors().size(), 1u);
    EXPECT_EQ(recorder->errors()[0].errorType, 10002);
    EXPECT_EQ(conn->getQueueSize(), 1u);
    conn->reTry(true);
    pump(); // reconnects
    pump(); // opens and resends
    ASSERT_EQ(FakeWebSocketHub::created(), 2u);
    ASSERT_EQ(sent(1).size(), 1u);
    EXPECT_EQ(decode(sent(1)[0]).cmdindex(), 1);
}

// A frame that is no whole reply envelope is dropped and logged by its length alone: no error, no hold, the head
// and its timer kept; the whole reply after it is taken, and a text frame is read like a binary one.
TEST_F(ConnectionTest, AFrameThatIsNoWholeEnvelopeIsDropped) {
    const std::string good = reply(13001, 1, "", "password=HUNTER2");
    protodata::CommandResponse noStatus;
    ASSERT_TRUE(noStatus.ParseFromString(good));
    noStatus.clear_status();
    struct Case {
        const char* name;
        std::string frame;
    };
    const Case cases[] = {
        {"bytes that are no envelope", std::string("\xff\xda\xb5\x90\x6b\x46\x21", 7)},
        {"the first half of the reply", good.substr(0, good.size() / 2)},
        {"the reply less its last byte", good.substr(0, good.size() - 1)},
        {"an envelope without its status", noStatus.SerializePartialAsString()},
        {"an empty frame", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        queue(13001, kUrl);
        pump();
        log().clear();
        socket()->receiveBinary(c.frame);
        pump();
        EXPECT_TRUE(recorder->got.empty());
        EXPECT_FALSE(conn->isOnHold());
        EXPECT_EQ(conn->getQueueSize(), 1u);
        EXPECT_TRUE(log().contains("is no whole reply envelope; dropped")) << log().text();
        EXPECT_FALSE(log().contains("HUNTER2"));

        socket()->receiveText(good);
        pump();
        ASSERT_EQ(recorder->got.size(), 1u);
        EXPECT_EQ(recorder->got[0].cmdId, 13001);
        EXPECT_EQ(recorder->got[0].body, "password=HUNTER2");
        EXPECT_EQ(conn->getQueueSize(), 0u);
    }
}

// A cut frame with nothing after it is a loss: the time-out closes the socket and the scenes resend.
TEST_F(ConnectionTest, ACutFrameAloneEndsInTheTimeOut) {
    const std::string good = reply(13015);
    queue(13015, kUrl);
    pump();
    socket()->receiveBinary(good.substr(0, good.size() / 2));
    run(9.9f);
    EXPECT_TRUE(recorder->errors().empty());
    run(0.2f);
    ASSERT_EQ(recorder->errors().size(), 1u);
    EXPECT_EQ(recorder->errors()[0].errorType, Connection::kErrorClosed);
    EXPECT_EQ(conn->getQueueSize(), 1u);
}

// A server error under 13001 reaches the scenes with that command id.
TEST_F(ConnectionTest, GatewayLoginErrorKeepsItsCommandId) {
    queue(13001, kUrl);
    pump();
    socket()->receiveBinary(reply(13001, 5, "bad account"));
    pump();
    ASSERT_EQ(recorder->errors().size(), 1u);
    EXPECT_EQ(recorder->errors()[0].errorCmdId, 13001);
}

// The answered request is off the queue before its handler runs, so the handler can queue the next one.
TEST_F(ConnectionTest, HandlerCanQueueTheNextRequest) {
    recorder->onEach = [](const protodata::CommandResponse& r) {
        if (r.cmdid() == 13001) {
            queue(13003, kUrl);
        }
    };
    queue(13001, kUrl);
    pump();
    socket()->receiveBinary(reply(13001));
    pump();
    EXPECT_EQ(recorder->got[0].queueSize, 0u);
    ASSERT_EQ(sent().size(), 2u);
    EXPECT_EQ(decode(sent()[1]).cmdid(), 13003);
}

// A handler that changes the URL replaces the socket that delivered its reply; nothing breaks.
TEST_F(ConnectionTest, HandlerCanMoveToAnotherServer) {
    recorder->onEach = [](const protodata::CommandResponse& r) {
        if (r.cmdid() == 13001) {
            queue(13003, kOtherUrl);
        }
    };
    queue(13001, kUrl);
    pump();
    socket(0)->receiveBinary(reply(13001));
    pump();
    pump();
    EXPECT_EQ(FakeWebSocketHub::alive(), 1u);
    ASSERT_EQ(sent(1).size(), 1u);
    EXPECT_EQ(decode(sent(1)[0]).cmdid(), 13003);
    EXPECT_TRUE(recorder->errors().empty());
}

TEST_F(ConnectionTest, SecondRegistrationReplacesTheFirstWithAnAssertion) {
    Recorder second({});
    const int asserts = softAssertCount();
    second.listen(13001);
    EXPECT_EQ(softAssertCount(), asserts + 1);
    queue(13001, kUrl);
    pump();
    socket()->receiveBinary(reply(13001));
    pump();
    EXPECT_EQ(second.got.size(), 1u);
    EXPECT_TRUE(recorder->got.empty() || recorder->got[0].cmdId != 13001);
}

TEST_F(ConnectionTest, DestroyedHandlerIsNoLongerCalled) {
    recorder.reset();
    queue(13001, kUrl);
    pump();
    socket()->receiveBinary(reply(13001));
    pump();
    EXPECT_EQ(conn->getQueueSize(), 0u);
}

// Each request's round trip, from sending to its reply, is timed in the log.
TEST_F(ConnectionTest, RoundTripIsTimedFromSendToReply) {
    engine::ScopedLogLevel debugLines(engine::LogLevel::Debug); // the trip's time is a Debug line
    engine::WallClock::setFixed(1000000);
    queue(13003, kUrl);
    pump();
    engine::WallClock::advance(250);
    log().clear();
    socket()->receiveBinary(reply(13003));
    pump();
    engine::WallClock::reset();
    EXPECT_TRUE(log().contains("msg=reply 13003,   run time =====250.000000"));
}

// Replies are logged without the session token or the body's secrets.
TEST_F(ConnectionTest, RepliesAreLoggedWithoutTokenOrBody) {
    engine::ScopedLogLevel debugLines(engine::LogLevel::Debug); // replies are logged at Debug
    log().clear();
    queue(13003, kUrl);
    pump();
    socket()->receiveBinary(reply(13003, 1, "", "password=HUNTER2", "SESSION-TOKEN-XYZ"));
    pump();
    EXPECT_FALSE(log().contains("SESSION-TOKEN-XYZ"));
    EXPECT_FALSE(log().contains("HUNTER2"));
    EXPECT_TRUE(log().contains("token length=17"));
    for (const auto& line : log().lines()) {
        if (line.message.find("reply id=") != std::string::npos) {
            EXPECT_EQ(line.level, engine::LogLevel::Debug);
        }
    }
}

} // namespace

// Bodies travel binary in the envelope's `string` field: protobuf's note about invalid UTF-8 is a debug line
// of the engine log, and protobuf's other lines reach the engine log at their own level.
TEST_F(ConnectionTest, ProtobufLinesGoToTheEngineLog) {
    engine::ScopedLogLevel debugLines(engine::LogLevel::Debug); // protobuf's lines are logged at Debug
    const std::string binary("\xff\x00\x80", 3);
    log().clear();
    queue(13003, kUrl);
    pump();
    socket()->receiveBinary(reply(13003, 1, "", binary));
    pump();
    ASSERT_EQ(recorder->got.size(), 1u);
    EXPECT_EQ(recorder->got[0].body, binary);
#ifndef NDEBUG // the generated code checks UTF-8 in debug builds only
    EXPECT_TRUE(log().contains("invalid UTF-8", "protobuf")) << log().text();
#endif
    for (const auto& line : log().lines()) {
        if (line.tag == "protobuf") {
            EXPECT_EQ(line.level, engine::LogLevel::Debug) << line.message;
        }
    }

    protodata::StatusData status;
    EXPECT_FALSE(status.ParseFromString("")); // sCode is required
    EXPECT_EQ(log().count("missing required fields", "protobuf"), 1u) << log().text();
    EXPECT_EQ(log().lines().back().level, engine::LogLevel::Error);
}
