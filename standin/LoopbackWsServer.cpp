/*
 * A scripted WebSocket peer: it accepts connections, records incoming messages, and sends back
 * what a caller-supplied handler returns or what callers push. Sessions, their outboxes and the
 * silent sockets belong to the server thread, so push() and closeAll() post their work there.
 * Settings, counters and received frames are shared with callers under Impl's mutex. A message
 * travels from readNext() through onFrame() and apply() into an outbox that writeNext() drains.
 */
#include "standin/LoopbackWsServer.h"

#include <deque>
#include <list>
#include <mutex>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>

#include "standin/LoopbackListener.h"

namespace loopback {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;

} // namespace

class WsSession;

struct LoopbackWsServer::Impl {
    explicit Impl(double lifetime) : listener(lifetime, /*reuseAddress=*/true), io(listener.io()) {}

    void onAccept(tcp::socket socket);
    void shutDown();
    template <class Fn> void forEachSession(Fn fn);

    // Declared before io, which refers to the io_context inside it.
    LoopbackListener listener;
    asio::io_context& io;

    mutable std::mutex mutex; // guards everything below
    Handler handler;
    Accept accept = Accept::Normal;
    double handshakeDelay = 0;
    std::vector<WsFrame> received;
    size_t accepted = 0;
    // Sessions past the handshake and not yet closed; raised in WsSession::start() and lowered in
    // markClosed().
    size_t open = 0;

    // Server thread only.
    std::list<std::weak_ptr<WsSession>> sessions;
    // Sockets accepted in Silent mode. Holding them keeps the connections open with no handshake
    // reply.
    std::vector<std::shared_ptr<tcp::socket>> silent;
    int nextSession = 1;
};

// One WebSocket connection, kept alive by the shared_ptr in its pending operations, since
// Impl::sessions holds weak pointers. opened_ and closed_ bound the time in which frames may be
// sent.
class WsSession : public std::enable_shared_from_this<WsSession> {
public:
    WsSession(LoopbackWsServer::Impl& server, tcp::socket socket, int id)
        : server_(server), ws_(std::move(socket)), timer_(server.io), id_(id) {}

    void start(double handshakeDelay) {
        auto self = shared_from_this();
        timer_.expires_after(toMs(handshakeDelay));
        timer_.async_wait([self](beast::error_code) {
            self->ws_.async_accept([self](beast::error_code ec) {
                if (ec)
                    return;
                // Set after the handshake succeeds. Until then send() and closeGracefully() do
                // nothing, so a push skips connections still shaking hands.
                self->opened_ = true;
                {
                    std::lock_guard<std::mutex> lock(self->server_.mutex);
                    ++self->server_.open;
                }
                self->readNext();
            });
        });
    }

    void send(std::string bytes, bool binary) {
        if (!opened_ || closed_)
            return;
        outbox_.push_back({std::move(bytes), binary});
        // Beast allows one write at a time on a stream. A frame added during a write just waits,
        // and the completion handler in writeNext() picks it up.
        if (outbox_.size() == 1 && !writing_)
            writeNext();
    }

    void closeGracefully() {
        if (!opened_ || closed_)
            return;
        // Frames already queued go out first; writeNext() starts the close once the outbox is
        // empty.
        closeWanted_ = true;
        if (outbox_.empty() && !writing_)
            doClose();
    }

    // Cuts the TCP connection without a WebSocket close frame, unlike closeGracefully().
    void drop() {
        beast::error_code ignored;
        timer_.cancel();
        ws_.next_layer().close(ignored);
        markClosed();
    }

private:
    struct Out {
        std::string bytes;
        bool binary;
    };

    void readNext() {
        auto self = shared_from_this();
        ws_.async_read(buffer_, [self](beast::error_code ec, size_t) {
            // A close by the peer also arrives as an error here, so this is the usual end of the
            // read loop.
            if (ec)
                return self->markClosed();
            WsFrame frame;
            frame.session = self->id_;
            frame.bytes = beast::buffers_to_string(self->buffer_.data());
            frame.binary = self->ws_.got_binary();
            // Beast appends each message to the buffer, so without this the next frame would begin
            // with the old bytes.
            self->buffer_.consume(self->buffer_.size());
            self->onFrame(frame);
            self->readNext();
        });
    }

    void onFrame(const WsFrame& frame) {
        LoopbackWsServer::Handler handler;
        {
            std::lock_guard<std::mutex> lock(server_.mutex);
            server_.received.push_back(frame);
            // Copied so that it runs without the lock; a handler may then call received() or
            // setHandler() without deadlocking. It runs on the server thread, so a slow one delays
            // every session.
            handler = server_.handler;
        }
        if (!handler)
            return;
        WsReply reply = handler(frame);
        if (reply.delay <= 0)
            return apply(reply);
        auto self = shared_from_this();
        // Each delayed reply has its own timer, so several can be pending, and a reply with 0.1 s
        // can overtake an earlier one with 0.5 s. The handler captures the timer because
        // destroying it would cancel the wait.
        auto timer = std::make_shared<asio::steady_timer>(server_.io, toMs(reply.delay));
        timer->async_wait([self, timer, reply](beast::error_code) { self->apply(reply); });
    }

    void apply(const WsReply& reply) {
        for (const auto& f : reply.frames)
            send(f, !reply.asText);
        if (reply.closeAfter)
            closeGracefully();
    }

    void writeNext() {
        auto self = shared_from_this();
        writing_ = true;
        ws_.binary(outbox_.front().binary);
        ws_.async_write(asio::buffer(outbox_.front().bytes), [self](beast::error_code ec, size_t) {
            self->writing_ = false;
            if (ec)
                return self->markClosed();
            // Removed after the write completes, because the write reads straight from the front
            // element. Adding to the back of a deque meanwhile does not move it.
            self->outbox_.pop_front();
            if (!self->outbox_.empty())
                self->writeNext();
            else if (self->closeWanted_)
                self->doClose();
        });
    }

    void doClose() {
        auto self = shared_from_this();
        // Set before the close starts, so send() cannot begin another write behind the close
        // frame.
        closed_ = true;
        ws_.async_close(websocket::close_code::normal, [self](beast::error_code) { self->markClosed(); });
    }

    void markClosed() {
        closed_ = true;
        // Both the failing read and the finished close can get here, so counted_ limits the
        // decrement to one. A connection whose handshake failed was not counted and is skipped.
        if (opened_ && !counted_) {
            counted_ = true;
            std::lock_guard<std::mutex> lock(server_.mutex);
            --server_.open;
        }
    }

    LoopbackWsServer::Impl& server_;
    websocket::stream<tcp::socket> ws_;
    asio::steady_timer timer_;
    beast::flat_buffer buffer_;
    std::deque<Out> outbox_;
    int id_;
    bool opened_ = false;
    bool closed_ = false;
    bool counted_ = false;
    bool writing_ = false;
    bool closeWanted_ = false;
};

// Visits live sessions and erases expired entries on the way, which is how the list gets trimmed.
// Must run on the server thread, and fn must not change the list.
template <class Fn> void LoopbackWsServer::Impl::forEachSession(Fn fn) {
    for (auto it = sessions.begin(); it != sessions.end();) {
        if (auto s = it->lock()) {
            fn(*s);
            ++it;
        } else {
            it = sessions.erase(it);
        }
    }
}

void LoopbackWsServer::Impl::onAccept(tcp::socket socket) {
    Accept mode;
    double delay;
    {
        std::lock_guard<std::mutex> lock(mutex);
        ++accepted;
        // Mode and delay are read once per connection, so later changes affect new connections and
        // not existing ones.
        mode = accept;
        delay = handshakeDelay;
    }
    if (mode == Accept::Refuse) {
        beast::error_code ignored;
        socket.close(ignored);
    } else if (mode == Accept::Silent) {
        silent.push_back(std::make_shared<tcp::socket>(std::move(socket)));
    } else {
        // Ids start at 1 and are used up by normal connections alone; refused and silent ones get
        // none.
        auto session = std::make_shared<WsSession>(*this, std::move(socket), nextSession++);
        sessions.push_back(session);
        session->start(delay);
    }
}

void LoopbackWsServer::Impl::shutDown() {
    beast::error_code ignored;
    forEachSession([](WsSession& s) { s.drop(); });
    // Silent sockets have no session, so the loop above does not reach them.
    for (auto& s : silent)
        s->close(ignored);
    silent.clear();
}

LoopbackWsServer::LoopbackWsServer(double lifetimeSeconds) : impl_(std::make_shared<Impl>(lifetimeSeconds)) {}

LoopbackWsServer::~LoopbackWsServer() {
    stop();
}

bool LoopbackWsServer::start() {
    // Raw for ownership reasons: Impl holds the listener that stores these callbacks, and a
    // shared_ptr would form a cycle.
    Impl* raw = impl_.get();
    return raw->listener.start([raw](tcp::socket socket) { raw->onAccept(std::move(socket)); },
                               [raw] { raw->shutDown(); });
}

void LoopbackWsServer::stop() {
    impl_->listener.stop();
}

uint16_t LoopbackWsServer::port() const {
    return impl_->listener.port();
}

std::string LoopbackWsServer::url(const std::string& path) const {
    return "ws://127.0.0.1:" + std::to_string(port()) + path;
}

void LoopbackWsServer::setHandler(Handler handler) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Takes effect with the next frame, also on sessions already open.
    impl_->handler = std::move(handler);
}

void LoopbackWsServer::setAccept(Accept mode) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->accept = mode;
}

void LoopbackWsServer::setHandshakeDelay(double seconds) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->handshakeDelay = seconds;
}

void LoopbackWsServer::push(const std::string& bytes, bool binary) {
    Impl* raw = impl_.get();
    // The bytes are copied into the posted step, and the call returns before anything is sent.
    // Each open session queues its own copy.
    asio::post(raw->io, [raw, bytes, binary] { raw->forEachSession([&](WsSession& s) { s.send(bytes, binary); }); });
}

void LoopbackWsServer::closeAll() {
    Impl* raw = impl_.get();
    asio::post(raw->io, [raw] { raw->forEachSession([](WsSession& s) { s.closeGracefully(); }); });
}

std::vector<WsFrame> LoopbackWsServer::received() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->received;
}

size_t LoopbackWsServer::connectionsAccepted() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->accepted;
}

size_t LoopbackWsServer::openSessions() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Leaves out refused and silent connections and those still in the handshake, so it can be
    // lower than connectionsAccepted() while clients are connected.
    return impl_->open;
}

uint16_t LoopbackWsServer::unusedPort() {
    return LoopbackListener::unusedPort();
}

} // namespace loopback
