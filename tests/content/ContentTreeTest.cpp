/*
 * Reads one known row back through SQLite, so the test covers the generated file's content as well
 * as its presence.
 */
#include <string>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// The build turns content/sample/hello.db3.sql into a real database in the resource tree.
TEST(ContentTreeTest, SqlDumpBecomesDatabase) {
    std::string path = std::string(GROVE_RES_DIR) + "/sample/hello.db3";
    sqlite3* db = nullptr;
    // Read-only mode has no create flag, so a missing file fails here instead of opening as an
    // empty database.
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT text FROM greeting WHERE id = 1", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "hello");
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

} // namespace
