#pragma once
// The fold state of every task-bar menu, kept in memory until log-out so that a menu rebuilt after a task
// change keeps the form the player left it in.
//
//   Groups         get/set of the main, branch, info-hint and phone-call states (one text each)
//   Lists          get/setTriggerMenuStatue, get/setWorkAndDateStatue: the whole list texts
//   Date and work  getWorkAndDateMenuStatue, setWorkAndDateMenuStatue (by place id)
//   Entries        getMenuStatue, setMenuStatue (by the entry's kind), initMenuStatue (first states, once
//                  per log-in)
//   Reset          clearData
//
// A state is "opening" (the task bar unfolds the menu by itself next time), "open" or "close" (what the
// player chose). The trigger and date-and-work lists are "id:state" entries joined by "~"; the trigger list
// is read and written whole by TriggerTaskVecManager. Engine thread only.

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "src/task/MenuTask.h"

namespace engine {
struct SingletonAccess;
}

class MenuStatueManager : public engine::Ref {
public:
    static MenuStatueManager* getInstance();
    ~MenuStatueManager() override;

    virtual std::string getMainMenuStatue() const { return _main; }
    virtual void setMainMenuStatue(std::string state) { _main = std::move(state); }
    virtual std::string getBranchMenuStatue() const { return _branch; }
    virtual void setBranchMenuStatue(std::string state) { _branch = std::move(state); }
    virtual std::string getTriggerMenuStatue() const { return _trigger; }
    virtual void setTriggerMenuStatue(std::string list) { _trigger = std::move(list); }
    virtual std::string getInfoHintMenuStatue() const { return _infoHint; }
    virtual void setInfoHintMenuStatue(std::string state) { _infoHint = std::move(state); }
    virtual std::string getCallPhoneMenuStatue() const { return _callPhone; }
    virtual void setCallPhoneMenuStatue(std::string state) { _callPhone = std::move(state); }
    virtual std::string getWorkAndDateStatue() const { return _workAndDate; }
    virtual void setWorkAndDateStatue(std::string list) { _workAndDate = std::move(list); }

    // The state of the date or work entry at that place; a place without one is registered as "opening".
    std::string getWorkAndDateMenuStatue(int placeId);
    // Sets the state of the date or work entry at that place (malformed pieces of the list are dropped).
    void setWorkAndDateMenuStatue(int placeId, const std::string& state);
    // The state that belongs to the entry's kind (a trigger, date or work entry without one is registered
    // as "opening"); the goals entry and null read "close".
    std::string getMenuStatue(const MenuTask* entry);
    // Sets the state that belongs to the entry's kind; the goals entry and null change nothing.
    void setMenuStatue(const MenuTask* entry, const std::string& state);
    // First states of a fresh task-bar list, once until `clearData`: up to 2 entries all "opening"; 3 to 5
    // the first three "opening"; 6 or more the first two; the rest "close".
    void initMenuStatue(const MenuTaskList& entries);

    // Every state back to its initial value, the first-states flag included.
    void clearData();

private:
    friend struct engine::SingletonAccess;
    MenuStatueManager();

    std::string _main;
    std::string _branch;
    std::string _trigger;
    std::string _infoHint;
    std::string _callPhone;
    std::string _workAndDate;
    bool _initialised = false;
};
