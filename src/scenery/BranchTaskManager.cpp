#include "src/scenery/BranchTaskManager.h"

#include "engine/base/ResetRegistry.h"

BranchTaskManager* BranchTaskManager::getInstance() {
    return engine::processSingleton<BranchTaskManager>();
}

void BranchTaskManager::clearData() {}
