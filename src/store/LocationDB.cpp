#include "src/store/LocationDB.h"

#include <cstdlib>

#include "engine/base/ResetRegistry.h"
#include "src/store/BaseDB.h"

namespace {
const char* const kTable = "location";
}

LocationDB* LocationDB::getInstance() {
    return engine::processSingleton<LocationDB>();
}

std::string LocationDB::getName(int locationId) {
    return BaseDB::getInstance()->getValueById(kTable, locationId, "name");
}

int LocationDB::getInt(int locationId, const char* column) {
    const std::string value = BaseDB::getInstance()->getValueById(kTable, locationId, column);
    if (value == "null" || value == "error")
        return 0;
    return std::atoi(value.c_str());
}

int LocationDB::getSceneryId(int locationId) {
    return getInt(locationId, "scenery_id");
}

int LocationDB::getSceneryType(int locationId) {
    return getInt(locationId, "scenery_type");
}

std::string LocationDB::getSceneryMusic(int locationId) {
    return BaseDB::getInstance()->getValueById(kTable, locationId, "scenery_music");
}
