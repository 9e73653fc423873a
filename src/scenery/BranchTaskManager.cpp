#include "src/scenery/BranchTaskManager.h"

#include "engine/base/ResetRegistry.h"

namespace {
BranchTaskManager* g_live = nullptr;
} // namespace

BranchTaskManager* BranchTaskManager::getInstance() {
    return engine::processSingleton<BranchTaskManager>();
}

BranchTaskManager* BranchTaskManager::getExisting() {
    return g_live;
}

BranchTaskManager::BranchTaskManager() {
    g_live = this;
}

BranchTaskManager::~BranchTaskManager() {
    if (g_live == this)
        g_live = nullptr;
}

void BranchTaskManager::clearData() {
    homeScene = nullptr;
    layer = nullptr;
}
