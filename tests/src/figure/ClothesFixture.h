#pragma once
// The engine test fixture with the packaged figure content on the search paths (armatures, the default
// clothes sheet, the clothing sheets) and the clothes catalogue in the writable path: the packaged one,
// optionally changed by a few statements, or one made from scratch.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/fs/FileUtils.h"
#include "engine/testing/EngineTest.h"
#include "src/store/BaseDB.h"

namespace clothestest {

class ClothesTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::FileUtils::getInstance()->addSearchPath(GROVE_RES_DIR "/");
    }

    std::string catalogPath() const { return writablePath() + "db/clothes_db.db3"; }

    // The packaged catalogue, then `changes` (SQL) run on the copy.
    void usePackagedCatalog(const std::string& changes = "") {
        engine::FileUtils* files = engine::FileUtils::getInstance();
        const std::vector<uint8_t> bytes = files->readBytes(GROVE_RES_DIR "/db/clothes_db.db3");
        ASSERT_FALSE(bytes.empty());
        ASSERT_TRUE(files->createDirectory(writablePath() + "db"));
        ASSERT_TRUE(files->writeBytes(catalogPath(), bytes.data(), bytes.size()));
        if (!changes.empty()) {
            ASSERT_TRUE(BaseDB::executeSql(catalogPath(), changes, nullptr));
        }
    }

    // A catalogue of only what `sql` creates.
    void makeCatalog(const std::string& sql) {
        ASSERT_TRUE(engine::FileUtils::getInstance()->createDirectory(writablePath() + "db"));
        ASSERT_TRUE(BaseDB::executeSql(catalogPath(), sql, nullptr));
    }
};

// The ten tables, empty, with the packaged column layout.
inline std::string emptyTables() {
    std::string sql;
    for (const char* gender : {"man", "lady"}) {
        const std::string g = gender;
        sql += "create table tb_" + g + "_modelType(id, name);";
        sql += "create table tb_" + g + "_skeleton(id, name);";
        sql += "create table tb_" + g + "_partType(id, bones);";
        sql += "create table tb_" + g +
               "_clothing(id, model_type, part, bones, skins, icon, sheet, note, value_kind, value, currency, price, "
               "unlock_level, sort);";
        sql += "create table tb_" + g + "_npc_clothing(id, model_type, part, bones, skins, sheet);";
    }
    return sql;
}

} // namespace clothestest
