// The wardrobe scene on the packaged catalogue: which records are listed per tab and in which order, the tab
// icons, the new marks, the item cells (prices, locks, buy bars and what a buy bar's purchase checks), trying
// on and off, the close-up zoom, the role-creation mode and the figure it dresses when none is given.

#include "src/shop/NewClothesScene.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/net/FakeWebSocket.h"
#include "engine/store/KeyValueStore.h"
#include "engine/testing/Finders.h"
#include "engine/text/Label.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/figure/UserSkeletonModel.h"
#include "src/home/TopBar.h"
#include "src/login/NewCreateRoleScene.h"
#include "src/net/Connection.h"
#include "src/net/HandlerGame.h"
#include "src/store/ItemData.h"
#include "src/task/MainTaskManagement.h"
#include "src/ui/BaseButton.h"
#include "src/ui/TabButtonGroup.h"
#include "src/ui/WarnPopup.h"
#include "tests/src/net/NetTestSupport.h"
#include "tests/src/shop/ShopFixture.h"

namespace {

using shoptest::ShopTest;

class NewClothesSceneTest : public ShopTest {
protected:
    // Opens the tab of `category` (1 to 6) and returns the item button of `id` on screen.
    BaseButton* item(NewClothesScene* wardrobe, int category, int id) {
        if (wardrobe->getCurTab() != category - 1)
            wardrobe->getTabs()->changeToTab(category - 1);
        return wardrobe->getItemButton(id);
    }
    static engine::Node* frameOf(BaseButton* button) { return button ? button->getChildByName("item frame") : nullptr; }
    static bool has(BaseButton* button, const std::string& name) {
        engine::Node* frame = frameOf(button);
        return frame && frame->getChildByName(name);
    }
    // Purchase requests waiting on the connection (the first is in flight until a reply).
    static size_t buyRequests() {
        size_t count = 0;
        for (int id : Connection::getInstance()->getQueuedCommandIds())
            count += id == HandlerGame::kBuyClothesCmdId ? 1 : 0;
        return count;
    }
    static bool barShown(BaseButton* button) {
        engine::Node* frame = frameOf(button);
        engine::Node* bar = frame ? frame->getChildByName("bar_buy") : nullptr;
        return bar && bar->isVisible();
    }
};

// Lady tops: level first, then weight (higher first), body part, currency (free, premium, coins), price.
TEST_F(NewClothesSceneTest, ListsInLevelWeightPartCurrencyPriceOrder) {
    NewClothesScene* wardrobe = openWardrobe();
    // 2002 level 1 weight 20; 2001 level 1 free; 2007 and 2003 level 1 coins 150 and 200; 2005 level 2 weight
    // 40; 39 and 2004 level 2 weight 10 at the same price; 2006 level 3.
    EXPECT_EQ(listed(wardrobe, 2), (std::vector<int>{2002, 2001, 2007, 2003, 2005, 39, 2004, 2006}));
    // Same level and weight: free before premium before coins, then the cheaper.
    EXPECT_EQ(listed(wardrobe, 1), (std::vector<int>{1001, 1004, 1003, 1002}));
}

TEST_F(NewClothesSceneTest, RowsPerTab) {
    struct Case {
        int category;
        ssize_t rows;
        const char* why;
    } cases[] = {
        {1, 2, "four records: a full row and one item"},
        {2, 3, "seven records: the last row holds one"},
        {3, 1, "two records"},
        {5, 1, "the gift-only shoes stay out until owned: one record"},
    };
    NewClothesScene* wardrobe = openWardrobe();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        wardrobe->getTabs()->changeToTab(c.category - 1);
        EXPECT_EQ(wardrobe->numberOfCellsInTableView(wardrobe->getClothesTable()), c.rows);
        EXPECT_EQ(wardrobe->getClothesTable()->getLiveIndexes().size(), static_cast<size_t>(c.rows));
    }
}

TEST_F(NewClothesSceneTest, EmptyCategoryShowsNoRows) {
    ASSERT_TRUE(BaseDB::executeSql(writablePath() + "db/clothes_db.db3",
                                   "delete from tb_lady_clothing where model_type = 6;", nullptr));
    NewClothesScene* wardrobe = openWardrobe();
    wardrobe->getTabs()->changeToTab(5);
    EXPECT_EQ(wardrobe->numberOfCellsInTableView(wardrobe->getClothesTable()), 0);
}

TEST_F(NewClothesSceneTest, GiftOnlyClothingListedOnceOwned) {
    EXPECT_EQ(listed(openWardrobe(), 5), std::vector<int>{5002});
    player()->setclothesOwned("1001,2001,3001,5001");
    EXPECT_EQ(listed(openWardrobe(), 5), (std::vector<int>{5001, 5002}));
}

// A record of a category without a tab is not listed, and tab i still shows the icon of category i + 1.
TEST_F(NewClothesSceneTest, CategoriesOutsideTheTabsAreNotListed) {
    ASSERT_TRUE(BaseDB::executeSql(writablePath() + "db/clothes_db.db3",
                                   "insert into tb_lady_clothing select 7001, 7, part, bones, skins, icon, sheet, note,"
                                   " value_kind, value, currency, price, unlock_level, sort from tb_lady_clothing"
                                   " where id = 6001;"
                                   "insert into tb_lady_clothing select 7002, 0, part, bones, skins, icon, sheet, note,"
                                   " value_kind, value, currency, price, unlock_level, sort from tb_lady_clothing"
                                   " where id = 6001;",
                                   nullptr));
    NewClothesScene* wardrobe = openWardrobe();
    EXPECT_EQ(wardrobe->getClothesByType().size(), 6u);
    EXPECT_EQ(wardrobe->getClothesByType().count(7), 0u);
    EXPECT_EQ(wardrobe->getClothesByType().count(0), 0u);
    const char* const icons[] = {"hair.png", "tops.png", "bottoms.png", "suits.png", "shoes.png", "accessories.png"};
    for (int i = 0; i < NewClothesScene::kTabCount; ++i) {
        SCOPED_TRACE(icons[i]);
        auto* icon = dynamic_cast<engine::Sprite*>(wardrobe->getTabs()->getTabByIndex(i)->getChildByName("tab icon"));
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->getSpriteFrame(), engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(icons[i]));
    }
}

// The marks show on the first visit after a level change, from level 2 on; the level is stored then.
TEST_F(NewClothesSceneTest, NewMarksAfterALevelChange) {
    struct Case {
        int level;
        int stored; // -1: no value under the key
        bool marks;
        int storedAfter;
        const char* why;
    } cases[] = {
        // In this order: the key stays absent until a visit stores a level.
        {1, -1, false, -1, "level 1 never marks, nothing stored"},
        {2, -1, true, 2, "first visit at level 2"},
        {2, 2, false, 2, "level already seen"},
        {3, 2, true, 3, "level went up since"},
        {2, 5, true, 2, "any difference counts, also down"},
    };
    engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
    const std::string key = GameManager::useKey(6);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        if (c.stored >= 0)
            store->setInt(key, c.stored);
        player()->setlevel(c.level);
        NewClothesScene* wardrobe = openWardrobe();
        EXPECT_EQ(wardrobe->getShowNewMarks(), c.marks);
        EXPECT_EQ(store->getInt(key, -1), c.storedAfter);
    }
}

TEST_F(NewClothesSceneTest, NewMarksOnItemsAndTabsOfTheLevel) {
    NewClothesScene* wardrobe = openWardrobe(); // level 2, first visit
    // Tops hold level-2 records (2004, 2005); hair does not.
    EXPECT_NE(wardrobe->getTabs()->getTabByIndex(1)->getChildByName("new mark"), nullptr);
    EXPECT_EQ(wardrobe->getTabs()->getTabByIndex(0)->getChildByName("new mark"), nullptr);
    EXPECT_TRUE(has(item(wardrobe, 2, 2005), "new mark"));
    EXPECT_FALSE(has(item(wardrobe, 2, 2001), "new mark"));
}

// While a clothes task is current only its item carries the mark, and no tab.
TEST_F(NewClothesSceneTest, ClothesTaskMarksOnlyItsItem) {
    ItemData task;
    task.settaskType(MainTaskType_Clothes);
    task.setclothesId(2003);
    MainTaskManagement::getInstance()->setCurItemData(&task);
    NewClothesScene* wardrobe = openWardrobe();
    EXPECT_TRUE(wardrobe->getShowNewMarks());
    for (int i = 0; i < NewClothesScene::kTabCount; ++i)
        EXPECT_EQ(wardrobe->getTabs()->getTabByIndex(i)->getChildByName("new mark"), nullptr) << i;
    EXPECT_TRUE(has(item(wardrobe, 2, 2003), "new mark"));
    EXPECT_FALSE(has(item(wardrobe, 2, 2005), "new mark"));
    MainTaskManagement::getInstance()->setCurItemData(nullptr);
}

TEST_F(NewClothesSceneTest, PricesLocksAndTheBuyBarOfTheWornUnownedItem) {
    NewClothesScene* wardrobe = openWardrobe();
    EXPECT_FALSE(has(item(wardrobe, 2, 2001), "price")) << "owned";
    EXPECT_TRUE(has(item(wardrobe, 2, 2003), "price"));
    EXPECT_TRUE(has(item(wardrobe, 2, 2006), "lock")) << "level 3";
    EXPECT_FALSE(has(item(wardrobe, 2, 2006), "price")) << "a lock shows nothing else";
    EXPECT_FALSE(barShown(item(wardrobe, 2, 2003))) << "not worn";

    wardrobe->itemClickEvent(item(wardrobe, 2, 2003));
    EXPECT_EQ(wardrobe->getFigure()->getCurClotingIdByPartId(5), 2003);
    EXPECT_TRUE(barShown(item(wardrobe, 2, 2003)));
    EXPECT_FALSE(barShown(item(wardrobe, 2, 2007)));
}

// The buy bar of a worn item not owned: its confirmation's OK buys the item only when the balance covers the
// price. One under it, the shortage alert of its currency and no request (for coins the figure looks
// angry too); exactly the price, the purchase request and no alert. Top 2003 costs 200 coins, top 2004 25
// of the premium currency.
TEST_F(NewClothesSceneTest, BuyBarBuysOnlyWhatTheBalanceCovers) {
    struct Case {
        int id;
        bool coins;
        int balance;
        bool bought;
        const char* why;
    } cases[] = {
        {2003, true, 199, false, "coins, one under the price"},
        {2003, true, 200, true, "coins, exactly the price"},
        {2004, false, 24, false, "premium currency, one under the price"},
        {2004, false, 25, true, "premium currency, exactly the price"},
    };
    engine::FakeWebSocketHub::install();
    HandlerGame::getInstance()->setServerUrl("game.test", 9100);
    const std::string coinsShort = TextDB::getInstance()->getStringById(181);
    const std::string premiumShort = TextDB::getInstance()->getStringById(183);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        player()->setmoney(c.coins ? c.balance : 1000);
        player()->setkValue(c.coins ? 1000 : c.balance);
        NewClothesScene* wardrobe = openWardrobe();
        wardrobe->itemClickEvent(item(wardrobe, 2, c.id));
        ASSERT_TRUE(barShown(item(wardrobe, 2, c.id)));
        const size_t queued = buyRequests();
        const size_t faces = wardrobe->getFigure()->getChildrenCount();
        tapNode(frameOf(item(wardrobe, 2, c.id))->getChildByName("bar_buy"));
        advance(0.5); // the confirmation enters
        WarnPopup* confirm = engine::testing::findFirst<WarnPopup>();
        ASSERT_NE(confirm, nullptr);
        tapNode(engine::testing::findByTag<BaseButton>(confirm, 2));
        advance(0.5);
        EXPECT_EQ(buyRequests(), queued + (c.bought ? 1 : 0));
        const std::vector<std::string> shown = alerts();
        EXPECT_EQ(shown, c.bought ? std::vector<std::string>{}
                                  : std::vector<std::string>{c.coins ? coinsShort : premiumShort});
        EXPECT_EQ(wardrobe->getFigure()->getChildrenCount() > faces, c.coins && !c.bought) << "the angry face";
        if (c.bought) {
            // The server's answer lets the next request go (and takes the loading cover away).
            runFrames(3);
            ASSERT_NE(engine::FakeWebSocketHub::last(), nullptr);
            engine::FakeWebSocketHub::last()->receiveBinary(nettest::reply(HandlerGame::kBuyClothesCmdId));
            runFrames(3);
            EXPECT_EQ(buyRequests(), 0u);
        }
    }
}

TEST_F(NewClothesSceneTest, LockedItemShakesAndNamesItsLevel) {
    NewClothesScene* wardrobe = openWardrobe();
    BaseButton* locked = item(wardrobe, 2, 2006);
    ASSERT_NE(locked, nullptr);
    tapNode(locked);
    advance(0.1);
    EXPECT_NE(wardrobe->getFigure()->getCurClotingIdByPartId(5), 2006);
    engine::Label* notice = nullptr;
    for (engine::Label* label : all<engine::Label>())
        if (label->getString() == TextDB::getInstance()->getStringById(174))
            notice = label;
    EXPECT_NE(notice, nullptr);
    engine::Node* icon = frameOf(locked)->getChildByName("item icon");
    EXPECT_GT(icon->getNumberOfRunningActions(), 0u);
}

TEST_F(NewClothesSceneTest, AccessoriesComeOffOtherPartsStayOn) {
    NewClothesScene* wardrobe = openWardrobe();
    UserSkeletonModel* figure = wardrobe->getFigure();
    wardrobe->itemClickEvent(item(wardrobe, 6, 6001));
    EXPECT_EQ(figure->getCurClotingIdByPartId(9), 6001);
    wardrobe->itemClickEvent(item(wardrobe, 6, 6001));
    EXPECT_EQ(figure->getCurClotingIdByPartId(9), -1);
    wardrobe->itemClickEvent(item(wardrobe, 2, 2001));
    EXPECT_EQ(figure->getCurClotingIdByPartId(5), 2001);
}

// Tabs 0 and 1 show the figure close up; moving between them does not zoom again.
TEST_F(NewClothesSceneTest, CloseUpOnlyWhenEnteringTheFirstTwoTabs) {
    NewClothesScene* wardrobe = openWardrobe();
    UserSkeletonModel* figure = wardrobe->getFigure();
    const float y = figure->getPositionY();
    wardrobe->getTabs()->changeToTab(1);
    advance(0.6);
    EXPECT_FLOAT_EQ(figure->getScale(), 1.5f);
    EXPECT_FLOAT_EQ(figure->getPositionY(), y - 300);
    wardrobe->getTabs()->changeToTab(0);
    advance(0.6);
    EXPECT_FLOAT_EQ(figure->getScale(), 1.5f);
    EXPECT_FLOAT_EQ(figure->getPositionY(), y - 300);
    wardrobe->getTabs()->changeToTab(4);
    advance(0.6);
    EXPECT_FLOAT_EQ(figure->getScale(), 1.0f);
    EXPECT_FLOAT_EQ(figure->getPositionY(), y);
}

TEST_F(NewClothesSceneTest, RoleCreationOffersFreeClothesAndCloseDropsTheTried) {
    UserSkeletonModel* model = UserSkeletonModel::create(UserSkeletonModel::Lady, "1001,2002");
    NewClothesScene* wardrobe = openWardrobe(model, true);
    EXPECT_EQ(listed(wardrobe, 2), (std::vector<int>{2002, 2001}));
    EXPECT_EQ(listed(wardrobe, 1), std::vector<int>{1001});
    EXPECT_EQ(wardrobe->getTopBar(), nullptr);
    EXPECT_EQ(wardrobe->getStarButton(), nullptr);
    EXPECT_EQ(wardrobe->getShareButton(), nullptr);
    EXPECT_FALSE(has(item(wardrobe, 2, 2001), "price"));
    EXPECT_FALSE(has(item(wardrobe, 2, 2001), "bar_buy"));
    EXPECT_NE(wardrobe->getFigure(), model) << "a copy is dressed";

    wardrobe->itemClickEvent(item(wardrobe, 2, 2001));
    tapNode(wardrobe->getCloseButton());
    advance(0.1);
    EXPECT_NE(dynamic_cast<NewCreateRoleScene*>(runningScene()->getChildren().front()), nullptr);
    EXPECT_EQ(ClientInfoDB::getInstance()->getnewClothes(), "1001,2002,");
}

TEST_F(NewClothesSceneTest, NoFigureGivenDressesThePlayer) {
    for (bool fromCreateRole : {false, true}) {
        SCOPED_TRACE(fromCreateRole);
        NewClothesScene* wardrobe = openWardrobe(nullptr, fromCreateRole);
        ASSERT_NE(wardrobe->getFigure(), nullptr);
        EXPECT_EQ(wardrobe->getFigure()->getDecorationStr(), "1001,2001,3001,");
        EXPECT_EQ(wardrobe->getEntryOutfit(), "1001,2001,3001,");
    }
    EXPECT_NE(openWardrobe()->getTopBar(), nullptr);
}

} // namespace
