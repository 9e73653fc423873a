/*
 * Reads the clothes catalogue from a database file into maps and answers lookups from those maps.
 * The constructor runs `initData`, where the load methods only empty their maps and add queries
 * with row handlers to one batch; the maps fill when `executeSqls` runs it. Model types, bone
 * names, part types and clothing are kept per gender, 0 for the man and 1 for the lady, while
 * non-player clothing shares one map. Lookups return copies, and an unknown id gives an empty
 * result instead of an error.
 */
#include "src/figure/SkeletonDataPro.h"

#include <cstdlib>
#include <functional>
#include <utility>

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "engine/fs/FileUtils.h"
#include "src/store/BaseDB.h"
#include "src/util/Tools.h"

namespace {

constexpr const char* kTag = "clothes";
constexpr const char* kDbName = "db/clothes_db.db3";

using Cells = std::vector<std::string>;

// Adds `sql` to the catalogue's batch: its data rows (header skipped, NULL cells as "") go to `onRow`. Rows
// with fewer than `needed` cells are logged and skipped.
void forEachRow(std::vector<BaseDB::Query>& batch, const std::string& sql, int needed,
                std::function<void(const Cells&)> onRow) {
    // The handler runs later, from `executeSqls`, so it owns copies of the query text and of
    // `onRow`.
    batch.emplace_back(sql, [sql, needed, onRow = std::move(onRow)](char** table, int& rows, int& columns) {
        // Row 0 holds the column names, so the data rows are 1 to `rows`.
        for (int row = 1; row <= rows; ++row) {
            if (columns < needed) {
                ENGINE_LOGW(kTag, "%s: row %d has %d cells, %d needed; skipped", sql.c_str(), row, columns, needed);
                continue;
            }
            Cells cells;
            cells.reserve(static_cast<size_t>(needed));
            for (int column = 0; column < needed; ++column) {
                // The table is one flat array, row after row, and the step is the real column
                // count, not `needed`: with 14 columns, column 5 of row 2 is at 2 * 14 + 5 = 33.
                // Columns past `needed` are ignored.
                const char* cell = table[row * columns + column];
                cells.emplace_back(cell != nullptr ? cell : "");
            }
            onRow(cells);
        }
    });
}

// An empty cell, which is also what NULL became, gives 0, as does text that does not start with a
// number.
int number(const std::string& cell) {
    return std::atoi(cell.c_str());
}

// Bone ids stay text in the records; the lookups turn them into numbers with `number`.
std::vector<std::string> barJoined(const std::string& cell) {
    return Tools::getDelimitedVec(cell, "|");
}

// Empties both maps and has each filled from its query (two cells a row), a record under its id; a later row
// with the same id replaces the earlier one.
template <class Map, class Build>
void loadById(std::vector<BaseDB::Query>& batch, const char* manSql, const char* ladySql, Map& man, Map& lady,
              Build build) {
    // The first pair names its type because a bare braced list gives the loop nothing to deduce
    // from.
    for (const auto& query : {std::pair<const char*, Map*>{manSql, &man}, {ladySql, &lady}}) {
        // The handler captures this pointer by value, since `query` is gone when the rows arrive.
        // The map it points to must outlive the batch.
        Map* map = query.second;
        map->clear();
        forEachRow(batch, query.first, 2, [map, build](const Cells& cells) {
            // `std::move` is only a cast here: the id is read for the index before the assignment
            // moves the record's contents.
            auto record = build(cells);
            (*map)[record.id] = std::move(record);
        });
    }
}

// Columns 0 to 5 are laid out alike in the clothing and the non-player clothing tables, but for the sheet:
// column 5 of the clothing tables is the icon, of the non-player tables the sheet.
SkeletonDataPro::Clothing clothingHead(const Cells& cells) {
    // Needs at least five cells, which both callers secure through `needed`. The sheet is left for
    // the caller to set.
    SkeletonDataPro::Clothing clothing;
    clothing.id = number(cells[0]);
    clothing.modelType = number(cells[1]);
    clothing.partId = number(cells[2]);
    clothing.boneIds = barJoined(cells[3]);
    clothing.skinImages = barJoined(cells[4]);
    return clothing;
}

} // namespace

SkeletonDataPro* SkeletonDataPro::getInstance() {
    return engine::processSingleton<SkeletonDataPro>();
}

// `_path` is joined without a separator, so the writable path has to end with one. The first
// `getInstance` pays for reading the whole catalogue.
SkeletonDataPro::SkeletonDataPro() : _path(engine::FileUtils::getInstance()->writablePath() + kDbName) {
    initData();
}

void SkeletonDataPro::initData() {
    if (!engine::FileUtils::getInstance()->exists(_path)) {
        // Checked here so that no empty database is left where the downloaded one belongs.
        ENGINE_LOGE(kTag, "clothes db not found at %s; the catalogue stays empty", _path.c_str());
        // Returns before any map is emptied.
        return;
    }
    // Ten queries over one connection: the file is opened and its schema read once.
    std::vector<BaseDB::Query> batch;
    loadModelTypeData(batch);
    loadSkeletonNameData(batch);
    loadPartTypeData(batch);
    loadClotingData(batch);
    // The handlers write into this object's maps, which have been emptied by now; until this call
    // no row has been read.
    BaseDB::executeSqls(_path, batch);
}

void SkeletonDataPro::loadModelTypeData(std::vector<BaseDB::Query>& batch) {
    loadById(batch, "select * from tb_man_modelType", "select * from tb_lady_modelType", _man.modelTypes,
             _lady.modelTypes, [](const Cells& cells) {
                 ModelType type;
                 type.id = number(cells[0]);
                 type.name = cells[1];
                 return type;
             });
}

void SkeletonDataPro::loadSkeletonNameData(std::vector<BaseDB::Query>& batch) {
    loadById(batch, "select * from tb_man_skeleton", "select * from tb_lady_skeleton", _man.skeletonNames,
             _lady.skeletonNames, [](const Cells& cells) {
                 SkeletonName name;
                 name.id = number(cells[0]);
                 name.name = cells[1];
                 return name;
             });
}

void SkeletonDataPro::loadPartTypeData(std::vector<BaseDB::Query>& batch) {
    loadById(batch, "select * from tb_man_partType", "select * from tb_lady_partType", _man.partTypes, _lady.partTypes,
             [](const Cells& cells) {
                 PartType part;
                 part.id = number(cells[0]);
                 // The bones keep the order of the cell, and `getPartSkeletonIndexById` returns
                 // them in that order.
                 part.boneIds = barJoined(cells[1]);
                 return part;
             });
}

void SkeletonDataPro::loadClotingData(std::vector<BaseDB::Query>& batch) {
    // The number picks both the tables to fill and the query, so the two must agree: 0 reads the
    // man's table, 1 the lady's.
    for (int gender : {0, 1}) {
        GenderTables& tables = of(gender);
        tables.clothingByModelType.clear();
        tables.clothing.clear();
        tables.freeClothing.clear();
        forEachRow(batch, gender == 0 ? "select * from tb_man_clothing" : "select * from tb_lady_clothing", 14,
                   [into = &tables](const Cells& cells) {
                       Clothing clothing = clothingHead(cells);
                       // The icon gets its extension here. The sheet name stays bare, because the
                       // sheet manager appends ".plist" and ".png" itself.
                       clothing.icon = cells[5] + ".png";
                       clothing.sheet = cells[6];
                       clothing.extraText = cells[7];
                       clothing.valueKind = number(cells[8]);
                       clothing.valueAmount = number(cells[9]);
                       clothing.currency = number(cells[10]);
                       clothing.price = number(cells[11]);
                       clothing.unlockLevel = number(cells[12]);
                       clothing.sortWeight = number(cells[13]);
                       into->clothing[clothing.id] = clothing;
                       // The list keeps the order of the rows. Where two rows share an id, both
                       // stay in it, while the map by id keeps the later one.
                       into->clothingByModelType[clothing.modelType].push_back(clothing);
                       // Both conditions must hold, and the price is not looked at: currency 0
                       // with value kind 1 is entered, currency 0 with value kind 3 is not.
                       if (clothing.currency == 0 && clothing.valueKind != 3)
                           into->freeClothing[clothing.id] = clothing;
                   });
    }

    // The lady's table first, so that a man's row replaces a lady's row of the same id.
    _npcClothing.clear();
    for (const char* sql : {"select * from tb_lady_npc_clothing", "select * from tb_man_npc_clothing"}) {
        forEachRow(batch, sql, 6, [this](const Cells& cells) {
            Clothing clothing = clothingHead(cells);
            clothing.sheet = cells[5];
            _npcClothing[clothing.id] = clothing;
        });
    }
}

// The gender's own table wins over the non-player one, which is searched whichever gender is asked
// for. An id in neither gives a blank record with an empty sheet name, so callers cannot tell it
// from the return alone without checking a field.
SkeletonDataPro::Clothing SkeletonDataPro::getClotingDataById(int clothingId, int gender) const {
    const ClothingMap& clothing = of(gender).clothing;
    if (auto found = clothing.find(clothingId); found != clothing.end())
        return found->second;
    if (auto found = _npcClothing.find(clothingId); found != _npcClothing.end())
        return found->second;
    return Clothing();
}

// An unknown part and a part without bones both give an empty list.
std::vector<int> SkeletonDataPro::getPartSkeletonIndexById(int partId, int gender) const {
    std::vector<int> ids;
    const PartTypeMap& parts = of(gender).partTypes;
    if (auto found = parts.find(partId); found != parts.end()) {
        for (const std::string& id : found->second.boneIds)
            ids.push_back(number(id));
    }
    return ids;
}

std::string SkeletonDataPro::getSkeletonNameById(int boneId, int gender) const {
    const SkeletonNameMap& names = of(gender).skeletonNames;
    auto found = names.find(boneId);
    return found != names.end() ? found->second.name : std::string();
}

std::vector<std::string> SkeletonDataPro::getSkeletonNameVecByCloting(Clothing clothing, int gender) const {
    // The check only reports: the method goes on and returns an empty list for a clothing without
    // bones.
    engine::softAssert(!clothing.boneIds.empty(), kTag, "skleton names not found =======cid==%d", clothing.id);
    std::vector<std::string> names;
    // A bone without a name adds an empty string instead of being skipped, so name i still belongs
    // to bone i of the clothing.
    for (const std::string& id : clothing.boneIds)
        names.push_back(getSkeletonNameById(number(id), gender));
    return names;
}

// Covers the clothing tables only; non-player clothing is never filed by model type. The list is a
// copy, so a caller may sort or filter it without changing the catalogue.
SkeletonDataPro::ClothingList SkeletonDataPro::getClothingMapByModelId(int modelTypeId, int gender) const {
    const std::map<int, ClothingList>& byType = of(gender).clothingByModelType;
    auto found = byType.find(modelTypeId);
    return found != byType.end() ? found->second : ClothingList();
}
