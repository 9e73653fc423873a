#include "src/task/GuideManager.h"

#include "engine/base/ResetRegistry.h"

GuideManager* GuideManager::getInstance() {
    return engine::processSingleton<GuideManager>();
}
