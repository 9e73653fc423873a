/*
 * Both lookups hand the table name "pointer" and pairs of column and text to the shared `BaseDB`,
 * so the numeric ids are turned into text before they are passed.
 */
#include "src/scenery/PointerDB.h"

#include "src/store/BaseDB.h"

PointerDB* PointerDB::getInstance() {
    static PointerDB instance;
    return &instance;
}

std::vector<std::map<std::string, std::string>> PointerDB::getPointers(int sceneryId) {
    return BaseDB::getInstance()->getMore("pointer", {{"scenery_id", std::to_string(sceneryId)}});
}

std::map<std::string, std::string> PointerDB::getPointer(int sceneryId, int pointerId) {
    return BaseDB::getInstance()->getOne(
        "pointer", {{"scenery_id", std::to_string(sceneryId)}, {"pointer_id", std::to_string(pointerId)}});
}
