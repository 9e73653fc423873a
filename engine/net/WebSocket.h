#pragma once
// The WebSocket client: one socket per server conversation, notifications on the engine thread.
//
//   create()         a socket of the current backend (the real client, or the test fake)
//   init()           parse the URL and start connecting; false on a malformed URL or empty host
//   send()           one binary frame (OPEN only)
//   close()          CONNECTING/OPEN -> CLOSED with `onClose` delivered inside the call
//   getReadyState()  CONNECTING, OPEN, CLOSING, CLOSED as seen from the engine thread
//
// Notification rules, relied on by the game's connection:
// - Every notification runs on the engine thread from `EngineQueue::drain()`, never inside `init`.
// - `onError` is always followed by `onClose` on a later drain; the state is CLOSING in between.
// - `close()` on a CONNECTING or OPEN socket sets CLOSED and calls `onClose` synchronously; nothing
//   follows it. On a CLOSING or CLOSED socket it does nothing (no notification at all).
// - The owner may delete the socket at any time, also inside any of its notifications; after a
//   deletion nothing more is delivered for that socket.
// - The state changes only on the engine thread: in `init`, in `close`, and just before the
//   notification that reports the change.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class WebSocket {
public:
    enum class State { CONNECTING, OPEN, CLOSING, CLOSED };
    enum class ErrorCode { TIME_OUT, CONNECTION_FAILURE, UNKNOWN };

    // One received frame; the bytes live only during `onMessage`.
    struct Data {
        const char* bytes = nullptr;
        size_t len = 0;
        bool isBinary = true;
    };

    // Receives the notifications of the sockets it was given to. Engine thread only.
    class Delegate {
    public:
        virtual ~Delegate() = default;
        virtual void onOpen(WebSocket* ws) = 0;
        virtual void onMessage(WebSocket* ws, const Data& data) = 0;
        virtual void onClose(WebSocket* ws) = 0;
        virtual void onError(WebSocket* ws, const ErrorCode& error) = 0;
    };

    // Which implementation `create` makes. The real one is the default; tests switch to the fake
    // through `FakeWebSocketHub::install()`.
    enum class Backend { Real, Fake };
    static void setBackend(Backend backend);
    static Backend getBackend();

    // A new, uninitialised socket of the current backend; the caller owns it.
    static std::unique_ptr<WebSocket> create();

    // Wall-clock limit for connecting (TCP and handshake) of the real client; TIME_OUT when it
    // passes. Default 15 s: above the game's own 10 s reply time-out, so the game decides first.
    static void setConnectTimeout(double seconds);
    static double getConnectTimeout();

    WebSocket(const WebSocket&) = delete;
    WebSocket& operator=(const WebSocket&) = delete;
    virtual ~WebSocket() = default;

    // Starts connecting to `url` ("ws://host[:port][/path]"). Only an empty subprotocol list is
    // supported. Returns false (and logs) on a malformed URL, an empty host or an unsupported
    // scheme; the socket then stays CLOSED and never notifies. Engine thread; once per socket.
    virtual bool init(Delegate& delegate, const std::string& url,
                      const std::vector<std::string>* protocols = nullptr) = 0;

    // Sends `len` bytes as one binary frame. Ignored (with a log line) unless OPEN.
    virtual void send(const void* bytes, size_t len) = 0;

    // See the rules above.
    virtual void close() = 0;

    virtual State getReadyState() const = 0;

    // The URL given to `init`.
    virtual const std::string& getUrl() const = 0;

protected:
    WebSocket() = default;
};

// The parts of a "ws://" URL. Exposed for the implementations and their tests.
struct WebSocketUrl {
    std::string host;
    std::string port;   // "80" when absent
    std::string target; // "/" when absent
};

// Parses "ws://host[:port][/path]"; false on any other scheme, an empty host or a bad port.
bool parseWebSocketUrl(const std::string& url, WebSocketUrl& out);

} // namespace engine
