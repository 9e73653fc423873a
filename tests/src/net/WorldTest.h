#pragma once
// The fixture of the end-to-end tests: a small world behind a gateway, a game-server stand-in and its photo
// store on loopback, the command client aimed at the gateway with the world's account, and a spy (any
// listener of the replies and errors with an `errors` list) registered for the whole test.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/testing/EngineTest.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/net/Connection.h"
#include "src/net/HandlerGame.h"
#include "standin/GameServerStandIn.h"
#include "standin/GameWorld.h"
#include "standin/LoopbackHttpServer.h"

namespace nettest {

template <class Spy> class WorldTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        gateway = std::make_unique<standin::GameServerStandIn>();
        game = std::make_unique<standin::GameServerStandIn>();
        store = std::make_unique<loopback::LoopbackHttpServer>();
        ASSERT_TRUE(gateway->start());
        ASSERT_TRUE(game->start());
        ASSERT_TRUE(store->start());
        world.serveGateway(*gateway);
        world.serveGame(*game);
        world.servePhotos(*store);
        handler = HandlerGame::getInstance();
        handler->registerListener(&steps);
        handler->registerListener(&spy);
        handler->registerSysListener(&spy);
        ClientInfoDB* info = ClientInfoDB::getInstance();
        info->setUserName("mira");
        info->setPassword("s3cret");
        // The gateway host is a name; the DNS answer gives its loopback address, tried first.
        info->setgwurl("localhost:" + std::to_string(gateway->server().port()));
    }
    void TearDown() override {
        handler->releaseListener(&steps);
        handler->releaseListener(&spy);
        handler->releaseSysListener(&spy);
        EngineTest::TearDown(); // the connection and its socket go first
        gateway.reset();
        game.reset();
        store.reset(); // after the game stand-in, whose world looks into it
    }
    // Pumps the connection (no scene time passes) until `done` holds or an error arrives.
    bool pumpUntil(const std::function<bool()>& done) {
        return waitUntil([&] {
            drainQueue();
            Connection::getInstance()->updateMe(0.0f);
            return done() || !spy.errors.empty();
        });
    }
    // The body of the first request of `cmdId` the game-server stand-in took from position `since` of its
    // list on; false when none came.
    template <class Message> bool takenSince(size_t since, int cmdId, Message& body) const {
        const std::vector<standin::ReceivedRequest> requests = game->requests();
        for (size_t i = since; i < requests.size(); ++i) {
            if (requests[i].cmdId == cmdId)
                return body.ParseFromString(requests[i].body);
        }
        return false;
    }
    // Gateway login, server choice, game-server login and the first data load of the role "Mira".
    void logIn(const std::string& newClothes = "") {
        handler->setLoginGWIps({"127.0.0.1"});
        handler->requestLoginGW();
        ASSERT_TRUE(pumpUntil([&] { return steps.loginGW == 1; }));
        handler->requestNotifyGW(1);
        ASSERT_TRUE(pumpUntil([&] { return steps.notify == 1; }));
        handler->requestLoginClient();
        ASSERT_TRUE(pumpUntil([&] { return steps.loginClient == 1; }));
        handler->requestFirstLoadData("Mira", newClothes, 1);
        ASSERT_TRUE(pumpUntil([&] { return steps.firstLoad == 1; }));
    }

    // The replies of the login chain, counted for `logIn`.
    struct Steps : HandlerGame::Listener {
        void onLoginGWResp(protodata::LoginGWResponse*) override { ++loginGW; }
        void onNotifyGWResp(protodata::NotifyGWResponse*) override { ++notify; }
        void onLoginClientResp(protodata::LoginClientResponse*) override { ++loginClient; }
        void onFirstLoadDataResp(protodata::FirstLoadDataResponse*) override { ++firstLoad; }
        int loginGW = 0, notify = 0, loginClient = 0, firstLoad = 0;
    };

    standin::GameWorld world;
    std::unique_ptr<standin::GameServerStandIn> gateway;
    std::unique_ptr<standin::GameServerStandIn> game;
    std::unique_ptr<loopback::LoopbackHttpServer> store;
    HandlerGame* handler = nullptr;
    Steps steps;
    Spy spy;
};

} // namespace nettest
