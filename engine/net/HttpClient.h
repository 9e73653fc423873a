#pragma once
// The HTTP client: each request runs on its own worker thread (libcurl); the response is handed
// to the request's callback on the engine thread through the engine queue.
//
// Only "http" and "https" URLs are fetched; redirects are followed (at most 5) to http/https only,
// a redirect to any other scheme fails the request. Time-outs: connect 10 s, whole transfer 30 s. A body
// past the byte cap (32 MiB unless set) fails the request, the bytes read so far dropped.
// An empty or malformed URL fails too; every failure is reported on a later drain, never inside
// `send`. Dropping the client (reset) aborts and joins every worker; undelivered responses are
// dropped. Transfers run on `engine::Workers` threads.

#include <cstddef>
#include <memory>

namespace engine {

class HttpRequest;

class HttpClient {
public:
    static HttpClient* getInstance();
    // Sets up the transfer library's process-wide state (its TLS library's included), which the first transfer
    // otherwise does on its thread; thread-safe, once per process, so a launch can do it on a worker early.
    static void prepare();

    // Starts `request` (retained until its response is delivered or dropped). Engine thread.
    void send(HttpRequest* request);

    void setTimeoutForConnect(double seconds);
    double getTimeoutForConnect() const;
    void setTimeoutForRead(double seconds); // the whole transfer
    double getTimeoutForRead() const;
    static constexpr size_t kDefaultMaxBodyBytes = size_t(32) * 1024 * 1024;
    // The most bytes a response body may have; requests sent afterwards take it.
    void setMaxBodyBytes(size_t bytes);
    size_t getMaxBodyBytes() const;

    // Requests sent whose response was not yet delivered.
    size_t pendingCount() const;
    // Transfer threads still running (all clients). They also count in `engine::Workers::live()`.
    static size_t liveWorkers();

    ~HttpClient();

private:
    friend struct SingletonAccess;
    HttpClient();

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace engine
