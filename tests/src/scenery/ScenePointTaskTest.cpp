// Point tasks on the task scenery: the star grade with the dress bonus, the reward of a finished task by its
// kind (branch job, date, work job at a work place entered with free pointers, trigger tasks below and above
// 1001), a missing record, the resumed branch job's bar and the single pointer of a child task.

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/gfx/Scale9Sprite.h"
#include "src/scenery/ProgressBar.h"
#include "src/scenery/SceneryNode.h"
#include "src/store/BranchData.h"
#include "src/store/ItemData.h"
#include "src/store/MainTaskDB.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/store/PointerData.h"
#include "src/store/UserData.h"
#include "src/task/TaskProgressBar.h"
#include "src/task/TemporaryTaskManager.h"
#include "src/task/TriggerTaskVecManager.h"
#include "tests/src/scenery/TaskSceneryFixture.h"

namespace {

using namespace tasktest_scenery;

class ScenePointTaskTest : public TaskSceneryTest {
protected:
    // A branch job at `location` judged by grade rule 1.
    static void branchAt(int location, const std::string& name = "Ann") {
        ManagerUserDataDes::getInstance()->alterUserDataDes(DesData_Branch,
                                                            "7200/" + std::to_string(location) + "/0/1/0/0/" + name);
    }
    static std::deque<RewardStruct>& rewards() { return GameManager::getInstance()->getrewardQue(); }
};

// The grade is the stars over a fifth of the total (at least one), plus one with the dress bonus below 5.
TEST_F(ScenePointTaskTest, GradeTable) {
    struct Case {
        int total;
        int stars;
        bool bonus;
        int grade;
        const char* why;
    } cases[] = {
        {10, 6, false, 3, "6 / (10 / 5)"},
        {10, 6, true, 4, "the dress bonus adds one"},
        {10, 10, true, 5, "a full grade stays 5"},
        {20, 3, false, 0, "3 / 4 in integer division"},
        {20, 3, true, 1, "the bonus lifts a zero"},
        {3, 2, false, 2, "a total below 5 grades one per star (no division by zero)"},
        {0, 0, false, 0, "an empty record grades 0"},
        {4, 4, true, 5, "four of four and the bonus"},
    };
    enter(kPlaza);
    branchAt(kPlaza);
    UserDB::getInstance()->getUserData(0)->setstar(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        LoginDB::getInstance()->setpunishmentDataVec({});
        punishment(1, c.bonus ? "5" : "6");
        storeRecord(kPlaza, 2, c.total, c.stars);
        EXPECT_EQ(layer->getCurManyPointTaskStarNum(2, 0), c.grade);
    }
    EXPECT_EQ(layer->getCurManyPointTaskStarNum(4, 0), 0) << "free pointers keep no record";
}

// A branch job of grade 3 under a fans-up rule of 120 % pays 100 and 50 raised by a fifth.
TEST_F(ScenePointTaskTest, BranchJobRewardByGrade) {
    enter(kPlaza, 2);
    branchAt(kPlaza);
    punishment(1, "99", "100/50");
    fansUp(2, 120);
    storeRecord(kPlaza, 2, 10, 6);
    layer->completePointerTask(nullptr);
    ASSERT_EQ(rewards().size(), 1u);
    EXPECT_EQ(rewards().front().money, 120);
    EXPECT_EQ(rewards().front().exp, 60);
    EXPECT_EQ(rewards().front().pointerType, 2);
    EXPECT_EQ(rewards().front().locationId, kPlaza);
    EXPECT_TRUE(ManagerUserDataDes::getInstance()->getBranchData()->isComplete);
}

// A grade without its fans-up rule pays nothing (logged) and the job still completes.
TEST_F(ScenePointTaskTest, MissingFansUpRulePaysNothing) {
    enter(kPlaza, 2);
    branchAt(kPlaza);
    punishment(1, "99", "100/50");
    storeRecord(kPlaza, 2, 10, 6);
    layer->completePointerTask(nullptr);
    EXPECT_TRUE(rewards().empty());
    EXPECT_TRUE(ManagerUserDataDes::getInstance()->getBranchData()->isComplete);
}

// A date with partner 0 pays 5 % of the exp maximum, truncated, and no money.
TEST_F(ScenePointTaskTest, DateWithoutPartnerPaysExp) {
    enter(kPub, 3);
    UserDB::getInstance()->getUserData(0)->setmax_exp(250);
    TemporaryTaskManager::getInstance()->setGetJobSuccess(kPub, 0, JobType_Date, JobStatue_Agreed);
    storeRecord(kPub, 3, 10, 6);
    layer->completePointerTask(nullptr);
    ASSERT_EQ(rewards().size(), 1u);
    EXPECT_EQ(rewards().front().money, 0);
    EXPECT_EQ(rewards().front().exp, 12);
    EXPECT_EQ(rewards().front().taskId, kPub);
    EXPECT_TRUE(TemporaryTaskManager::getInstance()->getCurSceneJobTaskData(kPub, JobType_Date)->isComplete);
}

// A work place entered with free pointers plays the work job (type 5): its end pays by the job's whole
// hours from the couple content (5400 s: sub-item 1) and the job completes.
TEST_F(ScenePointTaskTest, WorkJobEnteredWithFreePointersIsPaid) {
    enter(kOffice, 4);
    ASSERT_NE(layer, nullptr);
    TemporaryTaskManager::getInstance()->setGetJobSuccess(kOffice, 0, JobType_Work, JobStatue_None);
    storeRecord(kOffice, 5, 10, 4, 5400);
    layer->completePointerTask(nullptr);
    ASSERT_EQ(rewards().size(), 1u);
    EXPECT_EQ(rewards().front().money, 40);
    EXPECT_EQ(rewards().front().exp, 5);
    EXPECT_EQ(rewards().front().pointerType, 5);
    EXPECT_TRUE(TemporaryTaskManager::getInstance()->getCurSceneJobTaskData(kOffice, JobType_Work)->isComplete);
}

// Without a stored record nothing is queued; the bar goes and the place name comes back.
TEST_F(ScenePointTaskTest, NoRecordQueuesNothingAndRemovesTheBar) {
    enter(kPlaza, 2);
    ProgressBar* bar = ProgressBar::createProgressBar(ProgressType_Star, {});
    home->addChild(bar, 6);
    layer->setCurProgressBar(bar);
    home->setPlaseNameVisible(false);
    layer->completePointerTask(bar);
    EXPECT_TRUE(rewards().empty());
    EXPECT_EQ(layer->getCurProgressBar(), nullptr);
    EXPECT_EQ(bar->getParent(), nullptr);
}

// Trigger task 1000 is a story task: its rewards are queued; 1001 and above are event tasks: the child
// completes, no reward, the pointers and their record go.
TEST_F(ScenePointTaskTest, TriggerTasksByTheirId) {
    for (int id : {1000, 1001}) {
        SCOPED_TRACE(id);
        protodata::TaskDataPro task;
        task.set_taskid(id);
        task.set_title("side");
        task.set_reward("r100#20s5");
        protodata::ItemDataPro* child = task.add_itemdata();
        child->set_taskid(id * 10 + 1);
        child->set_tasktype(3);
        child->set_taskdata("1;180;2;600;5;0;0;3;0");
        MainTaskDB::getInstance()->addTriggerTaskData(task);
    }
    ManagerUserDataDes::getInstance()->alterUserDataDes(DesData_TriggerTasks, "1000:0~1001:0");
    enter(kPlaza, 1);
    TriggerTaskVecManager::getInstance()->initTask(0);

    storeRecord(kPlaza, 1, 10, 5);
    ProgressBar* bar = ProgressBar::createProgressBar(ProgressType_Star, {});
    bar->setTaskId(1000);
    layer->completePointerTask(bar);
    ASSERT_EQ(rewards().size(), 1u);
    EXPECT_EQ(rewards().front().money, 100);
    EXPECT_EQ(rewards().front().exp, 20);
    EXPECT_EQ(rewards().front().stamina, 5);
    EXPECT_EQ(rewards().front().pointerType, 1);
    EXPECT_NE(LocationDB::getInstance()->getRecord(kPlaza, 1), nullptr) << "kept until the reward pop closes";
    rewards().clear();

    layer->initPoints(1, 1001);
    bar->setTaskId(1001);
    layer->completePointerTask(bar);
    EXPECT_TRUE(rewards().empty());
    EXPECT_EQ(LocationDB::getInstance()->getRecord(kPlaza, 1), nullptr);
    EXPECT_EQ(layer->getPointerMarkers().at(1)->getPData(), nullptr);
    const auto& refreshed = home->getRefreshedTaskItems();
    ASSERT_FALSE(refreshed.empty());
    EXPECT_EQ(refreshed.back(), std::make_pair(TaskType_Trigger, 0));
}

// Entering the branch job's place resumes its pointers and its bar with the stars already collected.
TEST_F(ScenePointTaskTest, BranchJobResumesOnItsPlace) {
    branchAt(kPlaza);
    punishment(1, "99");
    storeRecord(kPlaza, 2, 10, 3);
    UserDB::getInstance()->setMainTaskId(17);
    enter(kPlaza, 2);
    ASSERT_NE(layer->getCurProgressBar(), nullptr);
    EXPECT_EQ(layer->getCurProgressBar()->getParent(), home);
    EXPECT_EQ(layer->getCurProgressBar()->getCurStar(), 3);
    ASSERT_NE(layer->getCurPointerRecord(), nullptr);
    EXPECT_NE(layer->getPointerMarkers().at(1)->getPData(), nullptr);
}

// A single pointer shows only on its own scenery.
TEST_F(ScenePointTaskTest, SinglePointerOnItsScenery) {
    enter(kPlaza);
    ItemData item;
    auto single = std::make_unique<PointerData>();
    single->setsceneId(kTaskScenery);
    single->setM_Possiton(3);
    single->setneedStamina(2);
    item.setsinglePointerData(std::move(single));
    layer->addSimplePointTaskShow(&item, 17);
    EXPECT_EQ(layer->getSinglePointerMarkers().at(3)->getPData(), nullptr) << "another scenery";
    layer->addSimplePointTaskShow(&item, kTaskScenery);
    ASSERT_NE(layer->getSinglePointerMarkers().at(3)->getPData(), nullptr);
    EXPECT_EQ(layer->getSinglePointerMarkers().at(3)->getPData()->spending, 2);
}

} // namespace

namespace {

// A tapped strip of a finished trigger task: story task 1000 completes without a request; event task 1001
// joins its activity (task action 2).
TEST_F(ScenePointTaskTest, TriggerStripJoinsTheActivityOnlyAbove1000) {
    enter(kPlaza);
    struct Case {
        int target;
        std::vector<int> requests;
        const char* why;
    } cases[] = {
        {1000, {}, "a story trigger task completes on the client"},
        {1001, {HandlerGame::kJoinActivitiesCmdId}, "an event task joins its activity"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const size_t before = queued().size();
        GameManager::getInstance()->pushProData("Done", "", 100, 23, 0, c.target, nullptr, 0);
        layer->taskProShow(GameManager::getInstance()->getproDataQue().front(), 0);
        TaskProgressBar* strip = layer->getTaskProgressBar();
        ASSERT_NE(strip, nullptr);
        advance(2.0);
        tapNode(strip->getBarBg());
        advance(0.3);
        EXPECT_EQ(layer->getTaskProgressBar(), nullptr);
        const std::vector<int> all = queued();
        EXPECT_EQ(std::vector<int>(all.begin() + static_cast<long>(before), all.end()), c.requests);
        EXPECT_TRUE(GameManager::getInstance()->getproDataQue().empty());
    }
}

} // namespace
