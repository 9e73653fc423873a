/*
 * Runs the HTTP client against a server on the loopback interface and checks what its callers get
 * for answers, failures, oversized bodies, redirects, timeouts, detached requests and a reset.
 * Transfers work in the background while the test thread drains the engine queue, so waiting means
 * draining repeatedly up to a time limit. Most tests go through the fixture's get(), which copies
 * the response into a plain struct inside the callback. Teardown resets the client before stopping
 * the server, so that no transfer is still using it. The last two tests also drive libcurl
 * directly to check the server's own behaviour.
 */
#include "engine/net/HttpClient.h"

#include <optional>

#include <curl/curl.h>
#include <gtest/gtest.h>

#include "engine/base/EngineQueue.h"
#include "engine/base/ResetRegistry.h"
#include "engine/core/Ref.h"
#include "engine/net/HttpRequest.h"
#include "engine/net/HttpResponse.h"
#include "standin/LoopbackHttpServer.h"
#include "tests/engine/net/NetTestSupport.h"

namespace {

using engine::HttpClient;
using engine::HttpRequest;
using engine::HttpResponse;
using loopback::HttpRoute;
using loopback::LoopbackHttpServer;
using nettest::drainUntil;

// A copy of one response that stays valid after the callback returns. The initial status of -1
// differs from the 0 that the client reports when no HTTP answer came.
struct Result {
    bool succeeded = false;
    long status = -1;
    std::string body;
    std::string error;
    std::string tag;
};

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::EngineQueue::clear();
        ASSERT_TRUE(server.start());
    }
    void TearDown() override {
        // The client goes first, so its workers are joined before the server they talk to stops.
        // Responses they may have queued are dropped after that, and the autorelease pool is
        // emptied last.
        engine::ResetRegistry::resetAll();
        EXPECT_EQ(HttpClient::liveWorkers(), 0u) << "the client's reset joins its transfers";
        server.stop();
        engine::EngineQueue::clear();
        engine::AutoreleasePool::drain();
    }

    // Sends a GET of `url` and waits for its response.
    std::optional<Result> get(const std::string& url, std::vector<std::string> headers = {}) {
        std::optional<Result> result;
        HttpRequest* request = HttpRequest::create();
        request->setUrl(url);
        request->setTag("get ip");
        request->setHeaders(headers);
        request->setResponseCallback([&result](HttpClient*, HttpResponse* response) {
            Result r;
            r.succeeded = response->isSucceed();
            r.status = response->getResponseCode();
            // Copied by iterators and not as a C string, so a zero byte in the body does not cut
            // it short.
            r.body.assign(response->getResponseData()->begin(), response->getResponseData()->end());
            r.error = response->getErrorBuffer();
            r.tag = response->getHttpRequest()->getTag();
            result = r;
        });
        HttpClient::getInstance()->send(request);
        engine::AutoreleasePool::drain(); // the client keeps it alive
        // Holds also for URLs that fail at once, such as an empty one: their answer too waits for
        // a drain.
        EXPECT_FALSE(result) << "never answered inside send";
        // If 10 seconds pass without an answer the result stays empty, which is why callers assert
        // on it before reading its fields.
        drainUntil([&] { return result.has_value(); }, 10.0);
        return result;
    }

    LoopbackHttpServer server;
};

TEST_F(HttpClientTest, SuccessCarriesStatusBodyAndTag) {
    // The two entries are joined with a semicolon, and the ",60" of the second passes through
    // unchanged, giving the 20 characters expected below.
    server.routeDnsLookup({{"gate.test", LoopbackHttpServer::joinEntries({"10.0.0.1", "10.0.0.2,60"})}});
    auto r = get(server.url("/d?dn=gate.test&ttl=1"));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->succeeded);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->body, "10.0.0.1;10.0.0.2,60");
    EXPECT_EQ(r->tag, "get ip");
    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].path, "/d");
    EXPECT_EQ(seen[0].param("dn"), "gate.test");
    EXPECT_EQ(seen[0].param("ttl"), "1");
}

// Success means a finished transfer with a 2xx status; everything else fails with an error text.
TEST_F(HttpClientTest, FailuresTable) {
    HttpRoute notFound;
    notFound.status = 404;
    notFound.body = "no such page";
    server.route("/missing", notFound);
    HttpRoute broken;
    broken.status = 500;
    server.route("/broken", broken);
    // The client follows redirects to HTTP addresses only. For this route and the file one it
    // stops at the redirect itself, so the caller sees a failure with status 302 and not the
    // content of another scheme.
    HttpRoute toFtp;
    toFtp.redirectTo = "ftp://127.0.0.1/file";
    server.route("/to-ftp", toFtp);
    HttpRoute toFile;
    toFile.redirectTo = "file:///etc/hostname";
    server.route("/to-file", toFile);

    // A status of 0 marks rows where no HTTP answer was received: nothing listens on the port, the
    // URL cannot be used, or its scheme is not allowed.
    struct Case {
        std::string url;
        long status;
        std::string body;
    } cases[] = {
        {server.url("/missing"), 404, "no such page"},
        {server.url("/broken"), 500, ""},
        {server.url("/to-ftp"), 302, ""},
        {server.url("/to-file"), 302, ""},
        {"http://127.0.0.1:" + std::to_string(loopback::LoopbackHttpServer::unusedPort()) + "/", 0, ""},
        {"", 0, ""},
        {"not a url", 0, ""},
        {"ftp://127.0.0.1/file", 0, ""},
        {"file:///etc/hostname", 0, ""},
    };
    for (const auto& c : cases) {
        auto r = get(c.url);
        ASSERT_TRUE(r) << c.url;
        EXPECT_FALSE(r->succeeded) << c.url;
        EXPECT_EQ(r->status, c.status) << c.url;
        // Required for the 404 and 500 rows as well, where the transfer itself finished and
        // libcurl has no error to report, so the client has to supply the text.
        EXPECT_FALSE(r->error.empty()) << c.url;
        // An empty expected body means the body is not compared, not that it has to be empty. The
        // 404 row shows that a failed request still hands over the server's page.
        if (!c.body.empty()) {
            EXPECT_EQ(r->body, c.body) << c.url;
        }
    }
}

// A body past the cap fails its request and keeps none of its bytes; one at the cap arrives whole.
TEST_F(HttpClientTest, BodyPastTheCapFails) {
    HttpRoute big;
    big.body = std::string(5000, 'b');
    // Sent in pieces of 1000, so with the cap at 4999 the first 4000 bytes fit and the fifth piece
    // crosses it. The empty body below shows that the earlier pieces are thrown away too.
    big.sliceBytes = 1000;
    server.route("/big", big);
    HttpClient::getInstance()->setMaxBodyBytes(5000);
    auto whole = get(server.url("/big"));
    ASSERT_TRUE(whole);
    EXPECT_TRUE(whole->succeeded);
    EXPECT_EQ(whole->body.size(), 5000u);
    HttpClient::getInstance()->setMaxBodyBytes(4999);
    auto over = get(server.url("/big"));
    ASSERT_TRUE(over);
    EXPECT_FALSE(over->succeeded);
    EXPECT_TRUE(over->body.empty());
    EXPECT_EQ(over->error, "body past 4999 bytes");
    EXPECT_EQ(HttpClient::kDefaultMaxBodyBytes, size_t(32) * 1024 * 1024);
}

TEST_F(HttpClientTest, HttpRedirectsAreFollowed) {
    HttpRoute moved;
    moved.status = 301;
    moved.redirectTo = server.url("/new");
    server.route("/old", moved);
    HttpRoute there;
    there.body = "here";
    server.route("/new", there);
    auto r = get(server.url("/old"));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->succeeded);
    EXPECT_EQ(r->body, "here");
    // One request for /old and one for /new, which proves the client went back to the server for
    // the target.
    EXPECT_EQ(server.requestCount(), 2u);
}

TEST_F(HttpClientTest, SilentServerTimesOut) {
    HttpRoute silent;
    silent.silent = true;
    server.route("/silent", silent);
    // Far below the 10 seconds get() is ready to wait, so the result comes from the client's
    // timeout and not from the test giving up.
    HttpClient::getInstance()->setTimeoutForRead(0.3);
    auto r = get(server.url("/silent"));
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->succeeded);
    EXPECT_EQ(r->status, 0);
}

TEST_F(HttpClientTest, RangeRequestGetsThePartialBody) {
    HttpRoute file;
    file.body = "0123456789";
    server.route("/pack.zip", file);
    // An open-ended range: it starts at offset 4 of the 10 bytes and runs to the end, leaving the
    // 6 bytes "456789". The 206 reply counts as success, being a 2xx status.
    auto r = get(server.url("/pack.zip"), {"Range: bytes=4-"});
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->succeeded);
    EXPECT_EQ(r->status, 206);
    EXPECT_EQ(r->body, "456789");
}

// A held route answers when released, also when the release came before the request.
TEST_F(HttpClientTest, HeldRouteAnswersOnceReleased) {
    HttpRoute held;
    held.held = true;
    held.body = "late";
    server.route("/d", held);
    server.release("/d");
    auto r = get(server.url("/d"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, "late");
}

// A request whose callback is cleared before its answer (its owner went away) gets nothing,
// and the client releases it.
TEST_F(HttpClientTest, DetachedRequestDropsItsResponse) {
    HttpRoute slow;
    slow.held = true;
    server.route("/photo", slow);
    bool called = false;
    HttpRequest* request = HttpRequest::create();
    // The test needs its own reference to clear the callback later, since create() returns an
    // autoreleased object and the client manages its reference by itself.
    request->retain();
    request->setUrl(server.url("/photo"));
    request->setResponseCallback([&called](HttpClient*, HttpResponse*) { called = true; });
    HttpClient::getInstance()->send(request);
    // Waiting until the server has seen the request makes sure the callback is cleared in
    // mid-transfer and not before it began.
    ASSERT_TRUE(drainUntil([&] { return server.requestCount() == 1; }));
    request->setResponseCallback(nullptr);
    request->release();
    // Released only after the callback is cleared; the other way round, the answer could arrive
    // first and call it.
    server.release("/photo");
    ASSERT_TRUE(drainUntil([] { return HttpClient::getInstance()->pendingCount() == 0; }));
    // Drops the reference left from create(), which would otherwise keep the live count at one.
    engine::AutoreleasePool::drain();
    EXPECT_FALSE(called);
    EXPECT_EQ(engine::liveCountOf<HttpRequest>(), 0u);
}

TEST_F(HttpClientTest, ResetAbortsTransfersAndJoinsThem) {
    HttpRoute silent;
    // This route gives no answer, so the worker can end here only because the reset aborts its
    // transfer.
    silent.silent = true;
    server.route("/silent", silent);
    bool called = false;
    HttpRequest* request = HttpRequest::create();
    request->setUrl(server.url("/silent"));
    request->setResponseCallback([&called](HttpClient*, HttpResponse*) { called = true; });
    HttpClient::getInstance()->send(request);
    ASSERT_TRUE(drainUntil([&] { return server.requestCount() == 1; }));
    EXPECT_EQ(HttpClient::liveWorkers(), 1u);
    engine::ResetRegistry::resetAll();
    EXPECT_EQ(HttpClient::liveWorkers(), 0u);
    // Drains for a short while in case the aborted transfer left a response in the queue. TearDown
    // resets again afterwards, so a second reset has to be harmless.
    nettest::drainFor(0.02);
    EXPECT_FALSE(called);
}

// The loopback server's HEAD and Range answers, as a resuming downloader sees them.
TEST_F(HttpClientTest, LoopbackServerAnswersHeadAndRanges) {
    HttpRoute file;
    file.body = "abcdefghij";
    server.route("/f", file);
    // Goes to libcurl directly because get() sends only GET requests and does not return the
    // response headers.
    auto fetch = [&](bool head, const char* range, long& status, std::string& body, std::string& headers) {
        CURL* curl = curl_easy_init();
        std::string url = server.url("/f");
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_NOBODY, head ? 1L : 0L);
        // libcurl takes the bare range and adds the "bytes=" prefix itself, as the last check of
        // this test shows.
        if (range)
            curl_easy_setopt(curl, CURLOPT_RANGE, range);
        // The plus turns the lambda into a plain function pointer, which a variadic call such as
        // curl_easy_setopt needs. Returning less than s * n would make libcurl abort the transfer.
        auto append = +[](char* d, size_t s, size_t n, void* out) {
            static_cast<std::string*>(out)->append(d, s * n);
            return s * n;
        };
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, append);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, &headers);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, 5L);
        EXPECT_EQ(curl_easy_perform(curl), CURLE_OK);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_cleanup(curl);
    };
    // The file has 10 bytes, offsets 0 to 9. "3-" gives offsets 3 to 9, which is 7 bytes; "2-4"
    // includes both ends and gives 3; "10-" starts just past the last byte, so it gets 416 with
    // only the total size. HEAD reports the length without a body.
    struct Case {
        bool head;
        const char* range;
        long status;
        const char* body;
        const char* header;
    } cases[] = {
        {true, nullptr, 200, "", "Content-Length: 10"},
        {false, "3-", 206, "defghij", "Content-Range: bytes 3-9/10"},
        {false, "2-4", 206, "cde", "Content-Range: bytes 2-4/10"},
        {false, "10-", 416, "", "Content-Range: bytes */10"},
    };
    for (const auto& c : cases) {
        long status = 0;
        std::string body, headers;
        fetch(c.head, c.range, status, body, headers);
        EXPECT_EQ(status, c.status) << (c.range ? c.range : "HEAD");
        EXPECT_EQ(body, c.body) << (c.range ? c.range : "HEAD");
        EXPECT_NE(headers.find(c.header), std::string::npos) << headers;
    }
    auto seen = server.requests();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].method, "HEAD");
    EXPECT_EQ(seen[1].header("range"), "bytes=3-");
}

TEST_F(HttpClientTest, ObjectStoreRoutesKeepUploadedBodies) {
    server.routeObjectStore("/bucket");
    auto call = [&](const char* method, const std::string& path, const std::string& body) {
        CURL* curl = curl_easy_init();
        std::string url = server.url(path);
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        // Changes only the method word that libcurl sends; whether a body goes along depends on
        // the POSTFIELDS options below.
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method);
        if (!body.empty()) {
            // libcurl does not copy this buffer, so `body` has to stay alive until the transfer is
            // done. The explicit size lets it contain zero bytes.
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
        }
        curl_easy_setopt(curl, CURLOPT_TIMEOUT, 5L);
        // Without a write function libcurl would print the response body to standard output.
        curl_easy_setopt(
            curl, CURLOPT_WRITEFUNCTION, +[](char*, size_t s, size_t n, void*) { return s * n; });
        long status = 0;
        EXPECT_EQ(curl_easy_perform(curl), CURLE_OK);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_cleanup(curl);
        return status;
    };
    // The steps build on one another: the PUT stores the object, the GET reads it back, the first
    // DELETE removes it and the second finds nothing, hence 404.
    EXPECT_EQ(call("PUT", "/bucket/7/7_1.png", "PNGDATA"), 200);
    EXPECT_EQ(server.object("/bucket/7/7_1.png"), "PNGDATA");
    auto r = get(server.url("/bucket/7/7_1.png"));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, "PNGDATA");
    EXPECT_EQ(call("DELETE", "/bucket/7/7_1.png", ""), 200);
    EXPECT_FALSE(server.hasObject("/bucket/7/7_1.png"));
    EXPECT_EQ(call("DELETE", "/bucket/7/7_1.png", ""), 404);
    EXPECT_EQ(server.requests()[0].body, "PNGDATA");
}

} // namespace
