#include "src/store/MainAchieveDB.h"

#include "engine/base/ResetRegistry.h"

MainAchieveDB* MainAchieveDB::getInstance() {
    return engine::processSingleton<MainAchieveDB>();
}

void MainAchieveDB::clearData() {
    reward = RewardData();
}
