#include "src/store/MainTaskDB.h"

#include "engine/base/ResetRegistry.h"

MainTaskDB* MainTaskDB::getInstance() {
    return engine::processSingleton<MainTaskDB>();
}

void MainTaskDB::clearData() {}
