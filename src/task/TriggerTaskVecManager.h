#pragma once
// The manager of the active trigger tasks, as far as the daily activities use it today: taking a task out of
// the record of open trigger tasks. The runners themselves come with the task engine.

namespace engine {
struct SingletonAccess;
}

class TriggerTaskVecManager {
public:
    static TriggerTaskVecManager* getInstance();

    // Rewrites the open trigger tasks `TT` ("id:value" entries joined by "~") without the entries of that id.
    void removeTriggerIds(int taskId);

private:
    friend struct engine::SingletonAccess;
    TriggerTaskVecManager() = default;
};
