/*
 * Copies the rows of the medal table into a list in memory when the store is constructed, and
 * replaces that list whenever initData is called again.
 */
#include "src/store/MedalDB.h"

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "src/store/BaseDB.h"

namespace {
const char* const kTag = "MedalDB";
} // namespace

MedalDB* MedalDB::getInstance() {
    return engine::processSingleton<MedalDB>();
}

MedalDB::MedalDB() {
    initData();
}

void MedalDB::initData() {
    ENGINE_LOGI(kTag, "init data");
    // Emptied first, so that a repeated load does not list each medal twice.
    _medals.clear();
    for (const BaseDB::Row& row : BaseDB::getInstance()->getMore("medal", {}, "id", true)) {
        MedalData medal;
        medal.id = BaseDB::intOf(row, "id");
        medal.medal_type = BaseDB::intOf(row, "medal_type");
        medal.medal_id = BaseDB::intOf(row, "medal_id");
        medal.lv = BaseDB::intOf(row, "lv");
        medal.name = BaseDB::textOf(row, "name");
        medal.content = BaseDB::textOf(row, "content");
        _medals.push_back(std::move(medal));
    }
}
