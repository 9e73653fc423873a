#pragma once
// The fixture of the start-up flow tests: a fresh engine with the fake WebSocket (the gateway login goes nowhere
// real), the texts the flow shows, a loopback HTTP server for the gateway lookup and the downloads, fast download
// retries, and helpers to answer the gateway as the connection would, to serve zips and to pump the engine queue
// without moving engine time.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/EngineQueue.h"
#include "engine/fs/FileUtils.h"
#include "engine/gfx/Sprite.h"
#include "engine/net/FakeWebSocket.h"
#include "engine/store/KeyValueStore.h"
#include "engine/testing/EngineTest.h"
#include "engine/testing/TextReaders.h"
#include "engine/text/Label.h"
#include "engine/ui/ProgressTimer.h"
#include "proto/game.pb.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/login/LoginScene.h"
#include "src/net/FileDownLoadHelper.h"
#include "src/net/HandlerGame.h"
#include "src/store/BaseDB.h"
#include "standin/LoopbackHttpServer.h"
#include "tests/src/net/NetTestSupport.h"
#include "tests/support/TestFolder.h"
#include "tests/support/zip/ZipFixture.h"

namespace logintest {

inline const char* const kCounterText = "Fetching";

// The flow's texts: prompts 5/6, update 151/152, download failure 153/154, the counter 163, and one tip.
inline void writeTexts(const std::string& dir) {
    const std::string sql = "create table tb_text(id integer, text text);"
                            "insert into tb_text values(5,'T5'),(6,'T6'),(151,'T151'),(152,'T152'),(153,'T153'),"
                            "(154,'T154'),(163,'" +
                            std::string(kCounterText) +
                            "');"
                            "create table tb_prompt(id integer, text text); insert into tb_prompt values(1,'tip');";
    EXPECT_TRUE(BaseDB::executeSql(dir + "textDB.db3", sql, nullptr));
}

// A small SQLite database file at `path`, replacing one there.
// A content database with every table a downloaded one must hold (empty) and the table "mark" with `marker`.
inline void writeDatabase(const std::string& path, const std::string& marker) {
    std::filesystem::remove(path);
    std::string sql = "create table mark(text text); insert into mark values('" + marker + "');";
    for (const std::string& table : LoginScene::contentTables())
        sql += "create table " + table + "(id integer);";
    EXPECT_TRUE(BaseDB::executeSql(path, sql, nullptr));
}

class LoginFlowFixture : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::FakeWebSocketHub::install();
        // Sockets never open: the gateway login stays in flight, with no error to retry it.
        engine::FakeWebSocketHub::setOpenMode(engine::FakeWebSocketHub::OpenMode::Never);
        writeTexts(writablePath());
        // The interface sheet with the alerts' buttons.
        for (const char* file : {"ui/preload.plist", "ui/preload.png"})
            ASSERT_TRUE(testing_support::copyFile(std::string(GROVE_RES_DIR "/") + file, resPath() + file));
        http = std::make_unique<loopback::LoopbackHttpServer>();
        ASSERT_TRUE(http->start());
        settings()->setString(ClientInfoDB::kDnsQueryBaseKey, http->url("/"));
        settings()->setDouble(FileDownLoadHelper::kRetryPauseKey, 0.01);
        settings()->setDouble(FileDownLoadHelper::kRetryPauseMaxKey, 0.02);
        ClientInfoDB::getInstance()->setgwurl("gw.test:9000");
        handler = HandlerGame::getInstance();
    }
    void TearDown() override {
        // The peer goes first, so a download or lookup still running ends at once.
        http->stop();
        FileDownLoadHelper::getInstance()->setStopDown();
        EngineTest::TearDown();
        http.reset();
    }

    static engine::KeyValueStore* settings() { return engine::KeyValueStore::getInstance(); }
    int key(int number) const { return settings()->getInt("usekey" + std::to_string(number), 0); }

    // Runs a new start-up scene; returns its layer.
    LoginScene* startScene() {
        runScene(LoginScene::createScene());
        return engine::testing::findFirst<LoginScene>(runningScene());
    }

    // A gateway reply: client version, resource database version, the first list and its version, the second
    // list and its version, downloads from the loopback server's "/res/".
    protodata::LoginGWResponse gatewayReply(int version, int dbVersion, const std::string& firstList, int firstVersion,
                                            const std::string& secondList = "", int secondVersion = 0) const {
        protodata::LoginGWResponse reply;
        reply.set_uid("u1");
        reply.set_version(version);
        reply.set_clientdownloadurl("http://download.test/client.apk");
        reply.set_resdownloadurl(http->url("/res/"));
        reply.set_dbversion(dbVersion);
        reply.set_resstr(firstList);
        reply.set_newfirversion(firstVersion);
        reply.set_secresstr(secondList);
        reply.set_newsecversion(secondVersion);
        return reply;
    }
    // Hands `reply` to the command client as the connection does with a gateway login reply.
    void answerGateway(const protodata::LoginGWResponse& reply) {
        handler->responseLoginGW(nettest::replyOf(HandlerGame::kLoginGWCmdId, reply));
    }

    // Zip bytes of `entries`, written through a scratch file.
    std::string zipBytes(const std::vector<testsupport::ZipFixtureEntry>& entries) {
        const std::string path = rootPath() + "scratch.zip";
        EXPECT_TRUE(testsupport::writeZip(path, entries));
        std::string bytes = testing_support::readFile(path);
        std::filesystem::remove(path);
        return bytes;
    }
    // A package "name" holding "pkg/<name>.txt".
    std::string packageZip(const std::string& name) { return zipBytes({{"pkg/" + name + ".txt", "from " + name}}); }
    void servePackage(const std::string& name) { serve("/res/" + name + ".zip", packageZip(name)); }
    void serve(const std::string& path, std::string body) {
        loopback::HttpRoute route;
        route.body = std::move(body);
        http->route(path, route);
    }
    // The resource database of `version` in the writable path, as after an earlier download.
    void installDatabase(int version) {
        writeDatabase(writablePath() + "data_" + std::to_string(version) + ".db3", "installed");
        settings()->setInt("usekey100", version);
    }

    // The paths of the GET requests the server has seen, in order (the lookup's included).
    std::vector<std::string> gets() const {
        std::vector<std::string> paths;
        for (const loopback::HttpRecord& r : http->requests()) {
            if (r.method == "GET")
                paths.push_back(r.path);
        }
        return paths;
    }
    bool unpacked(const std::string& name) const {
        return testing_support::pathExists(writablePath() + "pkg/" + name + ".txt");
    }
    bool zipOnDisk(const std::string& name) const {
        return testing_support::pathExists(writablePath() + name + ".zip");
    }

    // Runs the engine queue, without a frame and so without engine time, until `done` holds (5 s real at most).
    bool pumpUntil(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            drainQueue();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    int gatewayLogins() const { return handler->getLoginGWRequestCount(); }

    std::unique_ptr<loopback::LoopbackHttpServer> http;
    HandlerGame* handler = nullptr;
};

} // namespace logintest
