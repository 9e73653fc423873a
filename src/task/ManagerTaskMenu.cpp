#include "src/task/ManagerTaskMenu.h"

#include "engine/base/ResetRegistry.h"

ManagerTaskMenu* ManagerTaskMenu::getInstance() {
    return engine::processSingleton<ManagerTaskMenu>();
}

std::vector<MenuTask*> ManagerTaskMenu::getDataAndWorkVec(std::vector<MenuTask*> menus) {
    // No temporary jobs run until the task engine keeps them.
    for (MenuTask& entry : _dateAndWork)
        menus.push_back(&entry);
    return menus;
}
