/*
 * One instance serves the whole process, obtained through the engine's singleton registry.
 */
#include "src/app/ClientInfoDB.h"

#include "engine/base/ResetRegistry.h"

ClientInfoDB* ClientInfoDB::getInstance() {
    return engine::processSingleton<ClientInfoDB>();
}
