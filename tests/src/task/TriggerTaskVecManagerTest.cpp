// The trigger lists in the progress text: open tasks (TT), count-down starts (TC), the per-task info lists
// (TI fields) and the trigger fold states, read and rewritten through the real progress text.

#include "src/task/TriggerTaskVecManager.h"

#include <map>
#include <string>
#include <vector>

#include "engine/testing/EngineTest.h"
#include "proto/base.data.pb.h"
#include "src/store/MainTaskDB.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/store/UserDB.h"
#include "src/task/MenuStatueManager.h"

namespace {

// The manager and the user data object both work on the one progress text held by UserDB, so a
// test can write through one side and check through the other. serverSends replaces that text
// whole, so what an earlier step stored is gone after it.
class TriggerTaskVecManagerTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        set = TriggerTaskVecManager::getInstance();
        des = ManagerUserDataDes::getInstance();
    }
    // What new role data from the server does to the progress text.
    static void serverSends(const std::string& text) { UserDB::getInstance()->setDesValue(text); }
    static std::string text() { return UserDB::getInstance()->getDesValue(); }
    // Drops the children and keeps the ids, in ascending order because std::map iterates that way.
    // Expected lists are therefore written sorted, whatever order the text had.
    static std::vector<int> ids(const std::map<int, int>& map) {
        std::vector<int> keys;
        for (const auto& entry : map)
            keys.push_back(entry.first);
        return keys;
    }

    TriggerTaskVecManager* set = nullptr;
    ManagerUserDataDes* des = nullptr;
};

// A new task starts at child -1 and goes to the end of the list, so 7 first stands behind 12. The
// next insert finds 3 already open and adds nothing, yet afterwards the list is in id order: 3, 7,
// 12.
TEST_F(TriggerTaskVecManagerTest, OpeningAppendsTheIdAndLaterWritesSortIt) {
    serverSends("TT3:2~12:-1;");
    set->insertNewTriggerIds(7);
    EXPECT_EQ(text(), "TT3:2~12:-1~7:-1;");
    set->insertNewTriggerIds(3); // already open: keeps its child
    EXPECT_EQ(des->getTriggerTaskId(), "3:2~7:-1~12:-1");
    set->setTriggerIds(9, 1); // not open: not added
    EXPECT_EQ(des->getTriggerTaskId(), "3:2~7:-1~12:-1");
    set->setTriggerIds(7, 0);
    set->removeTriggerIds(12);
    EXPECT_EQ(text(), "TT3:2~7:0;");
    EXPECT_EQ(set->getTriggerTaskMainId(7), (std::vector<int>{7, 0}));
    EXPECT_TRUE(set->getTriggerTaskMainId(12).empty());
    // Removing the last entry takes the TT group out of the text altogether, prefix and semicolon
    // included. The next insert has to start the group again from an empty text.
    set->removeTriggerIds(3);
    set->removeTriggerIds(7);
    EXPECT_EQ(text(), "");
    set->insertNewTriggerIds(5);
    EXPECT_EQ(text(), "TT5:-1;");
}

TEST_F(TriggerTaskVecManagerTest, OpenTasksByGroup) {
    // open holds the ids that parse, story those below 1000, and min the lowest id plus those
    // above 1000. In 999, 1001, 1000 the lowest is 999 and 1001 joins it, while 1000 is left out
    // of both min and story. In these rows the unfinished flag is true exactly where story is not
    // empty.
    struct Case {
        const char* list;
        std::vector<int> open, min, story;
        bool unfinished;
        const char* why;
    };
    const Case cases[] = {
        {"5:0~1200:1~1500:-1", {5, 1200, 1500}, {5, 1200, 1500}, {5}, true, "story and activity tasks"},
        {"1000:0", {1000}, {1000}, {}, false, "1000 is neither group but the lowest id"},
        {"999:1~1001:0~1000:3", {999, 1000, 1001}, {999, 1001}, {999}, true, "the bounds of the groups"},
        {"12:3~4:0", {4, 12}, {4}, {4, 12}, true, "only the lowest story task"},
        {"0:1~-3:2~x~7:~abc:4~:5", {}, {}, {}, false, "ids below 1 and malformed pieces are dropped"},
        {"", {}, {}, {}, false, "none open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.why) + ": " + c.list);
        serverSends(std::string("TT") + c.list + ";");
        EXPECT_EQ(ids(set->getTriggerTaskIdsMap()), c.open);
        EXPECT_EQ(ids(set->getTriggerTaskMinTaskId()), c.min);
        EXPECT_EQ(ids(set->getNoActivityTriggerIdsMap()), c.story);
        EXPECT_EQ(set->getHaveTriggerTaskUnComplete(), c.unfinished);
    }
    // An entry with a child that is not a number still opens its task, at child 0, whereas 7: with
    // nothing after the colon is dropped in the table above. Of the two entries for 8 the earlier
    // one wins, so its child is 1 and not 2.
    serverSends("TT8:1~8:2~9:x;");
    EXPECT_EQ(set->getTriggerTaskIdsMap(), (std::map<int, int>{{8, 1}, {9, 0}})); // the first entry counts
}

// A count-down must not restart when its task is entered again, so the second insert for 5 changes
// nothing. Unlike the open tasks, this list stays in insertion order: 5 remains ahead of 2.
TEST_F(TriggerTaskVecManagerTest, CountDownStartsKeepTheFirstSecond) {
    set->insertNewCountTime(5, 1700000000);
    set->insertNewCountTime(5, 1700000999);
    EXPECT_EQ(set->getCountTime(5), "1700000000");
    EXPECT_EQ(set->getCountTime(6), "");
    set->insertNewCountTime(2, 1700000500);
    EXPECT_EQ(text(), "TC5:1700000000~2:1700000500;");
    EXPECT_EQ(des->getTriggerTaskCountTime(), "5:1700000000~2:1700000500");

    serverSends("TC-2:7~5:9~5:10~bad;");
    EXPECT_EQ(set->getTriggerTaskCountTimeMap(), (std::map<int, int>{{-2, 7}, {5, 9}})); // every id kept
    // The rewrite takes both entries for 5 and the malformed piece with it, leaving just -2:7. If
    // the duplicate survived, 5:10 would become the start second of task 5.
    set->removeCountTime(5);
    EXPECT_EQ(text(), "TC-2:7;");
}

// These reads also write: asking for an id that has no entry stores the default for it. The fold
// state goes to MenuStatueManager and does not show up in the TI group, whose four fields each end
// with an @.
TEST_F(TriggerTaskVecManagerTest, InfoListsCreateTheirDefaultOnFirstRead) {
    EXPECT_EQ(set->getTriXmlInfo(TriXML_MenuStatue, 8), "opening");
    EXPECT_EQ(MenuStatueManager::getInstance()->getTriggerMenuStatue(), "8:opening");
    EXPECT_EQ(set->getTriXmlInfo(TriXML_ChildDes, 8), "-1"); // the runner reads it as the empty text
    EXPECT_EQ(des->getTriggerStatue(TriggerInfo_ChildDes), "8:-1");
    EXPECT_EQ(set->getTriXmlInfo(TriXML_StartTalk, 8), "0");
    EXPECT_EQ(set->getTriXmlInfo(TriXML_StoryTalk, 8), "0");
    EXPECT_EQ(set->getTriXmlInfo(TriXML_ChildTalk, 8), "0");
    EXPECT_EQ(text(), "TI8:0@8:0@8:-1@8:0@;"); // fields: start talk, story talk, child state, child talk
    // A type outside the enum gives an empty string instead of a default.
    EXPECT_EQ(set->getTriXmlInfo(static_cast<TriXMLType>(9), 8), "");
}

// Each row puts its own raw list in place first, so no row depends on the one before. In the last
// row 4:3:x has one part too many to be an entry, so the write leaves 4:7 and nothing of the old
// piece.
TEST_F(TriggerTaskVecManagerTest, InfoListWrites) {
    struct Case {
        const char* before;
        int id;
        const char* value; // null: remove
        const char* after;
        const char* why;
    };
    const Case cases[] = {
        {"", 4, "2", "4:2", "into an empty list"},
        {"2:1~4:3~6:0", 4, nullptr, "2:1~6:0", "removing one id"},
        {"2:1~4:3~6:0", 4, "5", "2:1~4:5~6:0", "replacing in place"},
        {"2:1~6:0", 9, "1", "2:1~6:0~9:1", "appending a new id"},
        {"2:1~junk~4:3:x~", 4, "7", "2:1~4:7", "malformed pieces go at the rewrite"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        set->writeXml(TriXML_ChildTalk, c.before);
        if (c.value)
            set->setTriXmlInfo(TriXML_ChildTalk, c.id, c.value);
        else
            set->removeTriXmlInfo(TriXML_ChildTalk, c.id);
        EXPECT_EQ(set->readXml(TriXML_ChildTalk), c.after);
    }
    // The same id is written to three lists with three different values, which would show a write
    // landing in the wrong field.
    set->setTriXmlInfo(TriXML_StartTalk, 3, "1");
    set->setTriXmlInfo(TriXML_StoryTalk, 3, "2");
    set->setTriXmlInfo(TriXML_ChildDes, 3, "_prepare");
    EXPECT_EQ(des->getTriggerStatue(TriggerInfo_StartTalk), "3:1");
    EXPECT_EQ(des->getTriggerStatue(TriggerInfo_StoryTalk), "3:2");
    EXPECT_EQ(des->getTriggerStatue(TriggerInfo_ChildDes), "3:_prepare");
    EXPECT_EQ(set->getTriXmlInfo(TriXML_ChildDes, 3), "_prepare");
}

TEST_F(TriggerTaskVecManagerTest, ClearDataDropsTheRunnersNotTheLists) {
    serverSends("TT3:1;");
    // A record with nothing but its id is enough for initTask to build a runner that can be looked
    // up. The ASSERT proves it existed, since otherwise the null after clearData would show
    // nothing.
    protodata::TaskDataPro side;
    side.set_taskid(3);
    MainTaskDB::getInstance()->addTriggerTaskData(side);
    set->initTask(0);
    ASSERT_NE(set->getCurTriggerTaskData(3), nullptr);
    set->clearData();
    EXPECT_EQ(set->getCurTriggerTaskData(3), nullptr);
    EXPECT_EQ(set->getTriggerTaskMainId(3), (std::vector<int>{3, 1}));
}

} // namespace
