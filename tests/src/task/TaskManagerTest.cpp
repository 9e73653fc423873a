// The runner base, played through the main runner (and a trigger runner where the two differ): start talks,
// the people placed, the set-up and carrying of each child kind, the location questions and the links to the
// scenery layer and the home scene.

#include "src/task/TaskManager.h"

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "src/scenery/MPointerTaskManager.h"
#include "src/scenery/People.h"
#include "src/store/ItemData.h"
#include "src/store/LocationDB.h"
#include "src/store/MainTaskData.h"
#include "src/store/PointerRecordData.h"
#include "src/store/TalkDirectData.h"
#include "src/task/TriggerTaskManager.h"
#include "tests/src/task/TaskRunnerFixture.h"

namespace {

using tasktest::Child;
using tasktest::record;

class TaskManagerTest : public tasktest::TaskRunnerTest {
protected:
    // A new scenery layer (the runners drive the newest), so its record starts empty.
    void freshLayer() { layer = SceneryTaskLayer::create(); }
    std::vector<int> placedPeople() const {
        std::vector<int> ids;
        for (const std::vector<TalkDirectData*>& list : layer->getRunnerCalls().people)
            for (const TalkDirectData* talk : list)
                ids.push_back(talk->gettalkId());
        return ids;
    }
    // The fans-level rules F ... SSS with upper bounds 100, 200, ... 900: grade g holds g * 100 + 50 fans.
    static void fansGrades() {
        static const char* const kGrades[] = {"F", "E", "D", "C", "B", "A", "S", "SS", "SSS"};
        std::vector<protodata::FansLevelRuleDataPro> rules(9);
        std::vector<protodata::FansLevelRuleDataPro*> list;
        for (int i = 0; i < 9; ++i) {
            rules[i].set_id(i + 1);
            rules[i].set_rule(kGrades[i]);
            rules[i].set_fansdata((i + 1) * 100);
            list.push_back(&rules[i]);
        }
        LoginDB::getInstance()->setlevelRuleDataVec(list);
    }
    People* figure(int peopleId, int talkId) {
        People* person = People::create();
        person->initPeople(peopleId, talkId, DialogueFront_Left, PersonBubble_Story);
        figures.emplace_back(person);
        return person;
    }

    std::vector<engine::RefPtr<People>> figures;
};

// Start talks that are none, or all played, go straight to the first child without placing a start talk.
TEST_F(TaskManagerTest, StartTalksDoneGoStraightToTheFirstChild) {
    struct Case {
        const char* startTalks;
        const char* startIndex;
        const char* why;
    };
    const Case cases[] = {{"", "0", "no start talks"}, {"131,1:0@11;131,2:0@12", "2", "both start talks played"}};
    int id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        freshLayer();
        clearProgress();
        addMain(record(id, "Task", c.startTalks, {{1, "131,3:0@13"}}));
        des->setMainInfoData(MainInfo_StartTalkIndex, c.startIndex);
        playMain(id++, -1);
        EXPECT_EQ(user->getChildTaskId(), 0);
        EXPECT_TRUE(main->getStartTask());
        EXPECT_EQ(placedTalks(), std::vector<int>{13}) << "only the first child's talk";
        EXPECT_EQ(progress(), std::vector<std::string>{std::string(tasktest::kTakenText) + "|0|21|1|0"});
    }
}

// A repeating call (a phone talk at slot 1) gives way to a talk here; elsewhere it rings again after 60 s.
TEST_F(TaskManagerTest, RepeatingCallRingsAgainAfterAMinute) {
    const int now = TimeManager::getInstance()->getCurTime();
    struct Case {
        const char* startTalks;
        const char* startIndex;
        int location;
        int calledAt; // the CP record, 0 for none
        std::vector<int> placed;
        int child;
        const char* why;
    };
    const Case cases[] = {
        {"5:1@21;131,2:0@22", "0", 131, 0, {22}, -1, "the talk that follows is here: the call is skipped"},
        {"5:1@21;131,2:0@22", "0", 132, now - 59, {}, -1, "called 59 s ago: nothing yet"},
        {"5:1@21;131,2:0@22", "0", 132, now - 60, {21}, -1, "called 60 s ago: it rings again"},
        {"5:1@21;131,2:0@22", "0", 132, 0, {21}, -1, "never called"},
        {"131,2:0@22;5:1@21", "1", 132, 0, {}, -1, "a repeating call as the last talk waits"},
        {"5:1@21", "0", 0, 0, {}, 0, "a lone call at its own location (0): the task is taken"},
        {"5:1@21", "0", 131, 0, {}, -1, "a lone call elsewhere waits"},
        {"5:0@23;131,2:0@22", "0", 132, now - 10, {23}, -1, "a call that does not repeat is placed"},
    };
    int id = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        freshLayer();
        at(c.location);
        des->alterUserDataDes(DesData_CountTimeCallPhone, c.calledAt ? std::to_string(c.calledAt) : "");
        addMain(record(id, "Task", c.startTalks, {{1, "131,3:0@13"}}));
        des->setMainInfoData(MainInfo_StartTalkIndex, c.startIndex);
        playMain(id++, -1);
        EXPECT_EQ(user->getChildTaskId(), c.child);
        if (c.child < 0) {
            EXPECT_EQ(placedTalks(), c.placed);
        }
    }
}

// One figure per person, at this location, no phone talks; the running task's people before the next task's.
TEST_F(TaskManagerTest, PeoplePlacedOncePerPersonRunningTaskFirst) {
    addMain(record(1, "One", "131,1:0@11;131,1:1@12;132,2:0@13;6:0@14", {{1, "131,4:0@15;131,1:2@16"}}));
    addMain(record(2, "Two", "131,5:0@17;131,4:0@18", {{1, "131,7:0@19"}}));
    playMain(1, -1);
    EXPECT_EQ(placedPeople(), (std::vector<int>{11, 15, 17, 19}));
    EXPECT_EQ(placedTalks(), std::vector<int>{11}) << "the first start talk";

    // A scene entered for a branch task (pointer type 2) gets neither people nor talks.
    freshLayer();
    at(131, 2);
    playMain(1, -1);
    EXPECT_TRUE(layer->getRunnerCalls().people.empty());
    EXPECT_TRUE(layer->getRunnerCalls().talks.empty());
}

// The count-down starts once, when the first child of a task with a count-down child is set up.
TEST_F(TaskManagerTest, CountDownStartsOnceAtTheFirstChild) {
    addMain(record(30, "Timed", "", {{1, "131,1:0@11"}, {5, "132;30"}}));
    playMain(30, 0);
    EXPECT_EQ(des->getMainTaskCountTime(), "100000");
    TimeManager::getInstance()->setCurTime(100010);
    playMain(30, 0);
    EXPECT_EQ(des->getMainTaskCountTime(), "100000") << "the first start stays";
    des->alterUserDataDes(DesData_MainTaskCountTime, "");
    playMain(30, 1);
    EXPECT_EQ(des->getMainTaskCountTime(), "") << "set up at child 1: nothing starts";
    EXPECT_EQ(main->getCurMainTaskCountTimeItemTask(), main->getTaskData()->getTaskVec()[1]);

    // A trigger runner keeps its start in the trigger count-down list.
    addTrigger(record(40, "Timed side", "", {{1, "131,1:0@11"}, {5, "132;30"}}));
    openTriggers("40:0");
    EXPECT_EQ(set->getCountTime(40), "100010");
}

// A go-to child completes when the player is at its location, now or when carried again there.
TEST_F(TaskManagerTest, GoToChildCompletesAtItsLocation) {
    addMain(record(31, "Walk", "", {{5, "132"}, {1, "131,1:0@11"}}));
    playMain(31, 0);
    EXPECT_EQ(user->getChildTaskId(), 0) << "not at 132 yet";
    at(132);
    main->carryChildTask(main->getCurItemData());
    EXPECT_EQ(user->getChildTaskId(), 1);
    EXPECT_EQ(progress().back(), "Walk|50|21|0|0");
}

// A clothes child adds its clothing to the owned list once, without a leading comma on an empty list.
TEST_F(TaskManagerTest, ClothesChildAddsTheClothingOnce) {
    struct Case {
        const char* owned;
        const char* after;
        const char* why;
    };
    const Case cases[] = {{"", "3005", "the first owned clothing"},
                          {"3005", "3005", "already owned"},
                          {"101,202", "101,202,3005", "appended"},
                          {"13005", "13005,3005", "another id that holds the digits"}};
    int id = 70;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        user->setClothesOwnd(c.owned);
        addMain(record(id, "Dress", "", {{4, "3005"}}));
        playMain(id++, 0);
        EXPECT_EQ(user->getColthesOwnd(), c.after);
    }
    EXPECT_TRUE(home->getExclamatoryMarkCloth());
}

// A fans-grade child completes once the player's grade ranks at least the one needed: F < ... < A < S < SS <
// SSS (by rank, not byte-wise).
TEST_F(TaskManagerTest, FansGradeChildComparesByRank) {
    fansGrades();
    struct Case {
        const char* needed;
        int playerGrade; // 0 F ... 8 SSS
        bool completes;
        const char* why;
    };
    const Case cases[] = {
        {"B", 3, false, "B needed at C"},   {"B", 4, true, "B needed at B"},  {"B", 5, true, "B needed at A"},
        {"F", 0, true, "F at F"},           {"S", 5, false, "S needed at A"}, {"S", 7, true, "S needed at SS"},
        {"SS", 6, false, "SS needed at S"}, {"A", 6, true, "A needed at S"},  {"SSS", 8, true, "SSS at SSS"},
    };
    int id = 80;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        user->getUserData()->setFans(c.playerGrade * 100 + 50);
        addMain(record(id, "Fans", "", {{6, c.needed}, {1, "131,1:0@11"}}));
        playMain(id, 0);
        EXPECT_EQ(user->getChildTaskId(), c.completes ? 1 : 0);
        const bool refreshed = !home->getRefreshedTaskItems().empty() &&
                               home->getRefreshedTaskItems().back() == std::make_pair(TaskType_Main, id);
        EXPECT_EQ(refreshed, c.completes);
        ++id;
    }
}

// Where the main task has something to do: the current child by kind, or its start talks (no phone talks).
TEST_F(TaskManagerTest, WhereTheTaskHasSomethingToDo) {
    addMain(record(90, "Places", "6:0@14;141,2:0@12",
                   {{1, "131,1:0@11"}, {2, "132;2:5;10#2;0"}, {3, "1;141;2;600;5;0;0;3;0"}, {9, "151"}, {4, "3005"}}));
    struct Case {
        int child;
        int location;
        bool here;
        const char* why;
    };
    const Case cases[] = {
        {-1, 141, true, "a start talk"},        {-1, 0, false, "a phone start talk counts nowhere"},
        {0, 131, true, "a talk of the child"},  {0, 132, false, "no talk there"},
        {1, 132, true, "the marker's scenery"}, {2, 141, true, "the point set's location"},
        {3, 151, true, "act at a location"},    {4, 131, false, "clothes are worn anywhere"},
        {5, 131, false, "past the last child"},
    };
    user->setMainTaskId(90);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        user->setChildTaskId(c.child);
        EXPECT_EQ(main->getCurSceneHaveItem(c.location), c.here);
    }

    // The point-set question asks for the current child only, and 300 stands for anywhere.
    at(132, 4);
    playMain(90, 2);
    EXPECT_TRUE(main->getLocalHavePointTask(141));
    EXPECT_TRUE(main->getLocalHavePointTask(300));
    EXPECT_FALSE(main->getLocalHavePointTask(131));
}

// Main task 8's point set first makes person 3 talk (talk 9888), until a point task runs here.
TEST_F(TaskManagerTest, PointSetOfTaskEightMakesPersonThreeTalk) {
    People* three = figure(3, 0);
    People* four = figure(4, 0);
    three->setIsAutoPop(true);
    three->setTalkPopRemove(true);
    layer->setPeopleVec({three, four});
    addMain(record(8, "Photos", "", {{3, "1;141;2;600;5;0;0;3;0"}}));
    playMain(8, 0);
    EXPECT_EQ(three->getCurTalkID(), 9888);
    EXPECT_FALSE(three->getIsAutoPop());
    EXPECT_FALSE(three->getTalkPopRemove());
    EXPECT_EQ(four->getCurTalkID(), 0);

    three->setCurTalkID(0);
    MPointerTaskManager::getInstance()->startPointTask(131, 600, 5, 0);
    playMain(8, 0);
    EXPECT_EQ(three->getCurTalkID(), 0) << "a point task runs here";
}

// A task's only point set: elsewhere nothing is set up; here the place is reloaded first, and the next set-up
// starts the points and shows them with their bar.
TEST_F(TaskManagerTest, OnlyPointSetReloadsThePlaceThenStartsThePoints) {
    addMain(record(60, "Shoot", "", {{3, "1;131;2;600;5;0;0;3;0"}}));
    at(132);
    playMain(60, 0);
    EXPECT_EQ(main->getChildTaskDes(), "") << "not set up away from the point set";
    EXPECT_EQ(GameManager::getInstance()->getrecordChangeLocation(), nullptr);

    at(131);
    playMain(60, 0);
    ChangeLocationIds* change = GameManager::getInstance()->getrecordChangeLocation();
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->changeType, 2);
    EXPECT_EQ(change->toLocationId, 131);
    EXPECT_EQ(change->pointerType, 0);
    EXPECT_EQ(main->getChildTaskDes(), "_prepare");
    EXPECT_FALSE(MPointerTaskManager::getInstance()->isInTask(131, 0));

    at(131);
    playMain(60, 0);
    std::unique_ptr<PointerRecordData> points = LocationDB::getInstance()->getRecord(131, 0);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->startTime, 100000);
    EXPECT_EQ(points->duration, 600);
    EXPECT_EQ(points->progressNum, 5);
    ASSERT_EQ(points->points.size(), 1u) << "scenery 13 has one pointer";
    EXPECT_EQ(points->points[0]->pointerId, 1);
    const SceneryTaskLayer::RunnerCalls& calls = layer->getRunnerCalls();
    ASSERT_EQ(calls.points.size(), 1u);
    EXPECT_EQ(calls.points[0], std::make_pair(0, 60));
    ASSERT_EQ(calls.bars.size(), 1u);
    EXPECT_EQ(calls.bars[0].kind, ProgressType_Star);
    EXPECT_EQ(calls.bars[0].title, "Shoot");
    EXPECT_EQ(calls.bars[0].taskId, 60);
}

// A marker child is shown on the scenery and its state moves from "_prepare" to "0".
TEST_F(TaskManagerTest, MarkerChildIsShown) {
    addMain(record(61, "Flyer", "", {{2, "131;2:5;10#2;0"}}));
    playMain(61, 0);
    ASSERT_EQ(layer->getRunnerCalls().markers.size(), 1u);
    EXPECT_EQ(layer->getRunnerCalls().markers[0].item, main->getCurItemData());
    EXPECT_EQ(layer->getRunnerCalls().markers[0].sceneryId, 131);
    EXPECT_EQ(main->getChildTaskDes(), "0");
}

// The story person at the story talk index gives its talk to its figures here that have none.
TEST_F(TaskManagerTest, StoryPersonTalksThroughItsFigures) {
    protodata::TaskDataPro task = record(62, "Story", "", {{1, "131,1:0@11"}});
    task.set_storypeople("131,3:1@71,1,0;131,4:0@72,0,0;132,5:0@73,1,0");
    addMain(task);
    People* free3 = figure(3, 0);
    People* busy3 = figure(3, 5);
    People* four = figure(4, 0);
    layer->setPeopleVec({free3, busy3, four});
    playMain(62, 0);
    main->managerTemporaryTalkVec();
    EXPECT_EQ(free3->getCurTalkID(), 71);
    EXPECT_TRUE(free3->getIsAutoPop());
    EXPECT_EQ(busy3->getCurTalkID(), 5) << "a figure with a talk keeps it";
    main->setStoryTalkIndex(1);
    main->managerTemporaryTalkVec();
    EXPECT_EQ(four->getCurTalkID(), 72);
    EXPECT_FALSE(four->getIsAutoPop());
    main->setStoryTalkIndex(2);
    four->setCurTalkID(0);
    main->managerTemporaryTalkVec();
    EXPECT_EQ(four->getCurTalkID(), 0) << "a story person of another place";
}

// A layer and a home scene take back only the links that are still their own, from the main runner, the set
// and the runners it built.
TEST_F(TaskManagerTest, ScreensTakeBackOnlyTheirOwnLinks) {
    addTrigger(record(3, "Side", "", {{1, "131,1:0@11"}}));
    openTriggers("3:0");
    SceneryTaskLayer* first = layer.get();
    EXPECT_EQ(main->getSceneTaskLayer(), first);
    EXPECT_EQ(set->getCurTriggerTaskData(3)->getSceneTaskLayer(), first);

    engine::RefPtr<SceneryTaskLayer> second(SceneryTaskLayer::create());
    layer.reset(); // the older layer goes after the newer one registered
    engine::AutoreleasePool::drain();
    EXPECT_EQ(main->getSceneTaskLayer(), second.get());
    EXPECT_EQ(set->getSceneryTaskLayer(), second.get());
    EXPECT_EQ(set->getCurTriggerTaskData(3)->getSceneTaskLayer(), second.get());
    second.reset();
    engine::AutoreleasePool::drain();
    EXPECT_EQ(main->getSceneTaskLayer(), nullptr);
    EXPECT_EQ(set->getCurTriggerTaskData(3)->getSceneTaskLayer(), nullptr);

    engine::RefPtr<HomeScene> newer(HomeScene::create());
    home.reset();
    engine::AutoreleasePool::drain();
    EXPECT_EQ(main->getHomeScene(), newer.get());
    EXPECT_EQ(set->getCurTriggerTaskData(3)->getHomeScene(), newer.get());
    newer.reset();
    engine::AutoreleasePool::drain();
    EXPECT_EQ(main->getHomeScene(), nullptr);
    EXPECT_EQ(set->getHomeScene(), nullptr);
    EXPECT_EQ(set->getCurTriggerTaskData(3)->getHomeScene(), nullptr);
}

} // namespace
