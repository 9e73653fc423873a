#include "src/task/MainTaskManagement.h"

#include "engine/base/ResetRegistry.h"

MainTaskManagement* MainTaskManagement::getInstance() {
    return engine::processSingleton<MainTaskManagement>();
}
