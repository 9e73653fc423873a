#pragma once
// A loopback WebSocket server for tests, on its own thread.
//
// Binds 127.0.0.1 on a free port. Replies come from a handler the test supplies (run on the
// server thread, one call per received frame); pushes, closes and the connection behaviour are
// set by the test. The server stops by itself after its lifetime (default 30 s) and at
// destruction, joining its thread, so a failing test never leaves it running.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace loopback {

// One frame received from a client.
struct WsFrame {
    int session = 0; // 1 for the first accepted connection, 2 for the next, ...
    std::string bytes;
    bool binary = true;
};

// What the server does in answer to one frame.
struct WsReply {
    std::vector<std::string> frames; // each sent as one frame; empty = silence
    bool asText = false;             // send the frames as text frames
    double delay = 0;                // seconds before the frames are sent
    bool closeAfter = false;         // then close the connection (close frame)
};

class LoopbackWsServer {
public:
    enum class Accept {
        Normal, // complete the handshake
        Refuse, // accept the TCP connection and drop it at once (the handshake fails)
        Silent, // accept the TCP connection and never answer the handshake
    };

    using Handler = std::function<WsReply(const WsFrame& frame)>;

    explicit LoopbackWsServer(double lifetimeSeconds = 30.0);
    ~LoopbackWsServer();

    // Binds and starts the thread; false when it cannot listen.
    bool start();
    // Closes every connection and joins the thread. Idempotent.
    void stop();

    uint16_t port() const;
    // "ws://127.0.0.1:<port>" + path.
    std::string url(const std::string& path = "") const;

    // Settings read by the server thread; set before or while running.
    void setHandler(Handler handler);
    void setAccept(Accept mode);
    void setHandshakeDelay(double seconds);

    // Sends a frame to every open session (an unsolicited push).
    void push(const std::string& bytes, bool binary = true);
    // Sends a close frame on every open session.
    void closeAll();

    // Frames received so far, in order.
    std::vector<WsFrame> received() const;
    // TCP connections accepted, and sessions whose handshake completed and that are still open.
    size_t connectionsAccepted() const;
    size_t openSessions() const;

    // A port on 127.0.0.1 with nothing listening (bound, then released): connecting is refused.
    static uint16_t unusedPort();

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

} // namespace loopback
