#include "src/scenery/MPointerTaskManager.h"

#include "engine/base/ResetRegistry.h"

MPointerTaskManager* MPointerTaskManager::getInstance() {
    return engine::processSingleton<MPointerTaskManager>();
}

void MPointerTaskManager::clearData() {
    taskId = 0;
}
