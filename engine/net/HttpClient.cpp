/*
 * Runs transfers with libcurl on worker threads and brings their results back to the engine
 * thread. send files the request under a new id and copies what the worker needs into a Job;
 * perform turns that into an Outcome, which is posted to the engine queue, where deliver finds the
 * request by id and calls its callback. The in-flight map stays with the engine thread; workers
 * share only the abort flag and the live count, in a state that both sides own. The destructor
 * raises the flag, then waits for the count to reach zero.
 */
#include "engine/net/HttpClient.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

#include <curl/curl.h>

#include "engine/base/EngineQueue.h"
#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "engine/base/Workers.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"

namespace engine {
namespace {

const char* kTag = "HttpClient";
constexpr long kMaxRedirects = 5;
// Bounds the destructor's wait, so a stuck transfer cannot hang the shutdown.
constexpr std::chrono::seconds kJoinLimit{10};

// Counts across all clients, and is atomic because workers lower it on their own threads.
std::atomic<size_t> gLiveWorkers{0};

// What a worker needs; copied from the request on the engine thread (requests are not thread-safe).
struct Job {
    std::string url;
    std::vector<std::string> headers;
    long connectTimeoutMs;
    long totalTimeoutMs;
    size_t maxBodyBytes;
};

struct Outcome {
    bool succeeded = false;
    long status = 0;
    std::vector<char> body;
    std::string error;
};

// Where a transfer's body goes, up to its cap.
struct BodySink {
    std::vector<char>* body;
    size_t cap;
    // Tells a body past the cap from other write errors, which libcurl reports with the same code.
    bool over = false;
};

size_t appendBody(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<BodySink*>(user);
    const size_t bytes = size * count;
    // Subtracting from the cap avoids a sum that could wrap, and cannot go below zero because the
    // body never grows past the cap. With a cap of 100 and 90 bytes held, a chunk of 10 is
    // accepted and one of 11 ends the transfer.
    if (bytes > sink->cap - sink->body->size()) {
        sink->over = true;
        return 0; // ends the transfer
    }
    sink->body->insert(sink->body->end(), data, data + bytes);
    return bytes;
}

// libcurl calls this repeatedly during a transfer, also while no data arrives; a nonzero result
// makes it give up.
int checkAbort(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<std::atomic<bool>*>(user)->load() ? 1 : 0;
}

Outcome perform(const Job& job, std::atomic<bool>& abort) {
    Outcome out;
    HttpClient::prepare(); // on the transfer's thread: the engine thread never waits for the set-up
    CURL* curl = curl_easy_init();
    if (!curl) {
        out.error = "cannot start a transfer";
        return out;
    }
    // Starts empty, so an empty text afterwards means that libcurl wrote no details.
    char errorText[CURL_ERROR_SIZE] = {0};
    // libcurl does not copy the list when it is set as an option, so it is freed only after the
    // transfer.
    curl_slist* headers = nullptr;
    for (const auto& h : job.headers)
        headers = curl_slist_append(headers, h.c_str());

    curl_easy_setopt(curl, CURLOPT_URL, job.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirect targets have their own list of allowed schemes, separate from that of the first
    // URL.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    // Keeps libcurl from using signals for time-outs, which does not work well with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, job.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, job.totalTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    BodySink sink{&out.body, job.maxBodyBytes};
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    // Without this, progress reporting stays off and checkAbort is not called.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, checkAbort);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &abort);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    if (headers)
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    CURLcode result = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &out.status);
    // Tested first, because a transfer stopped by the cap also has a failing result code. The
    // partial body is released at once.
    if (sink.over) {
        out.error = "body past " + std::to_string(job.maxBodyBytes) + " bytes";
        out.body.clear();
        out.body.shrink_to_fit();
    } else if (result != CURLE_OK) {
        // The buffer's text is more specific than the generic one for the code, so it is
        // preferred.
        out.error = errorText[0] ? errorText : curl_easy_strerror(result);
    } else if (out.status < 200 || out.status > 299) {
        // To libcurl a 404 with a complete body is a finished transfer, so the status is judged
        // here. The body is kept for the callback.
        out.error = "HTTP status " + std::to_string(out.status);
    } else {
        out.succeeded = true;
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return out;
}

} // namespace

// Shared with the workers, which may outlive the client by the time an aborted transfer takes.
struct HttpWorkerState {
    // Atomic, so that checkAbort can poll it without the mutex, which guards live.
    std::atomic<bool> abort{false};
    std::mutex mutex;
    std::condition_variable idle;
    size_t live = 0;
};

struct HttpClient::Impl {
    double connectTimeout = 10.0;
    double readTimeout = 30.0;
    size_t maxBodyBytes = kDefaultMaxBodyBytes;
    // Responses arriving after the client is gone find this token expired and are dropped.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
    std::shared_ptr<HttpWorkerState> workers = std::make_shared<HttpWorkerState>();
    uint64_t nextId = 1;
    std::map<uint64_t, RefPtr<HttpRequest>> inFlight;

    void deliver(HttpClient* client, uint64_t id, Outcome outcome) {
        auto it = inFlight.find(id);
        if (it == inFlight.end())
            return;
        // Holds a reference of its own, since erasing the entry may drop the last other one. The
        // entry goes before the callback runs, so pendingCount no longer includes it there.
        RefPtr<HttpRequest> request = it->second;
        inFlight.erase(it);
        if (!outcome.succeeded)
            ENGINE_LOGW(kTag, "request \"%s\" failed: %s", request->getTag().c_str(), outcome.error.c_str());
        // A copy, so the function stays intact if the callback replaces or clears it on the
        // request.
        HttpRequest::Callback callback = request->getResponseCallback();
        if (!callback)
            return; // detached: the response is dropped
        HttpResponse response(request.get(), outcome.succeeded, outcome.status, std::move(outcome.body),
                              std::move(outcome.error));
        callback(client, &response);
    }
};

HttpClient* HttpClient::getInstance() {
    return processSingleton<HttpClient>();
}

void HttpClient::prepare() {
    static std::once_flag curlReady;
    // Threads arriving during the set-up wait here until it is complete.
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}

HttpClient::~HttpClient() {
    // Abort the transfers and wait for their threads, so no worker of this client survives it.
    HttpWorkerState& w = *impl_->workers;
    w.abort = true;
    std::unique_lock<std::mutex> lock(w.mutex);
    // The predicate is rechecked on each wake-up and covers the case of no workers. Past the limit
    // the destructor logs and goes on; a late worker still owns the shared state it has to update.
    if (!w.idle.wait_for(lock, kJoinLimit, [&w] { return w.live == 0; }))
        ENGINE_LOGE(kTag, "%zu transfers still running at shutdown", w.live);
}

void HttpClient::send(HttpRequest* request) {
    if (!request)
        return;
    Impl& impl = *impl_;
    // Each send takes a fresh id, so a request sent twice has two entries and gets two responses.
    uint64_t id = impl.nextId++;
    impl.inFlight.emplace(id, RefPtr<HttpRequest>(request));
    // The queued closure carries a raw this and must check the token before using it.
    std::weak_ptr<int> token = impl.alive;
    auto post = [this, token, id](Outcome outcome) {
        runOnEngineThread([this, token, id, outcome = std::move(outcome)]() mutable {
            if (token.lock())
                impl_->deliver(this, id, std::move(outcome));
        });
    };

    // Reported through the same post as a worker's result, so the caller sees one path for
    // failures.
    if (request->getUrl().empty()) {
        Outcome failed;
        failed.error = "empty URL";
        post(std::move(failed));
        return;
    }
    // Seconds become whole milliseconds: 2.5 gives 2500. Below 0.001 the result is 0, which
    // libcurl takes as its default connect time-out and as no limit on the whole transfer.
    Job job{request->getUrl(), request->getHeaders(), static_cast<long>(impl.connectTimeout * 1000),
            static_cast<long>(impl.readTimeout * 1000), impl.maxBodyBytes};
    std::shared_ptr<HttpWorkerState> workers = impl.workers;
    {
        std::lock_guard<std::mutex> lock(workers->mutex);
        // Raised before the thread starts; otherwise the destructor could see zero while a worker
        // is about to run.
        ++workers->live;
    }
    ++gLiveWorkers;
    Workers::start([job = std::move(job), workers, post]() {
        Outcome outcome = perform(job, workers->abort);
        if (!workers->abort) // an aborted client is gone (possibly at process exit): post nothing
            post(std::move(outcome));
        // Lowered before live, so once the destructor's wait succeeds, liveWorkers no longer
        // includes this client's transfers.
        --gLiveWorkers;
        std::lock_guard<std::mutex> lock(workers->mutex);
        if (--workers->live == 0)
            workers->idle.notify_all();
    });
}

void HttpClient::setTimeoutForConnect(double seconds) {
    impl_->connectTimeout = seconds;
}
double HttpClient::getTimeoutForConnect() const {
    return impl_->connectTimeout;
}
void HttpClient::setTimeoutForRead(double seconds) {
    impl_->readTimeout = seconds;
}
double HttpClient::getTimeoutForRead() const {
    return impl_->readTimeout;
}
void HttpClient::setMaxBodyBytes(size_t bytes) {
    impl_->maxBodyBytes = bytes;
}
size_t HttpClient::getMaxBodyBytes() const {
    return impl_->maxBodyBytes;
}
size_t HttpClient::pendingCount() const {
    return impl_->inFlight.size();
}
size_t HttpClient::liveWorkers() {
    return gLiveWorkers;
}

} // namespace engine
