/*
 * Builds the profile option lists once, in the constructor, and then answers lookups by scanning
 * them and returning copies. The years are counted out in memory, while the other lists pass
 * through one shared table reader. Provinces point to their country and cities to their province
 * through parentId, which is what the child lookups compare.
 */
#include "src/store/IdentityDB.h"

#include <cstdlib>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "engine/fs/FileUtils.h"
#include "src/store/BaseDB.h"

namespace {

const char* const kTag = "IdentityDB";

// Returns a copy, so the result stays valid on its own. An id of 0 in the result is how a caller
// tells that nothing matched.
IdentityData firstWithId(const IdentityDB::List& list, int id) {
    for (const IdentityData& entry : list) {
        if (entry.id == id)
            return entry;
    }
    return IdentityData();
}

// Keeps the stored order; a parent without children gives an empty list.
IdentityDB::List withParent(const IdentityDB::List& list, int parentId) {
    IdentityDB::List out;
    for (const IdentityData& entry : list) {
        if (entry.parentId == parentId)
            out.push_back(entry);
    }
    return out;
}

} // namespace

IdentityDB* IdentityDB::getInstance() {
    return engine::processSingleton<IdentityDB>();
}

IdentityDB::IdentityDB() {
    initData();
}

void IdentityDB::initData() {
    // Both ends are included, which makes 46 entries from 2015 down to 1970. The year serves as id
    // and as name. Filled before the database check, so the years exist even when the file does
    // not.
    for (int year = kFirstYear; year >= kLastYear; --year)
        _years.push_back(IdentityData{year, std::to_string(year), 0});

    engine::FileUtils* files = engine::FileUtils::getInstance();
    // Checked first: opening a missing file would leave an empty database behind that shadows a later one.
    if (!files->exists(kDatabaseFile)) {
        ENGINE_LOGW(kTag, "no %s, the profile lists stay empty", kDatabaseFile);
        return;
    }
    const std::string path = files->fullPath(kDatabaseFile);
    // The flag tells whether the third column is a parent id. The reader appends to its list, so
    // running this a second time would double the entries.
    readTable(path, "horoscope", false, _horoscopes);
    readTable(path, "country", false, _countries);
    readTable(path, "province", true, _provinces);
    readTable(path, "city", true, _cities);
}

void IdentityDB::readTable(const std::string& path, const char* table, bool withParentId, List& into) {
    // The columns are taken by position, so the table must keep id, name and, where used, the
    // parent id in that order. The table name is joined in as plain text and comes only from the
    // fixed names in initData.
    const std::string sql = std::string("select * from ") + table + " order by id";
    BaseDB::executeSql(path, sql, [&into, withParentId](char** cells, int& rows, int& columns) {
        // The cells form one flat array, row after row: with 3 columns, row 2 column 1 is
        // cells[7]. A null cell or a column the table lacks reads as empty text, which atoi turns
        // into 0.
        auto cell = [cells, columns](int row, int column) -> const char* {
            if (column >= columns)
                return "";
            const char* text = cells[row * columns + column];
            return text ? text : "";
        };
        // Row 0 holds the column names.
        for (int row = 1; row <= rows; ++row) {
            IdentityData entry;
            entry.id = std::atoi(cell(row, 0));
            entry.name = cell(row, 1);
            entry.parentId = withParentId ? std::atoi(cell(row, 2)) : 0;
            into.push_back(std::move(entry));
        }
    });
}

IdentityDB::List IdentityDB::getProvinceDatasByCountryID(int countryId) const {
    return withParent(_provinces, countryId);
}

IdentityDB::List IdentityDB::getCityDatasByProvinceID(int provinceId) const {
    return withParent(_cities, provinceId);
}

// The id is the year itself: 1990 finds the entry named "1990", while 2016 lies outside the range
// and gives the id-0 option.
IdentityData IdentityDB::getYearDataByID(int id) const {
    return firstWithId(_years, id);
}

IdentityData IdentityDB::getHoroscopeDataByID(int id) const {
    return firstWithId(_horoscopes, id);
}

IdentityData IdentityDB::getCountryDataByID(int id) const {
    return firstWithId(_countries, id);
}

IdentityData IdentityDB::getProvinceDataByID(int id) const {
    return firstWithId(_provinces, id);
}

// Searches the city list alone, so a province or country with the same number cannot be returned.
IdentityData IdentityDB::getCityDataByID(int id) const {
    return firstWithId(_cities, id);
}
