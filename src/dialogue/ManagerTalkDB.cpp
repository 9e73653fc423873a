#include "src/dialogue/ManagerTalkDB.h"

#include "engine/base/ResetRegistry.h"

ManagerTalkDB* ManagerTalkDB::getInstance() {
    return engine::processSingleton<ManagerTalkDB>();
}

void ManagerTalkDB::clearData() {}
