// The start-up resource update against the loopback server: the resource database and the first packages over
// several starts of the game (one key-value store and one writable folder across restarts), a crash in the middle,
// damaged packages and databases, names and entries that try to leave the writable folder, the counter, and a
// scene replaced while its download runs.

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "engine/core/Ref.h"
#include "engine/text/Label.h"
#include "engine/ui/ProgressTimer.h"
#include "src/login/LoginScene.h"
#include "src/ui/AlertPop.h"
#include "src/ui/BaseButton.h"
#include "tests/src/login/LoginFlowFixture.h"

namespace {

using Paths = std::vector<std::string>;

class LoginResUpdateTest : public logintest::LoginFlowFixture {
protected:
    // One start of the game up to the gateway's reply.
    LoginScene* startWith(const protodata::LoginGWResponse& reply) {
        LoginScene* login = startScene();
        answerGateway(reply);
        return login;
    }
    bool updateOver(LoginScene* login) {
        return waitUntil([login] { return login->getResourcesReady(); });
    }
    AlertPop* failureAlert(LoginScene* login) {
        for (AlertPop* alert : engine::testing::findAll<AlertPop>(login)) {
            if (engine::testing::findLabel("T153", alert))
                return alert;
        }
        return nullptr;
    }
    bool alertShown(LoginScene* login) {
        return waitUntil([&] { return failureAlert(login) != nullptr; });
    }
    void tapOk(AlertPop* alert) {
        advance(0.3);
        for (BaseButton* button : engine::testing::findAll<BaseButton>(alert)) {
            if (button->getTag() == PopEvent_OK)
                tapNode(button->getButtonSpriteBg());
        }
    }
    // GETs of the resource files, leaving the lookup out.
    Paths fetched() const {
        Paths paths;
        for (const std::string& path : gets()) {
            if (path.rfind("/res/", 0) == 0)
                paths.push_back(path.substr(5));
        }
        return paths;
    }
    const loopback::HttpRecord* lastRequest(const std::string& method, const std::string& path) const {
        static loopback::HttpRecord found;
        bool any = false;
        for (const loopback::HttpRecord& r : http->requests()) {
            if (r.method == method && r.path == path) {
                found = r;
                any = true;
            }
        }
        return any ? &found : nullptr;
    }
    // Serves `name`, noting "usekey99" as each of its GETs arrives.
    void servePackageNotingIndex(const std::string& name) {
        const std::string body = packageZip(name);
        http->route("/res/" + name + ".zip",
                    loopback::LoopbackHttpServer::Responder([this, body, name](const loopback::HttpRecord& r) {
                        if (r.method == "GET") {
                            std::lock_guard<std::mutex> lock(notedMutex);
                            noted.push_back(settings()->getInt("usekey99", 0));
                        }
                        loopback::HttpRoute route;
                        route.body = body;
                        return route;
                    }));
    }
    std::vector<int> notedIndexes() {
        std::lock_guard<std::mutex> lock(notedMutex);
        return noted;
    }

    std::mutex notedMutex;
    std::vector<int> noted;
};

// One device over five starts; each row is one start after an orderly restart.
TEST_F(LoginResUpdateTest, StartsAcrossRestarts) {
    installDatabase(3);
    for (const char* name : {"c", "d"})
        servePackage(name);
    servePackageNotingIndex("a");
    servePackageNotingIndex("b");
    logintest::writeDatabase(rootPath() + "data_4.db3", "fourth");
    serve("/res/data_4.db3", testing_support::readFile(rootPath() + "data_4.db3"));
    logintest::writeDatabase(resPath() + "data_3.db3", "packaged");

    struct Start {
        const char* why;
        std::function<void()> before;
        int dbVersion;
        std::string list;
        int version;
        Paths fetched;
        int done;      // "usekey99" after the start
        int installed; // "usekey101" after the start
    } starts[] = {
        {"empty list, database current: straight on", [] {}, 3, "", 5, {}, 0, 0},
        {"a, b, c from nothing", [] {}, 3, "a,b,c", 5, {"a.zip", "b.zip", "c.zip"}, 3, 5},
        {"the same version's list grew: only d", [] {}, 3, "a,b,c,d", 5, {"d.zip"}, 4, 5},
        {"version 6 lists b, c: a left-over zip of the old list goes, and a part file of it, the list starts over",
         [this] {
             writeWritable("b.zip", "left over");
             writeWritable("a.zip.part", "half a download");
         },
         3,
         "b,c",
         6,
         {"b.zip", "c.zip"},
         2,
         6},
        {"database 4: the writable data_3 goes, the packaged one stays", [] {}, 4, "b,c", 6, {"data_4.db3"}, 2, 6},
    };
    size_t seen = 0;
    for (const Start& start : starts) {
        SCOPED_TRACE(start.why);
        restartKeyValueStore();
        start.before();
        LoginScene* login = startWith(gatewayReply(10203, start.dbVersion, start.list, start.version));
        ASSERT_TRUE(updateOver(login));
        const Paths all = fetched();
        EXPECT_EQ(Paths(all.begin() + static_cast<long>(seen), all.end()), start.fetched);
        seen = all.size();
        EXPECT_EQ(key(99), start.done);
        EXPECT_EQ(key(101), start.installed);
        EXPECT_EQ(settings()->getInt("resFirstDwonloadNextVersion"), start.version);
        for (const char* name : {"a", "b", "c", "d"}) {
            EXPECT_FALSE(zipOnDisk(name)) << name;
            EXPECT_FALSE(testing_support::pathExists(writablePath() + name + ".zip.part")) << name;
        }
    }
    EXPECT_EQ(notedIndexes(), (std::vector<int>{0, 1, 0})) << "a at 0, b at 1, then b first of the new list";
    EXPECT_TRUE(unpacked("a") && unpacked("b") && unpacked("c") && unpacked("d"));
    EXPECT_EQ(settings()->getString("resFirstDownloadStr"), "b,c,");
    EXPECT_EQ(lastRequest("GET", "/res/b.zip")->header("Range"), "") << "fetched whole, not resumed";
    EXPECT_EQ(key(100), 4);
    EXPECT_FALSE(testing_support::pathExists(writablePath() + "data_3.db3"));
    EXPECT_TRUE(testing_support::pathExists(resPath() + "data_3.db3"));
}

// A start cut off in the middle of b (its download failed, then the process died): the next start goes from a
// again, which is complete on disk and not fetched again, then b and c.
TEST_F(LoginResUpdateTest, InterruptedListStartsAgainAtTheFirstPackage) {
    installDatabase(3);
    servePackage("a");
    servePackage("c");
    loopback::HttpRoute missing;
    missing.status = 404;
    http->route("/res/b.zip", missing);
    LoginScene* first = startWith(gatewayReply(10203, 3, "a,b,c", 5));
    ASSERT_TRUE(alertShown(first));
    EXPECT_EQ(key(99), 1);
    EXPECT_TRUE(zipOnDisk("a"));

    crashKeyValueStore();
    servePackage("b");
    const size_t before = fetched().size();
    LoginScene* second = startWith(gatewayReply(10203, 3, "a,b,c", 5));
    ASSERT_TRUE(updateOver(second));
    const Paths all = fetched();
    EXPECT_EQ(Paths(all.begin() + static_cast<long>(before), all.end()), (Paths{"b.zip", "c.zip"}));
    EXPECT_NE(lastRequest("HEAD", "/res/a.zip"), nullptr) << "a is asked again";
    EXPECT_EQ(key(99), 3);
    EXPECT_EQ(key(101), 5);
}

// A package that does not unpack is fetched again; after three failures in a row the player is asked first.
TEST_F(LoginResUpdateTest, DamagedPackageTable) {
    struct Case {
        int damaged; // GETs answered with a damaged zip before the good one
        bool asked;
    } cases[] = {{2, false}, {3, true}};
    const std::string good = zipBytes({{"pkg/a.txt", std::string(3000, 'a')}});
    const std::string damaged = zipBytes({{"pkg/a.txt", std::string(3000, 'a'), true, true}});
    ASSERT_EQ(good.size(), damaged.size());
    installDatabase(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damaged);
        auto getsSoFar = std::make_shared<std::atomic<int>>(0);
        http->route("/res/a.zip", loopback::LoopbackHttpServer::Responder(
                                      [getsSoFar, good, damaged, c](const loopback::HttpRecord& r) {
                                          const int served = r.method == "GET" ? (*getsSoFar)++ : getsSoFar->load();
                                          loopback::HttpRoute route;
                                          route.body = served < c.damaged ? damaged : good;
                                          return route;
                                      }));
        settings()->setInt("usekey101", 0);
        LoginScene* login = startWith(gatewayReply(10203, 3, "a", 5));
        if (c.asked) {
            ASSERT_TRUE(alertShown(login));
            EXPECT_EQ(getsSoFar->load(), 3);
            EXPECT_FALSE(login->getResourcesReady());
            tapOk(failureAlert(login));
        }
        ASSERT_TRUE(updateOver(login));
        EXPECT_EQ(getsSoFar->load(), c.damaged + 1);
        EXPECT_TRUE(unpacked("a"));
        EXPECT_EQ(key(101), 5);
    }
}

// Names that are no plain file names are dropped; entries leaving the writable folder fail the unpack.
TEST_F(LoginResUpdateTest, PackagesCannotLeaveTheWritableFolder) {
    installDatabase(3);
    serve("/res/out.zip", zipBytes({{"../escaped.txt", "x"}}));
    LoginScene* login = startWith(gatewayReply(10203, 3, "../evil,a/b,out", 5));
    EXPECT_EQ(login->getFirstPackages(), Paths{"out"});
    EXPECT_TRUE(log().contains("package name \"../evil\" is not a plain file name, dropped"));
    ASSERT_TRUE(alertShown(login)) << "three refused unpacks";
    EXPECT_FALSE(testing_support::pathExists(rootPath() + "escaped.txt"));
    EXPECT_EQ(settings()->getString("resFirstDownloadStr"), "out,");
    EXPECT_EQ(fetched(), (Paths{"out.zip", "out.zip", "out.zip"}));
}

// A database that does not pass the check is a failed download: removed, not recorded, offered again.
TEST_F(LoginResUpdateTest, DamagedDatabaseIsAFailedDownload) {
    installDatabase(3);
    serve("/res/data_4.db3", std::string(4096, 'x'));
    LoginScene* login = startWith(gatewayReply(10203, 4, "", 5));
    ASSERT_TRUE(alertShown(login));
    EXPECT_EQ(key(100), 3);
    EXPECT_FALSE(testing_support::pathExists(writablePath() + "data_4.db3"));

    logintest::writeDatabase(rootPath() + "data_4.db3", "sound");
    serve("/res/data_4.db3", testing_support::readFile(rootPath() + "data_4.db3"));
    tapOk(failureAlert(login));
    ASSERT_TRUE(updateOver(login));
    EXPECT_EQ(key(100), 4);
}

// A downloaded database arrives in write-ahead-log mode (the header's bytes 18 and 19 read 2), so the game's first
// open, in a frame, does not switch it; nothing is left beside the file, also when a start was cut short between
// the switch and the rename (the check of that part file opens it read-only, which leaves a log and its memory).
TEST_F(LoginResUpdateTest, DownloadedDatabaseArrivesInLogMode) {
    const auto journalBytes = [](const std::string& path) {
        const std::string bytes = testing_support::readFile(path);
        return bytes.size() < 20 ? std::string("(short)") : std::to_string(bytes[18]) + std::to_string(bytes[19]);
    };
    logintest::writeDatabase(rootPath() + "data_4.db3", "fourth");
    ASSERT_EQ(journalBytes(rootPath() + "data_4.db3"), "11");
    const std::string served = testing_support::readFile(rootPath() + "data_4.db3");
    const std::string path = writablePath() + "data_4.db3";
    struct Case {
        const char* why;
        std::function<void()> before;
    } cases[] = {
        {"a fresh download", [] {}},
        {"a whole part file already switched",
         [&] {
             ASSERT_TRUE(testing_support::copyFile(rootPath() + "data_4.db3", path + ".part"));
             ASSERT_TRUE(BaseDB::useWriteAheadLog(path + ".part"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        restartKeyValueStore();
        installDatabase(3);
        c.before();
        serve("/res/data_4.db3", served);
        LoginScene* login = startWith(gatewayReply(10203, 4, "", 5));
        ASSERT_TRUE(updateOver(login));
        EXPECT_EQ(key(100), 4);
        EXPECT_EQ(journalBytes(path), "22");
        for (const char* suffix : {".part", "-wal", "-shm", "-journal", ".part-wal", ".part-shm", ".part-journal"})
            EXPECT_FALSE(testing_support::pathExists(path + suffix)) << suffix;
    }
}

// A database that was in use keeps changes in its log beside it; the log and its shared memory are never left
// for the next file of the name to take in: the old version goes with them, and a download put onto a name that a
// used file had reads as downloaded.
TEST_F(LoginResUpdateTest, DatabaseFilesGoWithTheirLog) {
    // A file of that name used in write-ahead-log mode, its last change still in the log (copied while open).
    const auto usedWithLog = [this](const std::string& name) {
        const std::string copy = rootPath() + "used_" + name;
        logintest::writeDatabase(copy, "stale");
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(copy.c_str(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0; update mark set text='stale log';"
                               "create table filler(b blob); insert into filler values(zeroblob(20000));",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        for (const char* suffix : {"", "-wal", "-shm"})
            ASSERT_TRUE(testing_support::copyFile(copy + suffix, writablePath() + name + suffix)) << suffix;
        sqlite3_close(db);
    };
    const auto mark = [](const std::string& path) {
        std::string text = "(unreadable)";
        BaseDB::executeSql(path, "select text from mark", [&text](char** table, int& rows, int& columns) {
            if (rows == 1 && columns == 1 && table[1] != nullptr)
                text = table[1];
        });
        return text;
    };
    settings()->setInt("usekey100", 3);
    usedWithLog("data_3.db3");
    usedWithLog("data_4.db3"); // a download of 4 that got in place, then its install was lost
    // Read through copies: the last connection closing on a file takes its log in and removes it.
    for (const char* suffix : {"", "-wal", "-shm"})
        ASSERT_TRUE(
            testing_support::copyFile(writablePath() + "data_4.db3" + suffix, rootPath() + "probe.db3" + suffix));
    ASSERT_EQ(mark(rootPath() + "probe.db3"), "stale log");
    logintest::writeDatabase(rootPath() + "data_4.db3", "fourth");
    serve("/res/data_4.db3", testing_support::readFile(rootPath() + "data_4.db3"));

    LoginScene* login = startWith(gatewayReply(10203, 4, "", 5));
    ASSERT_TRUE(updateOver(login));
    EXPECT_EQ(key(100), 4);
    for (const char* suffix : {"", "-wal", "-shm"})
        EXPECT_FALSE(testing_support::pathExists(writablePath() + "data_3.db3" + suffix)) << "data_3.db3" << suffix;
    EXPECT_FALSE(testing_support::pathExists(writablePath() + "data_4.db3-wal"));
    EXPECT_EQ(mark(writablePath() + "data_4.db3"), "fourth");
}

// The counter during b of a, b, c: the text 163, a blank and 2/3; an empty label before any byte.
TEST_F(LoginResUpdateTest, ProgressShowsThePackageCounter) {
    installDatabase(3);
    servePackage("a");
    loopback::HttpRoute held;
    held.held = true;
    http->route("/res/b.zip", held);
    LoginScene* login = startWith(gatewayReply(10203, 3, "a,b,c", 5));
    ASSERT_TRUE(waitUntil([&] { return login->getPackageIndex() == 1 && http->requestCount() >= 3; }));
    login->onProgress(42.5, nullptr, "b");
    drainQueue();
    EXPECT_EQ(login->getTipLabel()->getString(), std::string(logintest::kCounterText) + " 2/3");
    EXPECT_FLOAT_EQ(login->getProgressBar()->getPercentage(), 42.5f);
    login->onProgress(0, nullptr, "b");
    drainQueue();
    EXPECT_EQ(login->getTipLabel()->getString(), "");
    http->release("/res/b.zip");
}

// A scene replaced while its download runs stays alive until the download ends, and then starts nothing.
TEST_F(LoginResUpdateTest, ReplacedSceneNeitherOutlivesNorFollowsItsDownload) {
    installDatabase(3);
    loopback::HttpRoute held;
    held.held = true;
    held.body = packageZip("a");
    http->route("/res/a.zip", held);
    servePackage("b");
    startWith(gatewayReply(10203, 3, "a,b", 5));
    ASSERT_TRUE(waitUntil([&] { return http->requestCount() >= 1; })); // the HEAD of a, held
    runScene(engine::Scene::create());
    runFrames(2);
    EXPECT_EQ(engine::liveCountOf<LoginScene>(), 1u) << "held by its download";
    http->release("/res/a.zip");
    ASSERT_TRUE(waitUntil([] { return engine::liveCountOf<LoginScene>() == 0; }));
    runFrames(5);
    EXPECT_EQ(fetched(), Paths{"a.zip"}) << "b is not started for a scene that has gone";
}

} // namespace
