#include "src/app/TimeManager.h"

#include "engine/base/ResetRegistry.h"

TimeManager* TimeManager::getInstance() {
    return engine::processSingleton<TimeManager>();
}
