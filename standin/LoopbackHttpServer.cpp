/*
 * Scripted HTTP answers are served from one server thread, while callers on other threads set up
 * routes and inspect what arrived. Each accepted socket becomes a session that reads a request,
 * records it, has a responder compute an answer, turns that answer into a list of byte chunks and
 * writes them one after another before reading again. Data shared with the callers sits in Impl
 * behind one mutex. The session lists and parked answers have no lock and must be touched on the
 * server thread, which is why release() posts its work there.
 */
#include "standin/LoopbackHttpServer.h"

#include <algorithm>
#include <cctype>
#include <list>
#include <mutex>
#include <optional>
#include <set>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include "standin/LoopbackListener.h"

namespace loopback {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = boost::beast::http;
using tcp = boost::asio::ip::tcp;

bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The cast matters because tolower is undefined for a negative char, which a header
               // byte above 127 can be.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// "bytes=N-" or "bytes=N-M" -> [first, last]; false when absent or unparsable.
bool parseRange(const std::string& value, size_t size, size_t& first, size_t& last) {
    const std::string unit = "bytes=";
    // An absent header arrives here as "" and fails this comparison, so the caller then serves the
    // whole body.
    if (value.compare(0, unit.size(), unit) != 0)
        return false;
    std::string range = value.substr(unit.size());
    size_t dash = range.find('-');
    // A dash at position 0 is the suffix form, such as "bytes=-5". It is treated as unparsable,
    // not as the last five bytes.
    if (dash == std::string::npos || dash == 0)
        return false;
    // stoul throws both for text without leading digits and for numbers out of range, and either
    // case counts as no range.
    try {
        first = std::stoul(range.substr(0, dash));
        std::string end = range.substr(dash + 1);
        // An open end means up to the last byte: for a 10-byte body "bytes=4-" gives first 4 and
        // last 9. The size check keeps size - 1 from wrapping on an empty body.
        last = end.empty() ? (size ? size - 1 : 0) : std::stoul(end);
    } catch (...) {
        return false;
    }
    // An end past the body is pulled back, so "bytes=2-99" on 10 bytes gives 2 to 9. The start is
    // not checked here; render() compares it with the size and answers 416.
    if (size && last >= size)
        last = size - 1;
    return true;
}

} // namespace

std::string HttpRecord::header(const std::string& name) const {
    for (const auto& h : headers)
        if (sameName(h.first, name))
            return h.second;
    return "";
}

std::string HttpRecord::param(const std::string& name) const {
    size_t pos = 0;
    // For "dn=a.com&ttl=1" the first pass cuts [0, 8) and the second starts at 9. The last piece
    // sets amp to the query size, so pos ends one past it and the loop stops.
    while (pos <= query.size()) {
        size_t amp = query.find('&', pos);
        if (amp == std::string::npos)
            amp = query.size();
        std::string pair = query.substr(pos, amp - pos);
        size_t eq = pair.find('=');
        // Without "=", eq is npos and substr yields the whole piece, so a bare "flag" matches by
        // name and returns "". The first match wins when a name is repeated.
        if (pair.substr(0, eq) == name)
            return eq == std::string::npos ? "" : pair.substr(eq + 1);
        pos = amp + 1;
    }
    return "";
}

class HttpSession;

// State shared by the server object, its sessions and the responders. The mutex is not recursive,
// so code that holds it must not call answer(), isReleased() or a responder that locks.
struct LoopbackHttpServer::Impl {
    explicit Impl(double lifetime) : listener(lifetime), io(listener.io()) {}

    void onAccept(tcp::socket socket);
    void shutDown();
    HttpRoute answer(const HttpRecord& record);
    bool isReleased(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex);
        return released.count(path) != 0;
    }

    // Must stay declared before io, which is bound to this listener's io_context during
    // construction. Being first, it is also destroyed last, after the containers whose sessions
    // own sockets and timers on that context.
    LoopbackListener listener;
    asio::io_context& io;

    mutable std::mutex mutex; // guards the members below
    std::map<std::string, Responder> routes;
    // Kept in registration order, which answer() uses to settle ties between equal prefixes.
    std::vector<std::pair<std::string, Responder>> prefixRoutes;
    std::map<std::string, std::string> objects;
    std::vector<HttpRecord> records;
    size_t accepted = 0;
    bool dropConnections = false;
    std::set<std::string> released; // held routes answered at once from now on

    // Server thread only.
    std::list<std::weak_ptr<HttpSession>> sessions;
    // Parked sends by request path. Each closure holds a shared_ptr to its session, which keeps
    // the waiting connection alive.
    std::map<std::string, std::vector<std::function<void()>>> held;
    // Sessions with a silent answer. They have no pending operation, so this list is what keeps
    // their sockets open.
    std::vector<std::shared_ptr<HttpSession>> kept;
};

// One client connection, handling one request at a time on the server thread. Impl::sessions holds
// weak pointers, so a session lives through the shared_ptr captured by its pending read, write or
// timer, or through held or kept. Once none of these remains it is destroyed and its socket
// closes.
class HttpSession : public std::enable_shared_from_this<HttpSession> {
public:
    HttpSession(LoopbackHttpServer::Impl& server, tcp::socket socket)
        : server_(server), socket_(std::move(socket)), timer_(server.io) {}

    void readNext() {
        // A Beast parser handles a single message, so each request needs a new one. buffer_ is
        // kept, because it may already contain the start of the next request.
        parser_.emplace();
        // Raises the limit to 64 MiB, above Beast's default for requests. A larger body makes the
        // read fail, which drops the connection.
        parser_->body_limit(64 * 1024 * 1024);
        auto self = shared_from_this();
        http::async_read(socket_, buffer_, *parser_, [self](beast::error_code ec, size_t) {
            if (ec)
                return self->drop();
            self->onRequest(self->parser_->release());
        });
    }

    // Ends the connection from any state. Errors are ignored because the socket may already be
    // closed, and cancelling the timer stops a delayed answer or a pause between slices from
    // continuing. Operations still pending complete with an error and let go of the session.
    void drop() {
        beast::error_code ignored;
        timer_.cancel();
        socket_.shutdown(tcp::socket::shutdown_both, ignored);
        socket_.close(ignored);
    }

private:
    void onRequest(http::request<http::string_body> req) {
        HttpRecord record;
        record.method = std::string(req.method_string());
        record.target = std::string(req.target());
        size_t q = record.target.find('?');
        // Without "?" q is npos and the whole target becomes the path; "/d?dn=a" splits into "/d"
        // and "dn=a".
        record.path = record.target.substr(0, q);
        record.query = q == std::string::npos ? "" : record.target.substr(q + 1);
        for (const auto& field : req)
            record.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
        record.body = req.body();
        {
            // Recording comes before answering, so requests that get a 404, are held or stay
            // silent are counted too. The lock ends with this block because answer() takes the
            // same mutex.
            std::lock_guard<std::mutex> lock(server_.mutex);
            server_.records.push_back(record);
        }
        HttpRoute route = server_.answer(record);
        if (route.silent) {
            server_.kept.push_back(shared_from_this()); // keep the connection open, answer nothing
            return;
        }
        // Without a Content-Length the client can recognise the end of the body only by the close,
        // so keep-alive has to be off.
        keepAlive_ = req.keep_alive() && !route.noLength;
        // Rendered now and shared, so the bytes outlive this call while the answer is held,
        // delayed or being written.
        auto chunks = std::make_shared<std::vector<std::string>>(render(record, route, keepAlive_));
        const bool cut = route.cutAfter >= 0;
        const double pause = route.slicePause;
        auto self = shared_from_this();
        auto send = [self, chunks, cut, pause] { self->writeChunk(chunks, 0, cut, pause); };
        // The hold is checked before the delay: a parked answer goes out on release() without
        // waiting route.delay, while one arriving after the release still waits it. The key is the
        // full request path, also when a prefix route answered.
        if (route.held && !server_.isReleased(record.path)) {
            server_.held[record.path].push_back(send);
            return;
        }
        if (route.delay > 0) {
            timer_.expires_after(toMs(route.delay));
            timer_.async_wait([send](beast::error_code ec) {
                if (!ec)
                    send();
            });
            return;
        }
        send();
    }

    // The answer as the writes that carry it: the head with the first slice of the body, then one
    // write per further slice; a cut body is shortened to its first `cutAfter` bytes.
    static std::vector<std::string> render(const HttpRecord& req, const HttpRoute& route, bool keepAlive) {
        int status = route.status;
        HttpHeaders headers = route.headers;
        std::string body = route.body;
        if (!route.redirectTo.empty()) {
            // The default 200 turns into 302, while an explicit 307 stays. Changing the status
            // here also keeps the range step below from applying to redirects.
            if (status < 300 || status > 399)
                status = 302;
            headers.emplace_back("Location", route.redirectTo);
        }
        size_t first = 0, last = 0;
        if (status == 200 && route.ranges) {
            headers.emplace_back("Accept-Ranges", "bytes");
            if (parseRange(req.header("Range"), body.size(), first, last)) {
                if (first >= body.size()) {
                    status = 416;
                    headers.emplace_back("Content-Range", "bytes */" + std::to_string(body.size()));
                    body.clear();
                } else {
                    status = 206;
                    // Built before the body is trimmed, because the total must be the full size:
                    // "bytes=4-" on 10 bytes gives "bytes 4-9/10" and a 6-byte body.
                    headers.emplace_back("Content-Range", "bytes " + std::to_string(first) + "-" +
                                                              std::to_string(last) + "/" + std::to_string(body.size()));
                    body = body.substr(first, last - first + 1);
                }
            }
        }
        std::string out = "HTTP/1.1 " + std::to_string(status) + " " +
                          std::string(http::obsolete_reason(http::int_to_status(static_cast<unsigned>(status)))) +
                          "\r\n";
        for (const auto& h : headers)
            out += h.first + ": " + h.second + "\r\n";
        // The length is taken before the HEAD and cut steps below. That way HEAD reports the size
        // GET would have, and a cut answer promises more than it delivers.
        if (!route.noLength)
            out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        out += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
        out += "\r\n";
        if (req.method == "HEAD")
            body.clear();
        // Zero leaves the head alone. A cut at or beyond the body size sends the whole body, yet
        // the connection still closes, since onRequest() derives its cut flag from cutAfter >= 0.
        if (route.cutAfter >= 0 && static_cast<size_t>(route.cutAfter) < body.size())
            body.resize(static_cast<size_t>(route.cutAfter));
        // Zero means one slice as large as the body, so the loop adds nothing, also for an empty
        // body. With 10 bytes in slices of 4 the chunks carry 4, 4 and 2 bytes, the first one
        // behind the head.
        const size_t slice = route.sliceBytes ? route.sliceBytes : body.size();
        std::vector<std::string> chunks{out + body.substr(0, slice)};
        for (size_t at = slice; at < body.size(); at += slice)
            chunks.push_back(body.substr(at, slice));
        return chunks;
    }

    // Writes chunk `index`, then the next one after `pause`; after the last the connection reads the
    // next request, or closes when it is not kept alive or the body was cut.
    void writeChunk(std::shared_ptr<std::vector<std::string>> chunks, size_t index, bool cut, double pause) {
        auto self = shared_from_this();
        const std::string& bytes = (*chunks)[index];
        // async_write does not copy the bytes. The handler's copy of chunks keeps them in place
        // until the write completes.
        asio::async_write(socket_, asio::buffer(bytes),
                          [self, chunks, index, cut, pause](beast::error_code ec, size_t) {
                              if (ec)
                                  return self->drop();
                              if (index + 1 < chunks->size()) {
                                  self->timer_.expires_after(toMs(pause));
                                  self->timer_.async_wait([self, chunks, index, cut, pause](beast::error_code waited) {
                                      // drop() cancels this wait, which ends the chain and
                                      // releases the session.
                                      if (!waited)
                                          self->writeChunk(chunks, index + 1, cut, pause);
                                  });
                                  return;
                              }
                              if (cut || !self->keepAlive_)
                                  return self->drop();
                              self->readNext();
                          });
    }

    LoopbackHttpServer::Impl& server_;
    tcp::socket socket_;
    // Serves both the delay before an answer and the pauses between slices; the delay is over
    // before the first write starts, so the two uses do not overlap.
    asio::steady_timer timer_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    bool keepAlive_ = true;
};

// Finds the responder for a path: an exact route first, otherwise the longest matching prefix,
// otherwise a 404. The responder is copied under the lock and called after it is released, because
// the object store's responder locks the same mutex and would deadlock.
HttpRoute LoopbackHttpServer::Impl::answer(const HttpRecord& record) {
    Responder responder;
    {
        std::lock_guard<std::mutex> lock(mutex);
        auto it = routes.find(record.path);
        if (it != routes.end()) {
            responder = it->second;
        } else {
            size_t best = 0;
            for (const auto& p : prefixRoutes) {
                const std::string& prefix = p.first;
                // The prefix must end at a path boundary: "/bucket" covers "/bucket" and
                // "/bucket/a" but not "/buckets". The index is in range because it is read when
                // the path is longer than the prefix.
                bool under = record.path.compare(0, prefix.size(), prefix) == 0 &&
                             (record.path.size() == prefix.size() || record.path[prefix.size()] == '/');
                // With >= the later of two equal prefixes wins, and an empty prefix can match
                // while best is still 0.
                if (under && prefix.size() >= best) {
                    best = prefix.size();
                    responder = p.second;
                }
            }
        }
    }
    if (!responder) {
        HttpRoute missing;
        missing.status = 404;
        missing.body = "not found";
        return missing;
    }
    return responder(record);
}

void LoopbackHttpServer::Impl::onAccept(tcp::socket socket) {
    bool drop;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Counted before the drop decision, so connections closed at once are included.
        ++accepted;
        drop = dropConnections;
    }
    if (drop) {
        beast::error_code ignored;
        socket.close(ignored);
        return;
    }
    auto session = std::make_shared<HttpSession>(*this, std::move(socket));
    sessions.push_back(session);
    session->readNext();
}

void LoopbackHttpServer::Impl::shutDown() {
    // Clearing these two first releases sessions that nothing else keeps alive. Those still
    // reachable through the weak list have operations pending and are dropped explicitly.
    held.clear();
    kept.clear();
    for (auto& weak : sessions)
        if (auto s = weak.lock())
            s->drop();
    sessions.clear();
}

LoopbackHttpServer::LoopbackHttpServer(double lifetimeSeconds) : impl_(std::make_shared<Impl>(lifetimeSeconds)) {}

LoopbackHttpServer::~LoopbackHttpServer() {
    stop();
}

bool LoopbackHttpServer::start() {
    // A raw pointer, because the listener inside Impl stores these callbacks and a shared_ptr
    // would make Impl own itself. The destructor's stop() joins the thread before Impl goes away.
    Impl* raw = impl_.get();
    return raw->listener.start([raw](tcp::socket socket) { raw->onAccept(std::move(socket)); },
                               [raw] { raw->shutDown(); });
}

void LoopbackHttpServer::stop() {
    impl_->listener.stop();
}

uint16_t LoopbackHttpServer::port() const {
    return impl_->listener.port();
}

std::string LoopbackHttpServer::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port()) + path;
}

void LoopbackHttpServer::route(const std::string& path, HttpRoute answer) {
    route(path, Responder([answer](const HttpRecord&) { return answer; }));
}

void LoopbackHttpServer::route(const std::string& path, Responder responder) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->routes[path] = std::move(responder);
    // Arms a held route again. Answers already parked for this path keep their old content and
    // still wait for release().
    impl_->released.erase(path);
}

void LoopbackHttpServer::setDropConnections(bool drop) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->dropConnections = drop;
}

void LoopbackHttpServer::release(const std::string& path) {
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        // The flag is set before the posted step runs. A request handled in between either sees
        // the flag and goes out, or was parked earlier and is found by that step.
        impl_->released.insert(path);
    }
    Impl* raw = impl_.get();
    asio::post(raw->io, [raw, path] {
        auto it = raw->held.find(path);
        if (it == raw->held.end())
            return;
        // Taken out of the map before sending, so a second release cannot send the same answers
        // again.
        auto sends = std::move(it->second);
        raw->held.erase(it);
        for (auto& send : sends)
            send();
    });
}

void LoopbackHttpServer::routeDnsLookup(const std::map<std::string, std::string>& bodies, const std::string& path) {
    route(path, Responder([bodies](const HttpRecord& request) {
              HttpRoute answer;
              // param() does not decode, so the keys of bodies must be spelled as they appear in
              // the URL.
              auto it = bodies.find(request.param("dn"));
              if (it != bodies.end())
                  answer.body = it->second;
              return answer;
          }));
}

// Registers a responder that works on Impl::objects, keyed by the full request path including the
// prefix. Stores under several prefixes therefore share one map.
void LoopbackHttpServer::routeObjectStore(const std::string& prefix, int putStatus,
                                          const std::string& thumbnailSuffix) {
    Impl* raw = impl_.get();
    Responder store = [raw, putStatus, thumbnailSuffix](const HttpRecord& request) {
        HttpRoute answer;
        std::lock_guard<std::mutex> lock(raw->mutex);
        auto it = raw->objects.find(request.path);
        const bool reading = request.method == "GET" || request.method == "HEAD";
        const std::string& path = request.path;
        // The fallback applies to reads whose exact path is missing: "/b/p.jpg!thumb" then finds
        // "/b/p.jpg". An object stored under the suffixed path itself takes precedence, and DELETE
        // does not use the fallback.
        if (reading && it == raw->objects.end() && !thumbnailSuffix.empty() && path.size() > thumbnailSuffix.size() &&
            path.compare(path.size() - thumbnailSuffix.size(), thumbnailSuffix.size(), thumbnailSuffix) == 0)
            it = raw->objects.find(path.substr(0, path.size() - thumbnailSuffix.size()));
        if (request.method == "PUT") {
            answer.status = putStatus;
            // A PUT answered with a status outside 2xx stores nothing and leaves an earlier object
            // as it was.
            if (putStatus >= 200 && putStatus < 300)
                raw->objects[request.path] = request.body;
        } else if (request.method == "DELETE") {
            answer.status = it == raw->objects.end() ? 404 : 200;
            if (it != raw->objects.end())
                raw->objects.erase(it);
        } else if (it == raw->objects.end()) {
            answer.status = 404;
        } else {
            // HEAD gets the body too; render() takes the length from it and then removes it.
            answer.body = it->second;
        }
        return answer;
    };
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->prefixRoutes.emplace_back(prefix, std::move(store));
}

std::string LoopbackHttpServer::object(const std::string& path) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    auto it = impl_->objects.find(path);
    // A missing object and an empty one both give ""; hasObject() tells them apart.
    return it == impl_->objects.end() ? "" : it->second;
}

bool LoopbackHttpServer::hasObject(const std::string& path) const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->objects.count(path) != 0;
}

std::vector<HttpRecord> LoopbackHttpServer::requests() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Returns a copy, so the caller can go through it while the server thread keeps adding
    // records.
    return impl_->records;
}

size_t LoopbackHttpServer::requestCount() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->records.size();
}

size_t LoopbackHttpServer::connectionsAccepted() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Counts connections, not requests: a kept-alive connection with three requests adds one here
    // and three to requestCount().
    return impl_->accepted;
}

std::string LoopbackHttpServer::joinEntries(const std::vector<std::string>& entries) {
    std::string out;
    for (size_t i = 0; i < entries.size(); ++i)
        out += (i ? ";" : "") + entries[i];
    return out;
}

uint16_t LoopbackHttpServer::unusedPort() {
    return LoopbackListener::unusedPort();
}

} // namespace loopback
