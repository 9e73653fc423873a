// The task store: server task records become task records field by field, the first record of an id stays
// for the run, and the log-out reset drops the runners' pointers before the tables.

#include "src/store/MainTaskDB.h"

#include <climits>
#include <string>
#include <vector>

#include "engine/testing/EngineTest.h"
#include "proto/base.data.pb.h"
#include "src/app/GameManager.h"
#include "src/store/LoginDB.h"
#include "src/store/MainTaskData.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/store/UserDB.h"
#include "src/task/MainTaskManagement.h"
#include "src/task/TriggerTaskVecManager.h"

namespace {

// Each test gets the store from the singleton after the base SetUp has run. The two builders make
// server records in memory, so the tests need neither a network reply nor a database.
class MainTaskDBTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        store = MainTaskDB::getInstance();
    }
    // Sets only the id and the title; a test adds the texts it is about and leaves the other
    // fields unset.
    static protodata::TaskDataPro task(int id, const std::string& title) {
        protodata::TaskDataPro record;
        record.set_taskid(id);
        record.set_title(title);
        return record;
    }
    // The child id is the same 99 for every child and differs from the task id, so a reader that
    // took the wrong field would show up as 99 where 301, 302 or 303 is expected.
    static void addChild(protodata::TaskDataPro& record, int id, int kind, const std::string& data,
                         const std::string& des) {
        protodata::ItemDataPro* item = record.add_itemdata();
        item->set_childid(99);
        item->set_taskid(id);
        item->set_tasktype(kind);
        item->set_taskdata(data);
        item->set_des(des);
    }

    MainTaskDB* store = nullptr;
};

TEST_F(MainTaskDBTest, EveryFieldOfTheServerRecordIsRead) {
    protodata::TaskDataPro record = task(12, "Moving in");
    // Two pieces but one talk: the "null" piece is skipped, which is why the start talks are
    // counted as one below.
    record.set_startdata("7,12:3@1005;null");
    record.set_reward("r100#20s5");
    record.set_feed("$101$102");
    // The last two parts are flags: "0" turns the automatic pop-up off and "1" means shown once.
    record.set_storypeople("7,13:2@1006,0,1");
    // Tokens are split at ';': "t30" gives the trigger task 30 and "m14" the next main task 14.
    record.set_trigger_task_id("t30;m14");
    record.set_unlock_city("20,30");
    record.set_loc_gettask("7");
    record.set_loc_dotask("7,8");
    const auto built = MainTaskDB::getMTaskData(record);
    EXPECT_EQ(built->getitemId(), 12);
    EXPECT_EQ(built->gettaskTitle(), "Moving in");
    ASSERT_EQ(built->getStartDataVec().size(), 1u);
    EXPECT_EQ(built->getStartDataVec()[0]->gettalkId(), 1005);
    EXPECT_EQ(built->getrewardMoney(), 100);
    EXPECT_EQ(built->getrewardExp(), 20);
    EXPECT_EQ(built->getrewardStamina(), 5);
    EXPECT_EQ(built->getFeedIds(), (std::vector<int>{101, 102}));
    ASSERT_EQ(built->getStoryPeopleVec().size(), 1u);
    EXPECT_TRUE(built->getStoryPeopleVec()[0]->getShowOnce());
    EXPECT_EQ(built->getTriggerId(), 30);
    EXPECT_EQ(built->getNextTaskId(), 14);
    EXPECT_EQ(built->getunlockCityIds(), "20,30");
    // The city list is kept as one text. The single numeric city id is a separate member that
    // "20,30" does not fill, so it stays 0.
    EXPECT_EQ(built->getunlockCityId(), 0);
    EXPECT_EQ(built->getlocGettask(), "7");
    EXPECT_EQ(built->getlocDotask(), "7,8");
    EXPECT_TRUE(built->getTaskVec().empty());
}

TEST_F(MainTaskDBTest, TriggerTokens) {
    struct Case {
        const char* text;
        int trigger, next;
        bool ahead, finish;
        const char* why;
    };
    // Each token is sorted by the letter it holds, and 't' is looked for before 'e'. So "te"
    // counts as a trigger token with no digits, which gives id 0 and leaves the finish flag unset.
    // In "t5;t9" the second token overwrites the 5 with 9.
    const Case cases[] = {
        {"t12;m30;e", 12, 30, false, true, "one token of each sort"},
        {"t5;t9", 9, 0, false, false, "a later token overrides an earlier one"},
        {"te", 0, 0, false, false, "a token holding 't' is a 't' token"},
        {"a", 0, 0, true, false, "ahead of schedule"},
        {"m7;a;x", 0, 7, true, false, "unknown tokens are ignored"},
        {"", 0, 0, false, false, "none"},
        {"t99999999999", INT_MAX, 0, false, false, "an id beyond 32 bits clamps"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.why) + ": " + c.text);
        protodata::TaskDataPro record = task(1, "");
        record.set_trigger_task_id(c.text);
        const auto built = MainTaskDB::getMTaskData(record);
        EXPECT_EQ(built->getTriggerId(), c.trigger);
        EXPECT_EQ(built->getNextTaskId(), c.next);
        EXPECT_EQ(built->getTaskAheadOfSchedule(), c.ahead);
        EXPECT_EQ(built->getFinishTriggerTask(), c.finish);
    }
}

TEST_F(MainTaskDBTest, ChildrenComeInOrderEachParsedByItsKind) {
    protodata::TaskDataPro record = task(3, "Three steps");
    // The last ';' piece is the count-down 0, so only the two pieces before it become talks.
    addChild(record, 301, 1, "7,12:3@1005;7,12:3@1006;0", "Talk to Ann");
    // Location 12, then position 4, title "Hello" and stamina 2, then 50 money and 10 exp, and
    // last the count-down 0.
    addChild(record, 302, 2, "12;4:Hello:2;50#10;0", "Tap the poster");
    // Eight numbers and then the count-down 0. The fifth number, 3, is the star total checked
    // below.
    addChild(record, 303, 3, "1;12;0;60;3;201;202;15;0", "Pose for photos");
    store->addMainTaskData(record);
    MainTaskData* stored = store->getItem(3);
    // The asserts on pointers and sizes stop the test before a null record or a missing child is
    // read.
    ASSERT_NE(stored, nullptr);
    const std::vector<ItemData*> children = stored->getTaskVec();
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0]->gettaskId(), 301);
    EXPECT_EQ(children[0]->getdes(), "Talk to Ann");
    EXPECT_EQ(children[0]->getspeakDataVec().size(), 2u);
    EXPECT_EQ(children[1]->gettaskType(), MainTaskType_SinglePoint);
    ASSERT_NE(children[1]->getsinglePointerData(), nullptr);
    EXPECT_EQ(children[1]->getsinglePointerData()->gettitle(), "Hello");
    EXPECT_EQ(children[2]->gettaskId(), 303);
    ASSERT_NE(children[2]->getpointerData(), nullptr);
    EXPECT_EQ(children[2]->getpointerData()->getstarTotalNum(), 3);
}

TEST_F(MainTaskDBTest, TheFirstRecordOfAnIdStaysUntilClearData) {
    store->addMainTaskData(task(5, "First"));
    MainTaskData* first = store->getItem(5);
    store->addMainTaskData(task(5, "Changed by a later reply"));
    // Compares the pointer and not only the title: the second record must not replace the object,
    // because other code may still hold the pointer it got from the first one.
    EXPECT_EQ(store->getItem(5), first);
    EXPECT_EQ(first->gettaskTitle(), "First");

    // From here on `first` must not be read, as the table has let its record go. The checks below
    // ask the store again.
    store->clearData();
    EXPECT_EQ(store->getItem(5), nullptr);
    store->addMainTaskData(task(5, "Next login"));
    ASSERT_NE(store->getItem(5), nullptr);
    EXPECT_EQ(store->getItem(5)->gettaskTitle(), "Next login");
}

// Main and trigger tasks are looked up separately, so id 7 in one table is unknown to the other.
// The rule that the first record stays holds for trigger tasks too, and one clearData empties both
// tables.
TEST_F(MainTaskDBTest, TheTablesAreApart) {
    store->addTriggerTaskData(task(7, "Side job"));
    EXPECT_EQ(store->getItem(7), nullptr);
    ASSERT_NE(store->getTriggerItem(7), nullptr);
    EXPECT_EQ(store->getTriggerItem(7)->gettaskTitle(), "Side job");
    EXPECT_EQ(store->getTriggerItem(8), nullptr);
    store->addTriggerTaskData(task(7, "Again"));
    EXPECT_EQ(store->getTriggerItem(7)->gettaskTitle(), "Side job");
    store->clearData();
    EXPECT_EQ(store->getTriggerItem(7), nullptr);
}

// The count is the total held by LoginDB, not the number of stored records: it reads 60 although
// this test adds no task. Ending a talk writes its second argument, 2, to UserDB as the child
// index, and needs no record for task 99.
TEST_F(MainTaskDBTest, CountAndChildIndexComeFromTheOtherStores) {
    EXPECT_EQ(store->getMainTaskCount(), 0);
    LoginDB::getInstance()->setTaskTotal(60);
    EXPECT_EQ(store->getMainTaskCount(), 60);
    store->mainTaskTalkEnd(99, 2);
    EXPECT_EQ(UserDB::getInstance()->getChildTaskId(), 2);
}

// The runners hold pointers into the tables: the reset drops them before it empties the tables, so nothing
// points at a freed record afterwards (the sanitizer build would see a late read).
TEST_F(MainTaskDBTest, TheResetDropsTheRunnersBeforeTheTables) {
    protodata::TaskDataPro main = task(4, "Main");
    addChild(main, 401, 5, "31", "Go");
    store->addMainTaskData(main);
    protodata::TaskDataPro side = task(9, "Side");
    addChild(side, 901, 4, "3005", "Dress");
    store->addTriggerTaskData(side);
    LoginDB::getInstance()->setTaskTotal(10);
    // The player's position, task 4 and its child 0, is set before initDataTask so that the main
    // runner has a child to point at.
    UserDB::getInstance()->setMainTaskId(4);
    UserDB::getInstance()->setChildTaskId(0);
    MainTaskManagement::getInstance()->initDataTask();
    // The progress text names trigger task 9 before the trigger runner is started, and the record
    // of that id is already in the trigger table.
    ManagerUserDataDes::getInstance()->alterUserDataDes(DesData_TriggerTasks, "9:0");
    TriggerTaskVecManager::getInstance()->initTask(0);
    // Both runners must hold something before the reset. Otherwise the null checks after it would
    // pass without showing anything.
    ASSERT_NE(MainTaskManagement::getInstance()->getCurItemData(), nullptr);
    ASSERT_NE(TriggerTaskVecManager::getInstance()->getCurTriggerTaskData(9), nullptr);

    // The reset goes through GameManager, not through the store's own clearData, because the order
    // between the runners and the tables is what is being tested.
    GameManager::getInstance()->resetGameData();

    EXPECT_EQ(MainTaskManagement::getInstance()->getTaskData(), nullptr);
    EXPECT_EQ(MainTaskManagement::getInstance()->getCurItemData(), nullptr);
    EXPECT_EQ(TriggerTaskVecManager::getInstance()->getCurTriggerTaskData(9), nullptr);
    EXPECT_EQ(store->getItem(4), nullptr);
    EXPECT_EQ(store->getTriggerItem(9), nullptr);
}

} // namespace
