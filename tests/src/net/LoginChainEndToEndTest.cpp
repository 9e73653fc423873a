// The login chain end to end over loopback, on the real connection and WebSocket client: a gateway stand-in and
// the game-server stand-in it names, both answering from one small world. Gateway login, server choice,
// game-server login, first data load and a completed task, checked in the stores and in the requests the two
// stand-ins recorded.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/fs/FileUtils.h"
#include "engine/store/KeyValueStore.h"
#include "engine/testing/EngineTest.h"
#include "proto/base.data.pb.h"
#include "proto/game.pb.h"
#include "src/app/GameManager.h"
#include "src/app/TimeManager.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/net/HandlerGame.h"
#include "src/store/LoginDB.h"
#include "src/store/MainTaskDB.h"
#include "src/store/PriceData.h"
#include "src/store/UserDB.h"
#include "src/task/MainTaskData.h"
#include "standin/GameWorld.h"
#include "tests/src/net/NetTestSupport.h"

using standin::GameServerStandIn;
using standin::GameWorld;
using standin::ReceivedRequest;

namespace {

// Counts the replies of the chain.
struct ChainSpy : HandlerGame::Listener, HandlerGame::SysListener {
    void onLoginGWResp(protodata::LoginGWResponse*) override { ++loginGW; }
    void onNotifyGWResp(protodata::NotifyGWResponse*) override { ++notify; }
    void onLoginClientResp(protodata::LoginClientResponse*) override { ++loginClient; }
    void onFirstLoadDataResp(protodata::FirstLoadDataResponse*) override { ++firstLoad; }
    void onCompleteTaskResp(protodata::CompleteTaskResponse* reply) override {
        ++completeTask;
        tasksInReply = reply->maintaskdata_size();
    }
    void onErrorResp(protodata::ErrorResponse* error) override { errors.push_back(error->weberrortype()); }
    int loginGW = 0, notify = 0, loginClient = 0, firstLoad = 0, completeTask = 0, tasksInReply = 0;
    std::vector<int> errors;
};

class LoginChainEndToEndTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        nettest::writeErrorTexts(writablePath());
        gateway = std::make_unique<GameServerStandIn>();
        game = std::make_unique<GameServerStandIn>();
        ASSERT_TRUE(gateway->start());
        ASSERT_TRUE(game->start());
        world.serveGateway(*gateway);
        world.serveGame(*game);
        handler = HandlerGame::getInstance();
        handler->registerListener(&spy);
        handler->registerSysListener(&spy);
        ClientInfoDB* info = ClientInfoDB::getInstance();
        info->setUserName("mira");
        info->setPassword("s3cret");
        // The gateway host is a name; the DNS answer gives its loopback address, tried first.
        info->setgwurl("localhost:" + std::to_string(gateway->server().port()));
    }
    void TearDown() override {
        handler->releaseListener(&spy);
        handler->releaseSysListener(&spy);
        EngineTest::TearDown(); // the connection and its socket go first
        gateway.reset();
        game.reset();
    }
    // Pumps the connection (no scene time passes) until `done` holds.
    bool pumpUntil(const std::function<bool()>& done) {
        return waitUntil([&] {
            drainQueue();
            Connection::getInstance()->updateMe(0.0f);
            return done() || !spy.errors.empty();
        });
    }
    static std::vector<int> cmdIds(const std::vector<ReceivedRequest>& requests) {
        std::vector<int> ids;
        for (const ReceivedRequest& r : requests)
            ids.push_back(r.cmdId);
        return ids;
    }
    std::string gameUrl() const { return "ws://127.0.0.1:" + std::to_string(game->server().port()); }

    GameWorld world;
    std::unique_ptr<GameServerStandIn> gateway;
    std::unique_ptr<GameServerStandIn> game;
    HandlerGame* handler = nullptr;
    ChainSpy spy;
};

TEST_F(LoginChainEndToEndTest, GatewayToCompletedTask) {
    ClientInfoDB* info = ClientInfoDB::getInstance();
    UserDB* user = UserDB::getInstance();
    LoginDB* cache = LoginDB::getInstance();

    // Gateway login: versions, download addresses, the server list naming the game stand-in.
    handler->setLoginGWIps({"127.0.0.1"});
    handler->requestLoginGW();
    ASSERT_TRUE(pumpUntil([&] { return spy.loginGW == 1; })) << "errors: " << spy.errors.size();
    EXPECT_FALSE(handler->getIsLoginGW());
    EXPECT_EQ(handler->getGatewayUrl(), "ws://127.0.0.1:" + std::to_string(gateway->server().port()));
    EXPECT_EQ(info->getuId(), "u1001");
    EXPECT_EQ(info->getserverIdBefore(), 1);
    EXPECT_EQ(info->getresStr(), (std::vector<std::string>{"res_1.zip", "res_2.zip"}));
    ASSERT_EQ(info->getservers().size(), 2u);
    EXPECT_EQ(info->getservers()[1]->serverport(), game->server().port());

    // Server choice on the same gateway socket.
    handler->requestNotifyGW(1);
    ASSERT_TRUE(pumpUntil([&] { return spy.notify == 1; }));
    EXPECT_EQ(info->getchatId(), "chat-1001");
    EXPECT_EQ(handler->getServerUrl(), gameUrl());

    // Game-server login: the connection moves to the game server; rules, products, NPCs and the token arrive.
    handler->requestLoginClient();
    ASSERT_TRUE(pumpUntil([&] { return spy.loginClient == 1; }));
    EXPECT_EQ(Connection::getInstance()->getUrl(), gameUrl());
    EXPECT_EQ(cache->getlevelRuleDataVec().size(), 2u);
    EXPECT_EQ(cache->getMaskWordVec(), std::vector<std::string>{"badword"});
    EXPECT_EQ(cache->getTaskTotal(), 2);
    ASSERT_EQ(cache->getNPCDataProVec().size(), 2u);
    ASSERT_EQ(cache->getNPCPrytyDataProVec().size(), 1u);
    EXPECT_EQ(cache->getNPCPrytyDataProVec()[0]->playname(), "Ada");
    EXPECT_EQ(PriceData::getInstance()->getDiamondProducts().size(), 1u);
    EXPECT_EQ(user->getFurnitureHave(), std::vector<int>{301});
    EXPECT_TRUE(engine::FileUtils::getInstance()->exists(HandlerGame::getBaseDataPath()));
    EXPECT_EQ(engine::KeyValueStore::getInstance()->getInt(HandlerGame::kDataVersionKey, 0), 3);
    EXPECT_TRUE(pumpUntil([&] { return gateway->server().openSessions() == 0; })) << "the gateway socket went";

    // First data load: the role named, its task stored, logged in.
    handler->requestFirstLoadData("Mira", "101,202", 1);
    ASSERT_TRUE(pumpUntil([&] { return spy.firstLoad == 1; }));
    EXPECT_EQ(user->getUserName(), "Mira");
    EXPECT_EQ(user->getUserData()->getmoney(), 500);
    EXPECT_EQ(user->getUserData()->getclothes(), "101,202");
    EXPECT_EQ(*user->getMedals(), std::vector<int>{3});
    ASSERT_NE(MainTaskDB::getInstance()->getItem(1), nullptr);
    EXPECT_EQ(MainTaskDB::getInstance()->getItem(1)->gettaskTitle(), "First day");
    EXPECT_TRUE(GameManager::getInstance()->getIsLogin());
    EXPECT_EQ(info->getServerInfoById(1)->rolenum(), 1);

    // The task done on the client: the role and the achievement go up; the server's copy comes back.
    cache->getAchieveById(7, true)->set_progress(2);
    user->getUserData()->setmoney(620);
    user->setMainTaskId(2);
    handler->requestCompleteTask(0, 0);
    ASSERT_TRUE(pumpUntil([&] { return spy.completeTask == 1; }));
    EXPECT_EQ(user->getUserData()->getmoney(), 620);
    EXPECT_EQ(user->getMainTaskId(), 2);
    EXPECT_EQ(*user->getMedals(), std::vector<int>{3}) << "medals are the server's";
    EXPECT_EQ(spy.tasksInReply, 1);
    ASSERT_NE(MainTaskDB::getInstance()->getItem(2), nullptr);
    EXPECT_EQ(MainTaskDB::getInstance()->getItem(2)->gettaskTitle(), "Second day");
    EXPECT_TRUE(cache->getAchieveUpdate().empty()) << "confirmed";
    EXPECT_EQ(TimeManager::getInstance()->getCurTime(), world.data().clock);
    EXPECT_TRUE(spy.errors.empty());

    // What the two stand-ins were sent.
    const auto toGateway = gateway->requests();
    const auto toGame = game->requests();
    EXPECT_EQ(cmdIds(toGateway), (std::vector<int>{13001, 13002}));
    EXPECT_EQ(cmdIds(toGame), (std::vector<int>{13003, 13017, 13015}));
    for (const ReceivedRequest& r : toGateway) {
        EXPECT_TRUE(r.decoded);
        EXPECT_EQ(r.tokenStr, "");
        EXPECT_EQ(r.session, 1);
    }
    ASSERT_EQ(toGame.size(), 3u);
    EXPECT_EQ(toGame[0].tokenStr, "");
    const std::vector<std::string> tokens = world.data().tokens;
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(toGame[1].tokenStr, tokens[0]);
    EXPECT_EQ(toGame[2].tokenStr, tokens[0]);
    EXPECT_EQ(toGame[2].cmdIndex, 5);
    protodata::LoginClientRequest login;
    ASSERT_TRUE(login.ParseFromString(toGame[0].body));
    EXPECT_EQ(login.dataversion(), 0);
    EXPECT_EQ(login.clientinfo().username(), "mira");
    protodata::CompleteTaskRequest complete;
    ASSERT_TRUE(complete.ParseFromString(toGame[2].body));
    EXPECT_EQ(complete.sdata().roledata().money(), 620);
    EXPECT_EQ(complete.sdata().roledata().rolename(), "Mira");
    EXPECT_FALSE(complete.sdata().roledata().has_roleid());
    ASSERT_EQ(complete.sdata().achievedata_size(), 1);
    EXPECT_EQ(complete.sdata().achievedata(0).achieveid(), 7);
    EXPECT_EQ(complete.sdata().achievedata(0).progress(), 2);
    EXPECT_EQ(world.data().role.money(), 620) << "the world took the role that went up";

    // Nothing left running: the stand-ins stop with their sessions, the client's socket goes with the reset.
    gateway->stop();
    game->stop();
    EXPECT_EQ(game->server().openSessions(), 0u);
}

// The world trusts nothing: a wrong password, a server it does not list, a game request without its token.
TEST_F(LoginChainEndToEndTest, TheWorldRefusesWhatItCannotTrust) {
    ClientInfoDB::getInstance()->setPassword("guess");
    handler->setLoginGWIps({"127.0.0.1"});
    handler->requestLoginGW();
    ASSERT_TRUE(pumpUntil([] { return false; }));
    ASSERT_EQ(spy.errors, std::vector<int>{GameWorld::kUnknownAccount});

    // A game-server request before any login: refused, and the chain never reached the game server's world.
    spy.errors.clear();
    Connection::getInstance()->cleanMessage();
    handler->setServerUrl("127.0.0.1", game->server().port());
    UserDB::getInstance()->getUserData()->setlevel(4);
    handler->requestLevelUp();
    ASSERT_TRUE(pumpUntil([] { return false; }));
    EXPECT_EQ(spy.errors, std::vector<int>{GameWorld::kNotLoggedIn});
    EXPECT_EQ(world.data().role.level(), 1);
    EXPECT_EQ(UserDB::getInstance()->getUserData()->getlevel(), 4) << "a refusal writes nothing";
}

} // namespace
