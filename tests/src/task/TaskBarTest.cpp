// The task bar on a running home scene: which entries get an item, the goals entry, first unfolds one
// after another, fold states kept across rebuilds, requests on the first matching item, per-frame stacking,
// and a rebuild while an unfold waits. Ends with a capture of the stacked bar.

#include "src/task/TaskBar.h"

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/ScreenCapture.h"
#include "engine/scene/Director.h"
#include "engine/testing/CaptureReader.h"
#include "src/task/TaskItem.h"
#include "tests/src/task/TaskMenuFixture.h"

namespace {

using tasktest::record;

class TaskBarTest : public tasktest::TaskMenuTest {
protected:
    void SetUp() override {
        TaskMenuTest::SetUp();
        runLayer(home.get());
    }
    // Activity trigger tasks 1001 ... 1000 + n, open at their first child.
    void activityTasks(int n) {
        std::string list;
        for (int id = 1001; id <= 1000 + n; ++id) {
            addTrigger(record(id, "Event " + std::to_string(id), "", {{1, "131,1:0@11"}, {1, "131,2:0@12"}}));
            list += (list.empty() ? "" : "~") + std::to_string(id) + ":0";
        }
        des->alterUserDataDes(DesData_TriggerTasks, list);
    }
    // The first states of the log-in are taken: the stored states below count as the player's.
    void firstStatesTaken() { states->initMenuStatue({}); }
    TaskBar* bar() const { return home->getTaskBar(); }
    TaskItem* item(size_t i) const { return bar()->getItems().at(i).get(); }
    std::vector<int> kinds() const {
        std::vector<int> out;
        for (const engine::RefPtr<TaskItem>& one : bar()->getItems())
            out.push_back(one->getCurTaskType());
        return out;
    }
    std::vector<bool> opened() const {
        std::vector<bool> out;
        for (const engine::RefPtr<TaskItem>& one : bar()->getItems())
            out.push_back(one->getIsOpen());
        return out;
    }
};

// Three places, four with the hint first; a longer list shows the first places - 1 and the goals entry.
TEST_F(TaskBarTest, PlacesAndTheGoalsEntry) {
    struct Case {
        bool hint;
        int tasks;
        std::vector<int> kinds;
        const char* why;
    };
    const Case cases[] = {
        {false, 0, {}, "nothing running: no items, no goals entry"},
        {false, 3, {2, 2, 2}, "three entries all shown"},
        {false, 4, {2, 2, 8}, "four: the first two and the goals entry"},
        {true, 3, {3, 2, 2, 2}, "with the hint first, four shown"},
        {true, 4, {3, 2, 2, 8}, "five: the first three and the goals entry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        user->setChildTaskId(c.hint ? 1 : -1); // main task 1, child 1 has a hint
        activityTasks(c.tasks);
        home->createTaskBar();
        EXPECT_EQ(kinds(), c.kinds);
        EXPECT_EQ(bar()->getMenuVec().size(), static_cast<size_t>(c.tasks + (c.hint ? 1 : 0)));
    }
}

TEST_F(TaskBarTest, StoredStatesShowAtOnceAndNewEntriesOpenOneAfterAnother) {
    activityTasks(3);
    firstStatesTaken();
    states->setTriggerMenuStatue("1001:open~1002:close");
    home->createTaskBar();
    EXPECT_EQ(opened(), (std::vector<bool>{true, false, false})) << "\"open\" is open at once";
    EXPECT_EQ(item(0)->getBackground()->getPreferredSize().height, item(0)->getOpenSize().height);
    advance(0.5);
    EXPECT_EQ(opened(), (std::vector<bool>{true, false, true})) << "\"close\" stays folded, the new one opens";
    EXPECT_EQ(set->getTriXmlInfo(TriXML_MenuStatue, 1003), "open");

    // Two new entries: the top one after 0.015 s, the next 0.01 s later.
    states->setTriggerMenuStatue("1001:opening~1002:opening~1003:close");
    home->createTaskBar();
    EXPECT_EQ(opened(), (std::vector<bool>{false, false, false}));
    runFrames(1);
    EXPECT_EQ(opened(), (std::vector<bool>{true, false, false}));
    runFrames(1);
    EXPECT_EQ(opened(), (std::vector<bool>{true, true, false}));
}

// A date or work entry is found by its kind and place id like any other.
TEST_F(TaskBarTest, DateAndWorkEntriesOpenByTheirPlace) {
    person(1002, "Mia", 1);
    jobs->setGetJobSuccess(132, 1002, JobType_Date, JobStatue_Agreed);
    jobs->setGetJobSuccess(133, 0, JobType_Work, JobStatue_None);
    home->createTaskBar();
    EXPECT_EQ(kinds(), (std::vector<int>{TaskType_Date, TaskType_Work}));
    advance(0.1);
    EXPECT_EQ(opened(), (std::vector<bool>{true, true}));
    EXPECT_EQ(states->getWorkAndDateStatue(), "132:open~133:open");
}

TEST_F(TaskBarTest, RequestsReachTheFirstMatchingItemOnly) {
    person(1002, "Mia", 1);
    jobs->setGetJobSuccess(132, 1002, JobType_Date, JobStatue_Agreed);
    jobs->setGetJobSuccess(132, 1002, JobType_Date, JobStatue_Agreed);
    firstStatesTaken();
    states->setWorkAndDateMenuStatue(132, "close");
    home->createTaskBar();
    ASSERT_EQ(kinds(), (std::vector<int>{TaskType_Date, TaskType_Date}));

    // Nothing matches: nothing happens.
    home->openTaskItemShow(TaskType_Date, 133);
    home->refreshTaskItemState(TaskType_Work, 132);
    EXPECT_EQ(opened(), (std::vector<bool>{false, false}));

    // The first of two items of one place shows a done line; the second is left alone.
    at(132);
    jobs->completeJob(132);
    home->refreshTaskItemState(TaskType_Date, 132);
    EXPECT_EQ(opened(), (std::vector<bool>{true, false}));
    advance(0.5);
    home->openTaskItemShow(TaskType_Date, 132);
    EXPECT_EQ(opened(), (std::vector<bool>{true, false})) << "the first is open already";
    EXPECT_FALSE(item(0)->getIsAnimating());
}

// While an item unfolds, the ones below slide down frame by frame until it has its full height.
TEST_F(TaskBarTest, ItemsBelowFollowAnUnfoldingItem) {
    activityTasks(2);
    firstStatesTaken();
    states->setTriggerMenuStatue("1001:close~1002:close");
    home->createTaskBar();
    advance(0.5);
    const float folded = item(1)->getPositionY();
    EXPECT_EQ(folded, -static_cast<float>(item(0)->getBarH()));
    home->openTaskItemShow(TaskType_Trigger, 1001);
    std::vector<float> ys;
    for (int frame = 0; frame < 6; ++frame) {
        runFrames(1);
        ys.push_back(item(1)->getPositionY());
    }
    for (size_t i = 1; i < ys.size(); ++i)
        EXPECT_LT(ys[i], ys[i - 1]) << "frame " << i;
    advance(1);
    EXPECT_EQ(item(1)->getPositionY(), -(item(0)->getOpenSize().height + 30));
    EXPECT_EQ(item(0)->getPositionY(), 0);
}

// A rebuild while first unfolds wait: the thrown-away items never open and are freed, the new ones open.
TEST_F(TaskBarTest, RebuildDuringTheDelayIsSafe) {
    activityTasks(2);
    home->createTaskBar();
    home->createTaskBar();
    engine::AutoreleasePool::drain();
    EXPECT_EQ(engine::liveCountOf<TaskItem>(), 2u) << "the first build's items are gone";
    advance(0.2);
    EXPECT_EQ(opened(), (std::vector<bool>{true, true}));
}

TEST_F(TaskBarTest, TheGoalsEntryAsksForTheGoalsPop) {
    activityTasks(4);
    home->createTaskBar();
    advance(0.5);
    ASSERT_EQ(kinds(), (std::vector<int>{2, 2, 8}));
    EXPECT_EQ(opened(), (std::vector<bool>{true, true, false}));
    tapNode(item(2)->getBackground());
    EXPECT_EQ(home->getTaskPopRequests(), 1);
    EXPECT_EQ(opened(), (std::vector<bool>{false, false, false})) << "the pop folds the bar, the goals entry stays";
    advance(0.5);
    EXPECT_FALSE(item(2)->getIsOpen());
}

TEST_F(TaskBarTest, TheHomeSceneHoldsOneBar) {
    home->openTaskItemShow(TaskType_Main, 1); // no bar yet: nothing
    home->refreshTaskItemState(TaskType_Main, 1);
    home->createMenu();
    const engine::RefPtr<TaskBar> first(bar());
    ASSERT_NE(first.get(), nullptr);
    EXPECT_EQ(first->getParent(), static_cast<engine::Node*>(home.get()));
    EXPECT_EQ(first->getLocalZOrder(), 6);
    EXPECT_EQ(first->getPosition(), engine::Vec2(30, winSize().height - 80));
    EXPECT_EQ(first->getHomeScene(), home.get());
    home->createMenu();
    home->createTaskBar();
    EXPECT_EQ(bar(), first.get());

    GameManager::getInstance()->setCurClickTaskBar(true);
    home->closeAllMenu();
    EXPECT_FALSE(GameManager::getInstance()->getCurClickTaskBar());
    home->removeMenu();
    EXPECT_EQ(bar(), nullptr);
    EXPECT_EQ(first->getParent(), nullptr);
    home->removeMenu();
}

// The home scene with a main task (timed, with its call button), a trigger task and the pending phone call.
TEST_F(TaskBarTest, CaptureOfTheStackedBar) {
    addMain(record(3, "Find the baker", "", {{1, "131,1:0@11"}, {1, "131,2:0@12;600"}}));
    user->setMainTaskId(3);
    user->setChildTaskId(1);
    mainCountDownStartedAgo(125);
    addTrigger(record(1001, "Harbour fair", "", {{1, "131,1:0@21"}, {1, "131,2:0@22"}}));
    des->alterUserDataDes(DesData_TriggerTasks, "1001:1");
    callStartedAgo(600);
    home->createTaskBar();
    advance(1);
    ASSERT_EQ(kinds(), (std::vector<int>{TaskType_Main, TaskType_Trigger, TaskType_CallPhone}));
    ASSERT_EQ(opened(), (std::vector<bool>{true, true, true}));
    EXPECT_NE(byName("btnCallPhone", item(0)), nullptr);
    for (size_t i = 1; i < 3; ++i)
        EXPECT_EQ(item(i)->getPositionY(), item(i - 1)->getPositionY() - item(i - 1)->getBarH());

    const std::string path = GROVE_CAPTURE_DIR "/task_bar.png";
    ASSERT_TRUE(engine::ScreenCapture::getInstance()->saveRunningScene(path));
    engine::testing::CaptureReader shot(path);
    ASSERT_TRUE(shot.loaded());
    // Each header at (10, -10) of its item: blue for tasks, green for the phone call.
    const float top = winSize().height - 80;
    EXPECT_EQ(shot.at(40, top - 10), 0x3478dcffu);
    EXPECT_EQ(shot.at(40, top + item(1)->getPositionY() - 10), 0x3478dcffu);
    EXPECT_EQ(shot.at(40, top + item(2)->getPositionY() - 10), 0x3cb45affu);
}

} // namespace
