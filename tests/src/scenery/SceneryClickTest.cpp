// Taps on the scenery: travel lists with their prices, locks and highlight, scene buttons that travel at once
// or through a menu of task destinations, the hidden unlock, collection points.
#include <gtest/gtest.h>

#include "proto/base.data.pb.h"
#include "src/home/FallCollect.h"
#include "src/scenery/ListButton.h"
#include "src/scenery/SceneryBtnData.h"
#include "src/scenery/SceneryHomeLayer.h"
#include "src/store/FurnitureDB.h"
#include "src/store/GameStoryDB.h"
#include "src/store/LoginDB.h"
#include "src/store/MainTaskDB.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/task/GuideManager.h"
#include "tests/src/scenery/SceneryFixture.h"

namespace {

using scenery_test::SceneryTest;

// Drives taps through a built scenery and checks where the player ends up, what it costs and what
// is refused. A test builds a layer with chosen components, passes a node to nodeClick and then
// looks at the open menu or at the travel record; listClick stands for choosing an entry or
// closing the menu. Locations, unlocked cities, money, tasks and the travel record live in shared
// singletons, so they have to be set before the tap that reads them. The last test sends a real
// touch to show that it ends in the same handler.
class SceneryClickTest : public SceneryTest {
protected:
    // The base set-up runs first. The third value of a row is the full price seen in the travel
    // tests. The fourth decides the pointer type of a direct trip: 4 gives 5, 3 and 7 give 3, and
    // 1 gives 4.
    void SetUp() override {
        SceneryTest::SetUp();
        locations({{20, "Harbour", 9, 1, ""},
                   {30, "Hills", 40, 1, ""},
                   {11, "Park", 3, 1, ""},
                   {131, "Cafe", 7, 1, ""},
                   {211, "Pier", 12, 1, ""},
                   {140, "Office", 0, 4, ""},
                   {150, "Bar", 0, 3, ""},
                   {160, "Club", 0, 7, ""},
                   {170, "Shop", 0, 1, ""}});
        // Unlocks every id of the table and 10 besides. The tests use 990 as a locked destination,
        // so it must stay out of this list.
        GameStoryDB::getInstance()->addUnlockCitys("10,20,30,11,131,140,150,160,170,211");
    }
    // Scenery 90 of one 2000-point layer holding `components`, built at `location`.
    SceneryHomeLayer* one(const std::string& components, int location = 132) {
        // The default location 132 lies in the same block of ten as 131 and in no other
        // destination's, which matters for prices: 131 is free from there.
        oneLayer(90, 2000, components);
        return build(SceneryHomeLayer::create(), 90, location);
    }
    // A travel list with `cmd` at x, built at `location`, tapped; the entries of its menu.
    std::vector<SceneryBtnData*> travel(const std::string& cmd, int location = 132, int x = 500) {
        // `cmd` is pasted into the JSON as it is, so it must not contain quotes or backslashes.
        SceneryHomeLayer* layer = one(R"({"typ": "png", "pos": ")" + std::to_string(x) +
                                          R"(,100", "pat": "pic.png", "act": "list", "cmd": ")" + cmd + R"("})",
                                      location);
        layer->nodeClick(nodeOf(layer, 0, "pic.png"));
        ListButton* menu = layer->getOpenListButton();
        // Without an open menu the result is an empty list, so the caller's size check fails
        // cleanly instead of a null pointer being followed.
        return menu ? menu->getBtnDataes() : std::vector<SceneryBtnData*>{};
    }
    // Null stands for "no trip so far". The record outlives a layer, so a loop has to clear it
    // between cases.
    static const ChangeLocationIds* travelled() { return GameManager::getInstance()->getrecordChangeLocation(); }
    // Main task 7, current, with its start talk at `location` and the route `route`.
    static void mainTaskAt(int location, const std::string& route = "") {
        // The start data opens with the location, so 131 gives "131,3:1@1001". The title is what a
        // menu entry for this task shows later.
        protodata::TaskDataPro record;
        record.set_taskid(7);
        record.set_title("Meet Ann");
        record.set_startdata(std::to_string(location) + ",3:1@1001");
        record.set_loc_gettask(route);
        MainTaskDB::getInstance()->addMainTaskData(record);
        LoginDB::getInstance()->setTaskTotal(10);
        UserDB::getInstance()->setMainTaskId(7);
        UserDB::getInstance()->getUserData()->setcur_child_task_id(-1);
    }
};

TEST_F(SceneryClickTest, TravelListsOfferTheirDestinations) {
    // The table stays empty: the entries take car 501 from the story data alone, without a
    // furniture row.
    database("CREATE TABLE IF NOT EXISTS furniture (id INTEGER, loc_id INTEGER, pos_id INTEGER, index_id INTEGER,"
             " price_type INTEGER, price INTEGER, star_type INTEGER, star_num INTEGER, show_type INTEGER,"
             " title TEXT, theme_ids TEXT);");
    GameStoryDB::getInstance()->setPrivateCar(501);
    // `car` is the id an entry carries as its fly id, 0 for none; `fly` is true for both the "fly"
    // and the "drive" prefix.
    struct Entry {
        int id;
        int price;
        bool fly;
        int car;
    };
    struct Case {
        const char* why;
        const char* cmd;
        int location;
        std::vector<Entry> entries;
    };
    // Driving to 20 costs 9 / 2 = 4.5, rounded up to 5. From 23, "back" means the city 20, which
    // is free because both ids lie in the twenties, and "back_pre" means 11, where the player came
    // from, at its full 3. From 132, 131 shares block 13 and costs nothing, while 211 is in block
    // 21 and costs 12.
    const Case cases[] = {
        {"by plane: no car", "fly,20,30", 132, {{20, 9, true, 0}, {30, 40, true, 0}}},
        {"by car: half the price, rounded up, with the player's car", "drive,20", 132, {{20, 5, true, 501}}},
        {"the city and the place before", "back,back_pre", 23, {{20, 0, false, 501}, {11, 3, false, 501}}},
        {"the same city block is free", "131,211", 132, {{131, 0, false, 501}, {211, 12, false, 501}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The arrival is recorded before the list is opened, because "back_pre" takes its
        // destination from fromLocationId.
        ChangeLocationIds* arrival = ChangeLocationIds::create();
        arrival->fromLocationId = 11;
        arrival->toLocationId = c.location;
        GameManager::getInstance()->setrecordChangeLocation(arrival);
        const std::vector<SceneryBtnData*> entries = travel(c.cmd, c.location);
        // Both vectors are indexed together below, so their sizes have to agree first.
        ASSERT_EQ(entries.size(), c.entries.size());
        for (size_t i = 0; i < entries.size(); ++i) {
            EXPECT_EQ(entries[i]->getsceneId(), c.entries[i].id);
            EXPECT_EQ(entries[i]->getprice(), c.entries[i].price);
            EXPECT_EQ(entries[i]->getisFlyBtn(), c.entries[i].fly);
            EXPECT_EQ(entries[i]->getflyId(), c.entries[i].car);
            EXPECT_EQ(entries[i]->getTaskType(), 4);
            // True means that the destination is open, the reverse of what the getter's name
            // suggests; a locked one reports false.
            EXPECT_TRUE(entries[i]->getisLock());
        }
    }
}

TEST_F(SceneryClickTest, ChangeTypeThreeIsFreeAndOpen) {
    SceneryHomeLayer* layer = one("");
    // The seventh argument is the change type: with 3 the given price of 80 becomes 0 and the
    // locked city 990 counts as open, while with 2 both the price and the lock stand. The last
    // argument comes back as getislocBtn.
    engine::RefPtr<SceneryBtnData> visit(layer->createListBtnData(990, "Flat", 80, 4, false, 0, 3, false));
    EXPECT_EQ(visit->getprice(), 0);
    EXPECT_TRUE(visit->getisLock());
    engine::RefPtr<SceneryBtnData> locked(layer->createListBtnData(990, "Flat", 80, 4, false, 0, 2, true));
    EXPECT_EQ(locked->getprice(), 80);
    EXPECT_FALSE(locked->getisLock()) << "990's city is not unlocked";
    EXPECT_TRUE(locked->getislocBtn());
}

TEST_F(SceneryClickTest, LockedDestinationsCountTapsAndTheFourthUnlocks) {
    // The two commands differ in length, which decides whether a tap on the locked button is
    // counted: "back" has four characters, "12345" has five.
    SceneryHomeLayer* layer =
        one(R"({"typ": "btn", "pos": "100,100", "pat": "pic.png", "act": "scene", "cmd": "back"},)"
            R"({"typ": "btn", "pos": "300,100", "pat": "pic.png", "act": "scene", "cmd": "12345"})",
            35);
    SceneryNode* back = nodeOf(layer, 0, "pic.png", "back");
    SceneryNode* longer = nodeOf(layer, 0, "pic.png", "12345");
    back->lockButton(true);
    longer->lockButton(true);
    layer->nodeClick(longer);
    EXPECT_EQ(layer->getUnlockTapCount(), 0) << "a command of five characters counts nothing";
    // The player is told about the lock even when the tap is not counted.
    EXPECT_EQ(alerts(), 1u);
    layer->nodeClick(back);
    EXPECT_EQ(layer->getUnlockTapCount(), 1);
    EXPECT_EQ(travelled(), nullptr) << "a locked button goes nowhere";

    GameStoryDB* story = GameStoryDB::getInstance();
    // Continues from the one tap counted above: 40 makes two, 50 makes three, and the fourth, 70,
    // unlocks and sets the counter back to 0. Only the city of that fourth tap is opened.
    layer->unlockRK(40);
    layer->unlockRK(50);
    EXPECT_EQ(layer->getUnlockTapCount(), 3);
    layer->unlockRK(70);
    EXPECT_EQ(layer->getUnlockTapCount(), 0);
    EXPECT_TRUE(story->isUnlockCity(70));
    EXPECT_FALSE(story->isUnlockCity(40)) << "nor the city of an earlier tap";
}

TEST_F(SceneryClickTest, SceneButtonsTravelAtOnceOrOpenAMenuOfTasks) {
    // `type` is compared only when the trip starts at once; rows that open a menu leave it unused.
    struct Case {
        const char* why;
        int destination;
        bool mainTask;
        bool branch;
        size_t menu; // entries of the menu, 0 for none
        PointerTaskType type;
    };
    const Case cases[] = {
        {"the main task alone travels with it", 131, true, false, 0, 0},
        {"a work place", 140, false, false, 0, 5},
        {"a bar", 150, false, false, 0, 3},
        {"a club", 160, false, false, 0, 3},
        {"a plain place", 170, false, false, 0, 4},
        {"the branch job alone", 170, false, true, 0, 2},
        {"the main task and the branch job", 131, true, true, 2, 0},
    };
    // The main task stays at 131 for the whole loop, so a row has it exactly when its destination
    // is 131. The assertion in the loop holds the table to that.
    mainTaskAt(131);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ASSERT_EQ(c.mainTask, c.destination == 131);
        // The branch data is written anew in every pass, since the shared manager would otherwise
        // carry one case's job into the next. The second field is the destination and the last one
        // the name, which becomes "Boss job" in the menu.
        ManagerUserDataDes::getInstance()->alterUserDataDes(
            DesData_Branch, c.branch ? "3/" + std::to_string(c.destination) + "/0/2/1/0/Boss" : "");
        // Clears the trip of the case before, which would otherwise look like this one's.
        GameManager::getInstance()->setrecordChangeLocation(nullptr);
        SceneryHomeLayer* layer = one(R"({"typ": "btn", "pos": "100,100", "pat": "pic.png", "act": "scene", "cmd": ")" +
                                      std::to_string(c.destination) + R"("})");
        layer->nodeClick(nodeOf(layer, 0, "pic.png"));
        // The destination is noted on the tap itself, whether the trip starts or a menu opens
        // first.
        EXPECT_EQ(layer->getChosenDestination(), c.destination);
        if (c.menu) {
            ASSERT_NE(layer->getOpenListButton(), nullptr);
            const std::vector<SceneryBtnData*> entries = layer->getOpenListButton()->getBtnDataes();
            ASSERT_EQ(entries.size(), c.menu);
            // The branch job comes before the main task in the menu.
            EXPECT_EQ(entries[0]->getTaskType(), 2);
            EXPECT_EQ(entries[0]->getsceneName(), "Boss job");
            EXPECT_EQ(entries[1]->getTaskType(), 0);
            EXPECT_EQ(entries[1]->getsceneName(), "Meet Ann");
            EXPECT_EQ(travelled(), nullptr);
        } else {
            EXPECT_EQ(layer->getOpenListButton(), nullptr);
            ASSERT_NE(travelled(), nullptr);
            EXPECT_EQ(travelled()->toLocationId, c.destination);
            EXPECT_EQ(travelled()->pointerType, c.type);
        }
        layer->removeFromParent();
    }
}

TEST_F(SceneryClickTest, AnOpenMenuBlocksASecondButNotTheGuide) {
    // The lists stand at opposite ends of the 2000-point layer. The first has 1900 points to the
    // right of it and opens there; the second has only 200 left, under the limit of 300, and opens
    // to the left.
    SceneryHomeLayer* layer =
        one(R"({"typ": "png", "pos": "100,100", "pat": "pic.png", "act": "list", "cmd": "20,30"},)"
            R"({"typ": "png", "pos": "1800,100", "pat": "pic.png", "act": "list", "cmd": "fly,20"})");
    SceneryNode* first = nodeOf(layer, 0, "pic.png", "20,30");
    SceneryNode* second = nodeOf(layer, 0, "pic.png", "fly,20");
    layer->nodeClick(first);
    ListButton* menu = layer->getOpenListButton();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getmBtnFront(), BtnFront_Right);
    EXPECT_EQ(menu->getParent(), layer->getpointerLayer());
    EXPECT_EQ(menu->getTargetNode(), first);
    EXPECT_EQ(GuideManager::getInstance()->getReferNode_ListBtn(), menu);
    // The guide may already have opened steps, so the check is for one more than before and not
    // for a fixed count.
    const size_t steps = GuideManager::getInstance()->getOpenedSteps().size();
    // With a menu open, the second tap leaves that menu as it is, yet still opens guide step 25.
    layer->nodeClick(second);
    EXPECT_EQ(layer->getOpenListButton(), menu);
    ASSERT_EQ(GuideManager::getInstance()->getOpenedSteps().size(), steps + 1);
    EXPECT_EQ(GuideManager::getInstance()->getOpenedSteps().back().step, 25);

    // A null entry closes the menu without a choice, which clears the way for the second list.
    layer->listClick(nullptr);
    EXPECT_EQ(layer->getOpenListButton(), nullptr);
    layer->nodeClick(second);
    ASSERT_NE(layer->getOpenListButton(), nullptr);
    EXPECT_EQ(layer->getOpenListButton()->getmBtnFront(), BtnFront_Left) << "within 300 points of the layer's end";
}

TEST_F(SceneryClickTest, AChosenEntryChargesItsPriceOrCountsATapWhenLocked) {
    SceneryHomeLayer* layer = one("");
    UserDB::getInstance()->getUserData()->setmoney(10);
    // The price of 5 is within the 10 available, so it is the lock that stops this trip. The
    // refused tap counts towards the hidden unlock.
    engine::RefPtr<SceneryBtnData> locked(layer->createListBtnData(990, "Far", 5, 4, false, 0, 2, false));
    layer->listClick(locked.get());
    EXPECT_EQ(layer->getUnlockTapCount(), 1);
    EXPECT_EQ(alerts(), 1u);
    EXPECT_EQ(travelled(), nullptr);

    // City 30 is unlocked, so only the price can stop this one: 40 is more than 10, and nothing is
    // deducted.
    engine::RefPtr<SceneryBtnData> dear(layer->createListBtnData(30, "Hills", 40, 4, true, 0, 2, false));
    layer->listClick(dear.get());
    EXPECT_EQ(UserDB::getInstance()->getUserData()->getmoney(), 10);
    EXPECT_EQ(travelled(), nullptr) << "money short: the player stays";

    // Must come last, as it changes both the money and the travel record: 10 - 9 leaves 1.
    engine::RefPtr<SceneryBtnData> cheap(layer->createListBtnData(20, "Harbour", 9, 4, true, 0, 2, false));
    layer->listClick(cheap.get());
    EXPECT_EQ(UserDB::getInstance()->getUserData()->getmoney(), 1);
    ASSERT_NE(travelled(), nullptr);
    EXPECT_EQ(travelled()->toLocationId, 20);
    EXPECT_TRUE(travelled()->isAnimate);
}

// Route 10, 21, 22 read from its end: 22, 21, 10.
TEST_F(SceneryClickTest, TheHighlightFollowsTheMainTasksRoute) {
    // The task's own location 999 is off the route, so the results below come from the route
    // alone.
    mainTaskAt(999, "10,21,22");
    // Each pair is the player's location and the destination to highlight, -1 for none.
    const std::pair<int, int> cases[] = {
        {10, 22}, // at the route's start the whole route counts
        {21, -1}, // 21 and 22 share a city block: already there
        {22, -1},
        {131, 22}, // off the route
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        SceneryHomeLayer* layer = one("", c.first);
        // The argument is the list of destinations on offer. Both 22 and 10 are on the route, and
        // 22 wins because it is nearer the end.
        EXPECT_EQ(layer->lightLoc({22, 10}), c.second);
        layer->removeFromParent();
    }
    SceneryHomeLayer* layer = one("", 10);
    // Neither destination is on the route, so nothing is highlighted.
    EXPECT_EQ(layer->lightLoc({30, 40}), -1);
    // The same rule seen through a real menu: 22 is marked, 30 is not.
    const std::vector<SceneryBtnData*> entries = travel("22,30", 10);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries[0]->getislocBtn());
    EXPECT_FALSE(entries[1]->getislocBtn());
}

TEST_F(SceneryClickTest, ACollectionPointDropsOnceInItsCoolDown) {
    SceneryHomeLayer* layer =
        one(R"({"typ": "png", "pos": "400,80", "pat": "pic.png", "act": "collection", "cmd": 1})");
    SceneryNode* point = nodeOf(layer, 0, "pic.png");
    layer->nodeClick(point);
    EXPECT_EQ(point->getCollectingPlays(), 1);
    // A copy, so its size still tells what the first tap dropped when the second tap is compared
    // with it.
    const std::vector<FallCollect*> drops = layer->getCollectibles();
    for (FallCollect* drop : drops) {
        EXPECT_EQ(drop->getParent(), point->getParent()) << "in the point's own layer";
        // Drops start at the top edge of the point: from (400, 80) they begin at x 400 and y 80
        // plus the picture's height.
        EXPECT_EQ(drop->getPosition(), point->getPosition() + engine::Vec2(0, point->getNodeSize().height));
        EXPECT_GT(drop->getfallValue(), 0);
    }
    // No time passes between the two taps, so the second one neither drops anything nor plays the
    // collecting effect again.
    layer->nodeClick(point);
    EXPECT_EQ(layer->getCollectibles().size(), drops.size()) << "cooling down";
    EXPECT_EQ(point->getCollectingPlays(), 1);
}

// A tap through the dispatcher reaches the layer's click handler by the node's callback.
TEST_F(SceneryClickTest, ATapOnANodeReachesTheLayer) {
    SceneryHomeLayer* layer =
        one(R"({"typ": "btn", "pos": "300,300", "pat": "pic.png", "act": "scene", "cmd": "170"})");
    runFrames(1);
    SceneryNode* button = nodeOf(layer, 0, "pic.png");
    // The touch lands on the button inside the node, but the layer is handed the scenery node
    // around it.
    tapNode(button->getButton());
    EXPECT_EQ(layer->getClickedNode(), button);
    // 170 has no task here, so the tap travels at once without a menu.
    EXPECT_EQ(layer->getChosenDestination(), 170);
    ASSERT_NE(travelled(), nullptr);
    EXPECT_EQ(travelled()->toLocationId, 170);
}

} // namespace
