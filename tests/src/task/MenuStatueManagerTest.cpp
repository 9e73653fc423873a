// The fold states of the task-bar menus: group states, the date and work list by place, the first states
// of a fresh list, and the reset.

#include "src/task/MenuStatueManager.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/testing/EngineTest.h"
#include "src/task/MenuTask.h"
#include "src/task/TriggerTaskVecManager.h"

namespace {

// The fixture works on the shared MenuStatueManager instance and compares plain strings. A single
// state is "opening", "open" or "close"; date and work states, like the trigger states, sit
// together in one text of id:state pieces joined by "~", such as "12:opening~30:opening". Most
// tests write through one method and read through another, so they pin both the stored text and
// the lookup in it.
class MenuStatueManagerTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        states = MenuStatueManager::getInstance();
    }
    // Fills in just the kind and the id. The id is the key for trigger, date and work entries,
    // while main, branch, info and call states are read back without one.
    static MenuTask entry(_taskType type, int taskId) {
        MenuTask menu;
        menu.taskType = type;
        menu.taskId = taskId;
        return menu;
    }

    // Borrowed from getInstance() in SetUp; the fixture never deletes it.
    MenuStatueManager* states = nullptr;
};

// The getter also writes: an unknown place is answered with "opening" and appended to the list.
// Asking for 12 a second time adds no duplicate, which the two-piece text after reading 30
// confirms.
TEST_F(MenuStatueManagerTest, ReadingAPlaceRegistersIt) {
    EXPECT_EQ(states->getWorkAndDateMenuStatue(12), "opening");
    EXPECT_EQ(states->getWorkAndDateStatue(), "12:opening");
    EXPECT_EQ(states->getWorkAndDateMenuStatue(12), "opening");
    EXPECT_EQ(states->getWorkAndDateMenuStatue(30), "opening");
    EXPECT_EQ(states->getWorkAndDateStatue(), "12:opening~30:opening");
    states->setWorkAndDateStatue("12:close~12:open");
    EXPECT_EQ(states->getWorkAndDateMenuStatue(12), "close"); // the first entry counts
}

TEST_F(MenuStatueManagerTest, WritingAPlace) {
    struct Case {
        const char* before;
        int place;
        const char* after;
        const char* why;
    };
    const Case cases[] = {
        {"", 12, "12:close", "an empty list"},
        {"12:opening~30:opening", 12, "12:close~30:opening", "replacing in place"},
        {"12:opening", 40, "12:opening~40:close", "appending"},
        {"foo~12:opening:more", 12, "12:close", "a piece without ':' and parts after the second go"},
        {"~12:open~~", 12, "12:close", "empty pieces go"},
        {"12:", 12, "12:close", "a piece without a state goes"},
    };
    // A write parses the old text, changes or appends the place and joins the pieces again, so
    // malformed pieces disappear on the way. For "foo~12:opening:more", "foo" has no ":" and is
    // dropped, the other piece is cut to "12:opening", and the write turns it into "12:close".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        states->setWorkAndDateStatue(c.before);
        states->setWorkAndDateMenuStatue(c.place, "close");
        EXPECT_EQ(states->getWorkAndDateStatue(), c.after);
    }
}

TEST_F(MenuStatueManagerTest, EachKindOfEntryHasItsState) {
    const MenuTask main = entry(TaskType_Main, 4), branch = entry(TaskType_Branch, 0),
                   trigger = entry(TaskType_Trigger, 8), info = entry(TaskType_Info, 0),
                   call = entry(TaskType_CallPhone, 0), date = entry(TaskType_Date, 31),
                   work = entry(TaskType_Work, 45), goals = entry(TaskType_Goals, 0);
    // The order matters for the list check below: date 31 is written before work 45, and new
    // places are appended. The goals entry has no store, so its write leaves no trace in any of
    // the texts.
    for (const MenuTask* menu : {&main, &branch, &trigger, &info, &call, &date, &work, &goals})
        states->setMenuStatue(menu, "close");
    states->setMenuStatue(nullptr, "close");
    EXPECT_EQ(states->getMainMenuStatue(), "close");
    EXPECT_EQ(states->getBranchMenuStatue(), "close");
    EXPECT_EQ(states->getInfoHintMenuStatue(), "close");
    EXPECT_EQ(states->getCallPhoneMenuStatue(), "close");
    EXPECT_EQ(states->getTriggerMenuStatue(), "8:close");
    // The trigger state is also readable by task id through TriggerTaskVecManager, so both views
    // have to agree.
    EXPECT_EQ(TriggerTaskVecManager::getInstance()->getTriXmlInfo(TriXML_MenuStatue, 8), "close");
    EXPECT_EQ(states->getWorkAndDateStatue(), "31:close~45:close");

    // Read back by the entry: the kind picks the store, the goals entry (and null) read "close".
    states->setMainMenuStatue("open");
    // Written by place number and read back through the work entry, which shows that the entry's
    // taskId serves as the place.
    states->setWorkAndDateMenuStatue(45, "open");
    EXPECT_EQ(states->getMenuStatue(&main), "open");
    EXPECT_EQ(states->getMenuStatue(&work), "open");
    EXPECT_EQ(states->getMenuStatue(&trigger), "close");
    EXPECT_EQ(states->getMenuStatue(&goals), "close");
    EXPECT_EQ(states->getMenuStatue(nullptr), "close");
    const MenuTask newTrigger = entry(TaskType_Trigger, 9), newDate = entry(TaskType_Date, 52);
    EXPECT_EQ(states->getMenuStatue(&newTrigger), "opening");
    EXPECT_EQ(states->getMenuStatue(&newDate), "opening");
    EXPECT_EQ(states->getTriggerMenuStatue(), "8:close~9:opening") << "a new trigger is registered";
}

TEST_F(MenuStatueManagerTest, FirstStatesOfAFreshList) {
    struct Case {
        int entries;
        std::vector<std::string> states;
    };
    // Up to five entries, the first three start as "opening"; from six on, only the first two do.
    // The rest start as "close": five entries give three and two, six give two and four.
    const Case cases[] = {
        {2, {"opening", "opening"}},
        {3, {"opening", "opening", "opening"}},
        {4, {"opening", "opening", "opening", "close"}},
        {5, {"opening", "opening", "opening", "close", "close"}},
        {6, {"opening", "opening", "close", "close", "close", "close"}},
        {7, {"opening", "opening", "close", "close", "close", "close", "close"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.entries) + " entries");
        // initMenuStatue hands out first states once until the next reset, so without this call
        // the cases after the first would keep earlier results.
        states->clearData();
        MenuTaskList list;
        for (int i = 0; i < c.entries; ++i)
            list.push_back(std::make_shared<MenuTask>(entry(TaskType_Date, 100 + i)));
        states->initMenuStatue(list);
        std::vector<std::string> got;
        // Reading a place that is not in the list yields "opening", so it is the "close" results
        // that show what initMenuStatue stored.
        for (int i = 0; i < c.entries; ++i)
            got.push_back(states->getWorkAndDateMenuStatue(100 + i));
        EXPECT_EQ(got, c.states);
    }
    // A second list before the reset changes nothing: the player's own folding survives rebuilds.
    const MenuTaskList main{std::make_shared<MenuTask>(entry(TaskType_Main, 1))};
    // No clearData since the last case, so this call already counts as a later list. Main reads
    // "opening" because that is its state after a reset, and the "close" set next must survive
    // another call.
    states->initMenuStatue(main);
    EXPECT_EQ(states->getMainMenuStatue(), "opening");
    states->setMainMenuStatue("close");
    states->initMenuStatue(main);
    EXPECT_EQ(states->getMainMenuStatue(), "close");
}

TEST_F(MenuStatueManagerTest, ClearDataRestoresTheInitialStates) {
    states->setMainMenuStatue("close");
    states->setBranchMenuStatue("open");
    states->setInfoHintMenuStatue("close");
    states->setCallPhoneMenuStatue("close");
    states->setTriggerMenuStatue("8:close");
    states->setWorkAndDateMenuStatue(12, "close");
    const MenuTaskList main{std::make_shared<MenuTask>(entry(TaskType_Main, 1))};
    // Uses up the one-time first states, so that clearData has to restore that permission as well
    // as the stored texts.
    states->initMenuStatue(main);
    states->clearData();
    EXPECT_EQ(states->getMainMenuStatue(), "opening");
    EXPECT_EQ(states->getBranchMenuStatue(), "opening");
    EXPECT_EQ(states->getInfoHintMenuStatue(), "opening");
    EXPECT_EQ(states->getCallPhoneMenuStatue(), "opening");
    EXPECT_EQ(states->getTriggerMenuStatue(), "");
    EXPECT_EQ(states->getWorkAndDateStatue(), "");
    // Sets a value that differs from the first state; otherwise the last check would pass even if
    // initMenuStatue did nothing after the reset.
    states->setMainMenuStatue("close");
    states->initMenuStatue(main); // first states again after the reset
    EXPECT_EQ(states->getMainMenuStatue(), "opening");
}

} // namespace
