#pragma once
// The fixture of the server choice, role creation and game-server login tests: the world behind the gateway and
// game-server stand-ins on loopback (nettest::WorldTest), the built resource tree with its texts, sheets and
// clothes catalogue, a gateway login already done, and helpers to play the scenes (frames without engine time, so
// no reply times out) and to read what the peers were sent.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/fs/FileUtils.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/testing/Finders.h"
#include "engine/text/Label.h"
#include "proto/game.pb.h"
#include "src/login/ChooseServerScene.h"
#include "src/login/ServerListPop.h"
#include "src/store/TextDB.h"
#include "src/ui/AlertPop.h"
#include "src/ui/BaseButton.h"
#include "tests/src/net/WorldTest.h"
#include "tests/support/TestFolder.h"

namespace logintest {

struct ErrorSpy : HandlerGame::Listener, HandlerGame::SysListener {
    void onErrorResp(protodata::ErrorResponse* error) override { errors.push_back(error->cmdid()); }
    std::vector<int> errors;
};

class ServerLoginFixture : public nettest::WorldTest<ErrorSpy> {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        std::filesystem::copy(GROVE_RES_DIR, resPath(),
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
        engine::FileUtils::invalidateLookups();
        std::filesystem::create_directories(writablePath() + "db");
        for (const char* file : {"textDB.db3", "db/clothes_db.db3"})
            ASSERT_TRUE(testing_support::copyFile(resPath() + file, writablePath() + file));
        TextDB::getInstance()->initData();
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/preload.plist");
    }

    // The gateway login, so ClientInfoDB holds the world's servers (edit the world before).
    void loginAtGateway() {
        handler->setLoginGWIps({"127.0.0.1"});
        handler->requestLoginGW();
        ASSERT_TRUE(pumpUntil([&] { return steps.loginGW == 1; }));
    }

    // Frames (no engine time) with the network pumped, until `done` holds or 5 s of real time passed.
    bool play(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < end) {
            drainQueue();
            Connection::getInstance()->updateMe(0.0f);
            tick(0.0f);
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // A few frames more, for what should not happen.
    void settle() {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(150);
        play([&] { return std::chrono::steady_clock::now() >= end; });
    }

    // The running scene's game layer of type T, or null.
    template <class T> T* running() const {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        if (!scene)
            return nullptr;
        for (engine::Node* child : scene->getChildren()) {
            if (auto* layer = dynamic_cast<T*>(child))
                return layer;
        }
        return nullptr;
    }
    template <class T> bool playUntilRunning() {
        return play([&] { return running<T>() != nullptr; });
    }

    // A server choice as the scene base opens it, once it runs.
    ServerListPop* openServerChoice(bool showClose) {
        if (!runningScene())
            runScene(engine::Scene::create());
        ChooseServerScene::create()->gotoChooseServerScene(showClose, false);
        EXPECT_TRUE(playUntilRunning<ChooseServerScene>());
        advance(0.3); // the pop's entrance
        ChooseServerScene* scene = running<ChooseServerScene>();
        return scene ? scene->getPop() : nullptr;
    }

    // Taps the middle of a button's picture.
    void tapButton(BaseButton* button) {
        ASSERT_NE(button, nullptr);
        tapNode(button->getButtonSpriteBg());
    }
    // A fresh engine and peers for the next row of a table; the world forgets its sessions and answers yes.
    void freshCase() {
        TearDown();
        steps = Steps();
        spy.errors.clear();
        SetUp();
        world.edit([](standin::WorldData& data) {
            data.notified.clear();
            data.gatewayLogins.clear();
            data.notifyVerify = 1;
        });
    }
    static BaseButton* buttonWithTag(engine::Node* root, int tag) {
        for (BaseButton* b : engine::testing::findAll<BaseButton>(root)) {
            if (b->getTag() == tag)
                return b;
        }
        return nullptr;
    }
    // Taps the OK button of the newest alert.
    void tapAlertOk() {
        const std::vector<AlertPop*> shown = alerts();
        ASSERT_FALSE(shown.empty());
        advance(0.3); // its entrance
        tapButton(buttonWithTag(shown.back(), 1));
    }
    // The alerts on the running scene, oldest first.
    std::vector<AlertPop*> alerts() const { return all<AlertPop>(); }
    std::string alertTitle() const {
        const std::vector<AlertPop*> shown = alerts();
        return shown.empty() ? std::string("(no alert)") : shown.back()->getTitleLabel()->getString();
    }
    std::string alertContent() const {
        const std::vector<AlertPop*> shown = alerts();
        return shown.empty() ? std::string("(no alert)") : shown.back()->getContentLabel()->getString();
    }
    static std::string text(int id) { return TextDB::getInstance()->getStringById(id); }

    static std::vector<int> cmdIds(const std::vector<standin::ReceivedRequest>& requests) {
        std::vector<int> ids;
        for (const standin::ReceivedRequest& r : requests)
            ids.push_back(r.cmdId);
        return ids;
    }
    std::vector<int> gatewayCmds() const { return cmdIds(gateway->requests()); }
    std::vector<int> gameCmds() const { return cmdIds(game->requests()); }
    // The server the gateway was last told of (0: none).
    int notifiedServer() const {
        const standin::WorldData data = world.data();
        const auto it = data.notified.find(data.userName);
        return it == data.notified.end() ? 0 : it->second;
    }

    // Sets the world's servers: id, name, status, role count and notice of each.
    struct Server {
        int id;
        const char* name;
        int status;
        int roleNum;
        const char* notice;
    };
    void setServers(const std::vector<Server>& servers, int lastId) {
        world.edit([&](standin::WorldData& data) {
            data.servers.clear();
            for (const Server& s : servers) {
                protodata::ServerInfo info;
                info.set_serverid(s.id);
                info.set_servername(s.name);
                info.set_status(s.status);
                info.set_rolenum(s.roleNum);
                info.set_noticestr(s.notice);
                data.servers.push_back(info);
            }
            data.serverIdBefore = lastId;
        });
        world.serveGateway(*gateway);
        world.serveGame(*game);
    }
};

} // namespace logintest
