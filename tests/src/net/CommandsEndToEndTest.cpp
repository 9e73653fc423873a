// The social, purchase, sign-in, activity and account commands end to end over loopback: the real connection
// and command client against the game-server stand-in answering from its world, after the login chain.

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/testing/EngineTest.h"
#include "proto/base.data.pb.h"
#include "proto/daySign.pb.h"
#include "proto/game.pb.h"
#include "src/app/GameManager.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/net/HandlerGame.h"
#include "src/store/ActivityDB.h"
#include "src/store/FriendDB.h"
#include "src/store/LoginDB.h"
#include "src/store/UserDB.h"
#include "src/store/VisitUserDB.h"
#include "src/task/TemporaryTaskManager.h"
#include "standin/GameWorld.h"
#include "tests/src/net/NetTestSupport.h"

using standin::GameServerStandIn;
using standin::GameWorld;

namespace {

// Keeps a copy of the last reply of each command and counts them all.
struct Replies : HandlerGame::Listener, HandlerGame::SysListener {
    template <class M> void keep(M* reply, M& into) {
        into = *reply;
        ++count;
    }
    void onLoginGWResp(protodata::LoginGWResponse*) override { ++count; }
    void onNotifyGWResp(protodata::NotifyGWResponse*) override { ++count; }
    void onLoginClientResp(protodata::LoginClientResponse*) override { ++count; }
    void onFirstLoadDataResp(protodata::FirstLoadDataResponse*) override { ++count; }
    void onRankResp(protodata::RankResponse* r) override { keep(r, rank); }
    void onFriendListResp(protodata::FriendListResponse*) override { ++count; }
    void onAddFriendResp(protodata::AddFriendResponse*) override { ++count; }
    void onEnterHouseResp(protodata::EnterHouseResponse*) override { ++count; }
    void onCleanGarbageResp(protodata::CleanGarbageResponse* r) override { keep(r, garbage); }
    void onGiftStaminaResp(protodata::GiftStaminaResponse* r) override { keep(r, gift); }
    void onMailsResp(protodata::MailsResponse* r) override { keep(r, mails); }
    void onMailGiftResp(protodata::MailGiftResponse*) override { ++count; }
    void onAddPraiseResp(protodata::LikePersonResponse* r) override { keep(r, like); }
    void onChangeSceneResp(protodata::ChangeSceneResponse*) override { ++count; }
    void onBuyCoinResp(protodata::BuyCoinResponse*) override { ++count; }
    void onBuyStaminaResp(protodata::BuyStaminaResponse*) override { ++count; }
    void onChangeNameResp(protodata::ChangeNameResponse*) override { ++count; }
    void onLevelUpResp(protodata::LevelUpResponse*) override { ++count; }
    void onReceiveRentResp(protodata::ReceiveRantResponse*) override { ++count; }
    void onBuyDiamondResp(protodata::BuyDiamondResponse* r) override { keep(r, order); }
    void onBuyDiamondStateResp(protodata::BuyDiamondStateResponse* r) override { keep(r, payment); }
    void onBuyFurnitureResp(protodata::BuyFurnitureResponse*) override { ++count; }
    void onReceivePackageResp(protodata::ReceivePackageResponse* r) override { keep(r, package); }
    void onBuyClothesResp(protodata::BuyClothesResponse* r) override { keep(r, clothes); }
    void onReductionDaySiginListDataResp(protodata::DaySignListResponse* r) override { keep(r, signList); }
    void onReductionSignRewardData(protodata::DaySignRewarResponse* r) override { keep(r, signReward); }
    void onDailyActivitiesDataPro(protodata::ActivitiesResponse*) override { ++count; }
    void onJoinActivitiesDataPro(protodata::JoinActivitiesResponse* r) override {
        keep(r, join);
        ++joins;
    }
    void onServerListResp(protodata::ServerListResponse* r) override { keep(r, servers); }
    void onLoginGatewayResp(protodata::LoginGatewayResponse* r) override { keep(r, gatewayLogin); }
    void onUserLoginResp(protodata::LoginResponse*) override { ++count; }
    void onGostUserDataResp(protodata::GostUserDataResponse*) override { ++count; }
    void onReductionGostUserDataResp(protodata::ReductionGostUserDataResponse* r) override { keep(r, guest); }
    void onBindAccountResp(protodata::BindAccountResponse* r) override { keep(r, bind); }
    void onErrorResp(protodata::ErrorResponse* error) override { errors.push_back(error->weberrortype()); }

    int count = 0;
    int joins = 0;
    std::vector<int> errors;
    protodata::RankResponse rank;
    protodata::CleanGarbageResponse garbage;
    protodata::GiftStaminaResponse gift;
    protodata::MailsResponse mails;
    protodata::LikePersonResponse like;
    protodata::BuyDiamondResponse order;
    protodata::BuyDiamondStateResponse payment;
    protodata::ReceivePackageResponse package;
    protodata::BuyClothesResponse clothes;
    protodata::DaySignListResponse signList;
    protodata::DaySignRewarResponse signReward;
    protodata::JoinActivitiesResponse join;
    protodata::ServerListResponse servers;
    protodata::LoginGatewayResponse gatewayLogin;
    protodata::ReductionGostUserDataResponse guest;
    protodata::BindAccountResponse bind;
};

std::vector<int> uids(const FriendDB::FriendList& list) {
    std::vector<int> out;
    for (const auto& record : list)
        out.push_back(record->uid());
    return out;
}

class CommandsEndToEndTest : public engine::testing::EngineTest {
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
        handler->registerListener(&replies);
        handler->registerSysListener(&replies);
        ClientInfoDB* info = ClientInfoDB::getInstance();
        info->setUserName("mira");
        info->setPassword("s3cret");
        info->setgwurl("127.0.0.1:" + std::to_string(gateway->server().port()));
        user = UserDB::getInstance();
    }
    void TearDown() override {
        handler->releaseListener(&replies);
        handler->releaseSysListener(&replies);
        EngineTest::TearDown();
        gateway.reset();
        game.reset();
    }
    // Pumps the connection, `dt` of scene time a pump (for the time-outs), until `done`.
    bool pumpUntil(const std::function<bool()>& done, float dt = 0.0f) {
        return waitUntil([&] {
            drainQueue();
            Connection::getInstance()->updateMe(dt);
            return done();
        });
    }
    // Sends `request` and pumps until one more reply (or an error) has arrived.
    bool exchange(const std::function<void()>& request) {
        const int before = replies.count;
        const size_t errorsBefore = replies.errors.size();
        request();
        return pumpUntil([&] { return replies.count > before || replies.errors.size() > errorsBefore; });
    }
    // Through the gateway chain to a first data load on the game server.
    void logIn() {
        handler->setLoginGWIps({});
        ASSERT_TRUE(exchange([this] { handler->requestLoginGW(); }));
        ASSERT_TRUE(exchange([this] { handler->requestNotifyGW(1); }));
        ASSERT_TRUE(exchange([this] { handler->requestLoginClient(); }));
        ASSERT_TRUE(exchange([this] { handler->requestFirstLoadData("Mira", "101,201", 1); }));
        ASSERT_TRUE(replies.errors.empty());
        ASSERT_EQ(user->getUserData()->getmoney(), 500);
    }

    GameWorld world;
    std::unique_ptr<GameServerStandIn> gateway;
    std::unique_ptr<GameServerStandIn> game;
    HandlerGame* handler = nullptr;
    UserDB* user = nullptr;
    Replies replies;
};

TEST_F(CommandsEndToEndTest, FriendsApartmentsAndMail) {
    logIn();
    UserData* record = user->getUserData();
    FriendDB* friends = FriendDB::getInstance();

    ASSERT_TRUE(exchange([this] { handler->requestFriendList(); }));
    EXPECT_EQ(uids(friends->getNpcFriendDataProVec()), std::vector<int>{7});
    EXPECT_EQ(uids(friends->getPlayerFriendDataProVec()), (std::vector<int>{1200, 1300}));
    EXPECT_NE(TemporaryTaskManager::getInstance()->getPlayerDataByUid(1300), nullptr);

    ASSERT_TRUE(exchange([this] { handler->requestRank(2, 0); }));
    EXPECT_EQ(replies.rank.pagetotal(), 2);
    ASSERT_EQ(replies.rank.rankdatas_size(), 1);
    EXPECT_EQ(replies.rank.rankdatas(0).uid(), 1300);

    ASSERT_TRUE(exchange([this] { handler->requestEnterHouse(1200, 31); }));
    VisitUserDB* visit = VisitUserDB::getInstance();
    EXPECT_EQ(visit->getCurHouseId(), 31);
    EXPECT_EQ(visit->getGarbageIdVec(), (std::vector<int>{1, 2}));
    EXPECT_EQ(visit->getPlayerData()->playname(), "Kit");

    // Garbage pays once.
    ASSERT_TRUE(exchange([this] { handler->requestCleanGarbage(1200, 31, 2); }));
    EXPECT_EQ(replies.garbage.issuccess(), 1);
    EXPECT_EQ(record->getmoney(), 505);
    ASSERT_TRUE(exchange([this] { handler->requestCleanGarbage(1200, 31, 2); }));
    EXPECT_EQ(replies.garbage.issuccess(), 0);
    EXPECT_EQ(record->getmoney(), 505);

    ASSERT_TRUE(exchange([this] { handler->requestGiftStamina(1200); }));
    EXPECT_EQ(replies.gift.issuccess(), 1);
    EXPECT_EQ(LoginDB::getInstance()->getgiftNum(), 2);
    ASSERT_TRUE(exchange([this] { handler->requestGiftStamina(1200); }));
    EXPECT_EQ(replies.gift.issuccess(), 0);

    ASSERT_TRUE(exchange([this] { handler->requestAddPraise(1200, 1, 31); }));
    EXPECT_EQ(replies.like.issuccess(), 1);
    EXPECT_EQ(replies.like.curpraisevalue(), 5);
    ASSERT_TRUE(exchange([this] { handler->requestAddPraise(1200, 1, 31); }));
    EXPECT_EQ(replies.like.failtype(), 1);

    // Receive-all on the first tab: mail 1's coins and mail 2's furniture, duplicates kept.
    ASSERT_TRUE(exchange([this] { handler->requestMails(); }));
    EXPECT_EQ(replies.mails.mails_size(), 4);
    const std::vector<int> furnitureBefore = user->getFurnitureHave();
    ASSERT_TRUE(exchange([this] { handler->requestMailGift(-2, 1); }));
    EXPECT_EQ(record->getmoney(), 605);
    std::vector<int> expected = furnitureBefore;
    expected.insert(expected.end(), {7, 7});
    EXPECT_EQ(user->getFurnitureHave(), expected);

    // Ending a friendship, then a new character friend.
    ASSERT_TRUE(exchange([this] { handler->requestAddFriend(1300, 0, 0); }));
    ASSERT_TRUE(exchange([this] { handler->requestFriendList(); }));
    EXPECT_EQ(uids(friends->getPlayerFriendDataProVec()), std::vector<int>{1200});
    ASSERT_TRUE(exchange([this] { handler->requestAddFriend(8, 2, 0); }));
    EXPECT_EQ(uids(friends->getNpcFriendDataProVec()), (std::vector<int>{7, 8}));
    EXPECT_TRUE(replies.errors.empty());
}

TEST_F(CommandsEndToEndTest, PurchasesAndThePaymentPush) {
    logIn();
    UserData* record = user->getUserData();
    record->setstamina(20);

    // Coins for premium currency: the world's role pays; only the two values come back.
    ASSERT_TRUE(exchange([this] { handler->requestBuyCoin(2); }));
    EXPECT_EQ(record->getkValue(), 0);
    EXPECT_EQ(record->getmoney(), 1500);
    // With nothing left to pay, refused: an error for the scenes, and the record stays.
    ASSERT_TRUE(exchange([this] { handler->requestBuyCoin(2); }));
    EXPECT_EQ(replies.errors, std::vector<int>{GameWorld::kRefused});
    EXPECT_EQ(record->getmoney(), 1500);
    Connection::getInstance()->cleanMessage();
    replies.errors.clear();

    // Premium currency for money: the order, then the platform's word pushed as 13025.
    ASSERT_TRUE(exchange([this] { handler->requestBuyDiamond(1); }));
    EXPECT_EQ(replies.order.orderid(), "order-1");
    EXPECT_EQ(replies.order.actid(), 2);
    GameManager::getInstance()->setPayKey(true); // as the recharge shop does before paying
    ASSERT_TRUE(exchange([this] { ASSERT_TRUE(world.confirmPayment(*game, true)); }));
    EXPECT_EQ(replies.payment.issuccess(), 1);
    EXPECT_EQ(record->getkValue(), 60);
    EXPECT_FALSE(GameManager::getInstance()->getPayKey());

    ASSERT_TRUE(exchange([this] { handler->requestReceivePackage("GROVE-2026"); }));
    EXPECT_EQ(replies.package.issuccess(), 1);
    EXPECT_EQ(replies.package.rewards().money(), 200);
    ASSERT_TRUE(exchange([this] { handler->requestReceivePackage("GROVE-2026"); }));
    EXPECT_EQ(replies.package.issuccess(), 0);

    ASSERT_TRUE(exchange([this] { handler->requestBuyClothes({501}); }));
    EXPECT_EQ(replies.clothes.issuccess(), 1);
    EXPECT_EQ(replies.clothes.clothes(), "501");

    // Furniture: the world charges its catalogue's price, and refuses a purchase it cannot make whole (an id it
    // does not sell beside one owned already).
    world.edit([](standin::WorldData& data) { data.furniturePrices[9] = {50, 0}; });
    const int coins = record->getmoney();
    ASSERT_TRUE(exchange([this] { handler->requestBuyFurniture({9}, {9}); }));
    EXPECT_EQ(record->getfurnitureOwned(), "9");
    EXPECT_EQ(record->getmoney(), coins - 50);
    EXPECT_TRUE(replies.errors.empty());
    ASSERT_TRUE(exchange([this] { handler->requestBuyFurniture({9, 77}, {9, 77}); }));
    EXPECT_FALSE(replies.errors.empty());
    EXPECT_EQ(world.data().role.furnitureowned(), "9");
    EXPECT_EQ(world.data().role.money(), coins - 50);
}

// A purchase the world applied but whose answer never came (the session closed after it, or the answer was
// held past the time-out) is resent under its old number and answered from the stand-in's store: charged once.
// The stand-in echoes each request's number.
TEST_F(CommandsEndToEndTest, AResentPurchaseIsAppliedOnce) {
    struct Case {
        const char* name;
        standin::Fault::Kind fault;
    };
    const Case cases[] = {
        {"closed after the world applied it", standin::Fault::Kind::CloseAfter},
        {"its answer dropped", standin::Fault::Kind::Drop},
        {"its answer late, ahead of the resend's", standin::Fault::Kind::Late},
    };
    const protodata::RoleData start = world.data().role;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        replies.errors.clear(); // the last case's
        world.edit([&start](standin::WorldData& data) { data.role = start; });
        logIn();
        game->injectFault(HandlerGame::kBuyClothesCmdId, standin::Fault{c.fault});
        const int before = replies.count;
        handler->requestBuyClothes({501});
        ASSERT_TRUE(pumpUntil([&] { return !replies.errors.empty(); }, 0.02f));
        EXPECT_EQ(replies.count, before);
        EXPECT_EQ(world.data().role.money(), 400) << "applied by the world before the fault";
        Connection::getInstance()->reTry(true);
        ASSERT_TRUE(pumpUntil([&] { return replies.count > before; }));
        EXPECT_EQ(replies.count, before + 1);
        EXPECT_EQ(replies.clothes.issuccess(), 1);
        EXPECT_EQ(replies.clothes.money(), 400);
        EXPECT_EQ(world.data().role.money(), 400) << "not charged twice";
        const std::vector<standin::ReceivedRequest> requests = game->requests();
        ASSERT_GE(requests.size(), 2u);
        EXPECT_EQ(requests.back().cmdIndex, requests[requests.size() - 2].cmdIndex);
        const std::vector<standin::SentReply> sent = game->replies();
        EXPECT_TRUE(sent.back().replayed);
        EXPECT_EQ(Connection::getInstance()->getQueueSize(), 0u);
    }
}

// Each answer carries the number of the request it answers, so the connection takes every one of them.
TEST_F(CommandsEndToEndTest, AnswersEchoTheRequestNumber) {
    logIn();
    ASSERT_TRUE(exchange([this] { handler->requestBuyClothes({501}); }));
    EXPECT_FALSE(log().contains("answers no request in flight")) << log().text();
    EXPECT_GE(game->requests().back().cmdIndex, 4);
}

// While a request waits for its answer the player picks up a coin and experience that ends a level (then a little
// more): neither is in the role the request carried nor in the amounts its answer writes. The client shows the
// answer's amounts with both gains on top, counted once, also when the answer is late or answers a resend and when
// the answer carries a gain of its own; the next synced request takes them to the world.
TEST_F(CommandsEndToEndTest, GainsWhileARequestWaitsOutliveItsAnswer) {
    using Kind = standin::Fault::Kind;
    struct Case {
        const char* name;
        int cmdId;
        void (*send)(HandlerGame*);
        int answerCoins; // what the answer itself adds to the world's coins
        bool faulted;
        Kind fault;
    };
    const auto levelUp = [](HandlerGame* h) { h->requestLevelUp(); };
    const auto buyCoins = [](HandlerGame* h) { h->requestBuyCoin(2); };
    const auto signIn = [](HandlerGame* h) { h->requestSignRewardData(); };
    const Case cases[] = {
        {"a synced request (level-up)", HandlerGame::kLevelUpCmdId, levelUp, 0, false, Kind::Drop},
        {"a synced request, its answer late", HandlerGame::kLevelUpCmdId, levelUp, 0, true, Kind::Late},
        {"a synced request resent after the session closed", HandlerGame::kLevelUpCmdId, levelUp, 0, true,
         Kind::CloseAfter},
        {"coins bought (two amounts written)", HandlerGame::kBuyCoinCmdId, buyCoins, 1000, false, Kind::Drop},
        {"coins bought, the answer dropped and resent", HandlerGame::kBuyCoinCmdId, buyCoins, 1000, true, Kind::Drop},
        {"the sign-in reward (a whole role with the reward)", HandlerGame::kSignRewardCmdId, signIn, 400, false,
         Kind::Drop},
        {"the sign-in reward, its answer late", HandlerGame::kSignRewardCmdId, signIn, 400, true, Kind::Late},
    };
    constexpr int kCoin = 7;
    constexpr int kMoreExp = 10;
    const standin::WorldData start = world.data();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        replies.errors.clear();
        world.edit([&start](standin::WorldData& data) {
            data.role = start.role;
            data.signedToday = start.signedToday;
        });
        logIn();
        UserData* record = user->getUserData();
        ASSERT_EQ(record->getlevel(), 1);
        const int coins = world.data().role.money();
        const int toLevel = record->getmax_exp() - record->getexp();
        if (c.faulted)
            game->injectFault(c.cmdId, standin::Fault{c.fault});
        const int before = replies.count;
        c.send(handler);
        Connection::getInstance()->updateMe(0.0f); // out on the socket: its role, if any, was read before the gains
        user->addMoney(kCoin);
        user->addExp(toLevel);
        user->addExp(kMoreExp);
        if (c.faulted) {
            ASSERT_TRUE(pumpUntil([&] { return !replies.errors.empty(); }, 0.02f));
            Connection::getInstance()->reTry(true);
        }
        ASSERT_TRUE(pumpUntil([&] { return replies.count > before; }));
        if (c.faulted && c.fault == Kind::Late) {
            // The resend's answer follows the late one; it answers nothing (a later request of the same command
            // would take it for its own).
            ASSERT_TRUE(pumpUntil([&] { return log().contains("answers no request in flight"); }));
        }
        EXPECT_EQ(world.data().role.money(), coins + c.answerCoins) << "applied once; the coin not heard of yet";
        EXPECT_EQ(record->getmoney(), coins + c.answerCoins + kCoin) << "the answer's coins and the one picked up";
        EXPECT_EQ(record->getlevel(), 2) << "the level ended while the request waited";
        EXPECT_EQ(record->getexp(), kMoreExp);
        EXPECT_EQ(record->getmax_exp(), UserDB::maxExpOf(2));

        ASSERT_TRUE(exchange([this] { handler->requestLevelUp(); }));
        const protodata::RoleData role = world.data().role;
        EXPECT_EQ(role.money(), coins + c.answerCoins + kCoin) << "the next synced request took the coin up";
        EXPECT_EQ(record->getmoney(), role.money());
        EXPECT_EQ(record->getkValue(), role.kvalue());
        EXPECT_EQ(role.level(), 2);
        EXPECT_EQ(role.exp(), kMoreExp);
        EXPECT_EQ(record->getlevel(), 2);
        EXPECT_EQ(Connection::getInstance()->getQueueSize(), 0u);
    }
}

// Two requests wait, the second queued behind the first, when the player picks up a coin: both answers write
// roles without it, and each keeps it over its own; it is counted once.
TEST_F(CommandsEndToEndTest, ACoinPickedUpBehindTwoWaitingRequestsIsCountedOnce) {
    logIn();
    UserData* record = user->getUserData();
    const int coins = record->getmoney();
    const int before = replies.count;
    handler->requestLevelUp();
    handler->requestReceiveRent();
    user->addMoney(7);
    ASSERT_TRUE(pumpUntil([&] { return replies.count > before + 1 || !replies.errors.empty(); }));
    ASSERT_TRUE(replies.errors.empty());
    const int rent = world.data().rent;
    EXPECT_EQ(record->getmoney(), coins + rent + 7);
    ASSERT_TRUE(exchange([this] { handler->requestLevelUp(); }));
    EXPECT_EQ(world.data().role.money(), coins + rent + 7);
    EXPECT_EQ(record->getmoney(), world.data().role.money());
}

// The player picks up coins and premium currency and gains experience that ends a level (then a little more) after
// the last synced request, then sends a request that carries no role. Its answer writes the server's amounts,
// which have not heard of the gains: the client keeps them on top, counted once, and the next synced request takes
// them to the world. Changes the server makes as well are not counted again: a gift code's reward granted on its
// answer, a price the recharge shop took before the purchase.
TEST_F(CommandsEndToEndTest, GainsBeforeARequestWithoutTheRoleOutliveItsAnswer) {
    using Self = std::remove_pointer_t<decltype(this)>;
    struct Case {
        const char* name;
        bool (*play)(Self&); // after the gains: the request and its answer
    };
    const Case cases[] = {
        {"coins bought (coins and premium currency written)",
         [](Self& t) { return t.exchange([&t] { t.handler->requestBuyCoin(2); }); }},
        {"stamina bought (premium currency written)",
         [](Self& t) { return t.exchange([&t] { t.handler->requestBuyStamina(3); }); }},
        {"the sign-in reward (a whole role)",
         [](Self& t) { return t.exchange([&t] { t.handler->requestSignRewardData(); }); }},
        {"a new name (a whole role)",
         [](Self& t) { return t.exchange([&t] { t.handler->requestChangeName("Nora"); }); }},
        {"the payment state pushed unasked (a whole role)",
         [](Self& t) {
             GameManager::getInstance()->setPayKey(true);
             return t.exchange([&t] { t.handler->requestBuyDiamond(1); }) &&
                    t.exchange([&t] { ASSERT_TRUE(t.world.confirmPayment(*t.game, true)); }) &&
                    t.replies.payment.issuccess() == 1;
         }},
        {"the recharge shop's price taken, then stamina bought",
         [](Self& t) {
             if (!t.user->chargeKValueForNext(5))
                 return false;
             return t.exchange([&t] { t.handler->requestBuyStamina(3); });
         }},
        {"a gift code's reward granted, then the sign-in reward",
         [](Self& t) {
             return t.exchange([&t] { t.handler->requestReceivePackage("GROVE-2026"); }) &&
                    t.replies.package.issuccess() == 1 && t.exchange([&t] { t.handler->requestSignRewardData(); });
         }},
    };
    constexpr int kCoin = 7;
    constexpr int kKValue = 2;
    constexpr int kMoreExp = 10;
    const standin::WorldData start = world.data();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        replies = Replies();
        world.edit([&start](standin::WorldData& data) {
            data.role = start.role;
            data.signedToday = start.signedToday;
            data.giftCodes = start.giftCodes;
            data.pendingOrders = start.pendingOrders;
        });
        logIn();
        ASSERT_TRUE(exchange([this] { handler->requestLevelUp(); })); // the last synced request
        UserData* record = user->getUserData();
        ASSERT_EQ(record->getlevel(), 1);
        user->addMoney(kCoin);
        user->addKValue(kKValue);
        user->addExp(record->getmax_exp() - record->getexp());
        user->addExp(kMoreExp);
        ASSERT_TRUE(c.play(*this));
        ASSERT_TRUE(replies.errors.empty());

        const protodata::RoleData before = world.data().role;
        EXPECT_EQ(record->getmoney(), before.money() + kCoin) << "the world's coins and the ones picked up";
        EXPECT_EQ(record->getkValue(), before.kvalue() + kKValue);
        EXPECT_EQ(before.level(), 1) << "the world has not heard of the level yet";
        EXPECT_EQ(record->getlevel(), 2);
        EXPECT_EQ(record->getexp(), kMoreExp);
        EXPECT_EQ(record->getmax_exp(), UserDB::maxExpOf(2));

        ASSERT_TRUE(exchange([this] { handler->requestLevelUp(); }));
        const protodata::RoleData after = world.data().role;
        EXPECT_EQ(after.money(), before.money() + kCoin) << "the next synced request took the gains up";
        EXPECT_EQ(after.kvalue(), before.kvalue() + kKValue);
        EXPECT_EQ(after.level(), 2);
        EXPECT_EQ(after.exp(), kMoreExp);
        EXPECT_EQ(record->getmoney(), after.money());
        EXPECT_EQ(record->getkValue(), after.kvalue());
        EXPECT_EQ(record->getlevel(), 2);
        EXPECT_EQ(Connection::getInstance()->getQueueSize(), 0u);
    }
}

// A gift code's reward is granted on its answer while a synced request and the sign-in wait behind it. The synced
// request reads its role when it goes out, after the reward: the world keeps the code's coins, and the sign-in's
// answer has them.
TEST_F(CommandsEndToEndTest, AGiftGrantedAheadOfASyncedRequestReachesTheWorldWithIt) {
    logIn();
    UserData* record = user->getUserData();
    const int coins = record->getmoney();
    const int before = replies.count;
    handler->requestReceivePackage("GROVE-2026");
    handler->requestLevelUp();
    handler->requestSignRewardData();
    ASSERT_TRUE(pumpUntil([&] { return replies.count > before + 2 || !replies.errors.empty(); }));
    ASSERT_TRUE(replies.errors.empty());
    ASSERT_EQ(replies.package.issuccess(), 1);
    ASSERT_EQ(replies.signReward.daysignrewardstate(), 1);
    EXPECT_EQ(world.data().role.money(), coins + 200 + 400) << "the gift code's and the sign-in's coins";
    EXPECT_EQ(record->getmoney(), world.data().role.money());
    EXPECT_EQ(record->getkValue(), world.data().role.kvalue());
}

// A synced request is queued while a purchase waits for its answer, before the player does anything else. The
// server takes the synced request's role whole, so that role must hold what the purchase did: its price and what it
// gave, each once, on the client and in the world. A price the recharge shop takes on the client for a purchase
// queued behind the synced request stays out of its role: the world charges it once, with that purchase.
TEST_F(CommandsEndToEndTest, ASyncedRequestQueuedBehindAPurchaseKeepsWhatThePurchaseDid) {
    struct Case {
        const char* name;
        void (*queue)(HandlerGame*, UserDB*); // the purchase, the synced request behind it, and what follows
        int money;                            // the world's coins after all, from the start
        int kValue;                           // its premium currency
        int answers;
    };
    const Case cases[] = {
        {"a table bought, then a level-up",
         [](HandlerGame* h, UserDB*) {
             h->requestBuyFurniture({1}, {});
             h->requestLevelUp();
         },
         -120, 0, 2},
        {"coins bought, then a level-up",
         [](HandlerGame* h, UserDB*) {
             h->requestBuyCoin(2);
             h->requestLevelUp();
         },
         1000, -10, 2},
        {"coins bought, a level-up, then stamina bought at the shop's price",
         [](HandlerGame* h, UserDB* u) {
             h->requestBuyCoin(2);
             h->requestLevelUp();
             ASSERT_TRUE(u->chargeKValueForNext(5));
             h->requestBuyStamina(3);
         },
         1000, -15, 3},
    };
    const standin::WorldData start = world.data();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        replies = Replies();
        world.edit([&start](standin::WorldData& data) {
            data.role = start.role;
            data.role.set_kvalue(100);
        });
        logIn();
        const protodata::RoleData first = world.data().role;
        const int before = replies.count;
        c.queue(handler, user);
        ASSERT_TRUE(pumpUntil([&] { return replies.count >= before + c.answers || !replies.errors.empty(); }));
        ASSERT_TRUE(replies.errors.empty());
        const protodata::RoleData role = world.data().role;
        EXPECT_EQ(role.money(), first.money() + c.money);
        EXPECT_EQ(role.kvalue(), first.kvalue() + c.kValue);
        UserData* record = user->getUserData();
        EXPECT_EQ(record->getmoney(), role.money());
        EXPECT_EQ(record->getkValue(), role.kvalue());
        const bool ownsTable = ("," + role.furnitureowned() + ",").find(",1,") != std::string::npos;
        EXPECT_EQ(ownsTable, c.money == -120) << role.furnitureowned();
        EXPECT_EQ(Connection::getInstance()->getQueueSize(), 0u);
    }
}

// The first of two requests of one command is answered, and a copy of its answer comes again just ahead of the
// second's. The copy carries the first request's number: it answers nothing, and the second request takes its own
// answer, so the client holds both purchases as the world made them.
TEST_F(CommandsEndToEndTest, AnEarlierAnswerRepeatedLateAnswersNoLaterRequest) {
    struct Case {
        const char* name;
        int cmdId;
        void (*first)(HandlerGame*);
        void (*second)(HandlerGame*);
    };
    const Case cases[] = {
        {"two tops bought", HandlerGame::kBuyClothesCmdId, [](HandlerGame* h) { h->requestBuyClothes({501}); },
         [](HandlerGame* h) { h->requestBuyClothes({502}); }},
        {"stamina bought twice", HandlerGame::kBuyStaminaCmdId, [](HandlerGame* h) { h->requestBuyStamina(3); },
         [](HandlerGame* h) { h->requestBuyStamina(3); }},
    };
    const standin::WorldData start = world.data();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        replies = Replies();
        world.edit([&start](standin::WorldData& data) { data.role = start.role; });
        logIn();
        game->injectFault(c.cmdId, standin::Fault{standin::Fault::Kind::CopyLater});
        ASSERT_TRUE(exchange([&] { c.first(handler); }));
        const int before = replies.count;
        log().clear();
        c.second(handler);
        ASSERT_TRUE(pumpUntil([&] {
            return (replies.count > before && log().contains("answers no request in flight")) ||
                   !replies.errors.empty();
        }));
        ASSERT_TRUE(replies.errors.empty());
        EXPECT_EQ(replies.count, before + 1);
        const protodata::RoleData role = world.data().role;
        UserData* record = user->getUserData();
        if (c.cmdId == HandlerGame::kBuyClothesCmdId) {
            EXPECT_EQ(replies.clothes.clothes(), "501,502");
            EXPECT_EQ(replies.clothes.money(), role.money());
            EXPECT_EQ(role.money(), start.role.money() - 400);
        } else {
            EXPECT_EQ(role.kvalue(), start.role.kvalue() - 10);
            EXPECT_EQ(record->getkValue(), role.kvalue());
            EXPECT_EQ(record->getstamina(), role.stamina());
        }
        EXPECT_EQ(Connection::getInstance()->getQueueSize(), 0u);
    }
}

TEST_F(CommandsEndToEndTest, SignInAndActivities) {
    logIn();
    UserData* record = user->getUserData();

    ASSERT_TRUE(exchange([this] { handler->requestDaySiginListData(); }));
    EXPECT_EQ(replies.signList.signday(), 3);
    EXPECT_EQ(replies.signList.daysignrewardlist_size(), 28);

    ASSERT_TRUE(exchange([this] { handler->requestSignRewardData(); }));
    EXPECT_EQ(replies.signReward.daysignrewardstate(), 1);
    EXPECT_EQ(record->getmoney(), 900); // cell 3 pays 400 coins
    // A second claim is answered as the first was, and pays nothing again; the role is written all the same.
    record->setmoney(1);
    ASSERT_TRUE(exchange([this] { handler->requestSignRewardData(); }));
    EXPECT_EQ(replies.signReward.daysignrewardstate(), 1);
    EXPECT_EQ(record->getmoney(), 900);
    EXPECT_EQ(world.data().role.money(), 900);

    ActivityDB* activities = ActivityDB::getInstance();
    ASSERT_TRUE(exchange([activities] { activities->requestActtivityData(); }));
    ASSERT_EQ(activities->getActiviesDataVec().size(), 2u);
    EXPECT_EQ(activities->getActivitiesIdByTaskId(1001), 1);

    ASSERT_TRUE(exchange([this] { handler->requestJoinActivities(1, 1); }));
    EXPECT_EQ(replies.join.issuccess(), 1);
    EXPECT_EQ(activities->getActiviesDataVec()[0].actstate(), 2);
    ASSERT_TRUE(exchange([this] { handler->requestJoinActivities(1, 2); }));
    EXPECT_EQ(activities->getActiviesDataVec()[0].actstate(), 3);
    EXPECT_EQ(replies.join.rewards().money(), 50);
    ASSERT_TRUE(exchange([this] { handler->requestJoinActivities(9, 1); }));
    EXPECT_EQ(replies.join.issuccess(), 0);
    EXPECT_EQ(activities->getActiviesDataVec().size(), 2u);
    EXPECT_TRUE(replies.errors.empty());
}

// The world pays a handed-in activity task into its role and the next request uploads the client's role whole.
// The client grants the reward too, so it outlives that upload on both sides; a second hand-in is refused and
// grants nothing more.
TEST_F(CommandsEndToEndTest, AHandedInActivitysRewardOutlivesTheNextSyncedRequest) {
    world.edit([](standin::WorldData& data) {
        data.activityReward.set_money(50);
        data.activityReward.set_diamond(4);
        data.activityReward.set_exp(3);
        data.activityReward.add_decorative(502);
        data.activityReward.add_furniture(9);
    });
    logIn();
    UserData* record = user->getUserData();
    ASSERT_TRUE(exchange([] { ActivityDB::getInstance()->requestActtivityData(); }));
    ASSERT_TRUE(exchange([this] { handler->requestJoinActivities(1, 1); }));
    const int money = record->getmoney();
    const int kValue = record->getkValue();
    const int exp = record->getexp();
    const int level = record->getlevel();
    ASSERT_FALSE(user->checkHasOwndClothes(502));

    ASSERT_TRUE(exchange([this] { handler->requestJoinActivities(1, 2); }));
    EXPECT_EQ(replies.join.issuccess(), 1);
    EXPECT_EQ(ActivityDB::getInstance()->getActiviesDataVec()[0].actstate(), 3);
    EXPECT_EQ(record->getmoney(), money + 50);
    EXPECT_EQ(record->getkValue(), kValue + 4);
    EXPECT_TRUE(user->checkHasOwndClothes(502));
    ASSERT_TRUE(exchange([this] { handler->requestJoinActivities(1, 2); }));
    EXPECT_EQ(replies.join.issuccess(), 0);
    EXPECT_EQ(record->getmoney(), money + 50);

    ASSERT_TRUE(exchange([this] { handler->requestChangeScene(); }));
    const protodata::RoleData kept = world.data().role;
    EXPECT_EQ(kept.money(), money + 50);
    EXPECT_EQ(kept.kvalue(), kValue + 4);
    EXPECT_EQ(kept.level(), level);
    EXPECT_EQ(kept.exp(), exp + 3);
    EXPECT_NE(("," + kept.clothesowned() + ",").find(",502,"), std::string::npos) << kept.clothesowned();
    EXPECT_NE(("," + kept.furnitureowned() + ",").find(",9,"), std::string::npos) << kept.furnitureowned();
    EXPECT_EQ(record->getmoney(), kept.money());
    EXPECT_EQ(record->getkValue(), kept.kvalue());
    EXPECT_EQ(record->getexp(), kept.exp());
    EXPECT_EQ(record->getclothesOwned(), kept.clothesowned());
    EXPECT_EQ(record->getfurnitureOwned(), kept.furnitureowned());
    EXPECT_TRUE(replies.errors.empty());
}

// Whatever the network does to a hand-in's answer, its reward is granted once on both sides: a copy of the answer
// (at once, or ahead of the next answer) answers no request in flight, and a hand-in whose session closed after
// the world paid, or whose answer was lost to the time-out, is resent and answered from the server's store.
TEST_F(CommandsEndToEndTest, AHandInsRewardIsGrantedOnceWhateverTheNetworkDoesToItsAnswer) {
    struct Case {
        const char* name;
        standin::Fault::Kind fault;
        bool lost; // the answer never arrives: resent
    };
    const Case cases[] = {
        {"the answer twice", standin::Fault::Kind::Twice, false},
        {"a copy ahead of the next answer", standin::Fault::Kind::CopyLater, false},
        {"closed after the world paid", standin::Fault::Kind::CloseAfter, true},
        {"the answer dropped", standin::Fault::Kind::Drop, true},
    };
    const standin::WorldData start = world.data();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        replies = Replies();
        world.edit([&start](standin::WorldData& data) {
            data.role = start.role;
            data.activities = start.activities;
        });
        logIn();
        ASSERT_TRUE(exchange([] { ActivityDB::getInstance()->requestActtivityData(); }));
        ASSERT_TRUE(exchange([this] { handler->requestJoinActivities(1, 1); }));
        const int money = user->getUserData()->getmoney();
        const int joins = replies.joins;
        game->injectFault(HandlerGame::kJoinActivitiesCmdId, standin::Fault{c.fault});
        handler->requestJoinActivities(1, 2);
        ASSERT_TRUE(pumpUntil([&] { return replies.joins > joins || !replies.errors.empty(); }, 0.02f));
        ASSERT_EQ(replies.errors.empty(), !c.lost);
        if (c.lost) {
            // The network alert's retry.
            Connection::getInstance()->reTry(true);
            ASSERT_TRUE(pumpUntil([&] { return replies.joins > joins; }));
            const std::vector<standin::SentReply> sent = game->replies();
            ASSERT_FALSE(sent.empty());
            EXPECT_TRUE(sent.back().cmdId == HandlerGame::kJoinActivitiesCmdId && sent.back().replayed)
                << "answered from the store";
        }
        ASSERT_TRUE(exchange([this] { handler->requestChangeScene(); }));
        drainQueue();
        EXPECT_EQ(replies.joins, joins + 1) << "the listeners heard one answer";
        EXPECT_EQ(replies.join.issuccess(), 1);
        EXPECT_EQ(world.data().role.money(), money + 50);
        EXPECT_EQ(user->getUserData()->getmoney(), money + 50);
        EXPECT_EQ(Connection::getInstance()->getQueueSize(), 0u);
    }
}

// A location's visitor comes with every change of scene into it, and none with a change elsewhere: the client then
// holds an empty visitor record, and the visitor met stays known as a temporary person.
TEST_F(CommandsEndToEndTest, AVisitorComesWithEveryChangeIntoItsLocation) {
    static constexpr int kBar = 173;
    static constexpr int kVisitor = 9;
    world.edit([](standin::WorldData& data) {
        protodata::VisitorPeople& visitor = data.visitors[kBar];
        visitor.mutable_player()->set_uid(kVisitor);
        visitor.mutable_player()->set_playname("Cleo");
        visitor.set_playertype(4);
    });
    logIn();
    const struct {
        const char* name;
        int location;
        int uid;
        int playerType;
    } cases[] = {
        {"into the visitor's location", kBar, kVisitor, 4},
        {"elsewhere", 131, 0, 0},
        {"back into it", kBar, kVisitor, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        user->setCurLocation(c.location);
        ASSERT_TRUE(exchange([this] { handler->requestChangeScene(); }));
        EXPECT_EQ(world.data().role.cur_scene_id(), c.location);
        const protodata::VisitorPeople* visitor = user->getvisitorPeople();
        ASSERT_NE(visitor, nullptr);
        EXPECT_EQ(visitor->player().uid(), c.uid);
        EXPECT_EQ(visitor->playertype(), c.playerType);
        const protodata::PlayerDataPro* met = TemporaryTaskManager::getInstance()->getPlayerDataByUid(kVisitor);
        ASSERT_NE(met, nullptr);
        EXPECT_EQ(met->playname(), "Cleo");
    }
    EXPECT_TRUE(replies.errors.empty());
}

// Today's reward taken, a later login today finds it taken; the next day the calendar moves on one cell and pays
// again.
TEST_F(CommandsEndToEndTest, TheNextDaysSignIn) {
    world.edit([](standin::WorldData& data) { data.firstLoadSignState = 0; });
    logIn();
    UserData* record = user->getUserData();
    ASSERT_TRUE(exchange([this] { handler->requestSignRewardData(); }));
    EXPECT_EQ(replies.signReward.daysignrewardstate(), 1);
    EXPECT_EQ(world.data().firstLoadSignState, 1) << "a later login today finds the reward taken";

    const int clock = world.data().clock;
    world.nextDay();
    EXPECT_EQ(world.data().firstLoadSignState, 0);
    EXPECT_GE(world.data().clock, clock + 24 * 3600);
    ASSERT_TRUE(exchange([this] { handler->requestDaySiginListData(); }));
    EXPECT_EQ(replies.signList.signday(), 4);
    ASSERT_TRUE(exchange([this] { handler->requestSignRewardData(); }));
    EXPECT_EQ(replies.signReward.daysignrewardstate(), 1);
    EXPECT_EQ(record->getmoney(), 1400); // cells 3 and 4 pay 400 and 500 coins
    EXPECT_TRUE(replies.errors.empty());
}

// A returning player's gateway login names the server the last server choice told the gateway of.
TEST_F(CommandsEndToEndTest, TheGatewayRemembersTheServerChosen) {
    world.edit([](standin::WorldData& data) { data.serverIdBefore = 0; });
    ClientInfoDB* info = ClientInfoDB::getInstance();
    handler->setLoginGWIps({});
    ASSERT_TRUE(exchange([this] { handler->requestLoginGW(); }));
    EXPECT_EQ(info->getserverIdBefore(), 0) << "a new account has used no server";
    ASSERT_TRUE(exchange([this] { handler->requestNotifyGW(2); }));
    ASSERT_TRUE(exchange([this] { handler->requestLoginGW(); }));
    EXPECT_EQ(info->getserverIdBefore(), 2);
    EXPECT_TRUE(replies.errors.empty());
}

// The older account layer, which nothing in ordinary play sends, still works against the world.
TEST_F(CommandsEndToEndTest, TheAccountLayer) {
    const std::string gatewayUrl = "ws://127.0.0.1:" + std::to_string(gateway->server().port());
    handler->setLoginUrl(gatewayUrl);
    ASSERT_TRUE(exchange([this] { handler->requestServerList(1, "chan", "1"); }));
    EXPECT_EQ(replies.servers.servers_size(), 2);

    protodata::ClientInfo info;
    info.set_username("mira");
    info.set_password("s3cret");
    ASSERT_TRUE(exchange([this, &info] { handler->requestLoginGateway(info, 1); }));
    EXPECT_EQ(replies.gatewayLogin.isverify(), 1);
    EXPECT_FALSE(handler->getisLoginUrl());

    // The user login goes to the gateway while the flag is on; its token then opens the game server.
    handler->setisLoginUrl(true);
    ASSERT_TRUE(exchange([this] { handler->requestUserLogin("mira", "s3cret", "", "", 0); }));
    EXPECT_EQ(LoginDB::getInstance()->getchatId(), "chat-1001");
    EXPECT_EQ(LoginDB::getInstance()->getlevelRuleDataVec().size(), 9u) << "the fans levels F to SSS";
    handler->setServerUrl("127.0.0.1", game->server().port());
    ASSERT_TRUE(exchange([this] { handler->requestGostUserData("guest-1"); }));
    ASSERT_TRUE(exchange([this] { handler->requestReductionGostUserData(); }));
    EXPECT_EQ(replies.guest.rolegost(), "guest-1");
    ASSERT_TRUE(exchange([this] { handler->requestBindAccount("other-1001", "other-2"); }));
    EXPECT_EQ(replies.bind.issuccess(), 1);
    EXPECT_EQ(replies.bind.newotherid(), "other-2");
    EXPECT_TRUE(replies.errors.empty());
    EXPECT_EQ(world.data().otherId, "other-2");
}

} // namespace

// The platform confirms a payment while the player has no session open: the world credits it then and tells the
// player after the next login's first load, with the role; the client's premium currency is the world's.
TEST_F(CommandsEndToEndTest, APaymentConfirmedWithNoSessionOpenIsToldAtTheNextLogin) {
    logIn();
    const int before = world.data().role.kvalue();
    ASSERT_EQ(user->getUserData()->getkValue(), before);
    ASSERT_TRUE(exchange([this] { handler->requestBuyDiamond(1); }));
    GameManager::getInstance()->setPayKey(true);
    // The client reconnects after the close: refused until the payment is confirmed, so no session is open then.
    game->server().setAccept(loopback::LoopbackWsServer::Accept::Refuse);
    game->closeAll();
    ASSERT_TRUE(pumpUntil([&] { return !replies.errors.empty() && game->server().openSessions() == 0; }));
    ASSERT_TRUE(world.confirmPayment(*game, true));
    game->server().setAccept(loopback::LoopbackWsServer::Accept::Normal);
    EXPECT_EQ(world.data().role.kvalue(), before + 60);
    EXPECT_EQ(user->getUserData()->getkValue(), before) << "nobody was told yet";

    Connection::getInstance()->cleanMessage(); // the player starts over
    replies.errors.clear();
    logIn();
    ASSERT_TRUE(pumpUntil([&] { return replies.payment.issuccess() == 1; }));
    EXPECT_EQ(user->getUserData()->getkValue(), before + 60);
    EXPECT_FALSE(GameManager::getInstance()->getPayKey());
    EXPECT_TRUE(world.data().untoldPayments.empty());
    // Told once: a later first load brings nothing more.
    ASSERT_TRUE(exchange([this] { handler->requestFirstLoadData("Mira", "101,201", 1); }));
    size_t told = 0;
    for (const standin::SentReply& sent : game->replies())
        told += sent.pushed && sent.cmdId == Connection::kPaymentStateCmdId ? 1 : 0;
    EXPECT_EQ(told, 1u);
}
