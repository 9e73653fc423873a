// The clothes catalogue: the packaged sample, the precedence of records, the free clothing, duplicate ids,
// bar-joined cells, short rows, NULL cells, unknown ids and a missing database.

#include "src/figure/SkeletonDataPro.h"

#include <string>
#include <vector>

#include "engine/fs/FileUtils.h"
#include "tests/src/figure/ClothesFixture.h"

namespace {

using clothestest::emptyTables;
using Strings = std::vector<std::string>;

class SkeletonDataProTest : public clothestest::ClothesTest {};

std::vector<int> idsOf(const SkeletonDataPro::ClothingList& list) {
    std::vector<int> ids;
    for (const SkeletonDataPro::Clothing& clothing : list)
        ids.push_back(clothing.id);
    return ids;
}

std::vector<int> keysOf(const SkeletonDataPro::ClothingMap& map) {
    std::vector<int> ids;
    for (const auto& [id, clothing] : map)
        ids.push_back(id);
    return ids;
}

TEST_F(SkeletonDataProTest, ReadsThePackagedSample) {
    usePackagedCatalog();
    SkeletonDataPro* catalog = SkeletonDataPro::getInstance();
    EXPECT_EQ(catalog->getPath(), catalogPath());

    const SkeletonDataPro::Clothing pants = catalog->getClotingDataById(3001, 1);
    EXPECT_EQ(pants.partId, 6);
    EXPECT_EQ(pants.modelType, 3);
    EXPECT_EQ(pants.boneIds, (Strings{"4", "5", "6", "7", "9"}));
    EXPECT_EQ(pants.skinImages.size(), 5u);
    EXPECT_EQ(pants.icon, "icon_g_pants_3001.png");
    EXPECT_EQ(pants.sheet, "g_pants_3001");
    EXPECT_EQ(pants.extraText, "blue jeans");

    const SkeletonDataPro::Clothing suit = catalog->getClotingDataById(401, 0);
    EXPECT_EQ(suit.partId, 15);
    EXPECT_EQ(suit.currency, 2);
    EXPECT_EQ(suit.price, 1200);
    EXPECT_EQ(suit.unlockLevel, 4);
    EXPECT_EQ(suit.sortWeight, 30);
    EXPECT_EQ(suit.valueKind, 1);
    EXPECT_EQ(suit.valueAmount, 40);

    EXPECT_EQ(keysOf(catalog->getFreeClotingMap(1)), (std::vector<int>{1001, 2001, 2002, 3001, 5002, 6001}));
    EXPECT_EQ(keysOf(catalog->getFreeClotingMap(0)), (std::vector<int>{101, 201, 301, 601}));
    EXPECT_EQ(catalog->getModelTypeMap(1).size(), 6u);
    EXPECT_EQ(catalog->getSkeletonNameById(12, 0), "b_suit_b2_u");
    EXPECT_EQ(catalog->getSkeletonNameVecByCloting(catalog->getClotingDataById(4001, 1), 1),
              (Strings{"suit_b1", "suit_b2_u"}));
    EXPECT_EQ(catalog->getPartSkeletonIndexById(5, 1), (std::vector<int>{2, 3}));

    // Non-player clothing for either gender; not in the genders' maps.
    EXPECT_EQ(catalog->getClotingDataById(9001, 0).sheet, "g_hair_1001");
    EXPECT_EQ(catalog->getClotingDataById(9101, 1).sheet, "b_hair_101");
    EXPECT_EQ(catalog->getClotingMap(1).count(9001), 0u);
    EXPECT_EQ(softAssertCount(), 0);
}

// The gender's record beats the non-player one; of two non-player rows the man's wins; any gender but 0
// reads the lady's tables.
TEST_F(SkeletonDataProTest, RecordPrecedence) {
    makeCatalog(emptyTables() +
                "insert into tb_man_clothing values(5, 1, 1, '1', 'man5', 'i', 'man_sheet', '', 1, 0, 0, 0, 1, 0);"
                "insert into tb_lady_clothing values(6, 1, 1, '1', 'lady6', 'i', 'lady_sheet', '', 1, 0, 0, 0, 1, 0);"
                "insert into tb_lady_npc_clothing values(5, 1, 1, '1', 'npc5', 'npc_lady_5');"
                "insert into tb_lady_npc_clothing values(7, 1, 1, '1', 'npc7', 'npc_lady_7');"
                "insert into tb_man_npc_clothing values(7, 1, 1, '1', 'npc7', 'npc_man_7');");
    SkeletonDataPro* catalog = SkeletonDataPro::getInstance();
    struct Case {
        int id, gender;
        const char* sheet;
    } cases[] = {
        {5, 0, "man_sheet"},  // gender record over the non-player record
        {5, 1, "npc_lady_5"}, // the lady has no 5: the non-player record
        {7, 0, "npc_man_7"},  // the man's non-player row replaced the lady's
        {7, 1, "npc_man_7"},  {6, 1, "lady_sheet"}, {6, 2, "lady_sheet"}, // gender 2 reads the lady's tables
        {6, 0, ""},                                                       // nothing: the empty record
    };
    for (const Case& c : cases)
        EXPECT_EQ(catalog->getClotingDataById(c.id, c.gender).sheet, c.sheet) << c.id << " / " << c.gender;

    const SkeletonDataPro::Clothing none = catalog->getClotingDataById(42, 0);
    EXPECT_EQ(none.id, -1);
    EXPECT_EQ(none.partId, 0);
    EXPECT_TRUE(none.boneIds.empty());
    EXPECT_TRUE(none.icon.empty());
}

// Free clothing: currency 0 unless the value kind is 3. A repeated id: the later row in the maps, both rows in
// the model-type list.
TEST_F(SkeletonDataProTest, FreeClothingAndDuplicateIds) {
    makeCatalog(emptyTables() + "insert into tb_lady_clothing values"
                                "(1, 2, 5, '2', 'a', 'i', 'first', '', 1, 0, 0, 0, 1, 0),"
                                "(2, 2, 5, '2', 'b', 'i', 'kind3', '', 3, 0, 0, 0, 1, 0),"
                                "(3, 2, 5, '2', 'c', 'i', 'paid', '', 1, 0, 2, 100, 1, 0),"
                                "(1, 2, 6, '3', 'd', 'i', 'second', '', 1, 0, 2, 100, 1, 0);");
    SkeletonDataPro* catalog = SkeletonDataPro::getInstance();
    EXPECT_EQ(keysOf(catalog->getClotingMap(1)), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(catalog->getClotingDataById(1, 1).sheet, "second");
    EXPECT_EQ(idsOf(catalog->getClothingMapByModelId(2, 1)), (std::vector<int>{1, 2, 3, 1}));
    EXPECT_EQ(catalog->getClothingMapByModelId(2, 1)[0].sheet, "first");
    // Row 1 was free when read and stays in the free map; the later row (money) does not take it out.
    EXPECT_EQ(keysOf(catalog->getFreeClotingMap(1)), (std::vector<int>{1}));
    EXPECT_EQ(catalog->getFreeClotingMap(1).at(1).sheet, "first");
    EXPECT_TRUE(catalog->getClothingMapByModelId(9, 1).empty());
}

// Bar-joined cells drop empty pieces; numbers read like atoi; NULL cells read as "" and 0.
TEST_F(SkeletonDataProTest, CellsAreReadLikeTheGameWrites) {
    makeCatalog(emptyTables() +
                "insert into tb_man_partType values(5, '|3||4|');"
                "insert into tb_man_skeleton values(3, 'clothes_b1'), ('4x', 'clothes_b2'), (null, 'nameless');"
                "insert into tb_man_clothing values"
                "(8, '2abc', 5, '||3||4|', 'x|y|', null, null, null, null, null, null, null, null, null);");
    SkeletonDataPro* catalog = SkeletonDataPro::getInstance();
    EXPECT_EQ(catalog->getPartSkeletonIndexById(5, 0), (std::vector<int>{3, 4}));
    EXPECT_EQ(catalog->getSkeletonNameById(4, 0), "clothes_b2");
    EXPECT_EQ(catalog->getSkeletonNameById(0, 0), "nameless");

    const SkeletonDataPro::Clothing clothing = catalog->getClotingDataById(8, 0);
    EXPECT_EQ(clothing.modelType, 2);
    EXPECT_EQ(clothing.boneIds, (Strings{"3", "4"}));
    EXPECT_EQ(clothing.skinImages, (Strings{"x", "y"}));
    EXPECT_EQ(clothing.icon, ".png");
    EXPECT_EQ(clothing.sheet, "");
    EXPECT_EQ(clothing.price, 0);
    EXPECT_EQ(catalog->getFreeClotingMap(0).count(8), 1u);
}

// A table with fewer columns than its rows need: every row is logged and skipped, the other tables load.
TEST_F(SkeletonDataProTest, ShortRowsAreSkippedWithALogLine) {
    makeCatalog(
        "create table tb_man_clothing(id, model_type, part, bones, skins, icon, sheet, note);"
        "insert into tb_man_clothing values(1, 1, 1, '1', 'a', 'i', 's', ''), (2, 1, 1, '1', 'b', 'i', 's', '');"
        "create table tb_lady_skeleton(id);"
        "insert into tb_lady_skeleton values(1);"
        "create table tb_man_skeleton(id, name);"
        "insert into tb_man_skeleton values(1, 'b_hair_b1');"
        "create table tb_man_npc_clothing(id, model_type, part, bones, skins);"
        "insert into tb_man_npc_clothing values(9, 1, 1, '1', 'n');");
    SkeletonDataPro* catalog = SkeletonDataPro::getInstance();
    EXPECT_TRUE(catalog->getClotingMap(0).empty());
    EXPECT_EQ(catalog->getClotingDataById(9, 0).id, -1);
    EXPECT_TRUE(catalog->getSkeletonNameMap(1).empty());
    EXPECT_EQ(catalog->getSkeletonNameById(1, 0), "b_hair_b1");
    EXPECT_EQ(log().count("has 8 cells, 14 needed; skipped"), 2u);
    EXPECT_EQ(log().count("has 5 cells, 6 needed; skipped"), 1u);
    EXPECT_EQ(log().count("has 1 cells, 2 needed; skipped"), 1u);
}

TEST_F(SkeletonDataProTest, UnknownIdsGiveEmptyResults) {
    usePackagedCatalog();
    SkeletonDataPro* catalog = SkeletonDataPro::getInstance();
    EXPECT_TRUE(catalog->getPartSkeletonIndexById(99, 1).empty());
    EXPECT_EQ(catalog->getSkeletonNameById(99, 1), "");
    EXPECT_TRUE(catalog->getClothingMapByModelId(99, 0).empty());

    SkeletonDataPro::Clothing boneless;
    boneless.id = 77;
    EXPECT_TRUE(catalog->getSkeletonNameVecByCloting(boneless, 1).empty());
    EXPECT_EQ(softAssertCount(), 1);
    EXPECT_TRUE(log().contains("skleton names not found =======cid==77"));

    SkeletonDataPro::Clothing unknownBone;
    unknownBone.boneIds = {"1", "99"};
    EXPECT_EQ(catalog->getSkeletonNameVecByCloting(unknownBone, 1), (Strings{"hair_b1", ""}));
}

// No catalogue file: one log line, an empty catalogue, and no empty database left in its place.
TEST_F(SkeletonDataProTest, MissingDatabaseLeavesTheCatalogEmpty) {
    SkeletonDataPro* catalog = SkeletonDataPro::getInstance();
    EXPECT_TRUE(log().contains("clothes db not found"));
    EXPECT_TRUE(catalog->getClotingMap(0).empty());
    EXPECT_TRUE(catalog->getSkeletonNameMap(1).empty());
    EXPECT_EQ(catalog->getClotingDataById(1001, 1).id, -1);
    EXPECT_FALSE(engine::FileUtils::getInstance()->exists(catalogPath()));
}

} // namespace
