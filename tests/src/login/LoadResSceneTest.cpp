// The in-game download of the second packages, opened from the game-state holder's prompt: the packages in order
// with their records, the resume by saved index, the runs with nothing to fetch, a newer list's stale zips, the
// counter, a failed download resumed from the bytes on disk, and the way back into the game.

#include "src/login/LoadResScene.h"

#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "proto/command.interface.pb.h"
#include "src/app/GameManager.h"
#include "src/net/Connection.h"
#include "src/ui/AlertPop.h"
#include "src/ui/BaseButton.h"
#include "tests/src/login/LoginFlowFixture.h"

namespace {

using Paths = std::vector<std::string>;

class LoadResSceneTest : public logintest::LoginFlowFixture {
protected:
    void SetUp() override {
        LoginFlowFixture::SetUp();
        startScene(); // the scene the prompt shows on
        ClientInfoDB::getInstance()->setresDownloadUrl(http->url("/res/"));
    }
    // The gateway's second list and version.
    static void announce(const Paths& names, int version) {
        ClientInfoDB::getInstance()->setsecresStr(names);
        ClientInfoDB::getInstance()->setNextSecResVersion(version);
    }
    // The prompt, and its OK: the download scene opens.
    LoadResScene* openFromPrompt() {
        EXPECT_TRUE(GameManager::getInstance()->runFileDownload(false));
        tapOk();
        EXPECT_TRUE(advanceUntil([this] { return running() != nullptr; }, 1.0));
        return running();
    }
    LoadResScene* running() { return engine::testing::findFirst<LoadResScene>(runningScene()); }
    void tapOk() {
        advance(0.3);
        for (AlertPop* alert : engine::testing::findAll<AlertPop>(runningScene())) {
            for (BaseButton* button : engine::testing::findAll<BaseButton>(alert)) {
                if (button->getTag() == PopEvent_OK)
                    tapNode(button->getButtonSpriteBg());
            }
        }
    }
    bool gameEntered() {
        return waitUntil([this] { return log().contains("file down load over, goto next scene"); });
    }
    Paths fetched() const {
        Paths paths;
        for (const std::string& path : gets())
            paths.push_back(path.substr(path.rfind('/') + 1));
        return paths;
    }
    const loopback::HttpRecord* lastGet(const std::string& path) const {
        static loopback::HttpRecord found;
        bool any = false;
        for (const loopback::HttpRecord& r : http->requests()) {
            if (r.method == "GET" && r.path == path) {
                found = r;
                any = true;
            }
        }
        return any ? &found : nullptr;
    }
};

// Three packages from nothing: in order, the index recorded after each, the zips gone after the last, the
// version recorded, then the friend list, the activities and the game.
TEST_F(LoadResSceneTest, ThreePackagesThenTheGame) {
    auto noted = std::make_shared<std::vector<int>>();
    auto notedMutex = std::make_shared<std::mutex>();
    for (const char* name : {"x", "y", "z"}) {
        const std::string body = packageZip(name);
        http->route(std::string("/res/") + name + ".zip",
                    loopback::LoopbackHttpServer::Responder([body, noted, notedMutex](const loopback::HttpRecord& r) {
                        if (r.method == "GET") {
                            std::lock_guard<std::mutex> lock(*notedMutex);
                            noted->push_back(settings()->getInt("usekey103", 0));
                        }
                        loopback::HttpRoute route;
                        route.body = body;
                        return route;
                    }));
    }
    engine::FakeWebSocketHub::setOpenMode(engine::FakeWebSocketHub::OpenMode::Now);
    handler->setServerUrl("127.0.0.1", 9100);
    announce({"x", "y", "z"}, 4);
    openFromPrompt();
    ASSERT_TRUE(gameEntered());
    EXPECT_EQ(fetched(), (Paths{"x.zip", "y.zip", "z.zip"}));
    EXPECT_EQ(*noted, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(key(103), 3);
    EXPECT_EQ(key(102), 4);
    for (const char* name : {"x", "y", "z"}) {
        EXPECT_TRUE(unpacked(name)) << name;
        EXPECT_FALSE(zipOnDisk(name)) << name;
    }
    ASSERT_TRUE(waitUntil([] {
        return engine::FakeWebSocketHub::last() != nullptr && !engine::FakeWebSocketHub::last()->sentFrames().empty();
    }));
    EXPECT_EQ(nettest::decode(engine::FakeWebSocketHub::last()->sentFrames().at(0)).cmdid(),
              HandlerGame::kFriendListCmdId);
    EXPECT_EQ(Connection::getInstance()->getQueueSize(), 3u) << "the activities and the change-scene request wait";
    EXPECT_TRUE(log().contains("game scene goto first game"));
    EXPECT_FALSE(GameManager::getInstance()->runFileDownload(false)) << "nothing due any more";
}

TEST_F(LoadResSceneTest, SameVersionResumesAtTheSavedIndex) {
    for (const char* name : {"x", "y", "z"})
        servePackage(name);
    settings()->setInt("usekey102", 4);
    settings()->setInt("usekey103", 1);
    settings()->setInt("resSecDwonloadNextVersion", 4);
    settings()->setString("resSecDownloadStr", "x,y,z,");
    announce({"x", "y", "z"}, 4);
    openFromPrompt();
    ASSERT_TRUE(gameEntered());
    EXPECT_EQ(fetched(), (Paths{"y.zip", "z.zip"}));
}

// Nothing to fetch for the gateway's version: recorded, so the prompt does not come back for it.
TEST_F(LoadResSceneTest, NothingToFetchIsRecorded) {
    struct Case {
        const char* why;
        int installed;
        Paths names;
        int saved;
    } cases[] = {
        {"an install newer than the gateway's", 6, {"x"}, 1},
        {"an empty newer list", 0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        startScene();
        settings()->setInt("usekey102", c.installed);
        announce(c.names, 4);
        LoadResScene* scene = LoadResScene::createGameScene();
        scene->beginLoadRes();
        runScene(scene->getScene());
        EXPECT_FALSE(log().contains("end scene ==============="));
        advance(0.06);
        EXPECT_TRUE(log().contains("end scene ==============="));
        EXPECT_EQ(key(102), 4);
        EXPECT_EQ(key(103), c.saved);
        EXPECT_FALSE(GameManager::getInstance()->runFileDownload(false));
        EXPECT_TRUE(fetched().empty());
        log().clear();
    }
}

// A newer list: every zip of the stored list goes, the dropped name's and the kept name's alike (x.zip holds
// the old version's bytes, which the download would otherwise resume as the start of the new x), the index
// starts over, and the new list is fetched whole.
TEST_F(LoadResSceneTest, NewerListDeletesTheOldListsZips) {
    servePackage("x");
    servePackage("y");
    settings()->setInt("usekey102", 3);
    settings()->setInt("usekey103", 1);
    settings()->setInt("resSecDwonloadNextVersion", 3);
    settings()->setString("resSecDownloadStr", "x,w,");
    writeWritable("w.zip", "old w");
    writeWritable("x.zip", "old x");
    announce({"x", "y"}, 4);
    LoadResScene* scene = LoadResScene::createGameScene();
    scene->beginLoadRes(); // the bookkeeping comes before any download
    EXPECT_FALSE(zipOnDisk("w"));
    EXPECT_FALSE(zipOnDisk("x"));
    EXPECT_EQ(key(103), 0);
    EXPECT_EQ(settings()->getString("resSecDownloadStr"), "x,y,");
    runScene(scene->getScene());
    ASSERT_TRUE(gameEntered());
    EXPECT_EQ(lastGet("/res/x.zip")->header("Range"), "") << "the kept name is fetched whole, not resumed";
    EXPECT_TRUE(unpacked("x") && unpacked("y"));
}

TEST_F(LoadResSceneTest, CounterTable) {
    loopback::HttpRoute held;
    held.held = true;
    http->route("/res/x.zip", held);
    announce({"x", "y", "z"}, 4);
    LoadResScene* scene = openFromPrompt();
    ASSERT_NE(scene, nullptr);
    struct Case {
        const char* why;
        double percent;
        std::string text;
        float bar;
    } cases[] = {
        {"no byte yet: nothing changes", 0, "", 0},
        {"first package at 42", 42, std::string(logintest::kCounterText) + " 1/3", 42},
        {"back to 0: the last value stays", 0, std::string(logintest::kCounterText) + " 1/3", 42},
        {"not a number counts as above 0", std::nan(""), std::string(logintest::kCounterText) + " 1/3", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        scene->onProgress(c.percent, nullptr, "x");
        drainQueue();
        EXPECT_EQ(scene->getTipLabel()->getString(), c.text);
        if (!std::isnan(c.percent)) {
            EXPECT_FLOAT_EQ(scene->getProgressBar()->getPercentage(), c.bar);
        }
    }
    http->release("/res/x.zip");
}

// A failed download shows the alert; its OK goes on from the bytes already on disk.
TEST_F(LoadResSceneTest, FailedDownloadResumesFromThePartialFile) {
    const std::string zip = packageZip("x");
    writeWritable("x.zip.part", zip.substr(0, 60));
    loopback::HttpRoute missing;
    missing.status = 404;
    http->route("/res/x.zip", missing);
    announce({"x"}, 4);
    LoadResScene* scene = openFromPrompt();
    ASSERT_TRUE(waitUntil([&] { return engine::testing::findFirst<AlertPop>(scene) != nullptr; }));
    EXPECT_TRUE(engine::testing::findLabel("T153", scene));
    serve("/res/x.zip", zip);
    tapOk();
    ASSERT_TRUE(gameEntered());
    EXPECT_EQ(lastGet("/res/x.zip")->header("Range"), "bytes=60-");
    EXPECT_TRUE(unpacked("x"));
}

// The holder's link goes with the scene: a later due list is offered again.
TEST_F(LoadResSceneTest, GoneSceneLetsTheNextPromptOpen) {
    servePackage("x");
    announce({"x"}, 4);
    openFromPrompt();
    ASSERT_TRUE(gameEntered());
    ASSERT_TRUE(waitUntil([] { return engine::liveCountOf<LoadResScene>() == 0; }));
    EXPECT_EQ(GameManager::getInstance()->getloadResScene(), nullptr);
    LoginScene* next = startScene();
    announce({"x", "y"}, 5);
    EXPECT_TRUE(GameManager::getInstance()->runFileDownload(false));
    EXPECT_NE(engine::testing::findLabel("T5", next), nullptr) << "offered again";
}

} // namespace
