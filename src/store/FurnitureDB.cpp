/*
 * Loads the furniture rows of the content database into a map ordered by item id and answers
 * lookups by copying the matching entries into new maps. The constructor runs the load, so the
 * first getInstance call already returns a filled catalogue. The filtered lookups share one scan
 * and differ only in the condition they pass to it. Whether an entry counts as a single item or a
 * theme rests solely on its theme_ids being empty.
 */
#include "src/store/FurnitureDB.h"

#include <cstdlib>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "src/store/BaseDB.h"
#include "src/util/Tools.h"

namespace {

const char* const kTag = "FurnitureDB";

// A column absent from the row reads as 0, and so does text that does not begin with a number, so
// neither stops the load.
int number(const BaseDB::Row& row, const char* column) {
    auto it = row.find(column);
    return it == row.end() ? 0 : std::atoi(it->second.c_str());
}

} // namespace

FurnitureDB* FurnitureDB::getInstance() {
    return engine::processSingleton<FurnitureDB>();
}

FurnitureDB::FurnitureDB() {
    initData();
}

void FurnitureDB::initData() {
    ENGINE_LOGI(kTag, "init data");
    // Emptied first because emplace below never overwrites an existing id; without this a reload
    // would keep the old rows.
    _furniture.clear();
    for (const BaseDB::Row& row : BaseDB::getInstance()->getMore("furniture", {}, "id", true)) {
        FurnitureData item;
        item.id = number(row, "id");
        item.loc_id = number(row, "loc_id");
        item.pos_id = number(row, "pos_id");
        item.index_id = number(row, "index_id");
        item.price_type = number(row, "price_type");
        item.price = number(row, "price");
        item.star_type = number(row, "star_type");
        item.star_num = number(row, "star_num");
        item.show_type = number(row, "show_type");
        item.title = number(row, "title");
        auto themes = row.find("theme_ids");
        if (themes != row.end())
            for (const std::string& piece : Tools::getDelimitedVec(themes->second, ","))
                item.theme_ids.push_back(std::atoi(piece.c_str()));
        const int id = item.id;
        _furniture.emplace(id, std::move(item)); // the first row of an id stays
    }
    ENGINE_LOGI(kTag, "init data ok");
}

// Visits the whole catalogue on each call. Inserting in map order keeps the result ascending, and
// the copies leave the catalogue untouched when a caller edits them.
template <class Keep> std::map<int, FurnitureData> FurnitureDB::select(Keep keep) const {
    std::map<int, FurnitureData> chosen;
    for (const auto& entry : _furniture)
        if (keep(entry.second))
            chosen.insert(entry);
    return chosen;
}

std::map<int, FurnitureData> FurnitureDB::getFurnitureDataSingleAll() const {
    return select([](const FurnitureData& item) { return item.theme_ids.empty(); });
}

std::map<int, FurnitureData> FurnitureDB::getFurnitureDataSingleByLocation(int locationId) const {
    return select(
        [locationId](const FurnitureData& item) { return item.loc_id == locationId && item.theme_ids.empty(); });
}

std::map<int, FurnitureData> FurnitureDB::getFurnitureDataThemeByLocation(int locationId) const {
    return select(
        [locationId](const FurnitureData& item) { return item.loc_id == locationId && !item.theme_ids.empty(); });
}
