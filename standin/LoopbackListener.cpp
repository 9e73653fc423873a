/*
 * Accepts loopback TCP connections on a private thread and passes each socket to the owner's
 * handler. start() does the setup on the calling thread and then launches the thread; the lifetime
 * timer or stop() ends it through the same shutDown() step.
 */
#include "standin/LoopbackListener.h"

#include <utility>

#include <boost/asio/post.hpp>

namespace loopback {

namespace asio = boost::asio;
using tcp = boost::asio::ip::tcp;

LoopbackListener::LoopbackListener(double lifetimeSeconds, bool reuseAddress)
    : lifetime_(lifetimeSeconds), reuseAddress_(reuseAddress), acceptor_(io_), lifeTimer_(io_) {}

LoopbackListener::~LoopbackListener() {
    stop();
}

bool LoopbackListener::start(AcceptHandler onAccept, ShutDownHandler onShutDown) {
    if (running_)
        return true;
    boost::system::error_code ec;
    // Port 0 lets the system pick a free port, which is read back after listen.
    tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), 0);
    acceptor_.open(endpoint.protocol(), ec);
    if (!ec && reuseAddress_)
        acceptor_.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec)
        acceptor_.bind(endpoint, ec);
    if (!ec)
        acceptor_.listen(asio::socket_base::max_listen_connections, ec);
    if (ec)
        return false;
    boundPort_ = acceptor_.local_endpoint().port();
    onAccept_ = std::move(onAccept);
    onShutDown_ = std::move(onShutDown);
    lifeTimer_.expires_after(toMs(lifetime_));
    lifeTimer_.async_wait([this](boost::system::error_code e) {
        if (!e)
            shutDown();
    });
    // Queued before the thread starts, since run() returns when it has no work.
    acceptNext();
    running_ = true;
    thread_ = std::thread([this] { io_.run(); });
    return true;
}

void LoopbackListener::stop() {
    if (!running_)
        return;
    // Posted because the sockets belong to the server thread. If the lifetime has already ended,
    // the context is stopped and join() returns promptly. Calling this from a handler would make
    // the thread join itself.
    asio::post(io_, [this] { shutDown(); });
    thread_.join();
    running_ = false;
}

void LoopbackListener::acceptNext() {
    acceptor_.async_accept([this](boost::system::error_code ec, tcp::socket socket) {
        if (ec)
            return; // acceptor closed
        // The next accept is issued after the handler returns, so a slow handler holds up new
        // connections.
        onAccept_(std::move(socket));
        acceptNext();
    });
}

void LoopbackListener::shutDown() {
    boost::system::error_code ignored;
    acceptor_.close(ignored);
    lifeTimer_.cancel();
    if (onShutDown_)
        onShutDown_();
    // Must come last: handlers still queued after this do not run.
    io_.stop();
}

uint16_t LoopbackListener::unusedPort() {
    asio::io_context io;
    tcp::acceptor probe(io, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    return probe.local_endpoint().port();
}

} // namespace loopback
