/*
 * Checks the fake WebSocket backend by comparing the events a recording delegate has seen after a
 * drain of the engine queue with the events expected by then. Tests call the fixture's open(),
 * which sets the hub's open mode, creates a socket through the ordinary factory and initialises
 * it. What happens to the socket afterwards is queued and delivered by drains, apart from the
 * close notification that close() makes itself on a connecting or open socket. One delegate serves
 * the sockets of a test, so the looping tests empty it before starting another round.
 */
#include "engine/net/FakeWebSocket.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "engine/base/EngineQueue.h"
#include "engine/base/ResetRegistry.h"
#include "tests/engine/net/NetTestSupport.h"

namespace {

using engine::EngineQueue;
using engine::FakeWebSocket;
using engine::FakeWebSocketHub;
using engine::WebSocket;
using State = engine::WebSocket::State;
using Events = std::vector<std::string>;

const char* kUrl = "ws://gate.test:9090";

class FakeWebSocketTest : public ::testing::Test {
protected:
    // Tasks left in the queue by an earlier test would otherwise run in this test's first drain.
    // Installing the hub makes WebSocket::create() return fakes, which the static_cast in open()
    // depends on.
    void SetUp() override {
        EngineQueue::clear();
        FakeWebSocketHub::install();
    }
    // The socket is deleted while the hub that counts it is still installed; only then are its
    // leftover tasks dropped and the real backend restored by the registry.
    void TearDown() override {
        socket.reset();
        EngineQueue::clear();
        engine::ResetRegistry::resetAll();
    }

    // A fake socket initialised to kUrl with `delegate`.
    FakeWebSocket* open(FakeWebSocketHub::OpenMode mode = FakeWebSocketHub::OpenMode::Now, int drains = 1) {
        FakeWebSocketHub::setOpenMode(mode, drains);
        // Assigning deletes the socket of an earlier round, so a pointer returned by a previous
        // open() must not be used after this.
        socket = WebSocket::create();
        EXPECT_TRUE(socket->init(delegate, kUrl));
        // The result is borrowed: `socket` stays the owner, and resetting it leaves the pointer
        // dangling.
        return static_cast<FakeWebSocket*>(socket.get());
    }

    // Declared before `socket`, so it is destroyed after it and outlives the socket that reports
    // to it.
    nettest::RecordingDelegate delegate;
    std::unique_ptr<WebSocket> socket;
};

TEST_F(FakeWebSocketTest, OpenModesDeliverAtTheRightDrain) {
    struct Case {
        FakeWebSocketHub::OpenMode mode;
        int drains;
        std::vector<Events> afterEachDrain; // events seen after drain 1, 2, 3, 4
        State finalState;
    } cases[] = {
        {FakeWebSocketHub::OpenMode::Now, 1, {{"open"}, {"open"}, {"open"}, {"open"}}, State::OPEN},
        {FakeWebSocketHub::OpenMode::AfterTicks, 3, {{}, {}, {"open"}, {"open"}}, State::OPEN},
        {FakeWebSocketHub::OpenMode::Never, 1, {{}, {}, {}, {}}, State::CONNECTING},
        {FakeWebSocketHub::OpenMode::Refuse,
         1,
         {{"error:CONNECTION_FAILURE"},
          {"error:CONNECTION_FAILURE", "close"},
          {"error:CONNECTION_FAILURE", "close"},
          {"error:CONNECTION_FAILURE", "close"}},
         State::CLOSED},
    };
    for (const auto& c : cases) {
        // Emptied in place: the object stays the one passed to init, while its recorded events and
        // any closeAction from the last round go.
        delegate = {};
        open(c.mode, c.drains);
        EXPECT_EQ(socket->getReadyState(), State::CONNECTING);
        EXPECT_TRUE(delegate.events.empty()) << "nothing is delivered inside init";
        // The expected list is cumulative. AfterTicks with 3 stays empty for two drains and shows
        // the open on the third; Refuse reports the error on the first drain and the close on the
        // second, with nothing added later.
        for (size_t i = 0; i < c.afterEachDrain.size(); ++i) {
            EngineQueue::drain();
            EXPECT_EQ(delegate.events, c.afterEachDrain[i]) << "mode " << int(c.mode) << ", drain " << i + 1;
        }
        EXPECT_EQ(socket->getReadyState(), c.finalState);
    }
}

TEST_F(FakeWebSocketTest, HeldConnectionOpensWhenAccepted) {
    FakeWebSocket* fake = open(FakeWebSocketHub::OpenMode::Never);
    // A zero wait still drains at least once, because drainUntil looks at the clock after
    // draining. The held connection must survive that without opening.
    nettest::drainFor(0);
    fake->acceptOpen();
    EngineQueue::drain();
    EXPECT_EQ(delegate.events, Events{"open"});
    EXPECT_EQ(fake->getReadyState(), State::OPEN);
}

TEST_F(FakeWebSocketTest, InitFailsForBadUrlsAndChosenUrlsWithoutNotifying) {
    FakeWebSocketHub::failInitFor("ws://down.test:1");
    // The first two have no host and the third has the wrong scheme; the last is well formed and
    // fails only because the hub was told so.
    for (const char* url : {"ws://", "ws://:9090", "http://a.test", "ws://down.test:1"}) {
        auto ws = WebSocket::create();
        EXPECT_FALSE(ws->init(delegate, url)) << url;
        EXPECT_EQ(ws->getReadyState(), State::CLOSED) << url;
    }
    std::vector<std::string> protocols{"chat"};
    EXPECT_FALSE(WebSocket::create()->init(delegate, kUrl, &protocols)) << "subprotocols are not supported";
    nettest::drainFor(0);
    EXPECT_TRUE(delegate.events.empty());
    // Four sockets from the loop and the one given a subprotocol: a failed init still counts as
    // created. None is alive because their owners were a loop local and a temporary.
    EXPECT_EQ(FakeWebSocketHub::created(), 5u);
    EXPECT_EQ(FakeWebSocketHub::alive(), 0u);
}

// close on CONNECTING or OPEN: CLOSED and onClose before close() returns; nothing afterwards,
// not even frames that were already on their way.
TEST_F(FakeWebSocketTest, CloseNotifiesSynchronouslyAndThenNothing) {
    for (bool openFirst : {false, true}) {
        delegate = {};
        FakeWebSocket* fake = open(openFirst ? FakeWebSocketHub::OpenMode::Now : FakeWebSocketHub::OpenMode::Never);
        if (openFirst)
            EngineQueue::drain();
        // Both are queued before close() is called, so they test that closing discards what is
        // already waiting.
        fake->receiveBinary("late");
        fake->peerClose();
        // The snapshot is empty for the connecting round and {"open"} for the open one, so the
        // expected lists become {"close"} and {"open", "close"}.
        Events before = delegate.events;

        // Starts as OPEN so that a callback that does not run fails the CLOSED check below.
        State seenInside = State::OPEN;
        delegate.closeAction = [&seenInside](WebSocket* ws) { seenInside = ws->getReadyState(); };
        socket->close();
        before.push_back("close");
        EXPECT_EQ(delegate.events, before) << "open first: " << openFirst;
        EXPECT_EQ(seenInside, State::CLOSED);
        EXPECT_EQ(fake->record().closeNotifiedInCall, 1);

        nettest::drainFor(0);
        EngineQueue::drain();
        EXPECT_EQ(delegate.events, before) << "nothing after the close";
    }
}

// A socket already closing (error delivered, close pending) or closed ignores close(): the one
// close notification it owes still comes, once, on a later drain.
TEST_F(FakeWebSocketTest, CloseOfClosingOrClosedSocketStaysSilent) {
    FakeWebSocket* fake = open();
    EngineQueue::drain();
    fake->raiseError(WebSocket::ErrorCode::UNKNOWN);
    // This drain delivers the error and leaves the close for the next one, which is the window in
    // which the state is CLOSING.
    EngineQueue::drain();
    ASSERT_EQ(socket->getReadyState(), State::CLOSING);

    socket->close();
    EXPECT_EQ(delegate.events, (Events{"open", "error:UNKNOWN"}));
    EngineQueue::drain();
    EXPECT_EQ(delegate.events, (Events{"open", "error:UNKNOWN", "close"}));
    EXPECT_EQ(socket->getReadyState(), State::CLOSED);

    socket->close();
    EngineQueue::drain();
    EXPECT_EQ(delegate.events, (Events{"open", "error:UNKNOWN", "close"}));
    // Ignored calls are still counted, but the close event came from a drain, so none is recorded
    // as made inside close().
    EXPECT_EQ(fake->record().closeCalls, 2);
    EXPECT_EQ(fake->record().closeNotifiedInCall, 0);
}

TEST_F(FakeWebSocketTest, EveryErrorIsFollowedByCloseOnALaterDrain) {
    for (auto kind :
         {WebSocket::ErrorCode::TIME_OUT, WebSocket::ErrorCode::CONNECTION_FAILURE, WebSocket::ErrorCode::UNKNOWN}) {
        delegate = {};
        // The socket is still connecting when the error is raised, so no "open" comes before it in
        // the expected events.
        FakeWebSocket* fake = open(FakeWebSocketHub::OpenMode::Never);
        fake->raiseError(kind);
        EngineQueue::drain();
        EXPECT_EQ(delegate.events, Events{nettest::errorName(kind)});
        EXPECT_EQ(socket->getReadyState(), State::CLOSING);
        EngineQueue::drain();
        EXPECT_EQ(delegate.events, (Events{nettest::errorName(kind), "close"}));
        EXPECT_EQ(socket->getReadyState(), State::CLOSED);
    }
}

// The owner deletes the socket inside onClose, on each path that closes it; nothing queued for
// it is delivered afterwards.
TEST_F(FakeWebSocketTest, OwnerMayDeleteTheSocketInsideOnClose) {
    enum class Path { OwnClose, PeerClose, ErrorThenClose };
    for (Path path : {Path::OwnClose, Path::PeerClose, Path::ErrorThenClose}) {
        delegate = {};
        FakeWebSocket* fake = open();
        EngineQueue::drain();
        // The newest socket has the last index. It is taken now because `fake` dangles once the
        // callback has deleted the socket, whereas the hub's record can still be read by index.
        size_t index = FakeWebSocketHub::created() - 1;
        // Runs while the socket's own close() or a drain is still on the stack, so neither may
        // touch the socket after onClose returns.
        delegate.closeAction = [this](WebSocket* ws) {
            EXPECT_EQ(ws, socket.get());
            socket.reset();
        };
        // The message is queued before the close on one path and after it on another, to cover
        // both orders. The error path needs two drains: one for the error, one for the close that
        // triggers the deletion.
        if (path == Path::OwnClose) {
            fake->receiveBinary("queued before the close");
            socket->close();
        } else if (path == Path::PeerClose) {
            fake->peerClose();
            fake->receiveBinary("after the peer's close");
        } else {
            fake->raiseError(WebSocket::ErrorCode::TIME_OUT);
        }
        nettest::drainFor(0);
        EngineQueue::drain();
        EngineQueue::drain();
        EXPECT_EQ(socket, nullptr) << int(path);
        EXPECT_TRUE(FakeWebSocketHub::record(index).deleted);
        EXPECT_EQ(FakeWebSocketHub::socket(index), nullptr);
        EXPECT_EQ(delegate.events.back(), "close") << int(path);
        EXPECT_EQ(std::count(delegate.events.begin(), delegate.events.end(), "message"), 0) << int(path);
    }
}

TEST_F(FakeWebSocketTest, DeletingASocketDropsEverythingQueuedForIt) {
    FakeWebSocket* fake = open();
    // There has been no drain since open(), so the open event, this text and the error are all
    // still queued when the socket is deleted.
    fake->receiveText("x");
    fake->raiseError(WebSocket::ErrorCode::UNKNOWN);
    socket.reset();
    nettest::drainFor(0);
    EngineQueue::drain();
    EXPECT_TRUE(delegate.events.empty());
    EXPECT_EQ(FakeWebSocketHub::alive(), 0u);
}

TEST_F(FakeWebSocketTest, RequestAndReply) {
    FakeWebSocket* fake = open();
    // The length is given explicitly because the fourth byte is zero and would end a C string
    // there: four bytes plus "req" make 7.
    const std::string request("\x08\x01\x12\x00req", 7);
    socket->send(request.data(), request.size());
    // A send before the open is refused and counted, not held back: after the drain only the
    // second send appears in sentFrames().
    EXPECT_EQ(fake->record().sendsRefused, 1) << "not open yet";
    EngineQueue::drain();
    socket->send(request.data(), request.size());
    ASSERT_EQ(fake->sentFrames(), std::vector<std::string>{request});

    fake->receiveBinary(std::string("\x08\x02\0reply", 8));
    fake->receiveText("text frame");
    fake->receiveGarbage(5);
    EXPECT_EQ(delegate.messages.size(), 0u) << "delivered by the drain, not at once";
    EngineQueue::drain();
    ASSERT_EQ(delegate.messages.size(), 3u);
    EXPECT_EQ(delegate.messages[0], std::string("\x08\x02\0reply", 8));
    EXPECT_EQ(delegate.messages[1], "text frame");
    EXPECT_EQ(delegate.messages[2].size(), 5u);
    // The garbage frame is flagged binary like the first one; only the text frame is not.
    EXPECT_EQ(delegate.binary, (std::vector<bool>{true, false, true}));
}

TEST_F(FakeWebSocketTest, ResetSwitchesBackToTheRealClient) {
    open();
    EXPECT_EQ(FakeWebSocketHub::created(), 1u);
    // Deletes the fake before the reset wipes the hub's counts, in the same order as TearDown.
    socket.reset();
    engine::ResetRegistry::resetAll();
    EXPECT_EQ(WebSocket::getBackend(), WebSocket::Backend::Real);
    EXPECT_EQ(FakeWebSocketHub::created(), 0u);
}

} // namespace
