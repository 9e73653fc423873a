#pragma once
// The runner of the current main task (see TaskManager).

#include "src/task/TaskManager.h"

namespace engine {
struct SingletonAccess;
}

class MainTaskManagement : public TaskManager {
public:
    static MainTaskManagement* getInstance();

    // The fans-level goal check the player store runs after every fans change. Only main task 17 has such a
    // goal, and its child tasks come with the task engine, so nothing is checked yet.
    void updateLvCheck() {}

private:
    friend struct engine::SingletonAccess;
    MainTaskManagement() = default;
};
