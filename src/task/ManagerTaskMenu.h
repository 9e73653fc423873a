#pragma once
// The task-menu model: turns the state of every running task into display entries, built afresh from the
// stores each time a list is asked for.
//
//   Lists        getMenuTaskVec (the task bar's, kept), getTaskPopVec (the goals pop's)
//   Entries      getInfoTask, getMainTask, getCompleteInfoTask, getTriggerTaskVec, getTriggerTask,
//                getBranchTask, getCallPhoneTask, getDataAndWorkVec, getDateMenu, getWorkMenu
//   Kept list    getDateTask, getWorkTask (the first date / work entry of the last task-bar list)
//   Helpers      getInfoHint, getCurMinTriggerTaskId, getBranchContent
//   Time         getBranchRemainingTime, getBranchRemainingInfo, getMainCountTime, getTriggerCountTime,
//                getTimeText
//   Reset        clearData
//
// The task-bar list, in order: the info hint (newbie hint of "xml/newbieGuide.json"), the main task or its
// finish-the-side-tasks notice, the trigger tasks (every one above 1000, of the story ones only the lowest),
// the branch job, the dates and work jobs, the pending phone call. The goals list holds the main, branch,
// trigger and date/work entries only.
//
// Entries are new for every build and shared: the task bar, its items and the goals pop keep the ones they
// show for as long as they show them, whatever the model builds meanwhile. A done branch, date or work job
// queues its progress record at each build; the progress queue keeps one of equal records. The model holds
// no task state but the last task-bar list. Engine thread only.

#include <map>
#include <memory>
#include <string>

#include "engine/core/Ref.h"
#include "src/task/JobTaskData.h"
#include "src/task/MenuTask.h"

namespace engine {
struct SingletonAccess;
}

class MainTaskData;
class UserData;

class ManagerTaskMenu : public engine::Ref {
public:
    static ManagerTaskMenu* getInstance();
    ~ManagerTaskMenu() override;

    // --- lists ---
    // Rebuilds the kept task-bar list and returns a copy of it.
    MenuTaskList getMenuTaskVec();
    // A new goals list; the kept list is untouched.
    MenuTaskList getTaskPopVec();

    // --- entries (null when the source has none) ---
    // The newbie hint for the player's current main task and child.
    std::shared_ptr<MenuTask> getInfoTask();
    // The current main task; its finish-the-side-tasks notice while it waits for a story trigger task; none
    // while its start talks run.
    std::shared_ptr<MenuTask> getMainTask();
    // The finish-the-side-tasks notice (kind 3, text 10).
    std::shared_ptr<MenuTask> getCompleteInfoTask();
    // Appends the open trigger tasks' entries to `menus` and returns it.
    MenuTaskList getTriggerTaskVec(MenuTaskList menus);
    // The entry of one trigger task at child index `child`; null without its record.
    std::shared_ptr<MenuTask> getTriggerTask(int triggerId, int child);
    // The branch job of record BR (queues its done record when complete).
    std::shared_ptr<MenuTask> getBranchTask();
    // The pending phone call of record BT, while no branch job runs.
    std::shared_ptr<MenuTask> getCallPhoneTask();
    // Appends one date or work entry per temporary job to `menus` and returns it.
    MenuTaskList getDataAndWorkVec(MenuTaskList menus);
    // One date (the job type is not consulted); a partner missing from the temporary people shows as
    // "no_find_player_Name" with sex 0. Queues the done record when `done`.
    std::shared_ptr<MenuTask> getDateMenu(JobType type, int placeId, JobStatue statue, int uid, bool done);
    // One work job (the job type is not consulted). Queues the done record when `done`.
    std::shared_ptr<MenuTask> getWorkMenu(JobType type, int placeId, bool done);
    // Returns no entry; nothing calls it.
    std::shared_ptr<MenuTask> getLimitMainTask() { return nullptr; }

    // --- the kept list ---
    std::shared_ptr<MenuTask> getDateTask() const;
    std::shared_ptr<MenuTask> getWorkTask() const;

    // --- helpers ---
    // The first hint id (0 up to the hint count - 1) whose "mainTaskId" and "childId" are the record's
    // current main task and child; -1 when none (or no record).
    int getInfoHint(const UserData* user);
    // The smallest key; 0 for an empty map.
    static int getCurMinTriggerTaskId(const std::map<int, int>& ids);
    // The branch line: "headContent", city name, "centerContent", place name, "tailContent" of item 1 of
    // "xml/menu_task_info.json" (sub-item 0 at scenery type 2, else 1).
    std::string getBranchContent(int placeId, int sceneryType);

    // --- time ---
    // Seconds left of `hours` counted from record BT (0 once they are over).
    int getBranchRemainingTime(int hours);
    // The phone-call line for `seconds` left: item 0's sub-item 0 around the time text, or sub-item 1's
    // "headContent" at 0.
    std::string getBranchRemainingInfo(int seconds);
    // Seconds left of `limit` counted from the main count-down start (CT) / the trigger's (TC).
    int getMainCountTime(int limit);
    int getTriggerCountTime(int limit, int triggerId);
    // "1 h 2 min" / "2 min 5 s" / "59 s" with texts 134, 135, 136 as the units (no zero padding).
    static std::string getTimeText(int seconds);

    // Empties the kept list (log-out and re-login).
    void clearData() { menuTasks.clear(); }

private:
    friend struct engine::SingletonAccess;
    ManagerTaskMenu();

    // The entry of a main or trigger task record whose current child index is `child`.
    static std::shared_ptr<MenuTask> taskEntry(const MainTaskData& task, _taskType type, int child);

    // The task-bar list built last.
    MenuTaskList menuTasks;
};
