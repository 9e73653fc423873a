#include "src/scenery/PeoplePositionManager.h"

#include "engine/base/ResetRegistry.h"

PeoplePositionManager* PeoplePositionManager::getInstance() {
    return engine::processSingleton<PeoplePositionManager>();
}

void PeoplePositionManager::clearData() {
    taskType = 4;
}
