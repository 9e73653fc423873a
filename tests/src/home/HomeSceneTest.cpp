// The home scene: the scenery layer by scenery type and task condition, the visit without a bottom bar, the
// bars and their forwarding, the bottom bar's slides, the purchase alert, the first-run presets, the shop
// offer after a failed spend, hiding the display for a screenshot and the drops it asks the scenery for.

#include "src/home/HomeScene.h"

#include <algorithm>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/store/KeyValueStore.h"
#include "engine/text/Label.h"
#include "src/app/GameManager.h"
#include "src/home/BottomBar.h"
#include "src/home/FallCollect.h"
#include "src/home/TopBar.h"
#include "src/scenery/PlaceNameBar.h"
#include "src/scenery/RewardShellManager.h"
#include "src/scenery/SceneryBarLayer.h"
#include "src/scenery/SceneryNode.h"
#include "src/scenery/SceneryTaskLayer.h"
#include "src/scenery/SceneryWorkLayer.h"
#include "src/scenery/VisitApartmentLayer.h"
#include "src/social/PhonePop.h"
#include "src/store/BaseDB.h"
#include "src/store/GameStoryDB.h"
#include "src/store/TextDB.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"
#include "src/task/GuideManager.h"
#include "src/task/TaskBar.h"
#include "src/ui/AlertPop.h"
#include "src/ui/BaseButton.h"
#include "tests/src/home/HomeFixture.h"

namespace {

// Nearly every test gets its scene from home(), which puts the location and task type into
// GameManager, hands both to a new scene and runs it. The test then calls the scene and reads the
// effect from its children or from the singletons it shares with the game: UserDB for step and
// balances, GuideManager for opened guide steps, RewardShellManager for buffered rewards. Since
// those singletons outlive a scene, whatever decides how the scene is built, such as the story
// step or the visiting flag, has to be set before home(). Slides and the clearing of collected
// drops take time, so they are read after advance().
class HomeSceneTest : public hometest::HomeTest {
protected:
    // A running home scene at `location`, entered for `type`.
    HomeScene* home(int location, PointerTaskType type = 4) {
        // The game's type and the scene's own type are two separate values. Both start from the
        // argument, but setting up the scene can change the game's: with main task 80 at location
        // 22 the game's goes from 0 to 3 while the scene's stays 0.
        GameManager::getInstance()->setcurLocationId(location);
        GameManager::getInstance()->setpointerTaskType(type);
        HomeScene* scene = HomeScene::createGameScene();
        scene->setData(location, type);
        runScene(scene->getScene());
        return scene;
    }
    // Null stands for none as well as for several, so a caller's non-null check also proves that
    // there is no duplicate below the root.
    template <class T> T* only(engine::Node* root) const {
        std::vector<T*> found = engine::testing::findAll<T>(root);
        return found.size() == 1 ? found[0] : nullptr;
    }
    // Counts the openings on record instead of looking for one, so a step opened twice shows as 2
    // and fails a check for 1.
    int guideSteps(int step) const {
        int n = 0;
        for (const GuideManager::OpenedStep& s : GuideManager::getInstance()->getOpenedSteps())
            n += s.step == step ? 1 : 0;
        return n;
    }
};

TEST_F(HomeSceneTest, SceneryLayerByTypeAndTaskCondition) {
    // Location 22 is added to the test's own copy of the database before a scene is made there.
    // Its 7 matches the lounge's scenery type and its 17 the sample scenery, whose files the
    // fixture has installed.
    ASSERT_TRUE(BaseDB::executeSql(writablePath() + "data_1.db3",
                                   "insert into location values (22, 'Date Bar', 0, 1, 7, 17, '', '', '');", nullptr));
    struct Case {
        int location;
        PointerTaskType type;
        int mainTask;
        const std::type_info& layer;
        // The game's type once the scene is set up. It differs from the type the scene was entered
        // with in one row only, main task 80 with type 0.
        PointerTaskType gameTypeAfter;
        const char* why;
    } cases[] = {
        {hometest::kPub, 4, 1, typeid(SceneryBarLayer), 4, "a bar without a task here"},
        {hometest::kPub, 0, 1, typeid(SceneryTaskLayer), 0, "a bar entered for the main task"},
        {hometest::kOffice, 4, 1, typeid(SceneryWorkLayer), 4, "a work place without a task"},
        {hometest::kOffice, 1, 1, typeid(SceneryTaskLayer), 1, "a work place for a trigger task"},
        {hometest::kLounge, 4, 1, typeid(SceneryBarLayer), 4, "a date place without a task"},
        {hometest::kLounge, 2, 1, typeid(SceneryTaskLayer), 2, "a date place for a branch task"},
        {22, 0, 80, typeid(SceneryBarLayer), 3, "main task 80's date at 22: a bar, and the date type"},
        {22, 2, 80, typeid(SceneryTaskLayer), 2, "the branch task at 22 keeps the task scenery"},
        {hometest::kSquare, 4, 1, typeid(SceneryTaskLayer), 4, "any other type: the task scenery"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The step must be in place before home(), because the layer is chosen while the scene is
        // set up. Type 0 gives the pub the task scenery at step 1, yet gives location 22 a bar at
        // step 80.
        UserDB::getInstance()->setMainTaskId(c.mainTask);
        HomeScene* scene = home(c.location, c.type);
        const engine::Node* city = scene->getCurCity();
        // The check has to end the test on null, since typeid on a dereferenced null pointer
        // throws. On a real node it yields the exact class, so a layer derived from the expected
        // one would not pass.
        ASSERT_NE(city, nullptr);
        EXPECT_EQ(typeid(*city), c.layer);
        EXPECT_EQ(scene->getCurCity()->getParent(), scene);
        EXPECT_EQ(scene->getCurCity()->getLocalZOrder(), HomeScene::kSceneryZOrder);
        EXPECT_EQ(scene->getCurCity()->getlocationId(), c.location);
        EXPECT_EQ(GameManager::getInstance()->getpointerTaskType(), c.gameTypeAfter);
        EXPECT_EQ(scene->getpointerTaskType(), c.type) << "the scene's own type stays";
    }
}

// The expected places follow the window: the top bar sits at its upper left corner, the bottom bar
// at its right edge and 10 up. The name bar shares z order 7 with the top bar, one above the task
// bar.
TEST_F(HomeSceneTest, BarsOverTheScenery) {
    HomeScene* scene = home(hometest::kSquare);
    ASSERT_NE(scene->getTopBar(), nullptr);
    EXPECT_EQ(scene->getTopBar()->gethomeScene(), scene);
    EXPECT_EQ(scene->getTopBar()->getLocalZOrder(), 7);
    EXPECT_EQ(scene->getTopBar()->getPosition(), engine::Vec2(0, winSize().height));
    ASSERT_NE(scene->getM_BottomBar(), nullptr);
    EXPECT_EQ(scene->getM_BottomBar()->getPosition(), engine::Vec2(winSize().width, 10));
    ASSERT_NE(scene->getPlaceNameBar(), nullptr);
    EXPECT_EQ(scene->getPlaceNameBar()->getLocalZOrder(), 7);
    ASSERT_NE(scene->getTaskBar(), nullptr);
    EXPECT_EQ(scene->getTaskBar()->getLocalZOrder(), 6);
    EXPECT_FALSE(engine::testing::findAll<SceneryNode>(scene->getCurCity()).empty()) << "the square is built";

    UserDB::getInstance()->setMainTaskId(9); // the wardrobe and the phone book are open to the player
    // The step changes after the bars were built, so the bottom bar is told to refresh before its
    // phone button is read.
    scene->refreshBottomBar();
    EXPECT_TRUE(scene->getM_BottomBar()->getPhoneButton()->getBtnEnabled());
    // This and the next call go to the scene, while the result is read on the bottom bar and among
    // the scene's children, which shows that the scene passes them on.
    scene->setExclamatoryMarkClothVisible(true);
    scene->openPhonePop();
    EXPECT_TRUE(scene->getM_BottomBar()->getExclamatoryMarkCloth());
    EXPECT_EQ(engine::testing::findAll<PhonePop>(scene).size(), 1u);
    EXPECT_EQ(scene->getMenuCloses(), 1) << "the phone book folds the task bar first";
    // Two things must change together: the name bar's visibility and the scene's own flag, which
    // getShowName reads.
    scene->setPlaseNameVisible(false);
    EXPECT_FALSE(scene->getPlaceNameBar()->isVisible());
    EXPECT_FALSE(scene->getShowName());
}

// Visiting: the visited apartment's layer, no bottom bar, and what needs the bar leaves it alone.
TEST_F(HomeSceneTest, VisitHasNoBottomBar) {
    // The flag is set before home() because it decides both which scenery layer is made and
    // whether there is a bottom bar at all.
    GameManager::getInstance()->setCurVisitOtherPeopleApartment(true);
    HomeScene* scene = home(hometest::kSquare, 2);
    const engine::Node* city = scene->getCurCity();
    ASSERT_NE(city, nullptr);
    EXPECT_EQ(typeid(*city), typeid(VisitApartmentLayer));
    EXPECT_EQ(scene->getM_BottomBar(), nullptr);
    EXPECT_EQ(engine::testing::findFirst<BottomBar>(scene), nullptr);
    // With no bottom bar, getM_BottomBar is null, so each of these four calls has to get by
    // without it. The talk is also opened with a null speaker.
    scene->setBottomBarVisible(false);
    scene->openTalk(nullptr, 0);
    scene->closeTalk();
    scene->openTaskPop();
    // Still true after a request to hide the bar: without a bar such a request leaves no trace in
    // the flag.
    EXPECT_TRUE(scene->getBottomBarShown());
}

TEST_F(HomeSceneTest, BottomBarSlidesOncePerChange) {
    HomeScene* scene = home(hometest::kSquare);
    BottomBar* bar = scene->getM_BottomBar();
    // The resting place that later positions are compared with. The bar rests at y 10, so hidden,
    // 150 lower, it stands at -140.
    const engine::Vec2 shown = bar->getPosition();
    scene->setBottomBarVisible(true);
    advance(0.1);
    EXPECT_EQ(bar->getPosition(), shown) << "shown already: nothing";
    // Step 41 belongs to a real slide back in, so a request that changes nothing must not open it.
    EXPECT_EQ(guideSteps(41), 0);
    scene->setBottomBarVisible(false);
    advance(0.1);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(bar->getPosition(), shown - engine::Vec2(0, 150));
    // The second request comes before the clock has moved, with the first slide still to run. A
    // second slide could carry the bar past its place or open step 41 twice.
    scene->setBottomBarVisible(true);
    scene->setBottomBarVisible(true);
    advance(0.1);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->getPosition(), shown);
    EXPECT_EQ(guideSteps(41), 1);
}

TEST_F(HomeSceneTest, TalkHidesTheTaskBarAndTheBottomBar) {
    HomeScene* scene = home(hometest::kSquare);
    // front() needs at least one scenery node; the square has them, as BarsOverTheScenery checks.
    SceneryNode* speaker = engine::testing::findAll<SceneryNode>(scene->getCurCity()).front();
    scene->openTalk(speaker, 100);
    // During a talk the scene has no task bar at all, not a hidden one, so code that calls
    // getTaskBar must expect null. After closeTalk there is one again.
    EXPECT_EQ(scene->getTaskBar(), nullptr);
    EXPECT_TRUE(scene->getHaveTalkIsOpen());
    EXPECT_FALSE(scene->getM_BottomBar()->getCanTouch());
    EXPECT_FALSE(scene->getBottomBarShown());
    // Both counts are read before closeTalk, so neither step can have come from closing the talk.
    EXPECT_EQ(guideSteps(2), 1);
    EXPECT_EQ(guideSteps(28), 1);
    scene->closeTalk();
    EXPECT_NE(scene->getTaskBar(), nullptr);
    EXPECT_FALSE(scene->getHaveTalkIsOpen());
    EXPECT_TRUE(scene->getM_BottomBar()->getCanTouch());
    EXPECT_TRUE(scene->getBottomBarShown());
}

TEST_F(HomeSceneTest, PurchaseAlertOnTheFirstHomeSceneOnly) {
    // Set once, before the first scene. The second scene is made without setting it again or
    // clearing it, so showing the alert has to use the flag up.
    GameManager::getInstance()->setbuyDiamondSuccess(1);
    HomeScene* first = home(hometest::kSquare);
    AlertPop* alert = only<AlertPop>(first);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->getTitleLabel()->getString(), TextDB::getInstance()->getStringById(156));
    HomeScene* second = home(hometest::kSquare);
    EXPECT_EQ(engine::testing::findFirst<AlertPop>(second), nullptr);
}

TEST_F(HomeSceneTest, FirstRunPresets) {
    engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
    // Step 5 goes first because the presets are written to the store and the story database, which
    // last through the loop. If step 1 came first, its values would still be there when step 5
    // expects the defaults.
    for (const int mainTask : {5, 1}) {
        SCOPED_TRACE(mainTask);
        UserDB::getInstance()->setMainTaskId(mainTask);
        // The scene is only created, not run or given a location, so the presets must be written
        // during create(). The RefPtr keeps the scene alive until the end of the pass.
        engine::RefPtr<HomeScene> scene(HomeScene::create());
        const bool first = mainTask < 2;
        // The second argument is what the store returns for a missing key, so 0 here means that
        // step 5 has written nothing.
        EXPECT_EQ(store->getInt("cityPosX_10", 0), first ? -1540 : 0);
        EXPECT_EQ(store->getBool("house31", false), first);
        const std::vector<int> homes = GameStoryDB::getInstance()->getHomes();
        EXPECT_EQ(std::find(homes.begin(), homes.end(), 12) != homes.end(), first);
    }
}

TEST_F(HomeSceneTest, FailedSpendOffersTheShopOnItsTab) {
    struct Case {
        UserDataChangeErrType kind;
        int title, content, shopType;
    } cases[] = {{UserDataChangeErr_Money, 157, 158, 2},
                 {UserDataChangeErr_Stamina, 158, 159, 3},
                 {UserDataChangeErr_KValue, 157, 160, 1}};
    TextDB* texts = TextDB::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shopType);
        // A new scene for each kind, so that only() sees this kind's alert and not one left from
        // the pass before.
        HomeScene* scene = home(hometest::kSquare);
        // With all three balances at zero a spend of 10 fails for each kind. Nothing below tells
        // the scene about it: the failed spend in UserDB has to reach the running scene by itself.
        UserDB::getInstance()->getUserData(0)->setmoney(0);
        UserDB::getInstance()->getUserData(0)->setstamina(0);
        UserDB::getInstance()->getUserData(0)->setkValue(0);
        if (c.kind == UserDataChangeErr_Money)
            EXPECT_FALSE(UserDB::getInstance()->delMoney(10));
        else if (c.kind == UserDataChangeErr_Stamina)
            EXPECT_FALSE(UserDB::getInstance()->delStamina(10));
        else
            EXPECT_FALSE(UserDB::getInstance()->delKValue(10));
        AlertPop* alert = only<AlertPop>(scene);
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->getTitleLabel()->getString(), texts->getStringById(c.title));
        EXPECT_EQ(alert->getContentLabel()->getString(), texts->getStringById(c.content));
        // The tab is stored as soon as the alert appears, before either button is pressed.
        EXPECT_EQ(GameManager::getInstance()->getshopType(), c.shopType);
        alert->sendPopEvent(PopEvent_Cancel);
        EXPECT_EQ(GameManager::getInstance()->getrecordChangeLocation(), nullptr) << "cancel only closes";
    }
    // The last pass sent Cancel to this alert, but it is still found in the running scene, so the
    // same pop can be sent OK. If Cancel removed it at once, only() would return null and this
    // line would crash.
    only<AlertPop>(engine::Director::getInstance()->getRunningScene())->sendPopEvent(PopEvent_OK);
    ASSERT_NE(GameManager::getInstance()->getrecordChangeLocation(), nullptr);
    EXPECT_EQ(GameManager::getInstance()->getrecordChangeLocation()->toLocationId, GameManager::kRechargeShop);
    EXPECT_FALSE(GameManager::getInstance()->getrecordChangeLocation()->isAnimate);
}

// Hiding the display for a screenshot and bringing it back keeps a node hidden before hidden after.
TEST_F(HomeSceneTest, HideAndRestoreKeepHiddenNodesHidden) {
    HomeScene* scene = home(hometest::kSquare);
    scene->setPlaseNameVisible(false);
    // The caller keeps the states until the display comes back. Without them nothing would tell
    // the name bar, hidden beforehand, from the bars hidden for the screenshot.
    const std::vector<ControlNodeState> states = scene->setUIVisible(false);
    // Goes through all direct children instead of naming the bars, so a node added to the scene
    // later is covered as well.
    for (engine::Node* child : scene->getChildren())
        EXPECT_EQ(child->isVisible(), child == scene->getCurCity()) << child->getName();
    scene->setUIReturnBack(states);
    EXPECT_FALSE(scene->getPlaceNameBar()->isVisible());
    EXPECT_TRUE(scene->getTopBar()->isVisible());
    EXPECT_TRUE(scene->getCurCity()->isVisible());
}

// A plain drop credits the player when collected; a shell drop only lowers the reward buffer.
TEST_F(HomeSceneTest, PlainAndShellDrops) {
    HomeScene* scene = home(hometest::kSquare);
    UserData* player = UserDB::getInstance()->getUserData(0);
    player->setmoney(100);
    // The buffer gets 50, the same as the shell drop below, so a buffer of 0 at the end means that
    // the shell took off its full amount.
    RewardData granted;
    granted.money = 50;
    RewardShellManager::getInstance()->addReward(&granted);
    // The scene's own call makes a plain drop; the shell is asked of the scenery directly, with
    // true as the last argument. Both are worth 50, so the player ends at 100 + 50 = 150, and 200
    // would mean that the shell had credited too.
    scene->createFallCollect(FallType_Money, 50, engine::Vec2(500, 300));
    scene->getCurCity()->createFallCollect(FallType_Money, 50, engine::Vec2(600, 300), true);
    // Both drops land in the scenery's list in the order they were made, which is why index 1 is
    // the shell.
    ASSERT_EQ(scene->getCurCity()->getCollectibles().size(), 2u);
    EXPECT_TRUE(scene->getCurCity()->getCollectibles()[1]->getisShell());
    scene->collectAll();
    EXPECT_EQ(player->getmoney(), 150) << "only the plain drop credits";
    EXPECT_EQ(RewardShellManager::getInstance()->getRewardShell(false)->money, 0) << "the shell lowers the buffer";
    // Credit and buffer are settled when collectAll returns, but the drops themselves leave the
    // scene only after some time.
    advance(0.6);
    EXPECT_TRUE(engine::testing::findAll<FallCollect>(scene).empty());
}

} // namespace
