#include "src/scenery/PeoplePositionManager.h"

#include "engine/base/ResetRegistry.h"

namespace {
PeoplePositionManager* g_live = nullptr;
} // namespace

PeoplePositionManager* PeoplePositionManager::getInstance() {
    return engine::processSingleton<PeoplePositionManager>();
}

PeoplePositionManager* PeoplePositionManager::getExisting() {
    return g_live;
}

PeoplePositionManager::PeoplePositionManager() {
    g_live = this;
}

PeoplePositionManager::~PeoplePositionManager() {
    if (g_live == this)
        g_live = nullptr;
}

void PeoplePositionManager::clearData() {
    taskType = 4;
    homeScene = nullptr;
    layer = nullptr;
}
