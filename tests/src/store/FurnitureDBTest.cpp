// The furniture catalogue: single items and themes by location, and the owned items of a location.

#include "src/store/FurnitureDB.h"

#include <vector>

#include "src/store/UserDB.h"
#include "tests/src/store/StoreFixture.h"

namespace {

// Fills a small furniture table whose rows are out of id order. Id 5 comes twice, at locations 211
// and 311, and the theme_ids column holds lists, empty texts and a NULL, so that ordering,
// duplicates and parsing all show in the results.
class FurnitureDBTest : public store_test::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // No primary key, so an id can come twice.
        useDatabase("CREATE TABLE furniture (id INTEGER, loc_id INTEGER, pos_id INTEGER, index_id INTEGER,"
                    " price_type INTEGER, price INTEGER, star_type INTEGER, star_num INTEGER, show_type INTEGER,"
                    " title TEXT, theme_ids TEXT);"
                    "INSERT INTO furniture VALUES (7, 211, 1, 0, 1, 900, 1, 2, 1, 3, '3,7');"
                    "INSERT INTO furniture VALUES (5, 211, 2, 1, 2, 15, 2, 3, 2, 4, '');"
                    "INSERT INTO furniture VALUES (5, 311, 9, 9, 1, 99, 0, 0, 1, 0, '');"
                    "INSERT INTO furniture VALUES (9, 211, 3, 0, 1, 10, 0, 0, 1, 0, ',5,,6,');"
                    "INSERT INTO furniture VALUES (1001, 311, 1000, 0, 2, 500, 0, 0, 2, 0, NULL);"
                    "INSERT INTO furniture VALUES (4, 211, 4, 0, 1, 20, 0, 0, 1, 0, '');");
        catalogue = FurnitureDB::getInstance();
    }
    // Lists the keys in the map's own order, so the comparisons check the sorting as well as the
    // content.
    template <class Map> static std::vector<int> ids(const Map& items) {
        std::vector<int> keys;
        for (const auto& item : items)
            keys.push_back(item.first);
        return keys;
    }

    FurnitureDB* catalogue = nullptr;
};

TEST_F(FurnitureDBTest, SingleItemsAndThemesByLocation) {
    EXPECT_EQ(ids(catalogue->getFurnitureDataAll()), (std::vector<int>{4, 5, 7, 9, 1001}));
    // An item with theme ids is a theme and one without is a single item, so 7 and 9 drop out
    // here.
    EXPECT_EQ(ids(catalogue->getFurnitureDataSingleAll()), (std::vector<int>{4, 5, 1001}));
    // Id 5 is listed at 211 because its first row is there; the later row at 311 is ignored.
    EXPECT_EQ(ids(catalogue->getFurnitureDataSingleByLocation(211)), (std::vector<int>{4, 5}));
    EXPECT_EQ(ids(catalogue->getFurnitureDataThemeByLocation(211)), (std::vector<int>{7, 9}));
    EXPECT_TRUE(catalogue->getFurnitureDataSingleByLocation(999).empty());
    // The only item held for 311 is 1001, a single one, so a known location can still have no
    // themes.
    EXPECT_TRUE(catalogue->getFurnitureDataThemeByLocation(311).empty());
    EXPECT_TRUE(log().contains("init data ok"));
}

TEST_F(FurnitureDBTest, RowFields) {
    const auto all = catalogue->getFurnitureDataAll();
    const FurnitureData& sofa = all.at(5);
    EXPECT_EQ(sofa.loc_id, 211); // the first row of id 5 stays
    EXPECT_EQ(sofa.pos_id, 2);
    EXPECT_EQ(sofa.index_id, 1);
    EXPECT_EQ(sofa.price_type, 2);
    EXPECT_EQ(sofa.price, 15);
    EXPECT_EQ(sofa.star_type, 2);
    EXPECT_EQ(sofa.star_num, 3);
    EXPECT_EQ(sofa.show_type, 2);
    EXPECT_EQ(sofa.title, 4);
    EXPECT_EQ(all.at(7).theme_ids, (std::vector<int>{3, 7}));
    EXPECT_EQ(all.at(9).theme_ids, (std::vector<int>{5, 6})); // empty pieces dropped
    // NULL is read like an empty list.
    EXPECT_TRUE(all.at(1001).theme_ids.empty());
}

TEST_F(FurnitureDBTest, OwnedItemsOfALocationInOwnedOrder) {
    UserDB::getInstance()->setFurnitureHave({5, 7, 1001, 4, 5, 8});
    // From the owned ids, 7 drops out as a theme, 1001 belongs to 311 and 8 has no row. What is
    // left keeps its order, and 5 stays twice because it is owned twice.
    EXPECT_EQ(UserDB::getInstance()->getFurnitureHaveByLocation(211), (std::vector<int>{5, 4, 5}));
    EXPECT_TRUE(UserDB::getInstance()->getFurnitureHaveByLocation(999).empty());
}

TEST_F(FurnitureDBTest, MissingTableGivesAnEmptyCatalogue) {
    useDatabase("DROP TABLE furniture;");
    // The items loaded earlier must not survive the reload: with the table gone, the result is an
    // empty catalogue, not the old one.
    catalogue->initData();
    EXPECT_TRUE(catalogue->getFurnitureDataAll().empty());
    EXPECT_TRUE(catalogue->getFurnitureDataSingleByLocation(211).empty());
}

} // namespace
