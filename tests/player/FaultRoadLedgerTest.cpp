// The fault road of the player's amounts: what the server changes on its own while a request is out, against the
// game-server stand-in over loopback with faults of the network injected, after the login chain. A payment confirmed
// while a synced request's answer is dropped, late or its session closed; a role pushed unasked before a queued
// synced request goes out while the recharge shop's price waits behind it; a purchase's stars collected after a
// synced request was answered; a purchase the server refuses while the client holds gains it has not heard of. Each
// ends with the coins, premium currency, clothes and stars the same on the client and in the world, and as the
// player earned and paid them. The connection is pumped as a game scene pumps it, and a network error is answered as
// the scene's silent resend answers it.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "proto/base.data.pb.h"
#include "proto/game.pb.h"
#include "src/app/GameManager.h"
#include "src/home/FallCollect.h"
#include "src/net/Connection.h"
#include "src/net/HandlerGame.h"
#include "src/shop/NewClothesScene.h"
#include "src/store/TextDB.h"
#include "src/store/UserDB.h"
#include "standin/GameWorld.h"
#include "tests/src/net/WorldTest.h"
#include "tests/src/shop/ShopFixture.h"
#include "tests/src/ui/GameUiFixture.h"

namespace {

using Kind = standin::Fault::Kind;

struct Spy : HandlerGame::Listener, HandlerGame::SysListener {
    void onErrorResp(protodata::ErrorResponse* error) override { errors.push_back(error->weberrortype()); }
    void onLevelUpResp(protodata::LevelUpResponse*) override { ++levelUps; }
    void onBuyDiamondResp(protodata::BuyDiamondResponse*) override { ++orders; }
    void onBuyDiamondStateResp(protodata::BuyDiamondStateResponse*) override { ++payments; }
    void onBuyCoinResp(protodata::BuyCoinResponse*) override { ++coinsBought; }
    void onBuyClothesResp(protodata::BuyClothesResponse*) override { ++clothesReplies; }
    void onFriendListResp(protodata::FriendListResponse*) override { ++friendLists; }
    std::vector<int> errors;
    int levelUps = 0, orders = 0, payments = 0, coinsBought = 0, clothesReplies = 0, friendLists = 0;
};

class FaultRoadLedgerTest : public nettest::WorldTest<Spy> {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        world.edit([](standin::WorldData& data) {
            data.role.set_money(500);
            data.role.set_kvalue(10);
            data.role.set_star(3);
        });
        logIn();
        ASSERT_EQ(UserDB::getInstance()->getUserData()->getkValue(), 10);
    }
    // Frames, the connection pumped in each as a game scene pumps it, until `done`. A network error is resent at
    // once (the scene's silent resend); any other error ends the wait.
    bool play(const std::function<bool()>& done) {
        return waitUntil(
            [&] {
                tick();
                Connection* connection = Connection::getInstance();
                connection->updateMe(1.0f / 60);
                if (!spy.errors.empty() && isNetworkError(spy.errors.back()) && connection->isOnHold()) {
                    spy.errors.clear();
                    connection->reTry(true);
                }
                return done() || !spy.errors.empty();
            },
            std::chrono::milliseconds(20000));
    }
    static bool isNetworkError(int type) {
        return type == Connection::kErrorTimeOut || type == Connection::kErrorClosed ||
               type == Connection::kErrorUnknown;
    }
    bool settled() const {
        return Connection::getInstance()->getQueueSize() == 0 && !Connection::getInstance()->isOnHold();
    }
    bool worldTook(int cmdId, size_t since) const {
        const std::vector<standin::ReceivedRequest> requests = game->requests();
        for (size_t i = since; i < requests.size(); ++i)
            if (requests[i].cmdId == cmdId)
                return true;
        return false;
    }
    // A synced request and its answer: the world takes the client's role.
    void syncRole() {
        const int before = spy.levelUps;
        handler->requestLevelUp();
        ASSERT_TRUE(play([&] { return spy.levelUps > before && settled(); }));
    }
    // The coins, premium currency, clothes and stars the same on both sides, and these.
    void expectBothSides(int money, int kValue, int star) {
        const protodata::RoleData role = world.data().role;
        const UserData* record = UserDB::getInstance()->getUserData();
        EXPECT_EQ(role.money(), money) << "the world's coins";
        EXPECT_EQ(role.kvalue(), kValue) << "the world's premium currency";
        EXPECT_EQ(role.star(), star) << "the world's stars";
        EXPECT_EQ(record->getmoney(), role.money()) << "the client's coins are the world's";
        EXPECT_EQ(record->getkValue(), role.kvalue()) << "the client's premium currency is the world's";
        EXPECT_EQ(record->getstar(), role.star()) << "the client's stars are the world's";
        EXPECT_EQ(record->getclothesOwned(), role.clothesowned()) << "the client owns what the world says";
    }
    // The order for 60 diamonds placed and the payment started, as the recharge shop does.
    void order() {
        ASSERT_TRUE(play([&] { return settled(); }));
        handler->requestBuyDiamond(1);
        ASSERT_TRUE(play([&] { return spy.orders == 1 && settled(); }));
        GameManager::getInstance()->setPayKey(true);
    }
};

// The platform confirms the payment while a synced request is out: its answer dropped (the pushed role comes
// before the resend's stored answer), late past the time-out (the same), or its session closed after the world took
// it (no session to push to: the next synced request, still with the payment pending, is answered with the world's
// premium currency). The 60 diamonds stay on both sides.
struct PaymentCase {
    const char* name;
    Kind fault;
};

void PrintTo(const PaymentCase& c, std::ostream* os) {
    *os << c.name;
}

class FaultRoadLedgerPaymentCases : public FaultRoadLedgerTest, public ::testing::WithParamInterface<PaymentCase> {};

TEST_P(FaultRoadLedgerPaymentCases, APaymentConfirmedWhileASyncedRequestIsOutIsKept) {
    order();
    const size_t since = game->requests().size();
    game->injectFault(HandlerGame::kLevelUpCmdId, standin::Fault{GetParam().fault});
    handler->requestLevelUp();
    ASSERT_TRUE(play([&] { return worldTook(HandlerGame::kLevelUpCmdId, since); }));
    ASSERT_TRUE(world.confirmPayment(*game, true));
    ASSERT_TRUE(play([&] { return spy.levelUps == 1 && settled(); }));
    ASSERT_TRUE(spy.errors.empty());
    EXPECT_EQ(world.data().role.kvalue(), 70) << "the world credited the diamonds";
    syncRole();
    syncRole(); // the payment told or not, a later role does not take it back
    expectBothSides(500, 70, 3);
}

const PaymentCase kPaymentCases[] = {
    {"AnswerDropped", Kind::Drop},
    {"AnswerLaterThanTheTimeOut", Kind::Late},
    {"ClosedAfterTheWorldApplies", Kind::CloseAfter},
};
INSTANTIATE_TEST_SUITE_P(Faults, FaultRoadLedgerPaymentCases, ::testing::ValuesIn(kPaymentCases),
                         [](const ::testing::TestParamInfo<PaymentCase>& info) {
                             return std::string(info.param.name);
                         });

// A synced request waits behind another whose answer is dropped; the recharge shop takes its price (10) for coins
// bought behind it; the payment's role is pushed before the synced request goes out. The price stays taken on the
// client, the synced request's role leaves it out, and the world charges it once: the player pays for the coins.
TEST_F(FaultRoadLedgerTest, TheShopsPriceIsNotRefundedByARolePushedBeforeAQueuedRequestGoesOut) {
    order();
    const size_t since = game->requests().size();
    game->injectFault(HandlerGame::kFriendListCmdId, standin::Fault{Kind::Drop});
    handler->requestFriendList();
    ASSERT_TRUE(play([&] { return worldTook(HandlerGame::kFriendListCmdId, since); }));
    handler->requestLevelUp();
    ASSERT_TRUE(UserDB::getInstance()->chargeKValueForNext(10));
    handler->requestBuyCoin(2);
    ASSERT_TRUE(world.confirmPayment(*game, true));
    ASSERT_TRUE(play([&] { return spy.payments == 1; }));
    EXPECT_EQ(UserDB::getInstance()->getUserData()->getkValue(), 60) << "the diamonds, less the price taken";
    ASSERT_TRUE(play([&] { return spy.coinsBought == 1 && settled(); }));
    ASSERT_TRUE(spy.errors.empty());
    syncRole();
    expectBothSides(1500, 60, 3);
}

// The wardrobe's purchase raises the stars in the world; its drops are collected only after a synced request went
// up and was answered. The role that went up carried the stars, the answer does not show them twice, and collected
// they stay on both sides.
TEST_F(FaultRoadLedgerTest, APurchasesStarsCollectedAfterASyncedRequestAreKept) {
    gameui::writeScreenImages(resPath());
    shoptest::installContent(writablePath());
    TextDB::getInstance()->initData();
    world.edit([](standin::WorldData& data) { data.clothesPrices = {{2003, 200}}; });
    NewClothesScene* wardrobe = NewClothesScene::createGameScene();
    wardrobe->initSceneWithModel(nullptr, false);
    runScene(wardrobe->getScene());
    world.edit([](standin::WorldData& data) { data.role.set_star(8); }); // the purchase's five
    wardrobe->requestBuyEvent(2003);
    ASSERT_TRUE(play([&] { return spy.clothesReplies == 1 && settled(); }));
    ASSERT_FALSE(wardrobe->getFallCollects().empty());
    EXPECT_EQ(UserDB::getInstance()->getStar(), 3) << "not before the drops are collected";
    syncRole();
    EXPECT_EQ(world.data().role.star(), 8) << "the role that went up kept the purchase's stars";
    EXPECT_EQ(UserDB::getInstance()->getStar(), 3);
    advance(5.5); // the drops fall and are collected
    EXPECT_TRUE(wardrobe->getFallCollects().empty());
    syncRole();
    expectBothSides(300, 10, 8);
}

// The player picked up premium currency the server has not heard of; the shop takes the coins' price from it and the
// world, short of it, refuses the purchase. The game starts over at the login: the refused price comes back and the
// premium currency picked up is still the player's, then the next synced request takes it to the world.
TEST_F(FaultRoadLedgerTest, APurchaseTheServerRefusesDoesNotLoseTheGainsItHasNotHeardOf) {
    UserDB* user = UserDB::getInstance();
    // Stamina for 5 of the 10 at the shop's price, answered: 5 on both sides.
    ASSERT_TRUE(user->chargeKValueForNext(5));
    handler->requestBuyStamina(3);
    ASSERT_TRUE(play([&] { return settled(); }));
    ASSERT_EQ(world.data().role.kvalue(), 5);
    user->addKValue(5); // 10 on the client, 5 in the world
    ASSERT_TRUE(user->chargeKValueForNext(10));
    handler->requestBuyCoin(2);
    ASSERT_TRUE(play([&] { return !spy.errors.empty(); }));
    EXPECT_EQ(spy.errors, std::vector<int>{standin::GameWorld::kRefused});
    // The scene's answer to the refusal: start over at the login.
    Connection::getInstance()->cleanMessage();
    GameManager::getInstance()->resetGameData();
    spy.errors.clear();
    steps = Steps();
    logIn();
    EXPECT_EQ(user->getUserData()->getkValue(), 10) << "the world's 5 and the 5 picked up";
    syncRole();
    expectBothSides(500, 10, 3);
}

} // namespace
