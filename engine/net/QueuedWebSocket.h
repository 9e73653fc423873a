#pragma once
// Internal base of the WebSocket implementations: the ready state, the delegate and the rules of
// WebSocket.h. Transport events reach it through `post`, which hands them to the engine thread and
// drops them once the socket is deleted (a shared liveness token, checked on the engine thread).

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/EngineQueue.h"
#include "engine/net/WebSocket.h"

namespace engine {

class QueuedWebSocket : public WebSocket {
public:
    ~QueuedWebSocket() override;

    void close() override;
    State getReadyState() const override { return state_; }
    const std::string& getUrl() const override { return url_; }

protected:
    // Points at the socket until it is deleted. Read and cleared on the engine thread only.
    struct Alive {
        QueuedWebSocket* socket;
    };
    QueuedWebSocket();

    // Checks the arguments and the URL, then enters CONNECTING. False (logged) on a second init,
    // subprotocols, or a bad URL. `tag` names the implementation in log lines.
    bool beginInit(Delegate& delegate, const std::string& url, const std::vector<std::string>* protocols,
                   WebSocketUrl& parts, const char* tag);

    // Runs `event(socket)` at the next drain unless the socket is deleted by then. Any thread. One queued
    // function holds the token and the event together.
    template <class Event> static void post(const std::weak_ptr<Alive>& token, Event event) {
        runOnEngineThread([token, event = std::move(event)]() mutable {
            auto alive = token.lock();
            if (alive && alive->socket)
                event(alive->socket);
        });
    }
    std::weak_ptr<Alive> token() const { return alive_; }

    // Engine-thread steps for transport events; each may end with the delegate deleting the socket.
    void deliverOpen();
    void deliverMessage(const char* bytes, size_t len, bool isBinary);
    // CLOSING, `onError`, and `onClose` queued for the next drain.
    void deliverError(ErrorCode kind);
    void deliverClose();

    // Tears the transport down; called by `close` when it takes effect, before the notification.
    virtual void closeTransport() {}
    // Called with "open", "message", "close", "error:TIME_OUT", ... before each notification.
    virtual void noteEvent(const char* /*event*/) {}

private:
    State state_ = State::CLOSED;
    Delegate* delegate_ = nullptr;
    std::string url_;
    std::shared_ptr<Alive> alive_;
};

} // namespace engine
