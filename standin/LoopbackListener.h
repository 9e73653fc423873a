#pragma once
// The listening half of the loopback test servers: binds 127.0.0.1 on a free port, runs its own
// io_context on its own thread, hands every accepted TCP connection to the owner, and shuts down
// after its lifetime or at stop(), joining the thread.
//
// Handlers run on the server thread. The owner keeps its sockets and timers on `io()` and closes
// them in its shut-down step, which runs on the server thread before the io_context stops.

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>

namespace loopback {

// Seconds as a timer duration (whole milliseconds).
inline std::chrono::milliseconds toMs(double seconds) {
    return std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
}

class LoopbackListener {
public:
    // Takes one accepted connection; the listener keeps accepting afterwards.
    using AcceptHandler = std::function<void(boost::asio::ip::tcp::socket socket)>;
    // Closes what the owner opened on `io()`; runs once per start, on the server thread.
    using ShutDownHandler = std::function<void()>;

    // `reuseAddress` sets SO_REUSEADDR before binding.
    explicit LoopbackListener(double lifetimeSeconds, bool reuseAddress = false);
    ~LoopbackListener(); // stop()
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    // Binds, listens and starts the thread; true when already running, false when it cannot listen.
    bool start(AcceptHandler onAccept, ShutDownHandler onShutDown);
    // Runs the shut-down on the server thread and joins it. Idempotent.
    void stop();

    boost::asio::io_context& io() { return io_; }
    uint16_t port() const { return boundPort_; }

    // A port on 127.0.0.1 with nothing listening (bound, then released): connecting is refused.
    static uint16_t unusedPort();

private:
    void acceptNext();
    void shutDown();

    double lifetime_;
    bool reuseAddress_;
    boost::asio::io_context io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    boost::asio::steady_timer lifeTimer_;
    std::thread thread_;
    bool running_ = false;
    uint16_t boundPort_ = 0;
    AcceptHandler onAccept_;
    ShutDownHandler onShutDown_;
};

} // namespace loopback
