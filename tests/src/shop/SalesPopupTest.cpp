// The offer packs pop: parsing the promotions text, the cards (reward strips, sold markers, the carousel) and
// the local purchase with its price rules.

#include "src/shop/SalesPopup.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/text/Label.h"
#include "src/home/HomeScene.h"
#include "src/home/TopBar.h"
#include "src/scenery/AutoPeople.h"
#include "src/scenery/People.h"
#include "src/ui/BaseButton.h"
#include "tests/src/shop/ShopFixture.h"

namespace {

using shoptest::ShopTest;

// Checks the offers pop from its text to its effect: a promotions text goes into the user store,
// the top bar's button opens the pop from it, and the tests read back the parsed packs, the cards
// and the player's record. A pack reads price, kValue gain, money gain, stamina gain, then
// clothing ids, and the piece after the last pack is the description. A purchase changes the
// record locally, so no test waits for a reply. The tests rely on the fixture's player, who owns
// 1001, 2001 and 3001 and has a kValue of 30.
class SalesPopupTest : public ShopTest {
protected:
    void SetUp() override {
        ShopTest::SetUp();
        // The home screen has its sheets loaded before the top bar can open the pop.
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("game_ui.plist");
        home = HomeScene::create();
        runLayer(home);
    }
    // The pop as the top bar's offers button opens it.
    SalesPopup* openPacks(const std::string& promotions) {
        UserDB::getInstance()->setpromotionsData(promotions);
        TopBar* bar = TopBar::create();
        bar->sethomeScene(home);
        home->addChild(bar);
        bar->callSalesShop(nullptr);
        std::vector<SalesPopup*> pops = all<SalesPopup>();
        // A pop opened earlier may still be on the scene, as in the three-pack test, so the last
        // one found is taken as the new one. Null means the button opened none.
        return pops.empty() ? nullptr : pops.back();
    }
    static std::vector<std::string> names(engine::Node* strip) {
        std::vector<std::string> found;
        for (engine::Node* child : strip->getChildren())
            found.push_back(child->getName());
        return found;
    }
    HomeScene* home = nullptr;
};

TEST_F(SalesPopupTest, ParsesPacksAndTheDescription) {
    struct Case {
        const char* text;
        std::vector<std::string> prices;
        std::string description;
        const char* why;
    } cases[] = {
        {"30,10,500,0,1201,1202;60,0,0,20,1301;Summer sale", {"30", "60"}, "Summer sale", "two packs"},
        {"30,10,500,0;60,0,0,20,1301;Sale", {"60"}, "Sale", "four fields: no clothing, skipped"},
        {"30,10,500,0,1201;60,0,0,20,1301;", {"30"}, "60,0,0,20,1301", "a trailing ';' adds no piece"},
        {"", {}, "", "empty"},
        {"Only words", {}, "Only words", "one piece is the description"},
        {"1,0,0,0,1;2,0,0,0,2;3,0,0,0,3;4,0,0,0,4;5,0,0,0,5;End", {"1", "2", "3", "4", "5"}, "End", "five packs"},
        {"30,,10,500,0,1201;;Sale", {"30"}, "Sale", "empty fields and pieces are dropped"},
    };
    // With the trailing ';' the empty tail is dropped, so "60,0,0,20,1301" is the last piece and
    // becomes the description, although it would parse as a pack; only 30 is left for sale. The
    // four-field pack shows the minimum: five fields, so at least one clothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SalesPopup* pop = openPacks(c.text);
        ASSERT_NE(pop, nullptr);
        std::vector<std::string> prices;
        for (const SalesPopup::SaleData& sale : pop->getSales())
            prices.push_back(sale.price);
        EXPECT_EQ(prices, c.prices);
        EXPECT_EQ(pop->getDescription(), c.description);
        EXPECT_EQ(pop->getContentLabel()->getString(), c.description);
        pop->removeFromParent();
    }
    // The closing "x" is needed: without it the pack would be the last piece and so be taken as
    // the description, leaving no pack to look at.
    SalesPopup* pop = openPacks("30,10,500,0,1201,1202;x");
    EXPECT_EQ(pop->getSales().at(0).clothes, (std::vector<std::string>{"1201", "1202"}));
    EXPECT_EQ(pop->getSales().at(0).money, "500");
}

TEST_F(SalesPopupTest, ShowsThreePacksAtMostAndEmptyCardsAsSold) {
    // The clothing ids start at 2002 because the player owns 2001, and a pack holding an owned
    // piece shows as sold instead of offering its button.
    SalesPopup* pop = openPacks("1,0,0,0,2002;2,0,0,0,2003;Two");
    EXPECT_TRUE(pop->getBuyButton(0)->isVisible());
    EXPECT_TRUE(pop->getBuyButton(1)->isVisible());
    EXPECT_FALSE(pop->getBuyButton(2)->isVisible());
    EXPECT_TRUE(pop->getSoldMarker(2)->isVisible());
    EXPECT_EQ(pop->getRewardStrip(2), nullptr);
    pop = openPacks("1,0,0,0,2002;2,0,0,0,2003;3,0,0,0,2004;4,0,0,0,2005;5,0,0,0,2006;Five");
    for (int k = 0; k < SalesPopup::kCards; ++k)
        EXPECT_TRUE(pop->getBuyButton(k)->isVisible()) << k;
}

// Items by the fields that are not "0"; the first at the left edge, each later one after a plus sign, the
// third past the second.
TEST_F(SalesPopupTest, RewardStripItems) {
    SalesPopup* pop = openPacks("1,0,500,0,2002;1,10,0,20,2003;1,10,500,20,2004;x");
    engine::Sprite* money = pop->getRewardStrip(0);
    EXPECT_EQ(names(money), (std::vector<std::string>{"ico_money.png", "amount"}));
    const float h = money->getContentSize().height;
    EXPECT_EQ(money->getChildByName("ico_money.png")->getPosition(), engine::Vec2(20, h / 2));

    // The strip has an order of its own: this pack's text gives kValue 10 before stamina 20, yet
    // the stamina item comes first, then the kValue item; money, where present, comes last.
    engine::Sprite* two = pop->getRewardStrip(1);
    EXPECT_EQ(names(two), (std::vector<std::string>{"ico_stamina.png", "amount", "plus", "ico_kv.png", "amount"}));
    const float w = two->getContentSize().width;
    EXPECT_EQ(two->getChildByName("ico_kv.png")->getPosition(), engine::Vec2(w / 2 + 25, h / 2));

    engine::Sprite* three = pop->getRewardStrip(2);
    const float kvX = three->getChildByName("ico_kv.png")->getPositionX();
    const float moneyX = three->getChildByName("ico_money.png")->getPositionX();
    EXPECT_GT(moneyX, kvX + 25) << "the third item has a place of its own";
}

TEST_F(SalesPopupTest, BuyingWithTheExactPrice) {
    player()->setkValue(30);
    player()->setstamina(90);
    player()->setmax_stamina(100);
    SalesPopup* pop = openPacks("30,10,500,20,2003,2004;Sale");
    advance(0.5); // the entrance
    tapNode(pop->getBuyButton(0));
    advance(0.1);
    // The price of 30 empties the balance, then the second field adds 10: 30 - 30 + 10 = 10. Money
    // goes from 500 to 1000 and stamina from 90 to 110, since the gain is not cut at the maximum
    // of 100.
    EXPECT_EQ(player()->getkValue(), 10);
    EXPECT_EQ(player()->getmoney(), 1000);
    EXPECT_EQ(player()->getstamina(), 110) << "past the maximum";
    EXPECT_EQ(player()->getclothesOwned(), "1001,2001,3001,2003,2004");
    EXPECT_FALSE(pop->getBuyButton(0)->isVisible());
    EXPECT_TRUE(pop->getSoldMarker(0)->isVisible());
    EXPECT_EQ(alerts(), std::vector<std::string>{TextDB::getInstance()->getStringById(109)});
}

// Only a whole number of at least 0 is spent: "0" is free; a negative or unreadable price sells nothing.
TEST_F(SalesPopupTest, PriceRules) {
    struct Case {
        const char* price;
        int kValueAfter;
        bool sold;
        const char* why;
    } cases[] = {
        {"0", 30, true, "free"},
        {"-5", 30, false, "negative: would add currency"},
        {"abc", 30, false, "no number"},
        {"31", 30, false, "short by one"},
        {"12x", 30, false, "trailing letters"},
        {"99999999999", 30, false, "beyond the int range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case needs a fresh record: the free pack leaves 2003 owned, and a pack with an
        // owned piece counts as sold, so the later cases would no longer test the price.
        shoptest::dressPlayer();
        SalesPopup* pop = openPacks(std::string(c.price) + ",0,0,0,2003;Sale");
        pop->warnPopBtnCall(pop->getBuyButton(0));
        EXPECT_EQ(player()->getkValue(), c.kValueAfter);
        EXPECT_EQ(UserDB::getInstance()->checkHasOwndClothes(2003), c.sold);
        pop->removeFromParent();
    }
}

TEST_F(SalesPopupTest, AnOwnedClothingMarksThePackSold) {
    SalesPopup* pop = openPacks("5,0,0,0,2003,2001;Sale");
    EXPECT_FALSE(pop->getBuyButton(0)->isVisible());
    EXPECT_TRUE(pop->getSoldMarker(0)->isVisible());
}

TEST_F(SalesPopupTest, CarouselCyclesThroughThePackClothes) {
    SalesPopup* pop = openPacks("5,0,0,0,2003,2004;5,0,0,0,2005;Sale");
    // The carousel steps about once every 2 s: by 2.05 s the counter of the two-piece pack has
    // gone from 0 to 1, and by 4.05 s it has wrapped back to 0. The extra 0.05 s keeps the check
    // clear of the step itself.
    advance(2.05);
    EXPECT_EQ(pop->getCarouselCounter(0), 1);
    advance(2.0);
    EXPECT_EQ(pop->getCarouselCounter(0), 0);
    EXPECT_EQ(pop->getCarouselCounter(1), 0) << "one clothing repeats itself";
    EXPECT_EQ(pop->getClothesLayer(1)->getChildrenCount(), 1u);
}

TEST_F(SalesPopupTest, BoughtClothesGoOnTheHomeFigure) {
    People* person = People::create();
    person->initPeople(0, 0, DialogueFront_Left, PersonBubble_Story); // the player, dressed from the record
    home->addChild(person);
    home->setRolePeoPle(person);
    SalesPopup* pop = openPacks("0,0,0,0,2003;Sale");
    // The home screen must know the figure before the purchase, since the new clothes go on the
    // one set there and the record must then match it.
    pop->warnPopBtnCall(pop->getBuyButton(0));
    EXPECT_EQ(person->getCurClotingIdByPartId(5), 2003);
    EXPECT_EQ(player()->getclothes(), person->getDecorationStr());
}

} // namespace
