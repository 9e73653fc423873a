// The task menu model: the task-bar and goals lists built afresh from the stores, each kind of entry with its
// texts, ticks, counts and count-downs, the done records queued once, and entries that outlive rebuilds.

#include "src/task/ManagerTaskMenu.h"

#include <memory>
#include <string>
#include <vector>

#include "src/store/DateAndWorkMaster.h"
#include "tests/src/task/TaskMenuFixture.h"

namespace {

using tasktest::Child;
using tasktest::describe;
using tasktest::record;

// Each test fills the stores through the fixture's helpers, asks the menu model for a list or a
// single entry, and compares compact strings. The entry strings read kind, id and title, so
// "0:7:Seven" is a main task and "2:5:Five" a trigger task, while hints and notices have kind 3,
// id 0 and no title. Progress strings are checked beside them, because building a list can also
// queue done records.
class ManagerTaskMenuTest : public tasktest::TaskMenuTest {
protected:
    // The list is written as "id:child" pairs joined by "~", so "3:0~1200:1" opens task 3 at its
    // first child and task 1200 at its second. A child of -1 means the start talks still run.
    void openList(const std::string& list) { des->alterUserDataDes(DesData_TriggerTasks, list); }
    void standAt(int main, int child) {
        user->setMainTaskId(main);
        user->setChildTaskId(child);
    }
    // Returns only the line texts, in child order; ticks, counts and time limits have to be
    // checked on the lines themselves.
    static std::vector<std::string> contents(const std::shared_ptr<MenuTask>& entry) {
        std::vector<std::string> out;
        for (const std::shared_ptr<MenuItemTask>& line : entry->childTasks)
            out.push_back(line->content);
        return out;
    }
};

TEST_F(ManagerTaskMenuTest, NothingRunningGivesAnEmptyListAndOpensTheNextHint) {
    // Closed beforehand, so the "opening" read below can only come from building the lists.
    states->setInfoHintMenuStatue("close");
    EXPECT_TRUE(menu->getMenuTaskVec().empty());
    EXPECT_TRUE(menu->getTaskPopVec().empty());
    EXPECT_EQ(states->getInfoHintMenuStatue(), "opening");
    EXPECT_EQ(menu->getLimitMainTask(), nullptr);
}

TEST_F(ManagerTaskMenuTest, HintOfTheCurrentMainTaskAndChild) {
    struct Case {
        int main, child, hint;
        const char* why;
    };
    // A hint needs both ids to match: main task 2 has one for child 1 but none for child 0. The
    // result -1 stands for no hint.
    const Case cases[] = {
        {1, 0, 0, "the first hint"},          {1, 2, 2, "a later hint of the same task"}, {2, 1, 3, "another task"},
        {2, 0, -1, "no hint for that child"}, {1, -1, -1, "start talks running"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        standAt(c.main, c.child);
        EXPECT_EQ(menu->getInfoHint(user->getUserData()), c.hint);
    }
    // Missing user data is answered like a missing hint, with -1.
    EXPECT_EQ(menu->getInfoHint(nullptr), -1);

    standAt(1, 1);
    const std::shared_ptr<MenuTask> info = menu->getInfoTask();
    ASSERT_NE(info, nullptr);
    // The hint entry carries no title; its text sits in its single line.
    EXPECT_EQ(describe(info), "3:0:");
    EXPECT_EQ(contents(info), std::vector<std::string>{"Tap the baker to say hello."});
}

// Lines follow the children in order: done below the current child, counts and count-downs from the record.
TEST_F(ManagerTaskMenuTest, MainEntryLines) {
    // Four children of different kinds: a talk, a counted child that needs 5, a count-down of 90
    // seconds and a second talk. The checks below read one field from each kind.
    protodata::TaskDataPro task =
        record(7, "Seven", "", {{1, "131,1:0@11"}, {12, "5"}, {5, "132;90"}, {1, "131,2:0@12"}});
    // The reward text splits into money 100, experience 20 and stamina 5.
    task.set_reward("r100#20s5");
    addMain(task);
    des->setCompleteAsignTask(7, 3);
    standAt(7, 2);
    const std::shared_ptr<MenuTask> main = menu->getMainTask();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(describe(main), "0:7:Seven");
    EXPECT_EQ(std::vector<int>({main->rewardMoney, main->rewardExp, main->rewardStamina}),
              std::vector<int>({100, 20, 5}));
    ASSERT_EQ(main->childTasks.size(), 4u);
    std::vector<bool> done;
    for (const std::shared_ptr<MenuItemTask>& line : main->childTasks)
        done.push_back(line->isComplete);
    EXPECT_EQ(done, std::vector<bool>({true, true, false, false}));
    EXPECT_EQ(main->childTasks[0]->content, "child 71");
    EXPECT_EQ(main->childTasks[1]->needNum, 5);
    EXPECT_EQ(main->childTasks[1]->completeNum, 3) << "a counted kind reads the task's count";
    EXPECT_EQ(main->childTasks[0]->completeNum, 0);
    EXPECT_EQ(main->childTasks[2]->limitTime, 90);

    standAt(7, -1);
    EXPECT_EQ(menu->getMainTask(), nullptr) << "the start talks still run";
    standAt(8, 0);
    EXPECT_EQ(menu->getMainTask(), nullptr) << "no record";
}

// A main task that waits for the side tasks shows the notice while a story trigger task is open.
TEST_F(ManagerTaskMenuTest, FinishTheSideTasksNotice) {
    // The trailing "e" makes this task wait for the story trigger tasks, so its own entry may be
    // replaced by the notice.
    addMain(record(1, "Main", "", {{1, "131,1:0@11"}}, "e"));
    addTrigger(record(5, "Five", "", {{1, "131,1:0@51"}}));
    addTrigger(record(1500, "Event", "", {{1, "131,1:0@52"}}));
    standAt(1, 0);
    openList("5:0~1500:0");
    // The first "3:0:" is the hint for main task 1, child 0; the second is the notice standing in
    // the main task's place. The activity task 1500 comes before story task 5 although 5 is the
    // lower id.
    EXPECT_EQ(describe(menu->getMenuTaskVec()), (std::vector<std::string>{"3:0:", "3:0:", "2:1500:Event", "2:5:Five"}));
    EXPECT_EQ(contents(menu->getMainTask()), std::vector<std::string>{text(10)});
    // With 5 gone, only an id above 1000 is open, so the main task gets its own entry back.
    openList("1500:0");
    EXPECT_EQ(describe(menu->getMainTask()), "0:1:Main") << "an activity task does not hold it back";
}

// Every activity task (above 1000) is listed; of the story ones (1 to 1000) only the lowest.
TEST_F(ManagerTaskMenuTest, TriggerEntries) {
    for (int id : {3, 7, 1200, 1300})
        addTrigger(record(id, "T" + std::to_string(id), "", {{1, "131,1:0@11"}, {1, "131,2:0@12"}}));
    // One id for each outcome: 3 is the lowest story task, 7 a higher one, 1200 is at its second
    // child, 1300 is at -1, and 1400 is never added to the store.
    openList("3:0~7:0~1200:1~1300:-1~1400:0");
    const MenuTaskList list = menu->getTriggerTaskVec({});
    EXPECT_EQ(describe(list), (std::vector<std::string>{"2:1200:T1200", "2:3:T3"}))
        << "7 is not the lowest, 1300 plays its start talks, 1400 has no record";
    EXPECT_TRUE(list[0]->childTasks[0]->isComplete);
    EXPECT_FALSE(list[0]->childTasks[1]->isComplete);
    // Building the list also marks the menu state of the entries it lists, in list order; 7, 1300
    // and 1400 get no mark.
    EXPECT_EQ(states->getTriggerMenuStatue(), "1200:opening~3:opening");

    // The boundary id: 1000 still counts as a story task, so it is listed here because no lower
    // one is open.
    addTrigger(record(1000, "T1000", "", {{1, "131,1:0@11"}}));
    openList("1000:0");
    EXPECT_EQ(describe(menu->getTriggerTaskVec({})), std::vector<std::string>{"2:1000:T1000"})
        << "1000 comes in by the lowest-id rule";
    EXPECT_EQ(menu->getTriggerTask(1400, 0), nullptr);
    // With no open tasks the lowest id is 0, which is below the story range and so matches no
    // task.
    EXPECT_EQ(ManagerTaskMenu::getCurMinTriggerTaskId({}), 0);
}

TEST_F(ManagerTaskMenuTest, BranchEntry) {
    struct Case {
        const char* record;
        const char* title;
        const char* line;
        const char* why;
    };
    // In these records the first field is the time limit, the second the location, the third the
    // done flag and the last the name. "Sunny Juice" becomes "Sunny Juice ad shoot", and "Sunny
    // Juice ad" gives the same title instead of repeating the word.
    const Case cases[] = {
        {"2/132/0/1/0/0/Sunny Juice", "Sunny Juice ad shoot", "Shoot in Bay City, at the Harbour Cafe studio.",
         "scenery type 2: the word goes in"},
        {"2/134/0/1/0/0/Sunny Juice ad", "Sunny Juice ad shoot", "Go to Bay City, Studio Nine.",
         "scenery type 9: the name holds the word already"},
        {"3/131/0/1/0/0/Mia", "Mia's errand", "Go to Bay City, Maple Street.", "any other type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        branch(c.record);
        const std::shared_ptr<MenuTask> entry = menu->getBranchTask();
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(describe(entry), std::string("1:0:") + c.title);
        EXPECT_EQ(contents(entry), std::vector<std::string>{c.line});
        // The record's leading digit turned into a number: '2' gives a limit of 2.
        EXPECT_EQ(entry->childTasks[0]->limitTime, c.record[0] - '0');
        EXPECT_FALSE(entry->childTasks[0]->isComplete);
    }
    // None of the three jobs has its done flag set, so building their entries queued nothing.
    EXPECT_TRUE(progress().empty());

    // A finished branch job queues its done record once, however often the list is rebuilt.
    branch("3/131/1/1/0/0/Mia");
    // Two full builds and the single-entry call below give three chances to queue the record, yet
    // one is expected.
    menu->getMenuTaskVec();
    menu->getMenuTaskVec();
    EXPECT_TRUE(menu->getBranchTask()->childTasks[0]->isComplete);
    EXPECT_EQ(progress(), std::vector<std::string>{"Mia's errand|100|22|0|131"});
}

TEST_F(ManagerTaskMenuTest, PhoneCallEntry) {
    // The wait is one hour, so 3600 - 3599 leaves one second.
    callStartedAgo(3599);
    const MenuTaskList list = menu->getMenuTaskVec();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(describe(list[0]), "4:0:");
    EXPECT_EQ(contents(list[0]), std::vector<std::string>{"Your agent calls back in 1s."});
    // This is the limit of the wait, not the second that is left: a call started 10 seconds ago
    // also has a limit of 1.
    EXPECT_EQ(list[0]->childTasks[0]->limitTime, 1);
    // One second past the hour the entry stays but its text changes, and the remaining time stops
    // at 0 instead of turning negative.
    callStartedAgo(3601);
    EXPECT_EQ(contents(menu->getCallPhoneTask()), std::vector<std::string>{"Missed call"});
    EXPECT_EQ(menu->getBranchRemainingTime(1), 0);
    branch("2/132/0/1/0/0/Sunny Juice");
    EXPECT_EQ(menu->getCallPhoneTask(), nullptr) << "a branch job runs";
}

TEST_F(ManagerTaskMenuTest, TimeTexts) {
    struct Case {
        int seconds;
        const char* text;
    };
    // From an hour up the seconds are dropped: 3725 is 1 h, 2 min and 5 s but reads "1h 2min".
    // Exactly 3600 and 60 already use the larger unit, with a zero after it.
    const Case cases[] = {{3725, "1h 2min"}, {3600, "1h 0min"}, {125, "2min5s"}, {60, "1min0s"}, {59, "59s"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(ManagerTaskMenu::getTimeText(c.seconds), c.text);
    }
    EXPECT_EQ(menu->getBranchRemainingInfo(125), "Your agent calls back in 2min5s.");
    // Zero seconds left counts as missed, so no "0s" text is shown.
    EXPECT_EQ(menu->getBranchRemainingInfo(0), "Missed call");
}

TEST_F(ManagerTaskMenuTest, CountDowns) {
    mainCountDownStartedAgo(125);
    // 600 - 125 leaves 475, while a limit of 100 is already exceeded and reads 0.
    EXPECT_EQ(menu->getMainCountTime(600), 475);
    EXPECT_EQ(menu->getMainCountTime(100), 0);
    set->insertNewCountTime(4, TimeManager::getInstance()->getCurTime() - 30);
    EXPECT_EQ(menu->getTriggerCountTime(600, 4), 570);
    EXPECT_EQ(menu->getTriggerCountTime(600, 5), 0) << "no start: counted from second 0";
    des->alterUserDataDes(DesData_MainTaskCountTime, "soon");
    EXPECT_EQ(menu->getMainCountTime(600), 0) << "a non-numeric start reads 0";
}

TEST_F(ManagerTaskMenuTest, DateLines) {
    // The last argument picks the pronoun: 1 gives "she", 0 gives "he".
    person(1002, "Mia", 1);
    person(1003, "Leo", 0);
    struct Case {
        int uid;
        JobStatue statue;
        int playerAt;
        const char* line;
    };
    // An agreed date names the meeting place. A started one depends on where the player is: away
    // from 132 the line sends them there, at 132 it asks them to begin. A status outside the known
    // ones leaves the line empty but keeps the entry and its title.
    const Case cases[] = {
        {1002, JobStatue_Agreed, 131, "Meet Mia at Harbour Cafe. She is looking forward to it."},
        {1003, JobStatue_Agreed, 131, "Meet Leo at Harbour Cafe. He is looking forward to it."},
        {1002, JobStatue_Started, 131, "Go to Harbour Cafe, she is already there."},
        {1003, JobStatue_Started, 131, "Go to Harbour Cafe, he is already there."},
        {1002, JobStatue_Started, 132, "Talk to Mia to begin the date."},
        {1003, JobStatue_Started, 132, "Leo is here: start the date!"},
        {1002, static_cast<JobStatue>(3), 132, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        at(c.playerAt);
        const std::shared_ptr<MenuTask> date = menu->getDateMenu(JobType_Date, 132, c.statue, c.uid, false);
        EXPECT_EQ(describe(date), "5:132:Date with " + std::string(c.uid == 1002 ? "Mia" : "Leo"));
        EXPECT_EQ(contents(date), std::vector<std::string>{c.line});
    }
    EXPECT_TRUE(progress().empty());
}

// A partner missing from the temporary people keeps the entry, so its done record still queues.
TEST_F(ManagerTaskMenuTest, DateWithAMissingPartner) {
    // Person 1009 is never added, so the name falls back to a placeholder and the pronoun to "He".
    // The last argument marks the date as done, which is what queues the record checked at the
    // end.
    const std::shared_ptr<MenuTask> date = menu->getDateMenu(JobType_Date, 132, JobStatue_Agreed, 1009, true);
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(describe(date), "5:132:Date with no_find_player_Name");
    EXPECT_EQ(contents(date),
              std::vector<std::string>{"Meet no_find_player_Name at Harbour Cafe. He is looking forward to it."});
    EXPECT_TRUE(date->childTasks[0]->isComplete);
    EXPECT_EQ(progress(), std::vector<std::string>{"Date done!|100|25|0|132"});
}

TEST_F(ManagerTaskMenuTest, WorkEntries) {
    EXPECT_EQ(contents(menu->getWorkMenu(JobType_Work, 132, false)),
              std::vector<std::string>{"Go to Harbour Cafe for your shift."});
    // Moving the player to the workplace switches the line from going there to working the shift.
    at(132);
    EXPECT_EQ(contents(menu->getWorkMenu(JobType_Work, 132, false)),
              std::vector<std::string>{"Work your shift at Harbour Cafe."});
    EXPECT_TRUE(progress().empty());

    // A shift has no partner, so the person id is 0.
    jobs->setGetJobSuccess(132, 0, JobType_Work, JobStatue_None);
    jobs->completeJob(132);
    for (int build = 0; build < 3; ++build)
        menu->getMenuTaskVec();
    const std::shared_ptr<MenuTask> work = menu->getWorkTask();
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(describe(work), "6:132:Shift");
    EXPECT_TRUE(work->childTasks[0]->isComplete);
    EXPECT_EQ(progress(), std::vector<std::string>{"Shift done!|100|24|0|132"}) << "queued once";
    // The finished shift can still be found by its location.
    EXPECT_EQ(DateAndWorkMaster::getInstance()->getCurSceneTask(132)->taskType, TaskType_Work);
}

// The bar shows every source in its order; the goals list has no hint and no phone call.
TEST_F(ManagerTaskMenuTest, ListOrders) {
    addMain(record(1, "Main", "", {{1, "131,1:0@11"}}));
    addTrigger(record(1200, "Event", "", {{1, "131,1:0@52"}}));
    standAt(1, 0);
    openList("1200:0");
    person(1002, "Mia", 1);
    jobs->setGetJobSuccess(132, 1002, JobType_Date, JobStatue_Agreed);
    callStartedAgo(10);
    // The order is hint, main task, trigger task, date, phone call.
    EXPECT_EQ(describe(menu->getMenuTaskVec()),
              (std::vector<std::string>{"3:0:", "0:1:Main", "2:1200:Event", "5:132:Date with Mia", "4:0:"}));
    // A branch job takes its place between the main task and the trigger tasks.
    branch("2/132/0/1/0/0/Sunny Juice");
    EXPECT_EQ(describe(menu->getTaskPopVec()), (std::vector<std::string>{"0:1:Main", "1:0:Sunny Juice ad shoot",
                                                                         "2:1200:Event", "5:132:Date with Mia"}));
    // The date is looked up in the list kept from the bar's build, so building the goals list must
    // not replace it. Clearing the data drops that list, and the same lookup then finds nothing.
    EXPECT_EQ(describe(menu->getDateTask()), "5:132:Date with Mia") << "the goals list keeps the bar's list";
    menu->clearData();
    EXPECT_EQ(menu->getDateTask(), nullptr);
}

// Whoever still shows an entry of an earlier build keeps it and its lines; nobody holding them frees them.
TEST_F(ManagerTaskMenuTest, EntriesOutliveRebuildsAndAreFreedAfter) {
    callStartedAgo(10);
    std::shared_ptr<MenuTask> shown = menu->getMenuTaskVec().front();
    // A weak pointer watches the line without keeping it alive, so it shows whether the entry
    // still owns it.
    const std::weak_ptr<MenuItemTask> line = shown->childTasks.front();
    menu->getMenuTaskVec();
    // After a rebuild and a clear, the test's own pointer is what keeps the old entry alive.
    menu->clearData();
    ASSERT_FALSE(line.expired());
    EXPECT_EQ(line.lock()->limitTime, 1);
    // Dropping that pointer must free the line at once; it would survive if the model still held
    // the old entry.
    shown.reset();
    EXPECT_TRUE(line.expired());
}

} // namespace
