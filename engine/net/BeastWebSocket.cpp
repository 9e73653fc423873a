// The real WebSocket client. All transport work runs on one process-wide I/O thread; its events
// reach the engine thread through the engine queue (see QueuedWebSocket).

#include "engine/net/BeastWebSocket.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <thread>

#include <boost/asio/connect.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/websocket.hpp>

#include "engine/base/EngineQueue.h"
#include "engine/base/Log.h"
#include "engine/net/QueuedWebSocket.h"

namespace engine {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace websocket = boost::beast::websocket;
using tcp = boost::asio::ip::tcp;

const char* kTag = "WebSocket";
constexpr std::chrono::seconds kCloseHandshakeLimit{2};

// Raised and lowered by Session's constructor and destructor, which can run on different threads,
// hence atomic.
std::atomic<size_t> gSessions{0};

// The I/O thread, started on first use and joined at process exit. The I/O context itself is never
// destroyed: sockets held by other process-wide objects may still be dropped after the thread has
// stopped, and their sessions need a living context to be torn down.
class IoThread {
public:
    static asio::io_context& io() {
        // The engine queue must outlive this thread, which posts into it: make it first.
        static const size_t queueFirst = EngineQueue::pending();
        (void)queueFirst;
        static IoThread* thread = new IoThread();
        static StopAtExit stopAtExit{thread};
        return thread->io_;
    }

private:
    struct StopAtExit {
        IoThread* thread;
        // Dropping the guard alone would leave run() busy until every open connection had
        // finished; stop() makes it return without waiting for them, so the join is short.
        ~StopAtExit() {
            thread->guard_.reset();
            thread->io_.stop();
            if (thread->thread_.joinable())
                thread->thread_.join();
        }
    };

    IoThread() : guard_(asio::make_work_guard(io_)), thread_([this] { run(); }) {}

    void run() {
        // An exception from a handler leaves io_.run(), so the loop enters it again to serve the
        // remaining connections. A normal return ends the thread.
        for (;;) {
            try {
                io_.run();
                return;
            } catch (const std::exception& e) {
                ENGINE_LOGE(kTag, "I/O thread handler failed: %s", e.what());
            }
        }
    }

    // The declaration order matters: the guard needs the context, and the thread must start last,
    // since without the guard run() could find no work and return at once.
    asio::io_context io_;
    asio::executor_work_guard<asio::io_context::executor_type> guard_;
    std::thread thread_;
};

} // namespace

// The owner's side of a connection. It does no network work itself: init, send and close post jobs
// to a Session on the I/O thread, and events come back through a weak token, so a Session never
// holds a pointer to its socket.
class BeastWebSocket : public QueuedWebSocket {
public:
    BeastWebSocket() = default;
    ~BeastWebSocket() override { stopSession(); }

    bool init(Delegate& delegate, const std::string& url, const std::vector<std::string>* protocols) override;
    void send(const void* bytes, size_t len) override;

protected:
    void closeTransport() override { stopSession(); }

private:
    enum class Kind { Open, Message, Error, Close };
    class Session;

    void stopSession();

    // Null before a successful init and again after stopSession().
    std::shared_ptr<Session> session_;
};

// One connection on the I/O thread. Every member runs on the I/O thread only.
class BeastWebSocket::Session : public std::enable_shared_from_this<Session> {
public:
    Session(asio::io_context& io, WebSocketUrl url, std::weak_ptr<Alive> token, double connectTimeout)
        : url_(std::move(url)), token_(std::move(token)), connectTimeout_(connectTimeout), resolver_(io), ws_(io),
          timer_(io) {
        ++gSessions;
    }
    ~Session() { --gSessions; }

    // Separate from the constructor because shared_from_this() needs a shared_ptr that already
    // owns the session. The handlers capture `self`, which keeps the session alive while an
    // operation is pending.
    void start() {
        auto self = shared_from_this();
        // One limit spans resolving, connecting and the handshake. Seconds become whole
        // milliseconds, so 2.5 gives 2500.
        timer_.expires_after(std::chrono::milliseconds(static_cast<long long>(connectTimeout_ * 1000)));
        timer_.async_wait([self](beast::error_code ec) {
            // A cancelled wait arrives with an error set. The opened_ test covers a timer that had
            // already expired when the handshake completed.
            if (!ec && !self->opened_)
                self->fail(ErrorCode::TIME_OUT, "connect time-out");
        });
        resolver_.async_resolve(
            url_.host, url_.port,
            [self](beast::error_code ec, tcp::resolver::results_type results) { self->onResolved(ec, results); });
    }

    void send(std::string frame) {
        if (finished_ || !opened_)
            return;
        outbox_.push_back(std::move(frame));
        // A size of 1 means no write is running. With three quick sends, the first starts writing
        // and the others wait at sizes 2 and 3, because a stream allows only one write at a time.
        if (outbox_.size() == 1)
            writeNext();
    }

    // The owner closed or dropped the socket: end without notifying.
    void shutdown() {
        if (finished_)
            return;
        // Set before anything is cancelled, so that the handlers still to come see it and return
        // without notifying.
        finished_ = true;
        resolver_.cancel();
        // Without a completed handshake there is no WebSocket close to negotiate, so the socket is
        // closed directly.
        if (!opened_) {
            closeSocket();
            return;
        }
        auto self = shared_from_this();
        // The connect timer is reused to bound the close handshake. Whichever ends first closes
        // the socket; the later closeSocket() finds it already closed.
        timer_.expires_after(kCloseHandshakeLimit);
        timer_.async_wait([self](beast::error_code ec) {
            if (!ec)
                self->closeSocket();
        });
        ws_.async_close(websocket::close_code::normal, [self](beast::error_code) { self->closeSocket(); });
    }

private:
    void onResolved(beast::error_code ec, const tcp::resolver::results_type& results) {
        if (finished_)
            return;
        if (ec)
            return fail(ErrorCode::CONNECTION_FAILURE, ec.message());
        auto self = shared_from_this();
        asio::async_connect(ws_.next_layer(), results,
                            [self](beast::error_code cec, const tcp::endpoint&) { self->onConnected(cec); });
    }

    void onConnected(beast::error_code ec) {
        if (finished_)
            return;
        if (ec)
            return fail(ErrorCode::CONNECTION_FAILURE, ec.message());
        auto self = shared_from_this();
        ws_.async_handshake(url_.host + ":" + url_.port, url_.target,
                            [self](beast::error_code hec) { self->onHandshake(hec); });
    }

    void onHandshake(beast::error_code ec) {
        if (finished_)
            return;
        if (ec)
            return fail(ErrorCode::CONNECTION_FAILURE, ec.message());
        opened_ = true;
        timer_.cancel();
        // Applies to outgoing frames only; incoming ones report their own type through
        // got_binary().
        ws_.binary(true);
        // Posted before the first read starts, so Open is queued ahead of any message.
        notify(Kind::Open);
        readNext();
    }

    void readNext() {
        auto self = shared_from_this();
        ws_.async_read(buffer_, [self](beast::error_code ec, size_t) { self->onRead(ec); });
    }

    void onRead(beast::error_code ec) {
        if (finished_)
            return;
        // An ended connection, whether by a close frame, end of stream, reset or broken pipe, is
        // reported as Close; other read errors become Error.
        if (ec) {
            if (ec == websocket::error::closed || ec == asio::error::eof || ec == asio::error::connection_reset ||
                ec == asio::error::broken_pipe) {
                finished_ = true;
                closeSocket();
                notify(Kind::Close);
                return;
            }
            return fail(ErrorCode::UNKNOWN, ec.message());
        }
        std::string payload = beast::buffers_to_string(buffer_.data());
        // The payload has been copied out, and the buffer must be emptied or the next message
        // would be appended to this one.
        buffer_.consume(buffer_.size());
        notify(Kind::Message, std::move(payload), ws_.got_binary());
        readNext();
    }

    void writeNext() {
        auto self = shared_from_this();
        // asio::buffer only refers to the string, so the frame stays at the front of outbox_ until
        // its write completes and is popped then.
        ws_.async_write(asio::buffer(outbox_.front()), [self](beast::error_code ec, size_t) {
            if (self->finished_)
                return;
            if (ec)
                return self->fail(ErrorCode::UNKNOWN, ec.message());
            self->outbox_.pop_front();
            if (!self->outbox_.empty())
                self->writeNext();
        });
    }

    void fail(ErrorCode kind, const std::string& why) {
        if (finished_)
            return;
        // The first ending wins: later failures return above, so the owner gets at most one Error
        // or Close.
        finished_ = true;
        ENGINE_LOGW(kTag, "%s:%s failed: %s", url_.host.c_str(), url_.port.c_str(), why.c_str());
        closeSocket();
        notify(Kind::Error, {}, false, kind);
    }

    void closeSocket() {
        // Errors are ignored because the peer may already be gone. Cancelling the timer and
        // resolver also lets their handlers finish and drop their hold on the session.
        beast::error_code ignored;
        timer_.cancel();
        resolver_.cancel();
        if (ws_.next_layer().is_open()) {
            ws_.next_layer().shutdown(tcp::socket::shutdown_both, ignored);
            ws_.next_layer().close(ignored);
        }
    }

    void notify(Kind kind, std::string payload = {}, bool binary = false, ErrorCode error = ErrorCode::UNKNOWN) {
        post(token_, [kind, payload = std::move(payload), binary, error](QueuedWebSocket* s) {
            // The cast holds because token_ comes from the BeastWebSocket that created this
            // session.
            auto* socket = static_cast<BeastWebSocket*>(s);
            switch (kind) {
            case Kind::Open:
                socket->deliverOpen();
                break;
            case Kind::Message:
                socket->deliverMessage(payload.data(), payload.size(), binary);
                break;
            case Kind::Error:
                socket->deliverError(error);
                break;
            case Kind::Close:
                socket->deliverClose();
                break;
            }
        });
    }

    WebSocketUrl url_;
    std::weak_ptr<Alive> token_;
    double connectTimeout_;
    tcp::resolver resolver_;
    websocket::stream<tcp::socket> ws_;
    asio::steady_timer timer_;
    beast::flat_buffer buffer_;
    std::deque<std::string> outbox_;
    bool opened_ = false;
    bool finished_ = false;
};

bool BeastWebSocket::init(Delegate& delegate, const std::string& url, const std::vector<std::string>* protocols) {
    WebSocketUrl parts;
    if (!beginInit(delegate, url, protocols, parts, kTag))
        return false;
    asio::io_context& io = IoThread::io();
    session_ = std::make_shared<Session>(io, std::move(parts), token(), getConnectTimeout());
    // The job owns a share of the session, so closing or destroying the socket before it runs
    // leaves start() a living object.
    asio::post(io, [session = session_] { session->start(); });
    return true;
}

void BeastWebSocket::send(const void* bytes, size_t len) {
    // This checks the owner's view of the state; Session::send checks again, since the connection
    // may have ended with its event still queued.
    if (getReadyState() != State::OPEN || !session_) {
        ENGINE_LOGW(kTag, "send of %zu bytes on a socket that is not open", len);
        return;
    }
    // Copied because the write happens later on another thread, when the caller's buffer may be
    // gone.
    std::string frame(static_cast<const char*>(bytes), len);
    asio::post(IoThread::io(),
               [session = session_, frame = std::move(frame)]() mutable { session->send(std::move(frame)); });
}

void BeastWebSocket::stopSession() {
    if (!session_)
        return;
    // The job takes over this reference, so the session can finish its close handshake after the
    // socket is destroyed. A second call finds session_ null and returns.
    asio::post(IoThread::io(), [session = std::move(session_)] { session->shutdown(); });
    session_.reset();
}

std::unique_ptr<WebSocket> makeBeastWebSocket() {
    return std::make_unique<BeastWebSocket>();
}

// Includes sessions still closing after their socket is gone, so the count can reach zero later
// than the last socket's end.
size_t beastSessionCount() {
    return gSessions;
}

} // namespace engine
