// The main-task flow: the task looked up by the player record, children completed with their progress
// entries, the task completed (next id, trigger task, cities, records reset, the report to the server),
// counted point tasks and the fans goal of main task 17.

#include "src/task/MainTaskManagement.h"

#include <string>
#include <vector>

#include "src/net/Connection.h"
#include "src/store/GameStoryDB.h"
#include "src/store/ItemData.h"
#include "src/store/MainTaskData.h"
#include "src/task/TriggerTaskManager.h"
#include "tests/src/task/TaskRunnerFixture.h"

namespace {

using tasktest::record;

class MainTaskManagementTest : public tasktest::TaskRunnerTest {
protected:
    static size_t requestsQueued() { return Connection::getInstance()->getQueueSize(); }
    // The counted point tasks stored for main task `id`.
    int counted(int id) const { return des->getCompleteAsignTaskNum(id); }
};

// The next main task: the one the server named (then used up), else the task's own, else the id plus one.
TEST_F(MainTaskManagementTest, NextMainTaskChoice) {
    struct Case {
        int id;
        int serverNext;
        const char* trigger; // "m<id>" names the task's own next task
        int next;
        const char* why;
    };
    const Case cases[] = {{5, 25, "m30", 25, "the server's next task wins"},
                          {40, 0, "m50", 50, "the task's own next task"},
                          {60, 0, "", 61, "the next id"},
                          {70, -1, "", 71, "a used-up server id counts for nothing"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        addMain(record(c.id, "Task", "", {{1, "131,1:0@11"}}, c.trigger));
        playMain(c.id, 1);
        user->setNextMainTaskId(c.serverNext);
        main->completeTask();
        EXPECT_EQ(user->getMainTaskId(), c.next);
        EXPECT_EQ(user->getNextMainTaskId(), c.serverNext > 0 ? -1 : c.serverNext);
    }
}

// Completing resets the task records before it reports (one request queued), unlocks the task's cities, and
// opens its trigger task before the next task is set up: a next task that waits for trigger tasks waits.
TEST_F(MainTaskManagementTest, CompletingResetsOpensAndReports) {
    protodata::TaskDataPro done = record(5, "Five", "", {{1, "131,1:0@11"}, {5, "132;60"}}, "t12");
    done.set_unlock_city("20,30");
    addMain(done);
    addMain(record(6, "Six", "131,2:0@21", {{1, "131,3:0@31"}}, "e"));
    addTrigger(record(12, "Side", "141,4:0@41", {{1, "141,5:0@51"}}));
    playMain(5, 0);
    ASSERT_FALSE(des->getMainTaskCountTime().empty());
    des->setMainInfoData(MainInfo_StoryTalkIndex, "2");
    user->setChildTaskId(2);

    main->completeTask();
    EXPECT_EQ(user->getMainTaskId(), 6);
    EXPECT_EQ(user->getChildTaskId(), -1);
    EXPECT_EQ(des->getMainInfoStatue(MainInfo_StartTalkIndex), "0");
    EXPECT_EQ(des->getMainInfoStatue(MainInfo_StoryTalkIndex), "0");
    EXPECT_EQ(des->getMainInfoStatue(MainInfo_ChildTaskDes), "");
    EXPECT_EQ(des->getMainTaskCountTime(), "");
    EXPECT_NE(user->getDesValue().find("MI0:0:-1:0;"), std::string::npos);
    EXPECT_TRUE(GameStoryDB::getInstance()->isUnlockCity(20));
    EXPECT_TRUE(GameStoryDB::getInstance()->isUnlockCity(30));
    EXPECT_EQ(set->getTriggerTaskMainId(12), (std::vector<int>{12, -1}));
    ASSERT_NE(set->getCurTriggerTaskData(12), nullptr) << "the runners were rebuilt";
    EXPECT_EQ(main->getTaskData()->getitemId(), 6);
    EXPECT_TRUE(main->getTalkVec().empty()) << "task 6 waits for the trigger tasks";
    EXPECT_EQ(requestsQueued(), 1u);

    // Once the trigger task is gone, task 6 plays its start talks.
    set->removeTriggerIds(12);
    main->initDataTask();
    ASSERT_EQ(main->getTalkVec().size(), 1u);
    EXPECT_EQ(main->getCurTalkData()->gettalkId(), 21);
}

// Children done move the index on with their share in percent; after the last the task waits, and a further
// completion keeps the index at the child count and queues the 100 entry again.
TEST_F(MainTaskManagementTest, ChildrenCountUpToTheFullEntry) {
    addMain(record(7, "Three", "", {{1, "131,1:0@11"}, {1, "131,2:0@12"}, {1, "131,3:0@13"}}));
    playMain(7, 0);
    clearProgress();
    main->completeChildTask();
    EXPECT_EQ(main->getCurItemData(), main->getTaskData()->getTaskVec()[1]);
    main->completeChildTask();
    main->completeChildTask();
    EXPECT_EQ(progress(), (std::vector<std::string>{"Three|33|21|0|0", "Three|66|21|0|0", "Three|100|21|0|0"}));
    EXPECT_EQ(user->getChildTaskId(), 3);
    EXPECT_EQ(main->getCurItemData(), main->getTaskData()->getTaskVec()[2]) << "nothing set up after the last";
    EXPECT_EQ(home->getRefreshedTaskItems().back(), std::make_pair(TaskType_Main, 7));

    clearProgress();
    main->completeChildTask();
    EXPECT_EQ(user->getChildTaskId(), 3) << "never past the last child";
    EXPECT_EQ(progress(), std::vector<std::string>{"Three|100|21|0|0"});

    // A set-up that finds every child done queues the full entry too.
    clearProgress();
    main->initDataTask();
    EXPECT_EQ(progress(), std::vector<std::string>{"Three|100|21|0|0"});
}

// The story is over once the current id passes the number of main tasks; the last one still plays.
TEST_F(MainTaskManagementTest, TheStoryEndsAfterTheLastTask) {
    LoginDB::getInstance()->setTaskTotal(9);
    addMain(record(9, "Last", "", {{1, "131,1:0@11"}}));
    playMain(9, 0);
    ASSERT_NE(main->getTaskData(), nullptr);
    EXPECT_NE(main->getCurItemData(), nullptr);
    user->setMainTaskId(10);
    EXPECT_EQ(main->getTaskData(), nullptr);
    EXPECT_EQ(main->getCurItemData(), nullptr) << "emptied";
    EXPECT_TRUE(main->getItemDataVec().empty());
    EXPECT_TRUE(main->mainTalkId().empty());
}

// Counted point tasks: one per call while the task has a child counted so; only that counted child, when it
// is current, completes at its count.
TEST_F(MainTaskManagementTest, CountedPointTasksCountOncePerCall) {
    at(141); // scenery type 3
    addMain(record(20, "Bar", "", {{10, "3"}, {1, "131,1:0@11"}}));
    playMain(20, 0);
    main->completeSpecificTask(2);
    main->completeSpecificTask(2);
    EXPECT_EQ(user->getChildTaskId(), 0);
    EXPECT_EQ(home->getRefreshedTaskItems().size(), 2u);
    main->completeSpecificTask(2);
    EXPECT_EQ(user->getChildTaskId(), 1) << "the third completes the child";
    EXPECT_EQ(counted(20), 3);

    // A talk ahead of the counted child: counted once per call, and the talk never completes.
    addMain(record(21, "Talk first", "", {{1, "131,1:0@11"}, {10, "2"}, {11, "2"}}));
    playMain(21, 0);
    for (int i = 0; i < 3; ++i)
        main->completeSpecificTask(2);
    EXPECT_EQ(counted(21), 3);
    EXPECT_EQ(user->getChildTaskId(), 0);

    // What counts for what: the point kind, the child kind and the scenery type here.
    struct Case {
        int location;
        PointerTaskType type;
        int kind;
        bool counts;
        const char* why;
    };
    const Case cases[] = {
        {131, 2, 11, true, "kind 11 anywhere"},        {132, 2, 12, true, "kind 12 at scenery type 2"},
        {141, 2, 12, false, "kind 12 elsewhere"},      {151, 2, 10, true, "kind 10 at scenery type 7"},
        {131, 3, 13, true, "kind 13 with point 3"},    {131, 2, 13, false, "kind 13 needs point 3"},
        {131, 5, 11, false, "point 5 counts nothing"},
    };
    int id = 22;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        at(c.location);
        addMain(record(id, "Count", "", {{c.kind, "1"}, {1, "131,1:0@11"}}));
        playMain(id, 0);
        main->completeSpecificTask(c.type);
        EXPECT_EQ(counted(id), c.counts ? 1 : 0);
        EXPECT_EQ(user->getChildTaskId(), c.counts ? 1 : 0);
        ++id;
    }
}

// Main task 17's fans child (index 1) completes once the fans reach the bound of grade F; adding fans checks.
TEST_F(MainTaskManagementTest, FansGoalOfTaskSeventeen) {
    protodata::FansLevelRuleDataPro f, e;
    f.set_id(1);
    f.set_rule("F");
    f.set_fansdata(100);
    e.set_id(2);
    e.set_rule("E");
    e.set_fansdata(200);
    LoginDB::getInstance()->setlevelRuleDataVec({&f, &e});
    addMain(record(17, "Fans", "", {{1, "131,1:0@11"}, {6, "A"}, {1, "131,2:0@12"}}));
    playMain(17, 1);
    user->getUserData()->setFans(40);
    user->addFans(50);
    EXPECT_EQ(user->getChildTaskId(), 1) << "90 fans: below the bound";
    user->addFans(10);
    EXPECT_EQ(user->getChildTaskId(), 2) << "100 fans reach it";
    user->addFans(500);
    EXPECT_EQ(user->getChildTaskId(), 2) << "only at child 1";
}

// Task 58 completes trigger task 3's current child; the talk ids of the current task leave phone talks out.
TEST_F(MainTaskManagementTest, TaskFiftyEightMovesTriggerThreeOn) {
    addMain(record(58, "Fifty-eight", "131,1:0@11;6:0@12", {{1, "131,2:0@13;4:0@14"}, {8, "5:0@15"}}));
    addTrigger(record(3, "Three", "", {{1, "141,1:0@31"}, {1, "141,2:0@32"}}));
    openTriggers("3:0");
    playMain(58, 1);
    EXPECT_EQ(main->mainTalkId(), (std::vector<int>{11, 13}));
    main->completeTask();
    EXPECT_EQ(set->getTriggerTaskMainId(3), (std::vector<int>{3, 1}));
    ASSERT_NE(set->getCurTriggerTaskData(3), nullptr);
    EXPECT_EQ(set->getCurTriggerTaskData(3)->getCurItemData()->getspeakDataVec()[0]->gettalkId(), 32);
}

} // namespace
