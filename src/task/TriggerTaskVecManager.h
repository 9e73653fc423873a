#pragma once
// The manager of the active trigger tasks, as far as the daily activities and the reward pop use it today:
// taking a task out of the record of open trigger tasks, and the runner of an active task by its id. The
// runners themselves come with the task engine.

#include <map>
#include <memory>

#include "src/task/TriggerTaskManager.h"

namespace engine {
struct SingletonAccess;
}

class TriggerTaskVecManager {
public:
    static TriggerTaskVecManager* getInstance();

    // Rewrites the open trigger tasks `TT` ("id:value" entries joined by "~") without the entries of that id.
    void removeTriggerIds(int taskId);

    // The runner of the active trigger task with that id (owned by the manager), or null.
    TriggerTaskManager* getCurTriggerTaskData(int taskId) const;
    // The runner for `taskId`, made when there is none.
    TriggerTaskManager* addTriggerTask(int taskId);
    // Drops every active trigger task.
    void clearData() { runners.clear(); }

private:
    friend struct engine::SingletonAccess;
    TriggerTaskVecManager() = default;

    std::map<int, std::unique_ptr<TriggerTaskManager>> runners;
};
