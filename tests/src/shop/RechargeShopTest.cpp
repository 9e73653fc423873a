// The recharge shop on its own: the tab the shop type opens, the cards of each list and where they stand, the
// activity products left to the activities pop, coin and stamina purchases paid first and found by product
// index, the success poll, the shortage alert and the payment that waits for its pending flag on the device. The
// payment round trip is in ShopEndToEndTest.

#include "src/shop/RechargeShop.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/gfx/Scale9Sprite.h"
#include "engine/scene/Director.h"
#include "engine/sched/Scheduler.h"
#include "engine/store/KeyValueStore.h"
#include "engine/text/Label.h"
#include "platform/channel/ChannelSdk.h"
#include "proto/game.pb.h"
#include "src/net/Connection.h"
#include "src/store/PriceData.h"
#include "tests/engine/fs/FaultFileSystem.h"
#include "tests/src/shop/ShopFixture.h"

namespace {

using shoptest::ShopTest;

class RechargeShopTest : public ShopTest {
protected:
    // `diamonds` premium-currency products (the one at `activityAt` and later of an activity), and coin and
    // stamina products with indexes that are not their list positions.
    void products(int diamonds, int activityAt = -1, int coins = 2) {
        protodata::LoginClientResponse reply;
        for (int i = 0; i < diamonds; ++i) {
            protodata::DiamondProductData* product = reply.add_diamondproducts();
            product->set_productindex(i + 1);
            product->set_productname(std::to_string(60 * (i + 1)) + " diamonds");
            product->set_productdiamond(60 * (i + 1));
            product->set_price(600 * (i + 1));
            product->set_activityid(activityAt >= 0 && i >= activityAt ? 7 : 0);
        }
        for (int i = 0; i < coins; ++i) {
            protodata::CoinProductData* coin = reply.add_coinproducts();
            coin->set_productindex(10 + i);
            coin->set_productcoin(1000 * (i + 1));
            coin->set_pricediamond(10 * (i + 1));
        }
        protodata::StaminaProductData* stamina = reply.add_staminaproducts();
        stamina->set_productindex(20);
        stamina->set_productstamina(20);
        stamina->set_pricediamond(5);
        PriceData::getInstance()->setPriceData(&reply);
    }
    RechargeShop* openShop(int shopType) {
        GameManager::getInstance()->setshopType(shopType);
        RechargeShop* shop = RechargeShop::createGameScene();
        shop->initView(shopType - 1);
        runScene(shop->getScene());
        return shop;
    }
    static std::vector<engine::Node*> cards(RechargeShop* shop) {
        std::vector<engine::Node*> found;
        if (engine::Node* list = shop->getList())
            for (engine::Node* child : list->getChildren())
                if (child->getName() == "card")
                    found.push_back(child);
        return found;
    }
    static BaseButton* product(engine::Node* card) {
        return card->getChildren().empty() ? nullptr : dynamic_cast<BaseButton*>(card->getChildren().front());
    }
};

TEST_F(RechargeShopTest, ShopTypeOpensItsTab) {
    products(2);
    struct Case {
        int shopType;
        int tab;
        size_t cards;
    } cases[] = {{1, 0, 2}, {2, 1, 2}, {3, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shopType);
        RechargeShop* shop = openShop(c.shopType);
        EXPECT_EQ(shop->getCurTab(), c.tab);
        EXPECT_EQ(shop->getTabs()->getTabIndex(), c.tab);
        EXPECT_EQ(cards(shop).size(), c.cards);
        EXPECT_EQ(shop->getPanel()->getChildrenCount() > 0, true);
    }
}

// Coin cards carry the premium-currency price and icon on their plate.
TEST_F(RechargeShopTest, CoinCardsShowTheirPremiumPrice) {
    products(1);
    RechargeShop* shop = openShop(2);
    const std::vector<engine::Node*> shown = cards(shop);
    ASSERT_EQ(shown.size(), 2u);
    engine::Node* plate = product(shown[1])->getChildByName("price plate");
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(dynamic_cast<engine::Label*>(plate->getChildByName("price"))->getString(), "20");
    EXPECT_NE(plate->getChildByName("currency"), nullptr);
    EXPECT_EQ(product(shown[1])->getTag(), 11);
}

TEST_F(RechargeShopTest, ActivityProductsEndThePremiumList) {
    struct Case {
        int activityAt;
        size_t cards;
    } cases[] = {{2, 2}, {0, 0}, {-1, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.activityAt);
        products(5, c.activityAt);
        EXPECT_EQ(cards(openShop(1)).size(), c.cards);
    }
}

TEST_F(RechargeShopTest, CardsStandInRowsOfFourAndTheNinthContinuesTheSecond) {
    products(9);
    RechargeShop* shop = openShop(1);
    const std::vector<engine::Node*> shown = cards(shop);
    ASSERT_EQ(shown.size(), 9u);
    const engine::Size panel = shop->getPanel()->getContentSize();
    const float left = panel.width / 2 - 285;
    const float top = panel.height / 2 + 55;
    const float bottom = panel.height / 2 - 125;
    const engine::Vec2 expected[] = {{left, top},          {left + 180, top},    {left + 360, top},
                                     {left + 540, top},    {left, bottom},       {left + 180, bottom},
                                     {left + 360, bottom}, {left + 540, bottom}, {left + 720, bottom}};
    for (size_t i = 0; i < shown.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shown[i]->getPosition(), expected[i]);
    }
}

TEST_F(RechargeShopTest, ATabSwitchLeavesOnlyItsCards) {
    products(6, -1, 4);
    RechargeShop* shop = openShop(1);
    EXPECT_EQ(cards(shop).size(), 6u);
    shop->getTabs()->changeToTab(1);
    EXPECT_EQ(cards(shop).size(), 4u);
    size_t lists = 0;
    for (engine::Node* child : shop->getPanel()->getChildren())
        lists += child->getTag() == RechargeShop::kListTag ? 1 : 0;
    EXPECT_EQ(lists, 1u);
}

// The coin price is that of the product with the tapped index; an index no product has spends nothing.
TEST_F(RechargeShopTest, CoinPurchaseSpendsFirstByProductIndex) {
    products(1);
    struct Case {
        int kValue;
        int index;
        int kValueAfter;
        size_t sent;
        size_t alerts;
        const char* why;
    } cases[] = {
        {5, 10, 5, 0, 1, "priced 10, 5 short: alert 113/189"},
        {10, 10, 0, 1, 0, "exactly the price"},
        {30, 11, 10, 1, 0, "the second product costs 20"},
        {30, 0, 30, 0, 0, "index 0 names no product"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        RechargeShop* shop = openShop(2);
        const size_t queued = Connection::getInstance()->getQueueSize();
        player()->setkValue(c.kValue);
        BaseButton* button = BaseButton::create();
        button->setTag(c.index);
        shop->itemsBtnClick(button);
        EXPECT_EQ(player()->getkValue(), c.kValueAfter);
        EXPECT_EQ(Connection::getInstance()->getQueueSize() - queued, c.sent);
        EXPECT_EQ(all<AlertPop>().size(), c.alerts);
        if (c.alerts) {
            EXPECT_EQ(alerts().front(), TextDB::getInstance()->getStringById(189));
        }
    }
}

TEST_F(RechargeShopTest, OneAlertPerPurchaseSuccess) {
    products(1);
    RechargeShop* shop = openShop(1);
    protodata::BuyDiamondResponse reply;
    shop->onBuyDiamondResp(&reply);
    shop->onBuyDiamondResp(&reply); // the same poll again, never two
    GameManager::getInstance()->setbuyDiamondSuccess(1);
    advance(3.0);
    EXPECT_EQ(alerts(), std::vector<std::string>{TextDB::getInstance()->getStringById(186)});
    EXPECT_EQ(GameManager::getInstance()->getbuyDiamondSuccess(), 0);
    GameManager::getInstance()->setbuyDiamondSuccess(2);
    advance(2.0);
    EXPECT_EQ(alerts().size(), 1u) << "only 1 is a success";
}

TEST_F(RechargeShopTest, CloseGoesBackToTheLocation) {
    products(1);
    RechargeShop* shop = openShop(1);
    shop->closeBtnCall(nullptr);
    EXPECT_EQ(leftTo(), UserDB::getInstance()->getCurLocation());
}

// The payment starts only once its pending flag is on the device: while the settings file's write is held, the
// frames go on without the payment call and a power cut would leave no pending flag; once the write is done the
// payment starts, once, with a pending flag a power cut keeps.
TEST_F(RechargeShopTest, ThePaymentStartsOnlyOnceItsPendingFlagIsOnTheDevice) {
    products(1);
    RechargeShop* shop = openShop(1);
    engine::RefPtr<BaseButton> product(BaseButton::create());
    product->setTag(1);
    shop->itemsBtnClick(product.get());
    const std::string file = engine::KeyValueStore::getInstance()->filePath();
    auto pendingOnDevice = [&](fstest::FaultFileSystem& layer) {
        const std::optional<std::string> text = layer.afterPowerCut(file);
        return text && text->find("\npayKey=true\n") != std::string::npos;
    };

    fstest::FaultFileSystem layer;
    layer.holdAt(fstest::FaultFileSystem::Op::Sync);
    protodata::BuyDiamondResponse reply;
    reply.set_orderid("order-7");
    // Raw frames: the harness's tick would wait for the held write.
    auto frame = [](std::function<void()> work) {
        engine::Director* director = engine::Director::getInstance();
        if (work)
            director->getScheduler()->schedule([work](float) { work(); }, director, 0, 0, 0, false, "work");
        director->tick(1.0f / 60);
    };
    frame([&] { shop->onBuyDiamondResp(&reply); });
    ASSERT_TRUE(layer.waitUntilHeld(fstest::FaultFileSystem::Op::Sync));
    for (int i = 0; i < 3; ++i)
        frame(nullptr);
    EXPECT_TRUE(platform::ChannelSdk::callsTo("pay").empty());
    EXPECT_FALSE(pendingOnDevice(layer));

    layer.release();
    tick();
    tick();
    ASSERT_EQ(platform::ChannelSdk::callsTo("pay").size(), 1u);
    EXPECT_EQ(platform::ChannelSdk::callsTo("pay").front().args.at(3).substr(0, 8), "order-7:");
    EXPECT_TRUE(pendingOnDevice(layer));
}

} // namespace
