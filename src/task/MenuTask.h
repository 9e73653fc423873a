#pragma once
// One entry of the task menu: a running task, job or notice with its lines. A plain record, made new by
// every build of the menu model, which the task bar, its items, the fold states and the goals pop read.
// Entries and their lines are shared: whoever still shows one from an earlier build keeps it alive.

#include <memory>
#include <string>
#include <vector>

#include "src/task/MenuItemTask.h"

// The kind of an entry (7 is not used).
enum _taskType : int {
    TaskType_Main = 0,      // the current main task
    TaskType_Branch = 1,    // the current branch job
    TaskType_Trigger = 2,   // one triggered side task
    TaskType_Info = 3,      // an info hint: a newbie hint, or "finish the side tasks first"
    TaskType_CallPhone = 4, // the pending phone call
    TaskType_Date = 5,      // one temporary date
    TaskType_Work = 6,      // one temporary work job
    TaskType_Goals = 8,     // the goals entry that opens the goals pop (added by the task bar)
};

struct MenuTask {
    // The task id (main, trigger), the place id (date, work), else 0.
    int taskId = 0;
    // The header; empty for info and phone-call entries.
    std::string title;
    _taskType taskType = TaskType_Main;
    // The task's rewards (main and trigger entries), else 0.
    int rewardMoney = 0;
    int rewardExp = 0;
    int rewardStamina = 0;
    // The lines, in order (shared with the task bar items that show them).
    std::vector<std::shared_ptr<MenuItemTask>> childTasks;
};

// A list of entries as the menu model hands it out.
using MenuTaskList = std::vector<std::shared_ptr<MenuTask>>;
