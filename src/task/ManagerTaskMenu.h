#pragma once
// The task-menu model, as far as the date and job lookups use it today: the date and work entries of the
// temporary jobs. The menus themselves come with the task engine.

#include <vector>

#include "src/task/MenuTask.h"

namespace engine {
struct SingletonAccess;
}

class ManagerTaskMenu {
public:
    static ManagerTaskMenu* getInstance();

    // Appends one date or work entry per temporary job to `menus` and returns it. The entries are owned by
    // the menu model.
    std::vector<MenuTask*> getDataAndWorkVec(std::vector<MenuTask*> menus);
    void clearData() { _dateAndWork.clear(); }

private:
    friend struct engine::SingletonAccess;
    ManagerTaskMenu() = default;

    std::vector<MenuTask> _dateAndWork;
};
