// The resumable download against the loopback HTTP server: what each server answer leaves on disk and which
// callback it gives, the pacing of retries, stops and the worker thread.

#include "src/net/FileDownLoadHelper.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/Workers.h"
#include "engine/fs/FileUtils.h"
#include "engine/jni/JavaVM.h"
#include "engine/store/KeyValueStore.h"
#include "engine/testing/EngineTest.h"
#include "src/net/FileDownDelegate.h"
#include "standin/LoopbackHttpServer.h"

namespace {

using Clock = std::chrono::steady_clock;

// A delegate that records every report; callbacks come from the download worker.
class Recorder : public FileDownDelegate {
public:
    virtual ~Recorder() = default;
    void onError(FileDownLoadHelper::ErrorCode code) override {
        std::lock_guard<std::mutex> lock(mutex);
        errors.push_back(code);
        // Only the two final callbacks note their thread. onProgress does not, so threads.at(0)
        // belongs to the download's end and not to some progress report.
        threads.push_back(std::this_thread::get_id());
    }
    void onProgress(double percent, void* helper, std::string filePath) override {
        std::lock_guard<std::mutex> lock(mutex);
        percents.push_back(percent);
        helpers.push_back(helper);
        (void)filePath;
    }
    void onSuccess(std::string filePath) override {
        std::lock_guard<std::mutex> lock(mutex);
        successes.push_back(filePath);
        threads.push_back(std::this_thread::get_id());
        // Sampled inside the callback itself, because by the time the worker is joined the flag
        // has dropped and a test could no longer tell whether it was still set here.
        runningInSuccess = FileDownLoadHelper::getIsDownloading();
    }
    // Reads the offered file at the moment of the question, since afterwards it is either moved to
    // the target or removed. The text kept in offered lets a test check that the delegate was
    // shown the whole body and not a fragment.
    bool acceptDownload(const std::string& path) override {
        std::lock_guard<std::mutex> lock(mutex);
        offered.push_back(engine::FileUtils::getInstance()->readText(path));
        return accept;
    }
    // Counts final callbacks of both kinds. Zero after the worker is joined means that the
    // download ended silently, as a stop, a reset or a refused start must.
    size_t finals() {
        std::lock_guard<std::mutex> lock(mutex);
        return errors.size() + successes.size();
    }

    // Taken by each callback, because they run on the download worker while the test thread owns
    // the object. Most checks read the lists after joinWorkers, when the worker has finished.
    std::mutex mutex;
    std::vector<FileDownLoadHelper::ErrorCode> errors;
    std::vector<double> percents;
    std::vector<void*> helpers;
    std::vector<std::string> successes;
    std::vector<std::thread::id> threads;
    std::vector<std::string> offered; // what acceptDownload was shown
    // The answer acceptDownload gives. Set it before the download starts, since the worker asks
    // for it on its own thread.
    bool accept = true;
    bool runningInSuccess = false;
};

// The letters a to z repeated, so that bytes written at a wrong offset show up in a comparison.
// Byte 400 is 'k' (400 % 26 = 10), while byte 0 is 'a'; a shift by a multiple of 26 would go
// unnoticed, and 300 and 400 are not such multiples.
std::string bodyOf(size_t size) {
    std::string body(size, '\0');
    for (size_t i = 0; i < size; ++i)
        body[i] = static_cast<char>('a' + i % 26);
    return body;
}

loopback::HttpRoute answer(const std::string& body) {
    loopback::HttpRoute route;
    route.body = body;
    return route;
}

// The body in slices of `slice` bytes, `pause` seconds apart.
loopback::HttpRoute paced(const std::string& body, size_t slice, double pause) {
    // The total time follows from the slices: 1000 bytes in slices of 100 with 0.05 s between them
    // need nine pauses, so at least 0.45 s. Tests set this against the attempt time-out.
    loopback::HttpRoute route = answer(body);
    route.sliceBytes = slice;
    route.slicePause = pause;
    return route;
}

// Goes through the settings store, so call it before the download starts, and after SetUp in tests
// that set up again for each case.
void setAttemptTimeOut(double seconds) {
    engine::KeyValueStore::getInstance()->setDouble(FileDownLoadHelper::kTimeOutKey, seconds);
}

// Each test gets its own server, recorder and target path. The usual course is to give the server
// its routes, seed the target or its part file, run the download, join the worker and then read
// the recorder, the disk and the server's request list.
class FileDownLoadHelperTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        server = std::make_unique<loopback::LoopbackHttpServer>();
        recorder = std::make_shared<Recorder>();
        ASSERT_TRUE(server->start());
        engine::KeyValueStore* settings = engine::KeyValueStore::getInstance();
        // Tiny pauses keep the failure tests short. With doubling from 1 ms up to 4 ms, the seven
        // waits between eight attempts add up to 1 + 2 + 4 * 5 = 23 ms.
        settings->setDouble(FileDownLoadHelper::kRetryPauseKey, 0.001);
        settings->setDouble(FileDownLoadHelper::kRetryPauseMaxKey, 0.004);
        path = writablePath() + "file.bin";
    }

    // Runs one download to its end (the worker joined).
    void download(const std::string& url) {
        // A failed ASSERT leaves this helper but not the test that called it, so the caller's own
        // checks still run and may fail as well.
        ASSERT_TRUE(FileDownLoadHelper::getInstance()->runFileDownThread(recorder, url, path));
        ASSERT_TRUE(joinWorkers(std::chrono::milliseconds(10000)));
        // The running flag must have dropped by the time the worker is joined, otherwise the next
        // start would be refused.
        EXPECT_FALSE(FileDownLoadHelper::getIsDownloading());
    }

    std::string onDisk() const { return engine::FileUtils::getInstance()->readText(path); }
    // Built from the constant, whereas the tests seed the literal name "file.bin.part". Changing
    // the suffix means changing those literals too, or the seeded bytes would not be found for a
    // resume.
    std::string part() const { return path + FileDownLoadHelper::kPartSuffix; }
    // Keeps the transfers and leaves out the HEAD requests of the length query, so that the size
    // of the result is the number of transfer attempts, in the order they reached the server.
    std::vector<loopback::HttpRecord> gets() const {
        std::vector<loopback::HttpRecord> out;
        for (const loopback::HttpRecord& r : server->requests())
            if (r.method == "GET")
                out.push_back(r);
        return out;
    }

    std::unique_ptr<loopback::LoopbackHttpServer> server;
    std::shared_ptr<Recorder> recorder; // shared with the worker that reports to it
    std::string path;
    // What getIsDownloading said in each runWhenIdle step. It is a member because those steps
    // capture the fixture and run later from the queue.
    std::vector<bool> idleRuns;
};

// A local file of the remote length is complete: no transfer, no progress.
TEST_F(FileDownLoadHelperTest, FileOfTheRemoteLengthIsCompleteWithoutTransfer) {
    const std::string body = bodyOf(100);
    server->route("/f", answer(body));
    // The same length as the remote body but different content. Only the length decides, so the
    // x's must still be there at the end.
    writeWritable("file.bin", std::string(100, 'x'));
    download(server->url("/f"));
    ASSERT_EQ(recorder->successes, std::vector<std::string>{path});
    EXPECT_TRUE(recorder->errors.empty());
    EXPECT_TRUE(recorder->percents.empty());
    EXPECT_TRUE(gets().empty());
    EXPECT_EQ(server->requests().at(0).method, "HEAD");
    EXPECT_EQ(onDisk(), std::string(100, 'x'));
}

// What ends on disk for each start state and server answer; each one a success.
TEST_F(FileDownLoadHelperTest, TransfersLeaveTheRemoteFile) {
    const std::string body = bodyOf(1000);
    struct Case {
        const char* name;
        std::string local; // "" = no file
        bool ranges;       // the server honours Range
        bool redirect;     // "/f" redirects to "/real"
        const char* range; // the Range header of the transfer
    };
    // The last column is the Range header expected on the final transfer. 400 bytes on disk give
    // "bytes=400-", while 1200 bytes exceed the remote 1000, so that file is emptied and the
    // request carries no Range.
    const Case cases[] = {
        {"fresh file", "", true, false, ""},
        {"resume after the bytes on disk", body.substr(0, 400), true, false, "bytes=400-"},
        {"longer stale file emptied and fetched again", std::string(1200, 'z'), true, false, ""},
        {"200 to a range request written from byte 0", std::string(400, 'z'), false, false, "bytes=400-"},
        {"redirects followed for the length and the transfer", "", true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once, so each case first tears that state down and
        // then builds its own. The last one is left to the framework's TearDown, which keeps the
        // calls paired.
        TearDown();
        SetUp();
        loopback::HttpRoute route = answer(body);
        // With ranges off the server sends the whole body to a "bytes=400-" request. Appending it
        // would leave 1400 bytes beginning with z's, so the file must be rewritten from its start.
        route.ranges = c.ranges;
        server->route(c.redirect ? "/real" : "/f", route);
        if (c.redirect) {
            loopback::HttpRoute moved;
            // The target is built from the server of this case, since SetUp has just replaced the
            // earlier one.
            moved.redirectTo = server->url("/real");
            server->route("/f", moved);
        }
        if (!c.local.empty())
            writeWritable("file.bin.part", c.local);
        download(server->url("/f"));
        EXPECT_EQ(recorder->successes.size(), 1u);
        EXPECT_TRUE(recorder->errors.empty());
        // Compared inside EXPECT_TRUE so that a mismatch reports a size instead of printing two
        // strings of 1000 bytes.
        EXPECT_TRUE(onDisk() == body) << onDisk().size() << " bytes on disk";
        EXPECT_FALSE(engine::FileUtils::getInstance()->exists(part()));
        const auto transfers = gets();
        // A redirected transfer shows up as two GETs, one to "/f" and one to "/real". The checks
        // below look at the last one, which is the one that brings the body.
        ASSERT_EQ(transfers.size(), c.redirect ? 2u : 1u);
        EXPECT_EQ(transfers.back().header("Range"), c.range);
        EXPECT_EQ(transfers.back().path, c.redirect ? "/real" : "/f");
    }
}

// With 400 of 1000 bytes on disk the attempt expects 600; after 300 of them the file is 70 % there.
TEST_F(FileDownLoadHelperTest, ProgressCountsTheBytesAlreadyOnDisk) {
    const std::string body = bodyOf(1000);
    // The missing 600 bytes come as two slices of 300, with a pause long enough for the first to
    // be reported by itself: (400 + 300) / 1000 gives 70 %, then 100 %.
    server->route("/f", paced(body, 300, 0.1));
    writeWritable("file.bin.part", body.substr(0, 400));
    download(server->url("/f"));
    ASSERT_EQ(recorder->successes.size(), 1u);
    ASSERT_FALSE(recorder->percents.empty());
    EXPECT_NE(std::find(recorder->percents.begin(), recorder->percents.end(), 70.0), recorder->percents.end());
    EXPECT_EQ(recorder->percents.back(), 100.0);
    for (size_t i = 0; i < recorder->percents.size(); ++i) {
        // The 400 seeded bytes are 40 %, so a value at or below that would mean the resumed part
        // was left out of the count or reported before any new byte came.
        EXPECT_GT(recorder->percents[i], 40.0);
        if (i > 0) {
            EXPECT_GE(recorder->percents[i], recorder->percents[i - 1]);
        }
    }
    EXPECT_NE(recorder->helpers.front(), FileDownLoadHelper::getInstance()); // the download's own helper
}

// A connection cut after 400 bytes each time: every attempt resumes where the last one stopped.
TEST_F(FileDownLoadHelperTest, CutTransfersResumeUntilComplete) {
    const std::string body = bodyOf(1000);
    loopback::HttpRoute route = answer(body);
    route.cutAfter = 400;
    server->route("/f", route);
    download(server->url("/f"));
    ASSERT_EQ(recorder->successes.size(), 1u);
    EXPECT_TRUE(onDisk() == body);
    const auto transfers = gets();
    // The attempts bring 400, 400 and 200 bytes. The last remainder is shorter than the cut, so it
    // arrives whole.
    ASSERT_EQ(transfers.size(), 3u);
    EXPECT_EQ(transfers[0].header("Range"), "");
    EXPECT_EQ(transfers[1].header("Range"), "bytes=400-");
    EXPECT_EQ(transfers[2].header("Range"), "bytes=800-");
}

// A body slower than the attempt time-out arrives in slices of one attempt each.
TEST_F(FileDownLoadHelperTest, SlowFileArrivesInAttemptSlices) {
    // The body needs at least 0.45 s (nine pauses of 0.05 s), which does not fit into one attempt
    // of 0.25 s.
    setAttemptTimeOut(0.25);
    const std::string body = bodyOf(1000);
    server->route("/f", paced(body, 100, 0.05));
    download(server->url("/f"));
    ASSERT_EQ(recorder->successes.size(), 1u);
    EXPECT_TRUE(onDisk() == body);
    // A lower bound, because how many slices fit into an attempt depends on the machine's timing.
    EXPECT_GE(gets().size(), 2u);
}

// Failures end with one error and no other callback; an answer outside 2xx writes nothing.
TEST_F(FileDownLoadHelperTest, FailuresEndWithOneError) {
    const std::string body = bodyOf(1000);
    struct Case {
        const char* name;
        std::string local;
        FileDownLoadHelper::ErrorCode code;
        size_t heads;
        size_t getCount;
    };
    // The length query is tried four times and the transfer eight times. The single HEAD in the
    // transfer cases shows that the length is not asked again for each attempt. With the refused
    // port nothing reaches this server, so both counts are zero.
    const Case cases[] = {
        {"length query answered 404", "", FileDownLoadHelper::kErrorFileLength, 4, 0},
        {"refused port", "", FileDownLoadHelper::kErrorFileLength, 0, 0},
        {"transfer answered 500", "", FileDownLoadHelper::kErrorTransfer, 1, 8},
        {"range answered 416", body.substr(0, 600), FileDownLoadHelper::kErrorTransfer, 1, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        const std::string name = c.name;
        // The answer is chosen per request, because one URL has to serve a good length to HEAD and
        // a failure to the GETs that follow.
        server->route("/f", loopback::LoopbackHttpServer::Responder([name, body](const loopback::HttpRecord& request) {
                          loopback::HttpRoute route;
                          if (name == "length query answered 404") {
                              route.status = 404;
                          } else if (request.method == "HEAD") {
                              route.body = body;
                          } else if (name == "transfer answered 500") {
                              route.status = 500;
                              route.body = "<html>server error</html>";
                          } else {
                              // HEAD promised 1000 bytes and 600 are on disk, so the download asks
                              // for "bytes=600-". The body served here ends at 500, which makes
                              // the server answer that range with 416.
                              route.body =
                                  body.substr(0, 500); // shorter than the length promised: range 600- is past its end
                          }
                          return route;
                      }));
        if (!c.local.empty())
            writeWritable("file.bin.part", c.local);
        const std::string url =
            name == "refused port"
                ? "http://127.0.0.1:" + std::to_string(loopback::LoopbackHttpServer::unusedPort()) + "/f"
                : server->url("/f");
        download(url);
        EXPECT_EQ(recorder->errors, std::vector<FileDownLoadHelper::ErrorCode>{c.code});
        EXPECT_TRUE(recorder->successes.empty());
        // What remains after taking away the GETs are the HEAD requests of the length query.
        EXPECT_EQ(server->requestCount() - gets().size(), c.heads);
        EXPECT_EQ(gets().size(), c.getCount);
        EXPECT_FALSE(engine::FileUtils::getInstance()->exists(path));
        // A part file is there only if the case seeded one, so the text of the 500 answer must not
        // have reached the disk.
        EXPECT_EQ(engine::FileUtils::getInstance()->exists(part()), !c.local.empty());
        if (!c.local.empty()) {
            EXPECT_TRUE(engine::FileUtils::getInstance()->readText(part()) == c.local); // kept for a later resume
        }
    }
}

// Fruitless attempts wait before the next one, the wait doubling up to its cap.
TEST_F(FileDownLoadHelperTest, FruitlessAttemptsPauseWithDoubling) {
    engine::KeyValueStore* settings = engine::KeyValueStore::getInstance();
    settings->setDouble(FileDownLoadHelper::kRetryPauseKey, 0.02);
    settings->setDouble(FileDownLoadHelper::kRetryPauseMaxKey, 0.08);
    server->route("/f", loopback::LoopbackHttpServer::Responder([](const loopback::HttpRecord& request) {
                      loopback::HttpRoute route;
                      route.body = std::string(10, 'b');
                      // HEAD is answered normally. Failing it too would end the download in the
                      // length query, and the transfer's pauses would not be measured.
                      if (request.method == "GET")
                          route.status = 503;
                      return route;
                  }));
    const Clock::time_point start = Clock::now();
    download(server->url("/f"));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_EQ(recorder->errors, std::vector<FileDownLoadHelper::ErrorCode>{FileDownLoadHelper::kErrorTransfer});
    // The sum is 0.46 s. It is only a lower bound, so a slow machine cannot fail it, while a
    // missing pause or a lost doubling would.
    EXPECT_GE(seconds, 0.02 + 0.04 + 0.08 * 5); // seven waits between eight attempts
}

// A stop during a paced transfer ends the download after its attempt: no callback, the partial file stays.
TEST_F(FileDownLoadHelperTest, StopEndsAfterTheAttemptWithoutCallback) {
    // The body needs about 0.9 s and the attempt ends after 0.3 s, so the stopped attempt leaves
    // some of the slices on disk but not all of them.
    setAttemptTimeOut(0.3);
    server->route("/f", paced(bodyOf(1000), 100, 0.1));
    ASSERT_TRUE(FileDownLoadHelper::getInstance()->runFileDownThread(recorder, server->url("/f"), path));
    // Waiting for the first progress report makes sure that the stop meets a transfer under way
    // and not the length query.
    ASSERT_TRUE(waitUntil([&] { return !recorder->percents.empty(); }));
    FileDownLoadHelper::getInstance()->setStopDown();
    ASSERT_TRUE(joinWorkers());
    EXPECT_FALSE(FileDownLoadHelper::getIsDownloading());
    EXPECT_EQ(recorder->finals(), 0u);
    // An unfinished attempt would normally be followed by another GET; the stop must prevent it.
    EXPECT_EQ(gets().size(), 1u);
    EXPECT_FALSE(engine::FileUtils::getInstance()->exists(path));
    const int64_t kept = engine::FileUtils::getInstance()->fileSize(part());
    EXPECT_GT(kept, 0);
    EXPECT_LT(kept, 1000);
    EXPECT_TRUE(log().contains("filedownload helper is stop--true------"));
}

// While a download runs, a second start does nothing at all; the first finishes normally.
TEST_F(FileDownLoadHelperTest, SecondStartWhileRunningDoesNothing) {
    server->route("/f", loopback::LoopbackHttpServer::Responder([](const loopback::HttpRecord& request) {
                      loopback::HttpRoute route;
                      route.body = "payload";
                      // Only the GET is held. The length query goes through, and the first
                      // download then stays in its transfer until release is called.
                      route.held = request.method == "GET";
                      return route;
                  }));
    server->route("/other", answer("other"));
    auto second = std::make_shared<Recorder>();
    ASSERT_TRUE(FileDownLoadHelper::getInstance()->runFileDownThread(recorder, server->url("/f"), path));
    // Once the GET has reached the server the first download is certainly running, so the second
    // start cannot slip in before or after it.
    ASSERT_TRUE(waitUntil([&] { return gets().size() == 1; }));
    EXPECT_FALSE(
        FileDownLoadHelper::getInstance()->runFileDownThread(second, server->url("/other"), writablePath() + "other"));
    EXPECT_EQ(second.use_count(), 1) << "a refused start keeps no reference";
    server->release("/f");
    ASSERT_TRUE(joinWorkers());
    EXPECT_EQ(recorder->successes.size(), 1u);
    EXPECT_EQ(second->finals(), 0u);
    EXPECT_TRUE(second->percents.empty());
    // Not even a length query for "/other" may have been sent.
    for (const loopback::HttpRecord& r : server->requests())
        EXPECT_EQ(r.path, "/f");
}

// The target is only ever replaced by a whole file the delegate accepts: a stopped transfer, a refused file or
// a file past the size cap leave the old one whole.
TEST_F(FileDownLoadHelperTest, OnlyAWholeAcceptedFileReplacesTheTarget) {
    const std::string body = bodyOf(1000);
    struct Case {
        const char* name;
        bool stop;
        bool accept;
        double maxBytes; // 0: the default
        std::vector<FileDownLoadHelper::ErrorCode> errors;
        bool replaced;
    };
    // The cap of 999 is one byte below the remote length of 1000, which tests the nearest size
    // that must be refused. Only the accepted case may touch the target.
    const Case cases[] = {
        {"accepted", false, true, 0, {}, true},
        {"stopped halfway", true, true, 0, {}, false},
        {"refused by the delegate", false, false, 0, {FileDownLoadHelper::kErrorCheck}, false},
        {"past the size cap", false, true, 999, {FileDownLoadHelper::kErrorFileLength}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        setAttemptTimeOut(0.3);
        engine::KeyValueStore::getInstance()->setDouble(FileDownLoadHelper::kMaxBytesKey, c.maxBytes);
        server->route("/f", c.stop ? paced(body, 100, 0.1) : answer(body));
        // These 12 bytes differ in length from the remote 1000, so the target is not taken for a
        // complete file and the transfer really starts.
        writeWritable("file.bin", "the old file");
        recorder->accept = c.accept;
        // Started directly and not through download(), because the stop has to come between the
        // start and the join.
        ASSERT_TRUE(FileDownLoadHelper::getInstance()->runFileDownThread(recorder, server->url("/f"), path));
        if (c.stop) {
            ASSERT_TRUE(waitUntil([&] { return !recorder->percents.empty(); }));
            FileDownLoadHelper::getInstance()->setStopDown();
        }
        ASSERT_TRUE(joinWorkers());
        EXPECT_EQ(recorder->errors, c.errors);
        EXPECT_EQ(onDisk(), c.replaced ? body : "the old file");
        EXPECT_EQ(recorder->successes.size(), c.replaced ? 1u : 0u);
        // The delegate is asked only about a whole file. It sees the body when it accepts or
        // refuses it, and nothing at all when the transfer was stopped or the length was already
        // too large.
        EXPECT_EQ(recorder->offered, c.accept && c.replaced ? std::vector<std::string>{body}
                                     : c.accept             ? std::vector<std::string>{}
                                                            : std::vector<std::string>{body});
        // Only a stop keeps the part file, for a later resume. A refused file is removed, so it is
        // not offered again, and a file past the cap is not begun.
        EXPECT_EQ(engine::FileUtils::getInstance()->exists(part()), c.stop);
        // The cap is checked against the length query's answer, before any transfer.
        if (c.maxBytes > 0) {
            EXPECT_TRUE(gets().empty());
        }
    }
}

// A 206 must start at the bytes on disk: one that starts elsewhere, or names no range, empties the part file
// and the next attempt asks from byte 0.
TEST_F(FileDownLoadHelperTest, PartialAnswerStartingElsewhereStartsOver) {
    const std::string body = bodyOf(1000);
    // With 400 bytes on disk the answer should start at 400. These start at 0, start at 300, or
    // come without a Content-Range header.
    for (const char* range : {"bytes 0-999/1000", "bytes 300-999/1000", ""}) {
        SCOPED_TRACE(range);
        TearDown();
        SetUp();
        const std::string contentRange = range;
        server->route("/f",
                      loopback::LoopbackHttpServer::Responder([body, contentRange](const loopback::HttpRecord& r) {
                          loopback::HttpRoute route;
                          route.body = body;
                          route.ranges = false;
                          // Only a request with a Range gets the odd 206. The attempt after the
                          // part file is emptied has no Range and receives the whole body, which
                          // lets the download succeed.
                          if (r.method == "GET" && !r.header("Range").empty()) {
                              route.status = 206;
                              if (!contentRange.empty())
                                  route.headers.emplace_back("Content-Range", contentRange);
                              // The body agrees with its header: from byte 300 on there are 700
                              // bytes. The fault to be noticed is therefore the start position
                              // alone.
                              route.body = contentRange == "bytes 300-999/1000" ? body.substr(300) : body;
                          }
                          return route;
                      }));
        writeWritable("file.bin.part", std::string(400, 'z'));
        download(server->url("/f"));
        EXPECT_EQ(recorder->successes.size(), 1u);
        EXPECT_TRUE(onDisk() == body) << onDisk().size() << " bytes on disk";
        const auto transfers = gets();
        // One attempt is spent on the mismatch and one on the full transfer.
        ASSERT_EQ(transfers.size(), 2u);
        EXPECT_EQ(transfers[0].header("Range"), "bytes=400-");
        EXPECT_EQ(transfers[1].header("Range"), "");
        EXPECT_TRUE(log().contains("starting over"));
    }
}

// Progress stays within 100 whatever the body says of itself: a body with no Content-Length, and one longer
// than the length announced, which is never written past that length.
TEST_F(FileDownLoadHelperTest, ProgressNeverPassesAHundred) {
    const std::string body = bodyOf(1000);
    for (bool longer : {false, true}) {
        SCOPED_TRACE(longer ? "longer than announced" : "no Content-Length");
        TearDown();
        SetUp();
        server->route("/f", loopback::LoopbackHttpServer::Responder([body, longer](const loopback::HttpRecord& r) {
                          loopback::HttpRoute route = paced(body, 250, 0.02);
                          // Without a Content-Length on the GET, the total for the percentage has
                          // to come from the HEAD answer.
                          route.noLength = r.method == "GET";
                          // HEAD announces 600 bytes while the GET has 1000 to give. From the 200
                          // on disk, a first slice of 250 leads to 450, or 75 %, and the next
                          // would reach 700, past the announced end.
                          if (longer && r.method == "HEAD")
                              route.body = body.substr(0, 600);
                          return route;
                      }));
        writeWritable("file.bin.part", body.substr(0, 200));
        download(server->url("/f"));
        for (double percent : recorder->percents)
            EXPECT_LE(percent, 100.0);
        if (longer) {
            EXPECT_EQ(recorder->errors, std::vector<FileDownLoadHelper::ErrorCode>{FileDownLoadHelper::kErrorTransfer});
            // Bytes beyond the announced 600 must not be written, even though the download has
            // already failed.
            EXPECT_LE(engine::FileUtils::getInstance()->fileSize(part()), 600);
            EXPECT_TRUE(log().contains("sends more than its 600 bytes"));
        } else {
            ASSERT_EQ(recorder->successes.size(), 1u);
            EXPECT_TRUE(onDisk() == body);
            ASSERT_FALSE(recorder->percents.empty());
            EXPECT_EQ(recorder->percents.back(), 100.0);
        }
    }
}

// The download counts as running through its last callback (which may unpack for a long time), and a step
// waiting for the downloads to end runs after it.
TEST_F(FileDownLoadHelperTest, RunningCoversTheLastCallback) {
    server->route("/f", answer("payload"));
    FileDownLoadHelper::runWhenIdle([this] { idleRuns.push_back(FileDownLoadHelper::getIsDownloading()); });
    // The step is checked only after the queue has been drained, so it may run directly or as a
    // queued step.
    drainQueue();
    EXPECT_EQ(idleRuns, std::vector<bool>{false}) << "none running: at once";
    idleRuns.clear();
    ASSERT_TRUE(FileDownLoadHelper::getInstance()->runFileDownThread(recorder, server->url("/f"), path));
    // Registered after the start, so it has to wait for the download's end if that has not come
    // yet.
    FileDownLoadHelper::runWhenIdle([this] { idleRuns.push_back(FileDownLoadHelper::getIsDownloading()); });
    drainQueue();
    ASSERT_TRUE(joinWorkers());
    EXPECT_TRUE(recorder->runningInSuccess);
    // The step is run from the queue on this thread, so joining the worker is not enough to see
    // it.
    drainQueue();
    // Exactly one entry, and it is false: the step ran once, and not before the running flag had
    // dropped.
    EXPECT_EQ(idleRuns, std::vector<bool>{false});
}

// The worker attaches to the Java VM as "Resource Load" and detaches; the callbacks run on it.
TEST_F(FileDownLoadHelperTest, WorkerAttachesToTheJavaVm) {
    // Forgets earlier attaches, so that the single entry expected below is this download's worker.
    engine::JavaVM::get()->clearAttaches();
    server->route("/f", answer("payload"));
    download(server->url("/f"));
    ASSERT_EQ(recorder->successes.size(), 1u);
    const auto attaches = engine::JavaVM::get()->attaches();
    ASSERT_EQ(attaches.size(), 1u);
    EXPECT_EQ(attaches[0].name, "Resource Load");
    EXPECT_EQ(attaches[0].version, engine::JNI_VERSION_1_4);
    EXPECT_EQ(attaches[0].thread, recorder->threads.at(0));
    EXPECT_NE(attaches[0].thread, std::this_thread::get_id());
    // The attached count must be back at zero after the join, because a native thread has to
    // detach from the VM before it ends.
    EXPECT_EQ(engine::JavaVM::get()->attachedThreads(), 0);
}

// Dropping the process-wide helper (reset, exit) aborts a held transfer at once, without a callback.
TEST_F(FileDownLoadHelperTest, ResetAbortsTheRunningDownload) {
    server->route("/f", loopback::LoopbackHttpServer::Responder([](const loopback::HttpRecord& request) {
                      loopback::HttpRoute route;
                      route.body = "payload";
                      route.held = request.method == "GET"; // never released
                      return route;
                  }));
    ASSERT_TRUE(FileDownLoadHelper::getInstance()->runFileDownThread(recorder, server->url("/f"), path));
    // The transfer has to be hanging on the server before the reset, otherwise nothing would be
    // there to abort.
    ASSERT_TRUE(waitUntil([&] { return gets().size() == 1; }));
    const Clock::time_point start = Clock::now();
    resetEngineState();
    // The GET is held for good, so a reset that waited for the body would not return. The generous
    // limit allows for a slow machine.
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 5.0);
    // The worker must be gone when the reset returns, not merely told to end.
    EXPECT_EQ(engine::Workers::live(), 0);
    // The fixture still holds its own reference to the recorder, so it can be read after the
    // helper is gone.
    EXPECT_EQ(recorder->finals(), 0u);
}

} // namespace
