// The photo storage client against the loopback object store: the signed requests it sends, what each answer
// gives back, and the names and paths it refuses.

#include "src/net/UPYunHelper.h"

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/ResetRegistry.h"
#include "engine/fs/FileUtils.h"
#include "engine/gfx/PngFixture.h"
#include "engine/net/HttpClient.h"
#include "engine/net/Md5.h"
#include "engine/store/KeyValueStore.h"
#include "engine/testing/EngineTest.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/util/OutsidePicture.h"
#include "standin/LoopbackHttpServer.h"

namespace {

const char* const kPassword = "s3cret-pass";
const char* const kDate = "Thu, 01 Jan 2026 00:00:00 GMT";

// What one callback gave, and on which thread.
struct Result {
    bool called = false;
    int first = 0;
    int code = 0;
    PhotoInfo info;
    std::string path;
    std::thread::id thread;
};

class UPYunHelperTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        server = std::make_unique<loopback::LoopbackHttpServer>();
        ASSERT_TRUE(server->start());
        server->routeObjectStore("/pics");
        ClientInfoDB::getInstance()->setuId("1001");
        photos = UPYunHelper::getInstance();
    }
    void TearDown() override {
        EngineTest::TearDown();
        server.reset();
    }

    PhotoSign sign(int index = 0) const {
        return PhotoSign("operator", kPassword, "pics", kDate, server->url(), "http://cdn.test", index);
    }
    std::string refusedUrl(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(loopback::LoopbackHttpServer::unusedPort()) + path;
    }

    Result upload(const std::string& localPath, const PhotoSign& s) {
        Result r;
        photos->uploadFile(localPath, s, [&r](int result, int code, PhotoInfo info) {
            r = {true, result, code, info, "", std::this_thread::get_id()};
        });
        EXPECT_TRUE(waitUntil([&] { return r.called; }));
        return r;
    }
    Result download(int index, const std::string& url, const std::string& localPath) {
        Result r;
        photos->downloadFile(index, url, localPath, [&r](int got, std::string path) {
            r = {true, got, 0, PhotoInfo(), path, std::this_thread::get_id()};
        });
        EXPECT_TRUE(waitUntil([&] { return r.called; }));
        return r;
    }
    Result remove(const PhotoSign& s, const std::string& name) {
        Result r;
        photos->deleteFile(s, PhotoInfo(name, "http://cdn.test/x"), [&r](int result, PhotoInfo info) {
            r = {true, result, 0, info, "", std::this_thread::get_id()};
        });
        return r;
    }
    // No log line carries the password or a signature made with it.
    void expectNoSecretInLog() {
        for (const auto& line : log().lines()) {
            EXPECT_EQ(line.message.find(kPassword), std::string::npos) << line.message;
            EXPECT_EQ(line.message.find("UpYun"), std::string::npos) << line.message;
        }
    }

    std::unique_ptr<loopback::LoopbackHttpServer> server;
    UPYunHelper* photos = nullptr;
};

TEST_F(UPYunHelperTest, PhotoNames) {
    const struct {
        const char* name;
        bool accepted;
    } cases[] = {
        {"1001_2", true},      {"0_0", true},    {"../x", false},     {"1001", false},
        {"_2", false},         {"1001_", false}, {"1001_2_3", false}, {"10a_2", false},
        {"1001_2.png", false}, {"", false},      {"1001/_2", false},  {" 1001_2", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UPYunHelper::isPhotoName(c.name), c.accepted) << '"' << c.name << '"';
}

// An upload for user 1001, slot 2, bucket pics: the object, its signed request and the callback.
TEST_F(UPYunHelperTest, UploadStoresThePhotoWithASignedRequest) {
    const std::string local = writeWritable("picked.png", "IMAGEDATA");
    const Result r = upload(local, sign(2));
    EXPECT_EQ(r.first, 1);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.info.name, "1001_2");
    EXPECT_EQ(r.info.url, "http://cdn.test/1001/1001_2.png");
    EXPECT_EQ(r.thread, std::this_thread::get_id());
    EXPECT_EQ(server->object("/pics/1001/1001_2.png"), "IMAGEDATA");

    const loopback::HttpRecord put = server->requests().at(0);
    EXPECT_EQ(put.method, "PUT");
    EXPECT_EQ(put.path, "/pics/1001/1001_2.png");
    const std::string signature = engine::md5Hex(std::string("PUT&/pics/1001/1001_2.png&") + kDate + "&9&" + kPassword);
    EXPECT_EQ(put.header("Authorization"), "UpYun operator:" + signature);
    EXPECT_EQ(put.header("Host"), UPYunHelper::kDefaultHost);
    EXPECT_EQ(put.header("Date"), kDate);
    EXPECT_EQ(put.header("Expect"), "");
    size_t hosts = 0; // curl puts the given Host where its own would be, never a second one
    for (const auto& h : put.headers)
        hosts += h.first == "Host" ? 1 : 0;
    EXPECT_EQ(hosts, 1u);
    expectNoSecretInLog();
}

TEST_F(UPYunHelperTest, UploadFailuresCallBackWithTheirCode) {
    const struct {
        const char* name;
        bool file;
        bool refused;
        int putStatus;
        int code;
    } cases[] = {
        {"unreadable file", false, false, 200, UPYunHelper::kUploadFailed},
        {"refused connection", true, true, 200, UPYunHelper::kUploadFailed},
        {"store refuses", true, false, 403, 403},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        server->routeObjectStore("/pics", c.putStatus);
        const std::string local = c.file ? writeWritable("picked.png", "IMAGE") : writablePath() + "none.png";
        PhotoSign s = sign(1);
        if (c.refused)
            s.url = refusedUrl("");
        const Result r = upload(local, s);
        EXPECT_EQ(r.first, 0);
        EXPECT_EQ(r.code, c.code);
        EXPECT_EQ(r.info.name, "");
        EXPECT_EQ(r.info.url, "");
        EXPECT_FALSE(server->hasObject("/pics/1001/1001_1.png"));
    }
}

// The helper dropped while its upload waits for the store's answer: the worker ends, the callback never runs.
TEST_F(UPYunHelperTest, UploadOfADroppedHelperNeverCallsBack) {
    const std::string local = writeWritable("picked.png", "IMAGEDATA");
    loopback::HttpRoute held;
    held.held = true;
    server->route("/pics/1001/1001_3.png", held);
    bool called = false;
    photos->uploadFile(local, sign(3), [&called](int, int, PhotoInfo) { called = true; });
    ASSERT_TRUE(waitUntil([&] { return !server->requests().empty(); })) << "the upload reached the store";
    engine::ResetRegistry::resetAll(); // drops the helper: its transfer is aborted and its worker awaited
    server->release("/pics/1001/1001_3.png");
    EXPECT_FALSE(waitUntil([&] { return called; }, std::chrono::milliseconds(300)));
}

// What a download leaves in the photo cache for each answer; only a 2xx body becomes the file.
TEST_F(UPYunHelperTest, DownloadStoresOnlyASuccessfulBody) {
    const struct {
        const char* name;
        const char* route; // what "/photo" answers: "ok", "404", "redirect", "redirect to file"
        const char* url;   // "" = the server's "/photo"
        bool stored;
    } cases[] = {
        {"200", "ok", "", true},
        {"404 with an error page", "404", "", false},
        {"redirect followed", "redirect", "", true},
        {"redirect to a file URL refused", "redirect to file", "", false},
        {"file URL refused", "ok", "file:///etc/hostname", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        loopback::HttpRoute route;
        route.body = "THUMB";
        const std::string kind = c.route;
        if (kind == "404") {
            route.status = 404;
            route.body = "<html>not found</html>";
        } else if (kind == "redirect") {
            loopback::HttpRoute real;
            real.body = "THUMB";
            server->route("/real", real);
            route.redirectTo = server->url("/real");
        } else if (kind == "redirect to file") {
            route.redirectTo = "file:///etc/hostname";
        }
        server->route("/photo", route);
        writeWritable("photo/1001_2_ico.png", "old");
        const std::string local = writablePath() + "photo/1001_2_ico.png";
        const Result r = download(7, *c.url ? c.url : server->url("/photo"), local);
        EXPECT_EQ(r.first, c.stored ? 7 : -1);
        EXPECT_EQ(r.path, c.stored ? local : "");
        EXPECT_EQ(r.thread, std::this_thread::get_id());
        EXPECT_EQ(engine::FileUtils::getInstance()->exists(local), c.stored);
        if (c.stored) {
            EXPECT_EQ(engine::FileUtils::getInstance()->readText(local), "THUMB");
        }
    }
}

// The first thumbnail of a new player: the photo cache folder is not there yet and the download makes it.
TEST_F(UPYunHelperTest, DownloadMakesThePhotoFolder) {
    loopback::HttpRoute route;
    route.body = "THUMB";
    server->route("/photo", route);
    const std::string local = writablePath() + "photo/1001_2_ico.png";
    ASSERT_FALSE(engine::FileUtils::getInstance()->directoryExists(writablePath() + "photo"));
    const Result r = download(4, server->url("/photo"), local);
    EXPECT_EQ(r.first, 4);
    EXPECT_EQ(r.path, local);
    EXPECT_EQ(engine::FileUtils::getInstance()->readText(local), "THUMB");
}

// The body arrives beside the thumbnail and takes its name only whole: while it comes in, the cache holds no part
// of a picture under the thumbnail's name.
TEST_F(UPYunHelperTest, DownloadTakesItsNameOnlyWhole) {
    loopback::HttpRoute slow;
    slow.body = "THUMBNAIL";
    slow.sliceBytes = 3;
    slow.slicePause = 0.3;
    server->route("/photo", slow);
    const std::string local = writablePath() + "photo/1001_2_ico.png";
    engine::FileUtils* files = engine::FileUtils::getInstance();
    Result r;
    photos->downloadFile(5, server->url("/photo"), local, [&r](int got, std::string path) {
        r = {true, got, 0, PhotoInfo(), path, std::this_thread::get_id()};
    });
    // The body is written buffered, so the part file's size tells nothing before it is closed. Seen in this
    // order (no thumbnail, then still the part file), the thumbnail was absent while the part file was there.
    ASSERT_TRUE(waitUntil([&] { return !files->exists(local) && files->exists(local + ".part"); }));
    ASSERT_TRUE(waitUntil([&] { return r.called; }));
    EXPECT_EQ(r.first, 5);
    EXPECT_EQ(files->readText(local), "THUMBNAIL");
    EXPECT_FALSE(files->exists(local + ".part"));
}

// A body past the HTTP body cap, or a picture past the picture cap, is not stored, and leaves nothing behind.
TEST_F(UPYunHelperTest, DownloadPastACapIsNotStored) {
    const std::vector<uint8_t> wide =
        engine::PngFixture::encode(engine::PngFixture::solidPixels(201, 100, ~0u), 201, 100);
    const struct {
        const char* name;
        std::string body;
        size_t maxBody; // 0: the default
        const char* logged;
    } cases[] = {
        {"body one past the cap", "THUMB", 4, "past 4 bytes"},
        {"picture past the pixel cap", std::string(wide.begin(), wide.end()), 0, "201x100, past the cap"},
    };
    engine::KeyValueStore::getInstance()->setDouble(OutsidePicture::kMaxPixelsKey, 200 * 100);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::HttpClient::getInstance()->setMaxBodyBytes(c.maxBody ? c.maxBody
                                                                     : engine::HttpClient::kDefaultMaxBodyBytes);
        loopback::HttpRoute route;
        route.body = c.body;
        server->route("/photo", route);
        const std::string local = writablePath() + "photo/1001_3_ico.png";
        const Result r = download(6, server->url("/photo"), local);
        EXPECT_EQ(r.first, -1);
        EXPECT_FALSE(engine::FileUtils::getInstance()->exists(local));
        EXPECT_FALSE(engine::FileUtils::getInstance()->exists(local + ".part"));
        EXPECT_TRUE(log().contains(c.logged));
    }
    engine::HttpClient::getInstance()->setMaxBodyBytes(engine::HttpClient::kDefaultMaxBodyBytes);
    // Exactly at the cap is whole.
    engine::HttpClient::getInstance()->setMaxBodyBytes(5);
    loopback::HttpRoute fits;
    fits.body = "THUMB";
    server->route("/photo", fits);
    const Result r = download(8, server->url("/photo"), writablePath() + "photo/1001_4_ico.png");
    EXPECT_EQ(r.first, 8);
    engine::HttpClient::getInstance()->setMaxBodyBytes(engine::HttpClient::kDefaultMaxBodyBytes);
}

// A path that leaves the writable path is refused before any request.
TEST_F(UPYunHelperTest, DownloadOutsideTheWritablePathIsRefused) {
    server->route("/photo", loopback::HttpRoute());
    for (const std::string& local : {writablePath() + "photo/../../escaped.png", rootPath() + "res/escaped.png",
                                     std::string("photo/relative.png")}) {
        SCOPED_TRACE(local);
        const Result r = download(1, server->url("/photo"), local);
        EXPECT_EQ(r.first, -1);
        EXPECT_EQ(r.path, "");
    }
    EXPECT_EQ(server->requestCount(), 0u);
    EXPECT_FALSE(engine::FileUtils::getInstance()->exists(rootPath() + "escaped.png"));
}

// A delete is signed, blocks until the answer and calls back before it returns.
TEST_F(UPYunHelperTest, DeleteRemovesTheStoredPhoto) {
    engine::KeyValueStore::getInstance()->setString(UPYunHelper::kHostKey, "storage.test");
    upload(writeWritable("picked.png", "IMAGE"), sign(2));
    ASSERT_TRUE(server->hasObject("/pics/1001/1001_2.png"));
    const Result r = remove(sign(), "1001_2");
    EXPECT_TRUE(r.called);
    EXPECT_EQ(r.first, 1);
    EXPECT_EQ(r.info.name, "1001_2");
    EXPECT_FALSE(server->hasObject("/pics/1001/1001_2.png"));
    const loopback::HttpRecord del = server->requests().back();
    EXPECT_EQ(del.method, "DELETE");
    EXPECT_EQ(del.header("Authorization"),
              "UpYun operator:" +
                  engine::md5Hex(std::string("DELETE&/pics/1001/1001_2.png&") + kDate + "&0&" + kPassword));
    EXPECT_EQ(del.header("Host"), "storage.test");
    EXPECT_EQ(del.header("Date"), kDate);

    const Result again = remove(sign(), "1001_2"); // no longer stored: 404
    EXPECT_TRUE(again.called);
    EXPECT_EQ(again.first, 0);
    expectNoSecretInLog();
}

TEST_F(UPYunHelperTest, DeleteFailuresCallBackWithZero) {
    loopback::HttpRoute silent;
    silent.silent = true;
    server->route("/quiet/1001/1001_2.png", silent);
    engine::KeyValueStore::getInstance()->setDouble(UPYunHelper::kTimeOutKey, 0.3);
    const struct {
        const char* name;
        std::string url;
        std::string bucket;
        std::string photo;
        size_t requests; // sent to the server by this case
    } cases[] = {
        {"refused connection", refusedUrl(""), "pics", "1001_2", 0},
        {"name leading out of the folder", server->url(), "pics", "../x", 0},
        {"silent server times out", server->url(), "quiet", "1001_2", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t before = server->requestCount();
        PhotoSign s = sign();
        s.url = c.url;
        s.bucket = c.bucket;
        const auto start = std::chrono::steady_clock::now();
        const Result r = remove(s, c.photo);
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 3.0);
        EXPECT_TRUE(r.called);
        EXPECT_EQ(r.first, 0);
        EXPECT_EQ(r.info.name, c.photo);
        EXPECT_EQ(server->requestCount() - before, c.requests);
    }
}

// With no callback the delete still goes out and nothing reports.
TEST_F(UPYunHelperTest, DeleteWithoutCallbackStillSends) {
    upload(writeWritable("picked.png", "IMAGE"), sign(3));
    photos->deleteFile(sign(), PhotoInfo("1001_3", ""), UPYunHelper::DeleteCallback());
    EXPECT_FALSE(server->hasObject("/pics/1001/1001_3.png"));
    EXPECT_EQ(server->requests().back().method, "DELETE");
}

} // namespace
