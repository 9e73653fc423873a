#include "src/task/MenuStatueManager.h"

#include "engine/base/ResetRegistry.h"

MenuStatueManager* MenuStatueManager::getInstance() {
    return engine::processSingleton<MenuStatueManager>();
}

void MenuStatueManager::clearData() {
    menuText.clear();
}
