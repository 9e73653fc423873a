#pragma once
// A loopback HTTP/1.1 server for tests, on its own thread.
//
// Binds 127.0.0.1 on a free port and answers by route (exact path, query ignored). Every request
// is recorded (method, path, query, headers in order, body). HEAD answers the headers of GET;
// "Range: bytes=N-" / "bytes=N-M" gets 206 with the slice. Unknown paths get 404. A body can go out
// in paced slices, and a connection can be cut after n body bytes (the headers still promise the
// whole body). The server stops by itself after its lifetime (default 30 s) and at destruction,
// joining its thread.
//
// Ready-made routes: the HTTP DNS lookup ("/d?dn=<host>&ttl=1", entries joined by ";") and an
// object store for REST photo storage (PUT stores the body at its path, GET returns it, DELETE
// removes it).

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace loopback {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// One request as received.
struct HttpRecord {
    std::string method;
    std::string target; // path + "?" + query, as sent
    std::string path;
    std::string query;   // without "?"
    HttpHeaders headers; // in the order sent
    std::string body;

    // The first header with this name (case-insensitive), or "".
    std::string header(const std::string& name) const;
    // A query parameter (undecoded), or "".
    std::string param(const std::string& name) const;
};

// How a route answers.
struct HttpRoute {
    int status = 200;
    std::string body;
    HttpHeaders headers;     // extra response headers
    double delay = 0;        // seconds before the answer
    std::string redirectTo;  // non-empty: status 302 (unless `status` is 3xx) and this Location
    bool silent = false;     // read the request, never answer (the connection stays open)
    bool held = false;       // answer only after `release(path)`
    bool ranges = true;      // honour Range on a 200 answer
    size_t sliceBytes = 0;   // non-zero: the body goes out in slices of this many bytes...
    double slicePause = 0;   // ... with this pause before every slice after the first
    long long cutAfter = -1; // >= 0: the connection closes after this many body bytes
    bool noLength = false;   // no Content-Length: the body ends as the connection closes
};

class LoopbackHttpServer {
public:
    // Computes the answer for one request; runs on the server thread.
    using Responder = std::function<HttpRoute(const HttpRecord& request)>;

    explicit LoopbackHttpServer(double lifetimeSeconds = 30.0);
    ~LoopbackHttpServer();

    bool start();
    void stop(); // idempotent

    uint16_t port() const;
    // "http://127.0.0.1:<port>" + path.
    std::string url(const std::string& path = "") const;

    // Routes; a later one for the same path replaces the earlier.
    void route(const std::string& path, HttpRoute answer);
    void route(const std::string& path, Responder responder);
    // Accepts TCP connections and closes them at once (no answer at all).
    void setDropConnections(bool drop);
    // Sends the answers held for `path` (see HttpRoute::held); later requests to it are answered at
    // once, until the path's route is set again.
    void release(const std::string& path);

    // "/d": the DNS lookup answering `bodies[dn]`; an unknown host gets an empty 200 body.
    void routeDnsLookup(const std::map<std::string, std::string>& bodies, const std::string& path = "/d");
    // Every path under `prefix` ("/bucket"): PUT/GET/DELETE on a shared in-memory object map.
    // PUT answers `putStatus`. With a `thumbnailSuffix` ("!thumb"), a GET of an object's path followed
    // by it answers the object itself (a stored image stands for its thumbnail). Objects are readable
    // with `object(path)`.
    void routeObjectStore(const std::string& prefix, int putStatus = 200, const std::string& thumbnailSuffix = "");
    std::string object(const std::string& path) const;
    bool hasObject(const std::string& path) const;

    std::vector<HttpRecord> requests() const;
    size_t requestCount() const;
    size_t connectionsAccepted() const;

    // "ENTRY;ENTRY" for the DNS lookup body.
    static std::string joinEntries(const std::vector<std::string>& entries);
    // A port on 127.0.0.1 with nothing listening (bound, then released): connecting is refused.
    static uint16_t unusedPort();

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

} // namespace loopback
