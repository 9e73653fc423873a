// The real client against the loopback server: frames both ways, refusal, time-out, peer close,
// and the same close and deletion rules as the fake.

#include "engine/net/BeastWebSocket.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "engine/base/EngineQueue.h"
#include "engine/net/WebSocket.h"
#include "standin/LoopbackWsServer.h"
#include "tests/engine/net/NetTestSupport.h"

namespace {

using engine::EngineQueue;
using engine::WebSocket;
using loopback::LoopbackWsServer;
using nettest::drainUntil;
using State = engine::WebSocket::State;
using Events = std::vector<std::string>;

// Runs the real client against a server on this machine. Events arrive through the engine queue,
// so tests wait for them with drainUntil instead of expecting them right after a call.
class BeastWebSocketTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineQueue::clear();
        WebSocket::setBackend(WebSocket::Backend::Real);
        ASSERT_TRUE(server.start());
    }
    void TearDown() override {
        // The socket goes first, since the sessions waited for below end only once their socket is
        // gone.
        socket.reset();
        server.stop();
        // Every session on the I/O thread ends once its socket is gone.
        EXPECT_TRUE(drainUntil([] { return engine::beastSessionCount() == 0; }));
        // The time-out is a static setting, so the short one used by the failure test would
        // otherwise carry over into later tests.
        WebSocket::setConnectTimeout(15.0);
        EngineQueue::clear();
    }

    void connect(const std::string& url) {
        socket = WebSocket::create();
        ASSERT_TRUE(socket->init(delegate, url));
        EXPECT_EQ(socket->getReadyState(), State::CONNECTING);
    }
    // Waits for at least n events. Tests then compare the whole list, so that an extra event is
    // noticed too.
    bool waitForEvents(size_t n) {
        return drainUntil([&] { return delegate.events.size() >= n; });
    }

    LoopbackWsServer server;
    nettest::RecordingDelegate delegate;
    // Members are destroyed in reverse order, so being last means the socket goes before the
    // delegate it reports to.
    std::unique_ptr<WebSocket> socket;
};

TEST_F(BeastWebSocketTest, RequestAndReplyAsBinaryFrames) {
    server.setHandler([](const loopback::WsFrame& frame) {
        loopback::WsReply reply;
        reply.frames.push_back("re:" + frame.bytes);
        return reply;
    });
    connect(server.url());
    ASSERT_TRUE(waitForEvents(1));
    ASSERT_EQ(delegate.events, Events{"open"});
    EXPECT_EQ(socket->getReadyState(), State::OPEN);

    // The length is given because the text contains a zero byte; without it the string would end
    // after two bytes. All four bytes must survive the trip in both directions.
    const std::string request("\x08\x01\0\xff", 4);
    socket->send(request.data(), request.size());
    ASSERT_TRUE(waitForEvents(2));
    EXPECT_EQ(delegate.messages, std::vector<std::string>{"re:" + request});
    EXPECT_EQ(delegate.binary, std::vector<bool>{true});
    auto received = server.received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].bytes, request);
    EXPECT_TRUE(received[0].binary);
}

TEST_F(BeastWebSocketTest, PushesAndTextFramesAreDelivered) {
    connect(server.url("/game"));
    ASSERT_TRUE(waitForEvents(1));
    // The client's open event does not show that the server already counts the session, and a push
    // needs an open session to go to.
    ASSERT_TRUE(drainUntil([&] { return server.openSessions() == 1; }));
    server.push("unasked");
    // The second argument selects a text frame. Both kinds reach the delegate, and its binary flag
    // tells them apart.
    server.push("as text", false);
    ASSERT_TRUE(waitForEvents(3));
    EXPECT_EQ(delegate.messages, (std::vector<std::string>{"unasked", "as text"}));
    EXPECT_EQ(delegate.binary, (std::vector<bool>{true, false}));
}

TEST_F(BeastWebSocketTest, FailedConnectionsReportErrorThenClose) {
    struct Case {
        const char* name;
        LoopbackWsServer::Accept accept;
        bool nothingListening;
        const char* error;
    } cases[] = {
        {"port closed", LoopbackWsServer::Accept::Normal, true, "error:CONNECTION_FAILURE"},
        {"handshake dropped", LoopbackWsServer::Accept::Refuse, false, "error:CONNECTION_FAILURE"},
        {"handshake never answered", LoopbackWsServer::Accept::Silent, false, "error:TIME_OUT"},
    };
    // Short, so that the case where the handshake is never answered ends quickly.
    WebSocket::setConnectTimeout(0.3);
    for (const auto& c : cases) {
        // A fresh delegate keeps the events of the previous case out of this one's list.
        delegate = {};
        server.setAccept(c.accept);
        uint16_t port = c.nothingListening ? LoopbackWsServer::unusedPort() : server.port();
        connect("ws://127.0.0.1:" + std::to_string(port));
        ASSERT_TRUE(waitForEvents(1)) << c.name;
        EXPECT_EQ(delegate.events, Events{c.error}) << c.name;
        // Error and close are two separate steps. Between them the socket is CLOSING, and it
        // becomes CLOSED only with the close event.
        EXPECT_EQ(socket->getReadyState(), State::CLOSING) << c.name;
        ASSERT_TRUE(waitForEvents(2)) << c.name;
        EXPECT_EQ(delegate.events, (Events{c.error, "close"})) << c.name;
        EXPECT_EQ(socket->getReadyState(), State::CLOSED) << c.name;
    }
}

TEST_F(BeastWebSocketTest, PeerCloseIsACloseWithoutError) {
    server.setHandler([](const loopback::WsFrame&) {
        loopback::WsReply reply;
        reply.frames.push_back("last words");
        // The server closes right after its reply. The reply must still be delivered before the
        // close, and an orderly close by the peer reports no error.
        reply.closeAfter = true;
        return reply;
    });
    connect(server.url());
    ASSERT_TRUE(waitForEvents(1));
    socket->send("bye", 3);
    ASSERT_TRUE(waitForEvents(3));
    EXPECT_EQ(delegate.events, (Events{"open", "message", "close"}));
    EXPECT_EQ(socket->getReadyState(), State::CLOSED);
}

// close() on the real socket notifies inside the call; the owner deletes it there; frames the
// server sends afterwards go nowhere.
TEST_F(BeastWebSocketTest, CloseNotifiesInsideTheCallAndTheOwnerMayDeleteIt) {
    connect(server.url());
    ASSERT_TRUE(waitForEvents(1));
    ASSERT_TRUE(drainUntil([&] { return server.openSessions() == 1; }));
    server.push("in flight");
    // Destroys the socket while its own close() is still running, so close() must not touch the
    // object after notifying.
    delegate.closeAction = [this](WebSocket*) { socket.reset(); };
    socket->close();
    EXPECT_EQ(delegate.events.back(), "close");
    EXPECT_EQ(socket, nullptr);
    ASSERT_TRUE(drainUntil([&] { return server.openSessions() == 0; }));
    nettest::drainFor(0.05);
    // The connection ending on the server side must not cause a second close event.
    EXPECT_EQ(std::count(delegate.events.begin(), delegate.events.end(), "close"), 1);
    EXPECT_EQ(delegate.events.back(), "close");
}

TEST_F(BeastWebSocketTest, DeletingAConnectingSocketNotifiesNothing) {
    server.setAccept(LoopbackWsServer::Accept::Silent);
    connect(server.url());
    // Deleting is not the same as close(): the owner gets no event at all, even though the
    // connection attempt was still under way.
    socket.reset();
    nettest::drainFor(0.05);
    EXPECT_TRUE(delegate.events.empty());
}

TEST_F(BeastWebSocketTest, CloseWhileConnectingNotifiesOnce) {
    server.setAccept(LoopbackWsServer::Accept::Silent);
    connect(server.url());
    socket->close();
    // Checked without draining the queue, which shows that the event comes from inside close() and
    // not later.
    EXPECT_EQ(delegate.events, Events{"close"});
    // A second close() on the closed socket has no effect.
    socket->close();
    nettest::drainFor(0.05);
    EXPECT_EQ(delegate.events, Events{"close"});
}

TEST_F(BeastWebSocketTest, InitRefusesAnEmptyHost) {
    socket = WebSocket::create();
    // The port is that of the running server, so only the missing host can make this fail. The
    // refusal is reported by the return value alone, with no error or close event.
    EXPECT_FALSE(socket->init(delegate, "ws://:" + std::to_string(server.port())));
    EXPECT_EQ(socket->getReadyState(), State::CLOSED);
    nettest::drainFor(0.02);
    EXPECT_TRUE(delegate.events.empty());
}

} // namespace
