// The text tables and random names: lookups by id, the packaged sample, a missing database, the name lists
// and the random picks (every entry reachable, the last one included).

#include "src/store/TextDB.h"

#include <string>
#include <vector>

#include "engine/base/Random.h"
#include "engine/fs/FileUtils.h"
#include "engine/testing/EngineTest.h"
#include "src/store/BaseDB.h"
#include "tests/support/TestFolder.h"

namespace {

constexpr long kMaxDraw = 2147483647L; // the largest lrand48 value

class TextDBTest : public engine::testing::EngineTest {
protected:
    std::string dbPath() { return writablePath() + "textDB.db3"; }
    void makeDb(const std::string& sql) { ASSERT_TRUE(BaseDB::executeSql(dbPath(), sql, nullptr)); }
};

TEST_F(TextDBTest, ReadsThePackagedSample) {
    ASSERT_TRUE(testing_support::copyFile(GROVE_RES_DIR "/textDB.db3", dbPath()));
    engine::FileUtils::getInstance()->addSearchPath(GROVE_RES_DIR "/");
    TextDB* texts = TextDB::getInstance();
    EXPECT_EQ(texts->getPath(), dbPath());
    EXPECT_EQ(texts->getStringById(50), "The connection timed out.");
    EXPECT_EQ(texts->getStringById(53), "The connection was closed.");
    EXPECT_EQ(texts->getTaskStringById(15), "Ready for ~N?");
    EXPECT_FALSE(texts->getRandomPrompt().empty());
    engine::Random::scriptLrand48({0, 0});
    EXPECT_EQ(texts->getRandomName(), "Adalin");
}

TEST_F(TextDBTest, LookupsByIdLaterRowWinsUnknownIsEmpty) {
    makeDb("create table tb_text(id integer, text text, extra text);"
           "insert into tb_text values(7,'first','x'),(8,'eight','y'),(7,'second','z'),(null,'no id','');"
           "create table task_text(id integer, text text);"
           "insert into task_text values(3,'task three'),(4,null);"
           "create table tb_prompt(id integer, text text);");
    TextDB* texts = TextDB::getInstance();
    EXPECT_EQ(texts->getStringById(7), "second");
    EXPECT_EQ(texts->getStringById(8), "eight");
    EXPECT_EQ(texts->getStringById(0), "no id");
    EXPECT_EQ(texts->getTaskStringById(3), "task three");
    EXPECT_EQ(texts->getTaskStringById(4), "");
    EXPECT_EQ(texts->getTaskStringById(7), ""); // the tables are separate

    log().clear();
    EXPECT_EQ(texts->getStringById(999), "");
    EXPECT_TRUE(log().contains("string not find =======id==999"));
}

// No database yet: every text is empty, and no empty database is left behind; once the file is there,
// initData loads it.
TEST_F(TextDBTest, MissingDatabaseGivesEmptyTextsUntilInitData) {
    TextDB* texts = TextDB::getInstance();
    EXPECT_TRUE(log().contains("text db not find"));
    EXPECT_EQ(texts->getStringById(50), "");
    EXPECT_EQ(texts->getRandomPrompt(), "");
    EXPECT_FALSE(engine::FileUtils::getInstance()->exists(dbPath()));

    makeDb("create table tb_text(id integer, text text); insert into tb_text values(50,'late');"
           "create table tb_prompt(id integer, text text); insert into tb_prompt values(1,'tip');");
    texts->initData();
    EXPECT_EQ(texts->getStringById(50), "late");
    EXPECT_EQ(texts->getRandomPrompt(), "tip");
}

// Tips keep the row order (ids play no part), and every tip can be drawn: u * n, clamped to the last.
TEST_F(TextDBTest, RandomTipsReachEveryEntry) {
    makeDb("create table tb_prompt(id integer, text text);"
           "insert into tb_prompt values(5,'five'),(3,'three'),(9,'nine');");
    TextDB* texts = TextDB::getInstance();
    struct Case {
        long draw;
        const char* tip;
    };
    const Case cases[] = {
        {0, "five"},           {700000000, "five"}, // u a little below 1/3
        {730000000, "three"},                       // a little above 1/3
        {1400000000, "three"},                      // a little below 2/3
        {1460000000, "nine"},                       // a little above 2/3
        {kMaxDraw, "nine"},                         // u rounds to 1.0 in single precision: clamped to the last tip
    };
    for (const Case& c : cases) {
        engine::Random::scriptLrand48({c.draw});
        EXPECT_EQ(texts->getRandomPrompt(), c.tip) << c.draw;
    }
}

TEST_F(TextDBTest, TwoTipsAreEquallyLikely) {
    makeDb("create table tb_prompt(id integer, text text); insert into tb_prompt values(1,'a'),(2,'b');");
    TextDB* texts = TextDB::getInstance();
    engine::Random::scriptLrand48({1000000000, 1100000000}); // u a little below and above 1/2
    EXPECT_EQ(texts->getRandomPrompt(), "a");
    EXPECT_EQ(texts->getRandomPrompt(), "b");
}

// Name lists: pieces between commas, empty pieces dropped, "~ " removed, everything else kept.
TEST_F(TextDBTest, NameFilesAreCutAtCommas) {
    const std::string path = writeWritable("names.txt", "A,B,,C,");
    TextDB* texts = TextDB::getInstance();
    EXPECT_EQ(texts->readFileDataByPath(path), (std::vector<std::string>{"A", "B", "C"}));
    const std::string spaced = writeWritable("spaced.txt", "Jo~ y, Li\n,~ ");
    EXPECT_EQ(texts->readFileDataByPath(spaced), (std::vector<std::string>{"Joy", " Li\n", ""}));
    EXPECT_TRUE(texts->readFileDataByPath(writablePath() + "missing.txt").empty());
}

// A random name is one first name and one second name, drawn in that order from the two lists.
TEST_F(TextDBTest, RandomNamesComeFromBothLists) {
    writeResource("data/firstName.txt", "Ann,Ben");
    writeResource("data/secondName.txt", "ton,ley");
    TextDB* texts = TextDB::getInstance();
    engine::Random::scriptLrand48({0, kMaxDraw, kMaxDraw, 0});
    EXPECT_EQ(texts->getRandomName(), "Annley");
    EXPECT_EQ(texts->getRandomName(), "Benton");

    writeResource("data/firstName.txt", "");
    writeResource("data/secondName.txt", "solo");
    texts->initRandomName();
    engine::Random::scriptLrand48({kMaxDraw});
    EXPECT_EQ(texts->getRandomName(), "solo");
}

} // namespace
