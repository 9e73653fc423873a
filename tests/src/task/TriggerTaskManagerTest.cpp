// Triggered side tasks: one runner per open trigger task, rebuilt from the lists, playing and completing with
// the server; the set's queries over the runners and its counted point tasks.

#include "src/task/TriggerTaskManager.h"

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "src/net/Connection.h"
#include "src/store/ItemData.h"
#include "src/store/MainTaskData.h"
#include "src/store/TalkDirectData.h"
#include "src/task/MenuStatueManager.h"
#include "tests/src/task/TaskRunnerFixture.h"

namespace {

using tasktest::record;

class TriggerTaskManagerTest : public tasktest::TaskRunnerTest {
protected:
    static size_t runnersAlive() {
        engine::AutoreleasePool::drain();
        return engine::liveCountOf<TriggerTaskManager>();
    }
    // The talk id of a runner's current child's first talk, or 0.
    int currentTalk(int triggerId) {
        TriggerTaskManager* runner = set->getCurTriggerTaskData(triggerId);
        if (!runner || !runner->getCurItemData() || runner->getCurItemData()->getspeakDataVec().empty())
            return 0;
        return runner->getCurItemData()->getspeakDataVec()[0]->gettalkId();
    }
};

// Start talks done, the first child is received (text 30); three children show 33, 66, then 100 with the id.
TEST_F(TriggerTaskManagerTest, ChildrenCountUpToTheCompletionEntry) {
    addTrigger(record(4, "Side", "", {{1, "131,1:0@11"}, {1, "131,2:0@12"}, {1, "131,3:0@13"}}));
    openTriggers("4:-1");
    EXPECT_EQ(set->getTriggerTaskMainId(4), (std::vector<int>{4, 0}));
    EXPECT_EQ(progress(), std::vector<std::string>{std::string(tasktest::kReceivedText) + "|0|23|1|0"});
    EXPECT_EQ(home->getTaskBarBuilds(), 1);
    EXPECT_EQ(placedTalks(), std::vector<int>{11});
    clearProgress();
    for (int i = 0; i < 3; ++i)
        set->completeChildTask(4);
    EXPECT_EQ(progress(), (std::vector<std::string>{"Side|33|23|0|0", "Side|66|23|0|0", "Side|100|23|0|4"}));
    EXPECT_EQ(set->getTriggerTaskMainId(4), (std::vector<int>{4, 3}));
    EXPECT_EQ(home->getRefreshedTaskItems().back(), std::make_pair(TaskType_Trigger, 4));
    set->completeChildTask(4);
    EXPECT_EQ(set->getTriggerTaskMainId(4), (std::vector<int>{4, 3})) << "never past the last child";

    // A rebuild finds every child done and queues the completion entry again.
    clearProgress();
    set->initTask(0);
    EXPECT_EQ(progress(), std::vector<std::string>{"Side|100|23|0|4"});
}

// A task ahead of schedule rebuilds the whole task bar when a child is done.
TEST_F(TriggerTaskManagerTest, TaskAheadOfScheduleRebuildsTheBar) {
    addTrigger(record(5, "Ahead", "", {{1, "131,1:0@11"}, {1, "131,2:0@12"}}, "a"));
    openTriggers("5:0");
    const int builds = home->getTaskBarBuilds();
    set->completeChildTask(5);
    EXPECT_EQ(home->getTaskBarBuilds(), builds + 1);
    EXPECT_TRUE(home->getRefreshedTaskItems().empty());
}

// The lists are the runners' state: changed there, a rebuild (or a restart) resumes each task where it stands.
TEST_F(TriggerTaskManagerTest, RebuildResumesFromTheLists) {
    addTrigger(record(3, "Three", "", {{1, "131,1:0@31"}, {1, "131,2:0@32"}}));
    addTrigger(record(7, "Seven", "141,1:0@70;131,2:0@71", {{1, "131,3:0@72"}}));
    openTriggers("7:-1~3:0");
    EXPECT_EQ(currentTalk(3), 31);
    set->setTriggerIds(3, 1);
    set->setTriXmlInfo(TriXML_StartTalk, 7, "1");
    set->initTask(0);
    EXPECT_EQ(currentTalk(3), 32);
    EXPECT_EQ(set->getCurTriggerTaskData(7)->getCurTalkData()->gettalkId(), 71) << "the second start talk";

    set->clearData(); // a restart: nothing but the lists
    set->initTask(0);
    EXPECT_EQ(currentTalk(3), 32);
    EXPECT_EQ(set->getTriggerTaskMainId(7), (std::vector<int>{7, -1}));
}

// A rebuild releases the old runners: nothing keeps one, and they are gone with the set's clearing.
TEST_F(TriggerTaskManagerTest, RebuildReleasesTheOldRunners) {
    addTrigger(record(3, "Three", "", {{1, "131,1:0@31"}}));
    addTrigger(record(7, "Seven", "", {{1, "131,3:0@72"}}));
    openTriggers("3:0~7:0");
    EXPECT_EQ(runnersAlive(), 2u);
    set->initTask(0);
    EXPECT_EQ(runnersAlive(), 2u);
    set->removeTriggerIds(7);
    set->initTask(0);
    EXPECT_EQ(runnersAlive(), 1u);
    set->clearData();
    EXPECT_EQ(runnersAlive(), 0u);
}

// An open id without a record gets a runner that answers nothing.
TEST_F(TriggerTaskManagerTest, OpenIdWithoutARecordAnswersNothing) {
    openTriggers("9:0");
    EXPECT_EQ(set->getTriggerTaskVec().size(), 1u);
    EXPECT_EQ(set->getCurTriggerTaskData(9), nullptr);
    EXPECT_FALSE(set->getCurSceneHaveItem(131));
    EXPECT_EQ(set->getCurLocalTriggerTask(131), nullptr);
    EXPECT_TRUE(set->getLocalTriggerTaskMainId(300).empty());
    set->completeChildTask(9);
    set->completeTask(9);
    EXPECT_EQ(set->getTriggerTaskMainId(9), (std::vector<int>{9, 0}));
    EXPECT_TRUE(progress().empty());
}

// Which runner answers for a place: the lowest id with something to do there; a pending task by its start talk.
TEST_F(TriggerTaskManagerTest, LowestTaskWithSomethingToDoAnswers) {
    addTrigger(record(6, "Six", "31,1:0@61;32,2:0@62", {{1, "131,1:0@63"}}));
    addTrigger(record(8, "Eight", "", {{3, "1;141;2;600;5;0;0;3;0"}}));
    addTrigger(record(12, "Twelve", "", {{1, "141,1:0@64"}}));
    openTriggers("6:-1~8:0~12:0");
    EXPECT_TRUE(set->getCurSceneHaveItem(31)) << "task 6 waits for its first start talk at 31";
    EXPECT_FALSE(set->getCurSceneHaveItem(32));
    EXPECT_EQ(set->getCurLocalTriggerTask(141)->getitemId(), 8);
    EXPECT_EQ(set->getCurLocalTaskData(141), set->getCurTriggerTaskData(8));
    EXPECT_EQ(set->getLocalTriggerTaskMainId(141), (std::vector<int>{8, 0}));
    EXPECT_TRUE(set->getLocalHavePointTask(300));
    EXPECT_FALSE(set->getLocalHavePointTask(131));
    EXPECT_EQ(set->getTaskData(12)->gettaskTitle(), "Twelve");
}

// Completing removes every entry of the task, opens its successor, reports, and gives the successor a runner.
TEST_F(TriggerTaskManagerTest, CompletingClearsTheListsAndOpensTheNext) {
    addTrigger(record(4, "Four", "", {{1, "131,1:0@41"}, {5, "132;60"}}, "t5"));
    addTrigger(record(5, "Five", "", {{1, "131,1:0@51"}}));
    openTriggers("4:0");
    set->setTriXmlInfo(TriXML_StoryTalk, 4, "1");
    set->getTriXmlInfo(TriXML_MenuStatue, 4);
    des->setCompleteAsignTask(4, 2);
    ASSERT_EQ(set->getCountTime(4), "100000");
    set->setTriggerIds(4, 2);

    set->completeTask(4);
    EXPECT_TRUE(set->getTriggerTaskMainId(4).empty());
    EXPECT_EQ(set->getCountTime(4), "");
    EXPECT_EQ(des->getCompleteAsignTaskNum(4), 0);
    for (TriXMLType type : {TriXML_StartTalk, TriXML_ChildDes, TriXML_ChildTalk, TriXML_StoryTalk})
        EXPECT_EQ(set->readXml(type).find("4:"), std::string::npos) << type;
    EXPECT_EQ(MenuStatueManager::getInstance()->getTriggerMenuStatue().find("4:"), std::string::npos);
    EXPECT_EQ(set->getTriggerTaskMainId(5), (std::vector<int>{5, 0})) << "opened, its runner received it";
    EXPECT_NE(set->getCurTriggerTaskData(5), nullptr);
    EXPECT_EQ(Connection::getInstance()->getQueueSize(), 1u);
}

// Trigger task 3 opens its successor only once main task 58 has reached child 2.
TEST_F(TriggerTaskManagerTest, TriggerThreeWaitsForMainTaskFiftyEight) {
    struct Case {
        int mainTask;
        int mainChild;
        bool opens;
        const char* why;
    };
    const Case cases[] = {{57, 3, false, "main task 57"},
                          {58, 1, false, "main task 58 at child 1"},
                          {58, 2, true, "main task 58 at child 2"},
                          {59, -1, true, "main task 59"}};
    addTrigger(record(3, "Three", "", {{1, "131,1:0@31"}}, "t20"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        user->setMainTaskId(c.mainTask);
        user->setChildTaskId(c.mainChild);
        openTriggers("3:1");
        set->completeTask(3);
        EXPECT_EQ(set->getTriggerTaskMainId(20).empty(), !c.opens);
        set->removeTriggerIds(20);
    }
}

// Counted point tasks: the lowest open task and every activity task, one count per call and task; only the
// counted child, when current, completes at its count.
TEST_F(TriggerTaskManagerTest, CountedPointTasksForTheLowestAndTheActivities) {
    at(141); // scenery type 3
    addTrigger(record(2, "Low", "", {{10, "2"}, {1, "131,1:0@21"}}));
    addTrigger(record(9, "Higher story", "", {{10, "1"}}));
    addTrigger(record(1200, "Activity", "", {{1, "131,1:0@22"}, {10, "1"}, {11, "1"}}));
    openTriggers("2:0~9:0~1200:0");
    set->completeSpecificTask(2);
    EXPECT_EQ(des->getCompleteAsignTaskNum(2), 1);
    EXPECT_EQ(des->getCompleteAsignTaskNum(9), 0) << "not the lowest";
    EXPECT_EQ(des->getCompleteAsignTaskNum(1200), 1) << "once per call, not per child";
    EXPECT_EQ(home->getRefreshedTaskItems(),
              (std::vector<std::pair<_taskType, int>>{{TaskType_Trigger, 2}, {TaskType_Trigger, 1200}}));
    set->completeSpecificTask(2);
    EXPECT_EQ(set->getTriggerTaskMainId(2), (std::vector<int>{2, 1})) << "the second completes task 2's child";
    EXPECT_EQ(set->getTriggerTaskMainId(1200), (std::vector<int>{1200, 0})) << "its talk never completes";
    set->completeSpecificTask(5);
    EXPECT_EQ(des->getCompleteAsignTaskNum(1200), 2) << "point 5 counts nothing";
}

} // namespace
