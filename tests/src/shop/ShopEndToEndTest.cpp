// The wardrobe and the recharge shop against the game-server stand-in over loopback, after the login chain:
// an outfit bought and kept from the router's wardrobe, single purchases whose star gains fall as collectibles,
// and premium currency paid through the channel library until the grant push. Captures of both screens.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/gfx/ScreenCapture.h"
#include "engine/testing/CaptureReader.h"
#include "platform/channel/ChannelSdk.h"
#include "platform/java/JavaSide.h"
#include "proto/game.pb.h"
#include "src/home/FallCollect.h"
#include "src/home/HomeScene.h"
#include "src/shop/NewClothesScene.h"
#include "src/shop/RechargeShop.h"
#include "src/ui/AlertPop.h"
#include "tests/src/net/WorldTest.h"
#include "tests/src/shop/ShopFixture.h"

namespace {

using platform::ChannelSdk;

struct Spy : HandlerGame::Listener, HandlerGame::SysListener {
    void onErrorResp(protodata::ErrorResponse* error) override { errors.push_back(error->weberrortype()); }
    void onBuyClothesResp(protodata::BuyClothesResponse*) override { ++clothesReplies; }
    void onBuyDiamondStateResp(protodata::BuyDiamondStateResponse*) override { ++pushes; }
    std::vector<int> errors;
    int clothesReplies = 0;
    int pushes = 0;
};

class ShopEndToEndTest : public nettest::WorldTest<Spy> {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        platform::JavaSide::install();
        gameui::writeScreenImages(resPath());
        ASSERT_TRUE(testing_support::copyFile(GROVE_RES_DIR "/textDB.db3", writablePath() + "textDB.db3"));
        shoptest::installContent(writablePath());
        TextDB::getInstance()->initData();
        world.edit([](standin::WorldData& data) {
            data.role.set_sex(1);
            data.role.set_level(2);
            data.role.set_money(500);
            data.role.set_kvalue(30);
            data.role.set_clothes("1001,2001,3001");
            data.role.set_clothesowned("1001,2001,3001");
            // The prices the server charges: 2003 costs 200 coins and 2007 costs 150. The role
            // must be complete before logIn() below, which is what brings it to the client.
            data.clothesPrices = {{2003, 200}, {2007, 150}};
        });
        logIn();
    }
    // Runs frames (the scenes pump the connection) until `done` holds.
    bool play(const std::function<bool()>& done) {
        // An error reply ends the wait too and also gives true, so a refused request shows up
        // quickly in the checks that follow instead of running into the time limit. True alone
        // therefore does not mean that `done` held.
        return waitUntil([&] {
            tick();
            return done() || !spy.errors.empty();
        });
    }
    static UserData* player() { return UserDB::getInstance()->getUserData(); }
    template <class T> T* running() const {
        // Game screens are the first child of their engine scene, so only that child is cast. Null
        // covers no scene, an empty one and a screen of another type, which lets play() poll
        // during a scene change.
        engine::Scene* scene = runningScene();
        return scene && !scene->getChildren().empty() ? dynamic_cast<T*>(scene->getChildren().front()) : nullptr;
    }
    AlertPop* lastAlert() const {
        std::vector<AlertPop*> found = all<AlertPop>();
        return found.empty() ? nullptr : found.back();
    }
    std::vector<std::vector<int64_t>> boughtIds() const {
        std::vector<std::vector<int64_t>> ids;
        for (const standin::ReceivedRequest& request : game->requests()) {
            if (request.cmdId != HandlerGame::kBuyClothesCmdId)
                continue;
            // Decoded from the bytes the server received, so it shows what was really sent, with
            // one inner list for each buy request.
            protodata::BuyClothesRequest body;
            body.ParseFromString(request.body);
            ids.emplace_back(body.clothesids().begin(), body.clothesids().end());
        }
        return ids;
    }
    bool capture(const std::string& name) {
        bool saved = false;
        engine::ScreenCapture::getInstance()->captureScreen([&saved](bool ok, const std::string&) { saved = ok; },
                                                            name);
        // The capture is taken during a frame, so the callback runs inside this tick; it writes to
        // the local by reference and must be done before the function returns.
        tick();
        return saved;
    }
};

TEST_F(ShopEndToEndTest, OutfitBoughtAndKeptFromTheRoutersWardrobe) {
    UserDB::getInstance()->setCurLocation(131);
    GameManager::getInstance()->toLocation(GameManager::kWardrobe, nullptr);
    ASSERT_TRUE(play([this] { return running<NewClothesScene>() != nullptr; }));
    NewClothesScene* wardrobe = running<NewClothesScene>();
    wardrobe->getTabs()->changeToTab(1);
    wardrobe->itemClickEvent(wardrobe->getItemButton(2003));
    ASSERT_TRUE(capture("wardrobe.png"));
    EXPECT_TRUE(engine::testing::CaptureReader(writablePath() + "wardrobe.png").loaded());

    // 2003 is worn but not owned, so the submit does not send anything yet; it raises the offer,
    // and only the offer's OK sends the request.
    wardrobe->sumbitHandle(nullptr);
    AlertPop* offer = lastAlert();
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->getContentLabel()->getString(), TextDB::getInstance()->getStringById(169));
    offer->sendPopEvent(PopEvent_OK);
    ASSERT_TRUE(play([this] { return spy.clothesReplies == 1; }));
    // The outfit has three pieces but only the missing one is paid for: 500 - 200 = 300 coins.
    // 2003 takes the place of 2001 on its part, and the worn list ends with a comma while the
    // owned list does not.
    EXPECT_EQ(boughtIds(), (std::vector<std::vector<int64_t>>{{2003}}));
    EXPECT_EQ(UserDB::getInstance()->getColthesOwnd(), "1001,2001,3001,2003");
    EXPECT_EQ(player()->getmoney(), 300);
    EXPECT_EQ(player()->getclothes(), "1001,2003,3001,");
    ASSERT_TRUE(play([this] { return running<HomeScene>() != nullptr; }));
    EXPECT_EQ(running<HomeScene>()->getLocationId(), 131);
    EXPECT_TRUE(spy.errors.empty());
}

// The submit pays the outfit tried on with the coins it costs in all: one coin short, the coins alert and no request;
// exactly the sum, the purchase, and no coin left on either side. The striped knit (200) and the red curls (300)
// cost the fixture's 500 coins.
TEST_F(ShopEndToEndTest, TheSubmitBuysAnOutfitWithExactlyItsCoins) {
    world.edit([](standin::WorldData& data) { data.clothesPrices[1002] = 300; });
    struct Case {
        const char* what;
        int balance;
        bool bought;
    };
    const Case cases[] = {
        {"one coin short", 499, false},
        {"exactly the sum", 500, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both sides get the balance: the client decides on its own record whether to send at all,
        // and the server charges its role.
        player()->setmoney(c.balance);
        world.edit([&c](standin::WorldData& data) { data.role.set_money(c.balance); });
        NewClothesScene* wardrobe = NewClothesScene::createGameScene();
        wardrobe->initSceneWithModel(nullptr, false);
        runScene(wardrobe->getScene());
        wardrobe->getTabs()->changeToTab(1);
        wardrobe->itemClickEvent(wardrobe->getItemButton(2003));
        wardrobe->getTabs()->changeToTab(0);
        wardrobe->itemClickEvent(wardrobe->getItemButton(1002));
        wardrobe->sumbitHandle(nullptr);
        ASSERT_NE(lastAlert(), nullptr);
        lastAlert()->sendPopEvent(PopEvent_OK); // the offer to buy what is not owned
        if (!c.bought) {
            ASSERT_NE(lastAlert(), nullptr);
            EXPECT_EQ(lastAlert()->getContentLabel()->getString(), TextDB::getInstance()->getStringById(167));
            // Half a second of frames gives a request sent by mistake the time to arrive. This
            // case has to come first, because the other leaves 1002 and 2003 owned, with nothing
            // left to buy.
            advance(0.5);
            EXPECT_TRUE(boughtIds().empty());
            continue;
        }
        ASSERT_TRUE(play([this] { return spy.clothesReplies == 1; }));
        EXPECT_TRUE(spy.errors.empty());
        // Both pieces go in one request, ordered 1002 then 2003 although 2003 was picked first,
        // and the sum is taken once: 200 + 300 = 500.
        EXPECT_EQ(boughtIds(), (std::vector<std::vector<int64_t>>{{1002, 2003}}));
        EXPECT_EQ(player()->getmoney(), 0);
        EXPECT_EQ(world.data().role.money(), 0);
        EXPECT_EQ(UserDB::getInstance()->getColthesOwnd(), "1001,2001,3001,1002,2003");
        EXPECT_EQ(world.data().role.clothesowned(), "1001,2001,3001,1002,2003");
    }
}

// Owned clothes only: no request, straight back.
TEST_F(ShopEndToEndTest, AnOwnedOutfitIsKeptWithoutARequest) {
    NewClothesScene* wardrobe = NewClothesScene::createGameScene();
    wardrobe->initSceneWithModel(nullptr, false);
    runScene(wardrobe->getScene());
    // Nothing was tried on, so the figure wears the three owned pieces from the login; with
    // nothing to buy there is no offer, and the router is sent to the current location.
    wardrobe->sumbitHandle(nullptr);
    EXPECT_TRUE(all<AlertPop>().empty());
    EXPECT_EQ(GameManager::getInstance()->getrecordChangeLocation()->toLocationId,
              UserDB::getInstance()->getCurLocation());
    advance(0.5);
    EXPECT_TRUE(boughtIds().empty());
}

// Two buys inside 5 s: each drop is worth its own gain; the count rises as the drops are collected.
TEST_F(ShopEndToEndTest, StarGainsFallAndAreCountedOnce) {
    NewClothesScene* wardrobe = NewClothesScene::createGameScene();
    wardrobe->initSceneWithModel(nullptr, false);
    runScene(wardrobe->getScene());
    const int stars = player()->getstar();
    world.edit([stars](standin::WorldData& data) { data.role.set_star(stars + 5); });
    wardrobe->requestBuyEvent(2003);
    ASSERT_TRUE(play([this] { return spy.clothesReplies == 1; }));
    world.edit([stars](standin::WorldData& data) { data.role.set_star(stars + 8); });
    wardrobe->requestBuyEvent(2007);
    ASSERT_TRUE(play([this] { return spy.clothesReplies == 2; }));
    std::vector<int> drops;
    for (FallCollect* drop : wardrobe->getFallCollects())
        drops.push_back(drop->getfallValue());
    // Each reply brings a total, not a gain. The first, stars + 5, drops 5; the second, stars + 8,
    // must leave out the 5 still falling, so it drops 3 rather than 8.
    EXPECT_EQ(drops, (std::vector<int>{5, 3}));
    EXPECT_EQ(player()->getstar(), stars) << "not before the drops are collected";
    EXPECT_NE(running<NewClothesScene>(), nullptr) << "single buys stay";
    advance(5.5);
    EXPECT_TRUE(wardrobe->getFallCollects().empty());
    EXPECT_EQ(player()->getstar(), stars + 8);

    // A total that is not above the count drops nothing.
    wardrobe->requestBuyEvent(2003);
    ASSERT_TRUE(play([this] { return spy.clothesReplies == 3; }));
    EXPECT_TRUE(wardrobe->getFallCollects().empty());
}

// Both balances short: only the premium alert, and its OK opens the shop on the premium tab.
TEST_F(ShopEndToEndTest, ShortOfBothOffersThePremiumShop) {
    // Only the client's balances are emptied; the server's role keeps its 500 coins and 30
    // diamonds, so an empty request list shows that the client held back by itself.
    player()->setmoney(0);
    player()->setkValue(0);
    NewClothesScene* wardrobe = NewClothesScene::createGameScene();
    wardrobe->initSceneWithModel(nullptr, false);
    runScene(wardrobe->getScene());
    wardrobe->getTabs()->changeToTab(1);
    wardrobe->itemClickEvent(wardrobe->getItemButton(2003)); // coins
    wardrobe->itemClickEvent(wardrobe->getItemButton(2004)); // diamonds, replaces 2003 on the same part
    wardrobe->getTabs()->changeToTab(0);
    wardrobe->itemClickEvent(wardrobe->getItemButton(1002)); // coins
    // The outfit now needs coins for 1002 and diamonds for 2004, with neither at hand. The first
    // OK accepts the offer, and the alert that follows is the premium one, with the shop type
    // already set to 1 before its OK is sent.
    wardrobe->sumbitHandle(nullptr);
    ASSERT_NE(lastAlert(), nullptr);
    lastAlert()->sendPopEvent(PopEvent_OK);
    EXPECT_EQ(lastAlert()->getContentLabel()->getString(), TextDB::getInstance()->getStringById(165));
    EXPECT_EQ(GameManager::getInstance()->getshopType(), 1);
    lastAlert()->sendPopEvent(PopEvent_OK);
    EXPECT_EQ(GameManager::getInstance()->getrecordChangeLocation()->toLocationId, GameManager::kRechargeShop);
    EXPECT_TRUE(boughtIds().empty());
}

TEST_F(ShopEndToEndTest, PremiumCurrencyThroughTheChannelPayment) {
    GameManager::getInstance()->setshopType(1);
    GameManager::getInstance()->toLocation(GameManager::kRechargeShop, nullptr);
    ASSERT_TRUE(play([this] { return running<RechargeShop>() != nullptr; }));
    RechargeShop* shop = running<RechargeShop>();
    ASSERT_TRUE(capture("shop.png"));
    EXPECT_TRUE(engine::testing::CaptureReader(writablePath() + "shop.png").loaded());

    // The world's only diamond product is an activity's: tapped as the activities pop would sell it.
    engine::RefPtr<BaseButton> product(BaseButton::create()); // outlives the frames below
    product->setTag(1);
    shop->itemsBtnClick(product.get());
    ASSERT_TRUE(play([] { return !ChannelSdk::callsTo("pay").empty(); }));
    const platform::ChannelCall pay = ChannelSdk::callsTo("pay").front();
    EXPECT_EQ(pay.args.at(0), "6") << "price 6 hundredths";
    EXPECT_EQ(pay.args.at(3).substr(0, 8), "order-1:");
    // The pay key and the loading flag follow different events: both are set once payment has
    // started, the flag drops as soon as the library answers, and the key stays until the server's
    // push tells how the payment ended.
    EXPECT_TRUE(GameManager::getInstance()->getPayKey());
    EXPECT_GT(shop->getLoadingFlag(), 0);

    // A failure from the library's thread closes the wait; the flag stays until the push.
    runOnForeignThread([] { ChannelSdk::answerPayFailed("cancelled"); });
    ASSERT_TRUE(play([shop] { return shop->getLoadingFlag() == 0; }));
    EXPECT_TRUE(GameManager::getInstance()->getPayKey());
    engine::KeyValueStore::getInstance()->simulateCrash();
    EXPECT_TRUE(GameManager::getInstance()->getPayKey()) << "a pending payment survives a crash";

    ASSERT_TRUE(world.confirmPayment(*game, true));
    ASSERT_TRUE(play([this] { return spy.pushes == 1; }));
    EXPECT_FALSE(GameManager::getInstance()->getPayKey());
    // The grant adds 60 to the 30 of the login. The refused payment below clears the key as well,
    // but leaves the balance at 90 and shows text 191 instead of 190.
    EXPECT_EQ(player()->getkValue(), 90);
    ASSERT_NE(lastAlert(), nullptr);
    EXPECT_EQ(lastAlert()->getContentLabel()->getString(), TextDB::getInstance()->getStringById(190));

    shop->itemsBtnClick(product.get());
    ASSERT_TRUE(play([] { return ChannelSdk::callsTo("pay").size() == 2; }));
    EXPECT_TRUE(GameManager::getInstance()->getPayKey());
    ASSERT_TRUE(world.confirmPayment(*game, false));
    ASSERT_TRUE(play([this] { return spy.pushes == 2; }));
    EXPECT_FALSE(GameManager::getInstance()->getPayKey());
    EXPECT_EQ(player()->getkValue(), 90);
    EXPECT_EQ(lastAlert()->getContentLabel()->getString(), TextDB::getInstance()->getStringById(191));
    EXPECT_TRUE(spy.errors.empty());
}

} // namespace
