// Furniture slots of a home scenery and the furnishing bar over them: what a slot shows from the shown list,
// previews and choices in the bar, the checkout's lists and totals, and the BuyFurniture reply.
#include "src/home/FurnitureBar.h"

#include <gtest/gtest.h>

#include "engine/gfx/Sprite.h"
#include "engine/testing/Finders.h"
#include "engine/text/Label.h"
#include "engine/ui/TableViewCell.h"
#include "proto/game.pb.h"
#include "src/home/CarBar.h"
#include "src/home/FallCollect.h"
#include "src/home/FurnitureClearingPop.h"
#include "src/net/Connection.h"
#include "src/scenery/SceneryHomeLayer.h"
#include "src/store/FurnitureDB.h"
#include "src/store/GameStoryDB.h"
#include "src/store/TextDB.h"
#include "src/ui/AlertPop.h"
#include "src/ui/BaseButton.h"
#include "tests/src/scenery/SceneryFixture.h"
#include "tests/support/TestFolder.h"

namespace {

using scenery_test::SceneryTest;

// Drives a home scenery's furniture slots, the furnishing bar and the car bar, mostly by calling
// their handlers directly and reading the state back. A test sets the shown and owned lists in
// UserDB first, then builds the scenery, then opens a bar over it. Choices gather in the bar's map
// from slot number to item id, and OK turns that map into a buy list and a new shown list. The
// purchase reply is a protobuf object built in the test and handed straight to the bar.
class FurnitureBarTest : public SceneryTest {
protected:
    // A slot's picture key is put together from the row's loc_id, pos_id and index_id, so bed 602
    // (40, 1, 2) needs a sheet named "furniture_40_1_2". A new row that is to be shown on a slot
    // needs its sheet here too.
    void SetUp() override {
        SceneryTest::SetUp();
        locations({{10, "Downtown", 0, 1, ""}, {40, "Villa", 0, 6, "5,2001,2002"}});
        UserDB::getInstance()->setMainTaskId(10);
        // Location 40 (its scenery id is 40 too): beds 601/602 and a lamp 611 on slots 1 and 2, a table
        // 691 on slot 9, theme 650 of bed 602 and lamp 611; 699 fits slot 1 but stands at location 41.
        database("CREATE TABLE IF NOT EXISTS furniture (id INTEGER, loc_id INTEGER, pos_id INTEGER,"
                 " index_id INTEGER, price_type INTEGER, price INTEGER, star_type INTEGER, star_num INTEGER,"
                 " show_type INTEGER, title TEXT, theme_ids TEXT);"
                 "INSERT INTO furniture VALUES (601, 40, 1, 1, 1, 10, 1, 3, 1, 2, '');"
                 "INSERT INTO furniture VALUES (602, 40, 1, 2, 2, 5, 2, 4, 1, 2, '');"
                 "INSERT INTO furniture VALUES (611, 40, 2, 1, 1, 0, 1, 1, 1, 7, '');"
                 "INSERT INTO furniture VALUES (691, 40, 9, 1, 3, 50, 1, 1, 1, 1, '');"
                 "INSERT INTO furniture VALUES (650, 40, 0, 1, 1, 0, 0, 0, 0, 0, '602,611,999');"
                 "INSERT INTO furniture VALUES (699, 41, 1, 1, 1, 10, 1, 1, 1, 2, '');");
        // Has to follow the inserts: tests that add furniture rows of their own call it again
        // before they rely on them.
        FurnitureDB::getInstance()->initData();
        GameStoryDB::getInstance()->addHome(40);
        // The balances are part of the checkout cases: 10 premium covers the bed at 5, and one
        // test later lowers it to 4 to fall short by one.
        UserDB::getInstance()->getUserData()->setmoney(100);
        UserDB::getInstance()->getUserData()->setkValue(10);
        // The item pictures on the scenery (each sheet's texture is a picture file) and the bar's frames.
        for (const char* item : {"furniture_40_1_1", "furniture_40_1_2", "furniture_40_2_1", "furniture_40_9_1"})
            ASSERT_TRUE(engine::testing::writeFrameSheet(resPath() + "furniture/" + item + ".plist",
                                                         {{item, {30, 30}, scenery_test::kPicture}}));
        // The bar's pictures share one sheet, loaded into the frame cache under these names; the
        // tests then tell icons and buttons apart by frame name, not by looks.
        std::vector<engine::testing::FixtureFrame> frames;
        for (const char* name :
             {"furniture_back.png", "furniture_left_right.png", "furniture_ok.png", "furniture_def.png",
              "furniture_act.png", "furniture_item_def.png", "furniture_item_act.png", "furniture_ico_theme.png",
              "furniture_ico_own.png", "furniture_ico_more.png", "furniture_ico_bed.png", "furniture_ico_light.png",
              "furniture_ico_desk.png", "btn_buyjg.png", "btn_buyqc.png", "bg_prop.png", "btn_not.png", "btn_wait.png",
              "btn_ok.png"})
            frames.push_back({name, {20, 20}, scenery_test::kPicture});
        ASSERT_TRUE(engine::testing::writeFrameSheet(resPath() + "ui/furniture.plist", frames));
        ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(resPath() + "ui/furniture.plist"));
    }
    // Each call builds a fresh scenery, so the shown list must be set before it for the slots to
    // start from that list.
    SceneryHomeLayer* apartment() { return build(SceneryHomeLayer::create(), 40, 40); }
    // Keys are slot numbers as text. A key without a slot makes at() throw, which fails the test
    // at once instead of passing a null node on.
    static SceneryNode* slot(SceneryLayer* layer, const char* key) { return layer->getFurnitureSlots().at(key); }
    // Returns the layer's own bar, which the layer may drop later; a test that closes the bar must
    // ask the layer again and not use the old pointer.
    static FurnitureBar* open(SceneryLayer* layer, const char* key) {
        layer->openFurnitureBar(key);
        return layer->getFurnitureBar();
    }
};

// Goes through shown lists that differ in order, location and slot, and reads slot 1 after each
// build. With {601, 602} both beds fit the slot and the last one in the list wins, giving index 2
// in the key.
TEST_F(FurnitureBarTest, SlotShowsTheLastFittingShownItem) {
    struct Case {
        const char* why;
        std::vector<int> shown;
        const char* bed; // what slot 1 shows
    };
    const Case cases[] = {
        {"nothing shown", {}, ""},
        {"one bed", {601}, "furniture_40_1_1"},
        {"the later of two beds", {601, 602}, "furniture_40_1_2"},
        {"a bed of another location is ignored", {601, 699}, "furniture_40_1_1"},
        {"a lamp belongs to slot 2", {611}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        UserDB::getInstance()->setFurnitureShow(c.shown);
        SceneryHomeLayer* layer = apartment();
        EXPECT_EQ(slot(layer, "1")->getFurniturePreview(), c.bed);
        // The sprite and the key go together: an empty key means no sprite at all, not a blank
        // one.
        EXPECT_EQ(slot(layer, "1")->getFurnitureSprite() != nullptr, std::string(c.bed) != "");
        // Takes the scenery off the home scene so that the next case does not build on top of this
        // one.
        layer->removeFromParent();
    }
}

// Compares sprite pointers, because a picture that was removed and made again would look the same
// and carry the same key.
TEST_F(FurnitureBarTest, PreviewsChangeOnlyOnANewKey) {
    UserDB::getInstance()->setFurnitureShow({601});
    SceneryNode* bed = slot(apartment(), "1");
    engine::Sprite* shown = bed->getFurnitureSprite();
    ASSERT_NE(shown, nullptr);
    bed->changeFurnitureUI("furniture_40_1_1");
    EXPECT_EQ(bed->getFurnitureSprite(), shown) << "the key already shown: no flicker";
    bed->changeFurnitureUI("");
    EXPECT_EQ(bed->getFurnitureSprite(), nullptr);
    EXPECT_EQ(bed->getFurniturePreview(), "");
}

// Follows one bar through its single and theme lists and across three slots, so each step starts
// from the choices the step before left behind.
TEST_F(FurnitureBarTest, SingleAndThemeTapsPreviewAndChoose) {
    UserDB::getInstance()->setFurnitureShow({601, 691});
    SceneryHomeLayer* layer = apartment();
    FurnitureBar* bar = open(layer, "1");
    ASSERT_NE(bar, nullptr);
    // Only items of both this slot and this location are listed: 699 also has slot 1 but belongs
    // to location 41.
    EXPECT_EQ(bar->getNowVec(), (std::vector<int>{601, 602}));
    EXPECT_EQ(bar->getSelectIndex(), 0) << "the shown bed's cell is selected as it is built";
    EXPECT_EQ(bar->getTypeIcon()->getSpriteFrameName(), "furniture_ico_bed.png");
    // The map already covers slot 9 although the bar was opened on slot 1, since it starts from
    // what the whole scenery shows.
    EXPECT_EQ(bar->getShowMap(), (std::map<int, int>{{1, 601}, {9, 691}}));

    // The argument is an index into the current list, not an item id: index 1 of {601, 602} is bed
    // 602.
    bar->onClickTableCell_FurnitureItem_Single(1);
    EXPECT_EQ(slot(layer, "1")->getFurniturePreview(), "furniture_40_1_2");
    EXPECT_EQ(bar->getShowMap().at(1), 602);
    // Clearing removes the slot's entry from the map instead of storing 0. It also leaves slot 1
    // empty, so that the 602 expected after the theme tap can only come from the theme.
    bar->onClickTableCell_FurnitureItem_Single(1);
    EXPECT_EQ(slot(layer, "1")->getFurniturePreview(), "") << "the selected entry tapped again clears the slot";
    EXPECT_EQ(bar->getShowMap().count(1), 0u);
    EXPECT_EQ(bar->getSelectIndex(), -1);

    bar->onBtnClick_Single_Theme_Have(bar->getTabButton(1));
    EXPECT_EQ(bar->getNowVec(), std::vector<int>{650});
    // Theme 650 lists "602,611,999": 602 goes to slot 1 and 611 to slot 2 by their own pos_id,
    // while 999 has no furniture row.
    bar->onClickTableCell_FurnitureItem_Theme(0);
    EXPECT_EQ(bar->getShowMap(), (std::map<int, int>{{1, 602}, {2, 611}, {9, 691}}))
        << "members fill their own slots; slot 9 and the unknown member 999 are left alone";
    EXPECT_EQ(slot(layer, "2")->getFurniturePreview(), "furniture_40_2_1");

    // Loads another slot into the same bar, so the map with its three choices has to outlive the
    // list and the tab that were on view.
    bar->loadView("9");
    EXPECT_EQ(bar->getFurnitureType(), 0);
    EXPECT_EQ(bar->getShowMap().size(), 3u) << "choices survive another slot's view";
    // No furniture row has slot 10, so the list is empty and the type icon falls back to a general
    // one.
    layer->openFurnitureBar("10");
    EXPECT_EQ(bar->getTypeIcon()->getSpriteFrameName(), "furniture_ico_more.png") << "a slot without items";
    EXPECT_TRUE(bar->getNowVec().empty());
}

// Presses OK twice on one bar and checks how the new shown list is worked out: ids that stay keep
// their order, a new choice goes to the end, and an id of another place is passed through
// untouched.
TEST_F(FurnitureBarTest, CheckoutTotalsAndRebuildsTheShownList) {
    // Two shown beds on slot 1 (the slot shows the later), a lamp of another home kept in place.
    UserDB::getInstance()->setFurnitureShow({601, 5000, 602});
    // Owning both beds keeps them out of the buy list, so the lamp is the only thing that can
    // appear there.
    UserDB::getInstance()->setFurnitureHave({601, 602});
    SceneryHomeLayer* layer = apartment();
    FurnitureBar* bar = open(layer, "2");
    bar->onClickTableCell_FurnitureItem_Single(0); // lamp 611, price 0
    bar->onBtnClick_FurnitureOK(nullptr);
    EXPECT_EQ(bar->getBuyVec(), std::vector<int>{611});
    EXPECT_EQ(bar->getNeedMoney(), 0);
    EXPECT_EQ(bar->getClearingPop(), nullptr) << "a free item sends at once";
    // Traced: {601, 5000, 602} loses 602 and gains 611. The id 5000 has no furniture row here, yet
    // it must survive, or furnishing one home would strip another.
    EXPECT_EQ(bar->getNewShowVec(), (std::vector<int>{601, 5000, 611}))
        << "the later bed of slot 1 is dropped so the slot and the purchase agree; the lamp appended";

    // The lamp chosen on slot 2 stays in the result although the bar now looks at slot 1.
    bar->loadView("1");
    bar->onBtnClick_Single_Theme_Have(bar->getTabButton(2)); // Have: 601, 602
    bar->onClickTableCell_FurnitureItem_Have(0);             // 601 chosen: untap clears slot 1
    bar->onBtnClick_FurnitureOK(nullptr);
    EXPECT_EQ(bar->getNewShowVec(), (std::vector<int>{5000, 611})) << "a cleared slot's entry is removed";
}

// Answers the checkout pop in its three ways: 2 goes back to the bar, 3 buys, 1 gives up. Each
// answer needs a pop, so OK is pressed again before the next one.
TEST_F(FurnitureBarTest, CheckoutPopAnswers) {
    // The expected alert text is read from the packaged text table, which must be in the writable
    // folder before initContent() loads it.
    ASSERT_TRUE(testing_support::copyFile(GROVE_RES_DIR "/textDB.db3", writablePath() + "textDB.db3"));
    TextDB::getInstance()->initContent();
    UserDB::getInstance()->setFurnitureShow({});
    SceneryHomeLayer* layer = apartment();
    FurnitureBar* bar = open(layer, "1");
    bar->onClickTableCell_FurnitureItem_Single(1); // bed 602: 5 premium
    bar->loadView("9");
    // The table is on the buy list like the bed, but its price of 50 must show up in neither
    // total, so the sums stay 0 money and 5 premium.
    bar->onClickTableCell_FurnitureItem_Single(0); // table 691: price type 3 counts nowhere
    bar->onBtnClick_FurnitureOK(nullptr);
    EXPECT_EQ(bar->getBuyVec(), (std::vector<int>{602, 691}));
    EXPECT_EQ(bar->getNeedMoney(), 0);
    EXPECT_EQ(bar->getNeedKValue(), 5);
    ASSERT_NE(bar->getClearingPop(), nullptr);

    bar->onClearingEventBack(2);
    EXPECT_EQ(bar->getClearingPop(), nullptr);
    EXPECT_EQ(bar->getShowMap().size(), 2u) << "back to the bar with every choice";

    // One below the 5 needed, the closest balance at which the purchase has to be refused.
    UserDB::getInstance()->getUserData()->setkValue(4);
    bar->onBtnClick_FurnitureOK(nullptr);
    // Counted just before the answer, so alerts raised earlier cannot satisfy the check.
    const size_t before = alerts();
    bar->onClearingEventBack(3);
    EXPECT_EQ(alerts(), before + 1) << "one premium short: text 93";
    AlertPop* alert = engine::testing::findFirst<AlertPop>(layer);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getParent(), layer) << "the scenery layer's alert, under the bars";
    // Guards the next line: if the text could not be read, two empty strings would compare equal
    // and prove nothing.
    EXPECT_FALSE(TextDB::getInstance()->getStringById(93).empty());
    EXPECT_EQ(alert->getContentLabel()->getString(), TextDB::getInstance()->getStringById(93));
    EXPECT_EQ(alert->getTitleLabel()->getString(), "");
    EXPECT_EQ(layer->getFurnitureBar(), bar);

    bar->onBtnClick_FurnitureOK(nullptr);
    bar->onClearingEventBack(1);
    EXPECT_EQ(slot(layer, "1")->getFurniturePreview(), "") << "giving up restores the slots";
    // The slots are restored at once but the bar leaves after a short delay: it is still there at
    // 0.05 s and gone by 0.15 s.
    advance(0.05);
    EXPECT_EQ(layer->getFurnitureBar(), bar);
    advance(0.1);
    EXPECT_EQ(layer->getFurnitureBar(), nullptr);
}

// The reply carries the full owned list, so what is new has to be found by comparing it with the
// stored one. From {601} and 601, 602, 602 only 602 is new, and it counts once, both for the
// stored list and for the drop.
TEST_F(FurnitureBarTest, ReplyStoresOnceAndDropsPerNewItem) {
    UserDB::getInstance()->setFurnitureHave({601});
    UserDB::getInstance()->setFurnitureShow({601});
    SceneryHomeLayer* layer = apartment();
    FurnitureBar* bar = open(layer, "1");
    protodata::BuyFurnitureResponse reply;
    for (const int id : {601, 602, 602})
        reply.add_furnitureids(id); // the whole owned list, and a duplicate
    // The shown list is replaced, not merged: 601 was shown before and is gone afterwards.
    reply.add_showfurnitureids(602);
    bar->onBuyFurnitureResp(&reply);
    EXPECT_EQ(UserDB::getInstance()->getFurnitureHave(), (std::vector<int>{601, 602}));
    EXPECT_EQ(UserDB::getInstance()->getFurnitureShow(), std::vector<int>{602});
    ASSERT_EQ(layer->getCollectibles().size(), 1u) << "one drop for the one new item";
    EXPECT_EQ(layer->getCollectibles().front()->getfallType(), FallType_Heart) << "star type 2 drops a heart";
    // Long enough for the delayed close of the bar; the slot must then show the bed from the
    // reply's list.
    advance(0.2);
    EXPECT_EQ(layer->getFurnitureBar(), nullptr);
    EXPECT_EQ(slot(layer, "1")->getFurniturePreview(), "furniture_40_1_2");
}

// The three patterns leave the resource folder in different ways: through the parent folder, from
// the root and by a drive letter. Each must leave the node without an armature.
TEST_F(FurnitureBarTest, UnsafeArmaturePathsAreRefused) {
    for (const char* pat : {"../animation/sample_cat.ExportJson", "/animation/sample_cat.ExportJson",
                            "C:animation/sample_cat.ExportJson"}) {
        SCOPED_TRACE(pat);
        SceneryNode* n = SceneryNode::create();
        n->initNode("ani", engine::Vec2(), engine::Size(1, 1), engine::Vec2(0.5f, 0), pat, "", "", "");
        EXPECT_EQ(n->getAniArmature(), nullptr);
    }
}

// Cars are told from other furniture by their slots, 1000 and 1001 here, so the owned bed 601 is
// not listed. The list keeps the order of the owned list.
TEST_F(FurnitureBarTest, CarBarListsOwnedCarsAndStoresTheTouchedOne) {
    database("INSERT INTO furniture VALUES (1001, 40, 1000, 1, 1, 10, 1, 1, 1, 5, '');"
             "INSERT INTO furniture VALUES (1002, 40, 1001, 2, 1, 10, 1, 1, 1, 5, '');");
    FurnitureDB::getInstance()->initData();
    UserDB::getInstance()->setFurnitureHave({601, 1001, 1002, 1001});
    CarBar* bar = CarBar::create();
    home->addChild(bar);
    BaseButton* car = BaseButton::createButton(ButtonType_Scale, "pic.png", "", nullptr);
    bar->setCar(car);
    EXPECT_EQ(bar->getCarIds(), (std::vector<int>{1001, 1002, 1001})) << "a car owned twice is listed twice";
    engine::TableView* table = bar->getCarTable();
    ASSERT_NE(table->cellAtIndex(1), nullptr);
    // Cell 1 stands for the second listed car, 1002, whose id is stored as the private car.
    bar->tableCellTouched(table, table->cellAtIndex(1));
    EXPECT_EQ(GameStoryDB::getInstance()->getPrivateCar(), 1002);
    // Unlike in the furnishing bar, a second touch does not take the choice back.
    bar->tableCellTouched(table, table->cellAtIndex(1));
    EXPECT_EQ(bar->getSelectedIndex(), 1);
    EXPECT_EQ(GameStoryDB::getInstance()->getPrivateCar(), 1002) << "the same car again";
}

// The list of owned items toggles like the single list, but a choice from it has nothing to pay
// for, so OK skips the pop and queues a request directly.
TEST_F(FurnitureBarTest, HaveTabTapAndUntapAndNothingNewSendsAtOnce) {
    UserDB::getInstance()->setFurnitureHave({601, 602});
    UserDB::getInstance()->setFurnitureShow({});
    SceneryHomeLayer* layer = apartment();
    FurnitureBar* bar = open(layer, "1");
    bar->onBtnClick_Single_Theme_Have(bar->getTabButton(2));
    ASSERT_EQ(bar->getNowVec(), (std::vector<int>{601, 602}));
    bar->onClickTableCell_FurnitureItem_Have(1);
    EXPECT_EQ(slot(layer, "1")->getFurniturePreview(), "furniture_40_1_2");
    EXPECT_EQ(bar->getShowMap().at(1), 602);
    bar->onClickTableCell_FurnitureItem_Have(1);
    EXPECT_EQ(slot(layer, "1")->getFurniturePreview(), "") << "tapped again: the slot is cleared";
    EXPECT_EQ(bar->getShowMap().count(1), 0u);
    bar->onClickTableCell_FurnitureItem_Have(0);
    // Taken before OK because other requests may already be waiting; only the growth by one
    // matters.
    const size_t queued = Connection::getInstance()->getQueueSize();
    bar->onBtnClick_FurnitureOK(nullptr);
    EXPECT_TRUE(bar->getBuyVec().empty()) << "601 is owned";
    EXPECT_EQ(bar->getClearingPop(), nullptr);
    EXPECT_EQ(Connection::getInstance()->getQueueSize(), queued + 1) << "only the new shown list goes";
}

// The same bed 601 is looked up under two locations that differ only in scenery type, and its icon
// path changes with it.
TEST_F(FurnitureBarTest, ItemIconsByTheLocationsSceneryType) {
    struct Case {
        int type;
        const char* icon;
        const char* why;
    } cases[] = {
        {6, "scenery_40/f_ico_40_1_1.png", "an apartment's icons are in its scenery's folder"},
        {21, "f_ico_40_1_1.png", "a type-21 home's icons are not"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Changed before the scenery is built, so that scenery and bar both work with the new
        // type.
        database("UPDATE location SET scenery_type = " + std::to_string(c.type) + " WHERE id = 40;");
        SceneryHomeLayer* layer = apartment();
        FurnitureBar* bar = open(layer, "1");
        engine::TableViewCell* cell = bar->getTableView()->cellAtIndex(0);
        ASSERT_NE(cell, nullptr);
        const std::string icon = c.icon;
        // Searches by node name, which holds the picture's path, so the check does not depend on
        // the picture being there.
        EXPECT_EQ(engine::testing::findAllIf(cell, [&icon](engine::Node* n) { return n->getName() == icon; }).size(),
                  1u);
        layer->closeFurnitureBar();
        layer->removeFromParent();
    }
}

// A car slot offers "btn_buyqc.png" only in the player's own apartment; a placed car is a button that opens
// the bar.
TEST_F(FurnitureBarTest, CarSlots) {
    // A place of its own keeps the car slot apart from the furniture of location 40.
    locations({{92, "Garage", 0, 6, ""}});
    database("INSERT INTO furniture VALUES (1001, 92, 1000, 1, 1, 10, 1, 1, 1, 5, '');");
    FurnitureDB::getInstance()->initData();
    ASSERT_TRUE(engine::testing::writeFrameSheet(resPath() + "furniture/furniture_92_1000_1.plist",
                                                 {{"furniture_92_1000_1", {30, 30}, scenery_test::kPicture}}));
    // The "cmd" value becomes the slot's key and has to equal the car row's pos_id, 1000, for the
    // car to be placed.
    oneLayer(92, 1000,
             R"({"typ": "png", "pos": "300,150", "anc": "0.5,0", "pat": "slot_bed.png", "act": "car",)"
             R"( "cmd": "1000"})");
    struct Case {
        bool visiting;
        std::vector<int> shown;
        bool buyButton, carButton;
        const char* why;
    } cases[] = {
        {false, {}, true, false, "an empty car slot at home offers the car"},
        {true, {}, false, false, "never in a visit"},
        {false, {1001}, false, true, "a placed car"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Both the visiting flag and the shown list are set before the build. The last case sets
        // the flag to false, so the test does not end in a visit.
        GameManager::getInstance()->setCurVisitOtherPeopleApartment(c.visiting);
        UserDB::getInstance()->setFurnitureShow(c.shown);
        SceneryHomeLayer* layer = build(SceneryHomeLayer::create(), 92, 92);
        SceneryNode* car = slot(layer, "1000");
        ASSERT_TRUE(car->getIsCarSlot());
        EXPECT_EQ(car->getBuyButtonShown(), c.buyButton);
        // Checked in every case: the buy button exists even where it is not shown.
        EXPECT_EQ(car->getBuyButton()->getButtonSpriteBg()->getSpriteFrameName(), "btn_buyqc.png");
        ASSERT_EQ(car->getCarButton() != nullptr, c.carButton);
        if (c.carButton) {
            // A real tap on the button's picture, not a handler call, so the way from touch to
            // opened bar is covered as well.
            tapNode(car->getCarButton()->getButtonSpriteBg());
            ASSERT_NE(layer->getFurnitureBar(), nullptr);
            EXPECT_EQ(layer->getFurnitureBar()->getCurPosId(), 1000);
        }
        layer->removeFromParent();
    }
}

// A bed is owned but no car, so the bar opens with an empty table. OK must cope with no selection
// and, unlike the furnishing bar, closes without any delay.
TEST_F(FurnitureBarTest, CarBarWithoutCarsClosesOnOk) {
    UserDB::getInstance()->setFurnitureHave({601});
    SceneryHomeLayer* layer = apartment();
    layer->onCarClick(nullptr);
    CarBar* bar = layer->getCarBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->getCarIds().empty());
    EXPECT_EQ(bar->getCarTable()->cellAtIndex(0), nullptr);
    bar->onBtnClick_OK(nullptr);
    EXPECT_EQ(layer->getCarBar(), nullptr);
}

} // namespace
