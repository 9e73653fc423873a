// The settings screen end to end over loopback, on the real connection and command client: a gift code redeemed
// at the world's game server (paid once, then refused), an unasked binding reply pushed by the server, and the
// corner button sending the next gateway login to the test gateway, with no secret in the log.

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/SpriteFrameCache.h"
#include "engine/store/KeyValueStore.h"
#include "engine/testing/EditBoxDriver.h"
#include "engine/text/Label.h"
#include "proto/game.pb.h"
#include "src/app/GameManager.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/home/SettingScene.h"
#include "src/store/TextDB.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"
#include "src/ui/AlertPop.h"
#include "src/ui/BaseButton.h"
#include "tests/src/home/SettingFixture.h"
#include "tests/src/net/WorldTest.h"

namespace {

struct Spy : HandlerGame::Listener, HandlerGame::SysListener {
    void onReceivePackageResp(protodata::ReceivePackageResponse* reply) override {
        gifts.push_back(reply->issuccess());
    }
    void onBindAccountResp(protodata::BindAccountResponse*) override { ++bindings; }
    void onChangeSceneResp(protodata::ChangeSceneResponse*) override { ++sceneChanges; }
    void onErrorResp(protodata::ErrorResponse* error) override { errors.push_back(error->weberrortype()); }
    std::vector<int> gifts;
    int bindings = 0;
    int sceneChanges = 0;
    std::vector<int> errors;
};

class SettingEndToEndTest : public nettest::WorldTest<Spy> {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(social_test::installContent(*this));
        for (const std::string& image : home_test::settingImages())
            engine::SpriteFrameCache::getInstance()->addBlankFrame(image, engine::Size(60, 40));
    }
    SettingScene* open() {
        SettingScene* scene = SettingScene::createGameScene();
        runScene(scene->getScene());
        runFrames(1);
        return scene;
    }
    static std::vector<std::string> alerts() { return home_test::alertTexts(); }
    void redeem(SettingScene* scene, const std::string& code) {
        engine::testing::EditBoxDriver box(scene->getGiftBox());
        box.beginEdit();
        box.type(code);
        box.endEdit();
        const size_t before = spy.gifts.size();
        tapNode(scene->getButton(SettingScene::Tag_Redeem));
        ASSERT_TRUE(pumpUntil([&] { return spy.gifts.size() > before; }));
        // Nothing waits for the server, and the wait layer is gone.
        ASSERT_TRUE(waitUntil([] { return Connection::getInstance()->getWaitWebNum() == 0; }));
        runFrames(3);
    }
    static std::string text(int id) { return TextDB::getInstance()->getStringById(id); }
    void TearDown() override {
        WorldTest::TearDown();
        testGateway.reset(); // after the connection that may still hold a socket to it
    }

    std::unique_ptr<standin::GameServerStandIn> testGateway;
};

TEST_F(SettingEndToEndTest, AGiftCodeIsRedeemedOnceAtTheGameServer) {
    ASSERT_NO_FATAL_FAILURE(logIn());
    const int moneyBefore = world.data().role.money();
    SettingScene* scene = open();

    ASSERT_NO_FATAL_FAILURE(redeem(scene, "GROVE-2026"));
    EXPECT_EQ(alerts(), std::vector<std::string>{text(201) + "|" + text(197)});
    EXPECT_EQ(scene->getGiftBox()->getText(), "");
    EXPECT_EQ(world.data().role.money(), moneyBefore + 200);
    home_test::closeAlerts();

    ASSERT_NO_FATAL_FAILURE(redeem(scene, "GROVE-2026"));
    EXPECT_EQ(alerts(), std::vector<std::string>{text(202) + "|" + text(199)}) << "the code was used";
    EXPECT_EQ(scene->getGiftBox()->getText(), "GROVE-2026");
    EXPECT_EQ(world.data().role.money(), moneyBefore + 200);
    EXPECT_TRUE(spy.errors.empty());
}

// The world adds a code's rewards to its role and sends no role back; the next request uploads the client's
// role whole. The client grants the rewards too, so the grant outlives that upload on both sides, and a used
// code grants nothing more.
TEST_F(SettingEndToEndTest, AGiftCodesRewardsOutliveTheNextSyncedRequest) {
    ASSERT_NO_FATAL_FAILURE(logIn());
    world.edit([](standin::WorldData& data) {
        protodata::RewardDataPro pack;
        pack.set_money(150);
        pack.set_diamond(7);
        pack.add_decorative(502);
        pack.add_furniture(8);
        data.giftCodes["SPRING-PACK"] = pack;
    });
    UserData* user = UserDB::getInstance()->getUserData(0);
    const int money = user->getmoney();
    const int kValue = user->getkValue();
    ASSERT_FALSE(UserDB::getInstance()->checkHasOwndClothes(502));
    SettingScene* scene = open();

    ASSERT_NO_FATAL_FAILURE(redeem(scene, "SPRING-PACK"));
    EXPECT_EQ(alerts(), std::vector<std::string>{text(201) + "|" + text(197)});
    home_test::closeAlerts();
    EXPECT_EQ(user->getmoney(), money + 150);
    EXPECT_EQ(user->getkValue(), kValue + 7);
    EXPECT_TRUE(UserDB::getInstance()->checkHasOwndClothes(502));

    // A used code: refused, nothing granted on either side.
    ASSERT_NO_FATAL_FAILURE(redeem(scene, "SPRING-PACK"));
    EXPECT_EQ(alerts(), std::vector<std::string>{text(202) + "|" + text(199)});
    home_test::closeAlerts();
    EXPECT_EQ(user->getmoney(), money + 150);
    EXPECT_EQ(world.data().role.money(), money + 150);

    handler->requestChangeScene();
    ASSERT_TRUE(pumpUntil([&] { return spy.sceneChanges == 1; }));
    const protodata::RoleData kept = world.data().role;
    EXPECT_EQ(kept.money(), money + 150);
    EXPECT_EQ(kept.kvalue(), kValue + 7);
    EXPECT_NE(("," + kept.clothesowned() + ",").find(",502,"), std::string::npos) << kept.clothesowned();
    EXPECT_NE(("," + kept.furnitureowned() + ",").find(",8,"), std::string::npos) << kept.furnitureowned();
    EXPECT_EQ(user->getmoney(), kept.money());
    EXPECT_EQ(user->getkValue(), kept.kvalue());
    EXPECT_EQ(user->getclothesOwned(), kept.clothesowned());
    EXPECT_EQ(user->getfurnitureOwned(), kept.furnitureowned());
    EXPECT_TRUE(spy.errors.empty());
}

// Whatever the network does to the answer, an accepted code grants once: a copy of the answer (at once, or
// ahead of the next answer) answers no request in flight, and a request whose session closed after the world
// paid, or whose answer was lost to the time-out, is resent silently and answered from the server's store.
TEST_F(SettingEndToEndTest, AGiftCodeGrantsOnceWhateverTheNetworkDoesToItsAnswer) {
    struct Case {
        const char* name;
        standin::Fault::Kind fault;
    } cases[] = {
        {"the answer twice", standin::Fault::Kind::Twice},
        {"a copy ahead of the next answer", standin::Fault::Kind::CopyLater},
        {"closed after the world paid", standin::Fault::Kind::CloseAfter},
        {"the answer dropped", standin::Fault::Kind::Drop},
    };
    ASSERT_NO_FATAL_FAILURE(logIn());
    SettingScene* scene = open();
    UserData* user = UserDB::getInstance()->getUserData(0);
    Connection* connection = Connection::getInstance();
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string code = "PACK-" + std::to_string(++round);
        world.edit([&code](standin::WorldData& data) {
            protodata::RewardDataPro pack;
            pack.set_money(150);
            pack.set_diamond(7);
            data.giftCodes[code] = pack;
        });
        const int money = user->getmoney();
        const int kValue = user->getkValue();
        const size_t heard = spy.gifts.size();
        const int changes = spy.sceneChanges;
        game->injectFault(HandlerGame::kReceivePackageCmdId, standin::Fault{c.fault});
        engine::testing::EditBoxDriver box(scene->getGiftBox());
        box.beginEdit();
        box.type(code);
        box.endEdit();
        tapNode(scene->getButton(SettingScene::Tag_Redeem));
        // The scene answers a lost answer itself (a silent resend), so an error does not end the wait; the
        // time-out takes 10 s of engine time, ticked about a millisecond apart.
        ASSERT_TRUE(waitUntil([&] { return spy.gifts.size() > heard && connection->getQueueSize() == 0; },
                              std::chrono::seconds(30)));
        runFrames(3);
        home_test::closeAlerts();

        handler->requestChangeScene();
        ASSERT_TRUE(waitUntil([&] { return spy.sceneChanges > changes && connection->getQueueSize() == 0; }));
        runFrames(3);
        EXPECT_EQ(spy.gifts.size(), heard + 1) << "the listeners heard one answer";
        EXPECT_EQ(spy.gifts.back(), 1);
        EXPECT_EQ(world.data().role.money(), money + 150);
        EXPECT_EQ(world.data().role.kvalue(), kValue + 7);
        EXPECT_EQ(user->getmoney(), money + 150);
        EXPECT_EQ(user->getkValue(), kValue + 7);
        EXPECT_FALSE(connection->isOnHold());
    }
}

TEST_F(SettingEndToEndTest, AnUnaskedBindingReplyFromTheServerBindsTheGuest) {
    ASSERT_NO_FATAL_FAILURE(logIn());
    engine::KeyValueStore::getInstance()->setInt(GameManager::useKey(8), 1);
    SettingScene* scene = open();
    ASSERT_NE(scene->getButton(SettingScene::Tag_Bind), nullptr);
    protodata::BindAccountResponse pushed;
    pushed.set_newotherid("mira@channel");
    game->push(HandlerGame::kBindAccountCmdId, pushed.SerializeAsString());
    ASSERT_TRUE(pumpUntil([&] { return spy.bindings == 1; }));
    EXPECT_EQ(scene->getButton(SettingScene::Tag_Bind), nullptr);
    EXPECT_NE(scene->getButton(SettingScene::Tag_Logout), nullptr);
    EXPECT_EQ(engine::KeyValueStore::getInstance()->getInt(GameManager::useKey(8), 0), 2);
}

TEST_F(SettingEndToEndTest, TheCornerButtonSendsTheNextGatewayLoginToTheTestGateway) {
    testGateway = std::make_unique<standin::GameServerStandIn>();
    ASSERT_TRUE(testGateway->start());
    world.serveGateway(*testGateway);
    engine::KeyValueStore::getInstance()->setString(ClientInfoDB::kTestGatewayUrlKey, testGateway->url());
    ClientInfoDB::getInstance()->setOtherSession("channel-token-123");

    SettingScene* scene = open();
    for (int tap = 0; tap < SettingScene::kDefaultTestGatewayTaps; ++tap)
        tapNode(scene->getCornerButton());
    ASSERT_EQ(ClientInfoDB::getInstance()->getswitchUrl(), 1);

    handler->setLoginGWIps({"127.0.0.1"});
    handler->requestLoginGW();
    ASSERT_TRUE(pumpUntil([&] { return steps.loginGW == 1; }));
    EXPECT_EQ(testGateway->requestCount(), 1u);
    EXPECT_EQ(gateway->requestCount(), 0u);
    EXPECT_FALSE(log().contains("channel-token-123"));
    EXPECT_FALSE(log().contains("s3cret"));
    EXPECT_TRUE(spy.errors.empty());
}

} // namespace
