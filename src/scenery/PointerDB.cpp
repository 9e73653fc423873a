#include "src/scenery/PointerDB.h"

#include "src/store/BaseDB.h"

std::map<std::string, std::string> PointerDB::getPointer(int sceneryId, int pointerId) {
    return BaseDB::getInstance()->getOne(
        "pointer", {{"scenery_id", std::to_string(sceneryId)}, {"pointer_id", std::to_string(pointerId)}});
}
