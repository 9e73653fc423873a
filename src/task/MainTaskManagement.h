#pragma once
// The runner of the current main task (see TaskManager).

#include "src/task/TaskManager.h"

namespace engine {
struct SingletonAccess;
}

class MainTaskManagement : public TaskManager {
public:
    static MainTaskManagement* getInstance();

private:
    friend struct engine::SingletonAccess;
    MainTaskManagement() = default;
};
