// The connection over the real WebSocket client against the loopback game-server stand-in: what goes on the
// wire, and what each scripted server behaviour turns into for the handlers.

#include "engine/testing/EngineTest.h"
#include "standin/GameServerStandIn.h"
#include "tests/src/net/NetTestSupport.h"

using namespace nettest;
using standin::CommandReply;
using standin::GameServerStandIn;

namespace {

class ConnectionLoopbackTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        writeErrorTexts(writablePath());
        conn = Connection::getInstance();
        recorder = std::make_unique<Recorder>();
        server_ = std::make_unique<GameServerStandIn>();
        ASSERT_TRUE(server_->start());
    }
    void TearDown() override {
        recorder.reset();
        EngineTest::TearDown(); // drops the connection and its socket
        server_.reset();
    }

    // Pumps without advancing scene time until `done` holds (the network runs on its own threads).
    bool pumpUntil(const std::function<bool()>& done) {
        return waitUntil([&] {
            drainQueue();
            conn->updateMe(0.0f);
            return done();
        });
    }
    // `seconds` of scene time in 0.02 s steps.
    void run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / 0.02f + 0.5f); ++i) {
            drainQueue();
            conn->updateMe(0.02f);
        }
    }
    bool gotSomething() { return !recorder->got.empty(); }

    std::unique_ptr<GameServerStandIn> server_;
    Connection* conn = nullptr;
    std::unique_ptr<Recorder> recorder;
};

// Each server behaviour for one request, and what the handlers get.
TEST_F(ConnectionLoopbackTest, ServerBehavioursBecomeRepliesOrErrors) {
    struct Case {
        const char* name;
        CommandReply reply;
        bool timeOut;     // nothing comes back: 10 s of scene time must pass
        int cmdId;        // what is dispatched
        int errorType;    // for errors
        std::string text; // error text, or the reply body
        size_t queueAfter;
    };
    const Case cases[] = {
        {"reply", CommandReply::ok("body"), false, 13015, 0, "body", 0},
        {"server error", CommandReply::error(200, "no"), false, 10194, 200, "no", 1},
        // A frame that is no envelope is dropped: the request waits for its time-out.
        {"garbage", CommandReply::of(CommandReply::Kind::Garbage), true, 10194, 10002, kText53, 1},
        // The client checks text frames for UTF-8, which an envelope is not: a socket error.
        {"text frame", CommandReply::of(CommandReply::Kind::Text), false, 10194, 10003, kText52, 1},
        {"close", CommandReply::of(CommandReply::Kind::Close), false, 10194, 10002, kText53, 1},
        {"silent", CommandReply::of(CommandReply::Kind::Silent), true, 10194, 10002, kText53, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        server_->script(13015, c.reply);
        queue(13015, server_->url(), "req");
        ASSERT_TRUE(pumpUntil([&] { return server_->requestCount() == 1 || gotSomething(); }));
        if (c.timeOut) {
            run(9.9f);
            EXPECT_FALSE(gotSomething());
            run(0.2f);
        }
        ASSERT_TRUE(pumpUntil([&] { return gotSomething(); }));
        const Seen& seen = recorder->got[0];
        EXPECT_EQ(seen.cmdId, c.cmdId);
        if (c.cmdId == Connection::kErrorCmdId) {
            EXPECT_EQ(seen.errorType, c.errorType);
            EXPECT_EQ(seen.errorText, c.text);
        } else {
            EXPECT_EQ(seen.body, c.text);
        }
        EXPECT_EQ(conn->getQueueSize(), c.queueAfter);
        EXPECT_EQ(conn->isOnHold(), c.cmdId == Connection::kErrorCmdId);
    }
}

// The frames on the wire are the envelopes, numbered in order, one at a time.
TEST_F(ConnectionLoopbackTest, RequestsGoOutInOrderOneAtATime) {
    server_->scriptOnce(13001, CommandReply::ok());
    server_->scriptOnce(13003, CommandReply::ok("login"));
    queue(13001, server_->url(), "gw");
    conn->setTokenStr("session");
    queue(13003, server_->url(), "client");
    ASSERT_TRUE(pumpUntil([&] { return recorder->got.size() == 2; }));
    const auto requests = server_->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(requests[0].decoded);
    EXPECT_EQ(requests[0].cmdId, 13001);
    EXPECT_EQ(requests[0].cmdIndex, 1);
    EXPECT_TRUE(requests[0].hasTokenStr);
    EXPECT_EQ(requests[0].tokenStr, "");
    EXPECT_EQ(requests[0].body, "gw");
    EXPECT_EQ(requests[1].cmdId, 13003);
    EXPECT_EQ(requests[1].cmdIndex, 2);
    EXPECT_EQ(requests[1].tokenStr, "session");
    EXPECT_EQ(recorder->got[0].cmdId, 13001);
    EXPECT_EQ(recorder->got[1].cmdId, 13003);
    EXPECT_EQ(recorder->got[1].body, "login");
    EXPECT_EQ(conn->getWaitWebNum(), 0);
}

// A payment push while a request waits for its reply leaves that request at the head.
TEST_F(ConnectionLoopbackTest, PaymentPushWhileWaitingKeepsTheHead) {
    server_->scriptOnce(13015, CommandReply::of(CommandReply::Kind::Silent));
    queue(13015, server_->url());
    ASSERT_TRUE(pumpUntil([&] { return server_->requestCount() == 1; }));
    server_->pushPaymentState("paid");
    ASSERT_TRUE(pumpUntil([&] { return gotSomething(); }));
    EXPECT_EQ(recorder->got[0].cmdId, 13025);
    EXPECT_EQ(recorder->got[0].body, "paid");
    EXPECT_EQ(conn->getQueueSize(), 1u);
    EXPECT_FALSE(conn->isOnHold());
}

// A server error is resent by the scenes' retry with the old number, on the same session.
TEST_F(ConnectionLoopbackTest, RetryResendsWithTheOldNumber) {
    server_->scriptOnce(13015, CommandReply::error(400, "later"));
    queue(13015, server_->url(), "task");
    ASSERT_TRUE(pumpUntil([&] { return gotSomething(); }));
    EXPECT_EQ(conn->getWaitWebNum(), 0);
    conn->reTry(true);
    ASSERT_TRUE(pumpUntil([&] { return recorder->got.size() == 2; }));
    const auto requests = server_->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].cmdIndex, requests[0].cmdIndex);
    EXPECT_EQ(requests[1].session, requests[0].session);
    EXPECT_EQ(recorder->got[1].cmdId, 13015);
    EXPECT_EQ(conn->getQueueSize(), 0u);
}

// The server takes the connection but never completes the handshake: after 10 s of scene time the waiting
// request gets 10001 and a fresh socket is on its way.
TEST_F(ConnectionLoopbackTest, HandshakeThatNeverCompletesTimesOutWith10001) {
    server_->server().setAccept(loopback::LoopbackWsServer::Accept::Silent);
    queue(13001, server_->url());
    ASSERT_TRUE(pumpUntil([&] { return server_->server().connectionsAccepted() == 1; }));
    run(9.9f);
    EXPECT_FALSE(gotSomething());
    run(0.2f);
    ASSERT_TRUE(gotSomething());
    EXPECT_EQ(recorder->got[0].errorType, 10001);
    EXPECT_EQ(recorder->got[0].errorText, kText50);
    EXPECT_TRUE(conn->isOnHold());
    EXPECT_EQ(conn->getQueueSize(), 1u);
    EXPECT_TRUE(pumpUntil([&] { return server_->server().connectionsAccepted() == 2; }));
}

// Nothing listens on the port: the connection failure reaches the handlers.
TEST_F(ConnectionLoopbackTest, RefusedConnectionIsReported) {
    queue(13001, "ws://127.0.0.1:" + std::to_string(loopback::LoopbackWsServer::unusedPort()));
    ASSERT_TRUE(pumpUntil([&] { return gotSomething(); }));
    EXPECT_EQ(recorder->got[0].cmdId, Connection::kErrorCmdId);
    EXPECT_EQ(recorder->got[0].errorType, 10002);
    EXPECT_EQ(recorder->got[0].errorText, kText51);
    EXPECT_TRUE(conn->isOnHold());
}

} // namespace
