#include "src/scenery/RewardShellManager.h"

#include "engine/base/ResetRegistry.h"

RewardShellManager* RewardShellManager::getInstance() {
    return engine::processSingleton<RewardShellManager>();
}

void RewardShellManager::clearData() {
    shell = RewardData();
    isChange = false;
}
