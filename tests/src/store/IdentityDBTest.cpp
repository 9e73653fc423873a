/*
 * Checks the lists of ids, names and parents that IdentityDB serves. The years need no database,
 * while horoscopes, countries, provinces and cities are read from SQLite tables. Tests that need
 * rows put a database into the resource tree first and then ask the singleton, so its look-ups
 * meet tables already in place. The remaining cases cover a missing table, a missing database and
 * the links between the lists in the shipped data.
 */
#include "src/store/IdentityDB.h"

#include <string>
#include <vector>

#include "engine/testing/EngineTest.h"
#include "src/store/BaseDB.h"
#include "tests/support/TestFolder.h"

namespace {

// Reduces a list to its ids with order and repeats kept, so one vector comparison checks both
// content and order.
std::vector<int> ids(const IdentityDB::List& list) {
    std::vector<int> out;
    for (const IdentityData& entry : list)
        out.push_back(entry.id);
    return out;
}

class IdentityDBTest : public engine::testing::EngineTest {
protected:
    // A database in the resource tree, where the search paths find "data/identity.db3".
    void useDatabase(const std::string& sql) {
        // SQLite takes a zero-length file as an empty database, so the script can create its
        // tables in it.
        const std::string path = writeResource(IdentityDB::kDatabaseFile, "");
        ASSERT_TRUE(BaseDB::executeSql(path, sql, nullptr));
    }
};

TEST_F(IdentityDBTest, YearsRunFrom2015DownTo1970) {
    const IdentityDB::List years = IdentityDB::getInstance()->getAllYearDatas();
    // Both end years count: 2015 - 1970 + 1 = 46.
    ASSERT_EQ(years.size(), 46u);
    EXPECT_EQ(years.front().id, 2015);
    EXPECT_EQ(years.front().name, "2015");
    EXPECT_EQ(years.back().id, 1970);
    EXPECT_EQ(IdentityDB::getInstance()->getYearDataByID(1970).name, "1970");
    // One year past each end, and 0: a blank entry with id 0 stands for "not found".
    for (int outside : {1969, 2016, 0}) {
        SCOPED_TRACE(outside);
        const IdentityData none = IdentityDB::getInstance()->getYearDataByID(outside);
        EXPECT_EQ(none.id, 0);
        EXPECT_EQ(none.name, "");
        EXPECT_EQ(none.parentId, 0);
    }
}

TEST_F(IdentityDBTest, ListsComeInIdOrderWithTheirParents) {
    // Rows go in out of id order (2 before 1, 12 before 11), so insertion order can't pass for id
    // order. The id columns are no keys, which lets city 112 appear twice.
    useDatabase("CREATE TABLE horoscope (id INTEGER, name TEXT);"
                "INSERT INTO horoscope VALUES (2, 'Taurus'), (1, 'Aries');"
                "CREATE TABLE country (id INTEGER, name TEXT);"
                "INSERT INTO country VALUES (1, 'Here'), (2, 'There');"
                "CREATE TABLE province (id INTEGER, name TEXT, country_id INTEGER);"
                "INSERT INTO province VALUES (12, 'North', 1), (11, 'South', 1), (21, 'Far', 2);"
                "CREATE TABLE city (id INTEGER, name TEXT, province_id INTEGER);"
                "INSERT INTO city VALUES (111, 'Port', 11), (112, 'Hill', 11), (112, 'Hill again', 12);");
    IdentityDB* identity = IdentityDB::getInstance();
    EXPECT_EQ(ids(identity->getAllHoroscopeDatas()), (std::vector<int>{1, 2}));
    EXPECT_EQ(identity->getHoroscopeDataByID(2).name, "Taurus");
    EXPECT_EQ(ids(identity->getAllCountryDatas()), (std::vector<int>{1, 2}));
    EXPECT_EQ(ids(identity->getProvinceDatasByCountryID(1)), (std::vector<int>{11, 12}));
    EXPECT_EQ(identity->getProvinceDataByID(21).parentId, 2);
    EXPECT_TRUE(identity->getProvinceDatasByCountryID(3).empty());
    // The second row of 112 belongs to province 12 and must stay out of this list.
    EXPECT_EQ(ids(identity->getCityDatasByProvinceID(11)), (std::vector<int>{111, 112}));
    // Two rows of one id: every lookup finds the first.
    EXPECT_EQ(identity->getCityDataByID(112).name, "Hill");
    EXPECT_EQ(identity->getCityDataByID(999).id, 0);
}

TEST_F(IdentityDBTest, AMissingTableLeavesOnlyThatListEmpty) {
    // Neither a country nor a province table exists here. SQLite keeps 'x' as text even in an
    // INTEGER column, so the reader meets an id that is no number.
    useDatabase("CREATE TABLE horoscope (id INTEGER, name TEXT);"
                "INSERT INTO horoscope VALUES ('x', 'Not a number');"
                "CREATE TABLE city (id INTEGER, name TEXT, province_id INTEGER);"
                "INSERT INTO city VALUES (7, 'Port', NULL);");
    IdentityDB* identity = IdentityDB::getInstance();
    ASSERT_EQ(identity->getAllHoroscopeDatas().size(), 1u);
    EXPECT_EQ(identity->getAllHoroscopeDatas()[0].id, 0); // read the way atoi reads it
    EXPECT_TRUE(identity->getAllCountryDatas().empty());
    EXPECT_TRUE(identity->getAllProvinceDatas().empty());
    EXPECT_EQ(identity->getCityDataByID(7).parentId, 0);
    EXPECT_TRUE(log().contains("execute sql error!!"));
}

TEST_F(IdentityDBTest, AMissingDatabaseIsNotCreated) {
    IdentityDB* identity = IdentityDB::getInstance();
    EXPECT_EQ(identity->getAllYearDatas().size(), 46u);
    EXPECT_TRUE(identity->getAllHoroscopeDatas().empty());
    EXPECT_TRUE(identity->getAllCityDatas().empty());
    EXPECT_EQ(identity->getCountryDataByID(1).id, 0);
    // No empty database left behind to shadow the real one later.
    EXPECT_FALSE(testing_support::pathExists(resPath() + IdentityDB::kDatabaseFile));
    EXPECT_FALSE(testing_support::pathExists(writablePath() + IdentityDB::kDatabaseFile));
    // The bare relative name resolves against the working directory, where a file would land if
    // the name were opened without being found on a search path.
    EXPECT_FALSE(testing_support::pathExists(IdentityDB::kDatabaseFile));
}

TEST_F(IdentityDBTest, TheShippedDatabaseFillsEveryList) {
    ASSERT_TRUE(testing_support::copyFile(GROVE_RES_DIR "/data/identity.db3", resPath() + IdentityDB::kDatabaseFile));
    IdentityDB* identity = IdentityDB::getInstance();
    EXPECT_EQ(identity->getAllHoroscopeDatas().size(), 12u);
    EXPECT_FALSE(identity->getAllCountryDatas().empty());
    // An unknown country comes back with id 0, so this catches a province whose parent has no row,
    // and also one without cities.
    for (const IdentityData& province : identity->getAllProvinceDatas()) {
        SCOPED_TRACE(province.name);
        EXPECT_NE(identity->getCountryDataByID(province.parentId).id, 0);
        EXPECT_FALSE(identity->getCityDatasByProvinceID(province.id).empty());
    }
}

} // namespace
