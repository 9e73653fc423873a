// Pointer-task records in the location records, and the location table.

#include "src/store/LocationDB.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "src/store/GameStoryDB.h"
#include "src/store/UserDB.h"
#include "tests/src/store/StoreFixture.h"

namespace {

// Fixture with three locations in the content database and helpers to build records and to read or
// replace the stored record text. The records live in the user's data, while scenery ids come from
// the location table, so many tests touch both.
class LocationDBTest : public store_test::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // Locations 13 and 16 share scenery type 3 and 22 has type 7, which the list by type
        // relies on. The music of 22 is a single space, a different case from the empty text of
        // 16.
        useDatabase("CREATE TABLE location (id INTEGER PRIMARY KEY, name TEXT, price INTEGER, unlock_lv INTEGER,"
                    " scenery_type INTEGER, scenery_id INTEGER, scenery_music TEXT, record TEXT, data TEXT);"
                    "INSERT INTO location VALUES (13, 'Street', 0, 1, 3, 42, 'day,rain', 'r', 'd13');"
                    "INSERT INTO location VALUES (16, 'Park', 200, 2, 3, 43, '', '', '');"
                    "INSERT INTO location VALUES (22, 'Flat', 900, 5, 7, 44, ' ', '', '');");
        locations = LocationDB::getInstance();
    }
    // A record started at 1500 for an hour with progress number 5.
    static PointerRecordData task(PointerTaskType type, std::vector<int> pointers, int stars = 0) {
        PointerRecordData record;
        record.startTime = 1500;
        record.duration = 3600;
        record.progressNum = 5;
        record.stars = stars;
        record.type = type;
        // Just the pointer id is set. The progress keeps its default, which shows up as the 0 in
        // written texts such as "3,0#".
        for (int id : pointers) {
            auto point = std::make_shared<PData>();
            point->pointerId = id;
            record.points.push_back(point);
        }
        return record;
    }
    // The location table with location 13 named `name` on scenery `sceneryId`, as a content database holds it.
    static std::string tableWith(const std::string& name, int sceneryId) {
        // The script creates the table, so it fails on a file that already has one; callers start
        // from a new or removed file.
        return "CREATE TABLE location (id INTEGER PRIMARY KEY, name TEXT, price INTEGER, unlock_lv INTEGER,"
               " scenery_type INTEGER, scenery_id INTEGER, scenery_music TEXT, record TEXT, data TEXT);"
               "INSERT INTO location VALUES (13, '" +
               name + "', 0, 1, 3, " + std::to_string(sceneryId) + ", 'day', '', 'd13');";
    }
    static std::string recordOf(int location) { return GameStoryDB::getInstance()->getLocRecordById(location); }
    // Replaces the text of all locations at once. Each location's entry is its id, "!", its
    // records and a closing "^".
    static void setRecordText(const std::string& text) { UserDB::getInstance()->setLocRecord(text); }

    LocationDB* locations = nullptr;
};

TEST_F(LocationDBTest, WrittenRecordReadsBackWithItsLocation) {
    const PointerRecordData written = task(5, {3, 1});
    locations->writeRecord(13, &written);
    // The fields are start time, duration, progress number, stars and type, then the pointers as
    // "id,progress#"; "@" closes the record. The first 5 is the progress number and the second the
    // type.
    EXPECT_EQ(recordOf(13), "1500;3600;5;0;5;3,0#1,0#@");

    // The second argument picks the record by type, and the caller owns the copy it gets.
    const std::unique_ptr<PointerRecordData> read = locations->getRecord(13, 5);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->startTime, 1500);
    EXPECT_EQ(read->duration, 3600);
    EXPECT_EQ(read->progressNum, 5);
    EXPECT_EQ(read->stars, 0);
    EXPECT_EQ(read->locationId, 13);
    ASSERT_EQ(read->points.size(), 2u);
    EXPECT_EQ(read->points[0]->pointerId, 3);
    EXPECT_EQ(read->points[1]->pointerId, 1);
    // The scenery id is not part of the record text: 42 comes from the table row of location 13.
    EXPECT_EQ(read->points[1]->sceneryId, 42);
    EXPECT_FALSE(read->points[1]->isSingle);
    // Location 13 has a record, but none of type 3, and that gives null.
    EXPECT_EQ(locations->getRecord(13, 3), nullptr);
}

TEST_F(LocationDBTest, OneRecordPerTypeInStoredOrder) {
    const PointerRecordData five = task(5, {3, 1});
    const PointerRecordData three = task(3, {2});
    const PointerRecordData fiveAgain = task(5, {4}, 2);
    locations->writeRecord(13, &five);
    locations->writeRecord(13, &three);     // appended
    locations->writeRecord(13, &fiveAgain); // replaced in place
    // The type decides which record is replaced, and the whole record goes: pointers 3 and 1 give
    // way to 4, stars 0 to 2. It keeps its place ahead of type 3.
    EXPECT_EQ(recordOf(13), "1500;3600;5;2;5;4,0#@1500;3600;5;0;3;2,0#@");
    EXPECT_EQ(locations->getPointertaskTypeVec(13), (std::vector<PointerTaskType>{5, 3}));

    // Removal matches by type alone. The stored record now has pointer 4 and 2 stars, unlike the
    // one passed in, and still goes.
    locations->removeRecord(13, &five);
    EXPECT_EQ(recordOf(13), "1500;3600;5;0;3;2,0#@");
    locations->removeRecord(13, &five); // none of that type: unchanged
    EXPECT_EQ(recordOf(13), "1500;3600;5;0;3;2,0#@");
    locations->removeRecord(13, &three);
    EXPECT_EQ(UserDB::getInstance()->getLocRecord(), ""); // the location's entry goes
}

TEST_F(LocationDBTest, RecordWithoutPointersReadsBack) {
    const PointerRecordData empty = task(5, {}, 2);
    locations->writeRecord(13, &empty);
    // The ";" after the type stays even with no pointers behind it, and the record still reads
    // back.
    EXPECT_EQ(recordOf(13), "1500;3600;5;2;5;@");
    const std::unique_ptr<PointerRecordData> read = locations->getRecord(13, 5);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->points.empty());
    EXPECT_EQ(read->stars, 2);
}

TEST_F(LocationDBTest, DamagedRecordTextsAreReadAroundNotPast) {
    // `types` lists the types expected in stored order, and its size is also the number of records
    // getAllRecord must return. `pointsOfFirst` is checked when there is at least one record.
    struct Case {
        const char* text;
        std::vector<PointerTaskType> types;
        size_t pointsOfFirst;
        const char* why;
    };
    // In the third text "1;2;3;4" has four fields and is dropped, while the record after "@"
    // survives. In the fourth, "3" has no comma and is dropped, but "1,20" is kept, which leaves
    // one pointer.
    const Case cases[] = {
        {"null", {}, 0, "null holds no records"},
        {" ", {}, 0, "a single space holds none"},
        {"1;2;3;4@1500;3600;5;0;6;3,0#@", {6}, 1, "a record under five fields is skipped"},
        {"1500;3600;5;0;6;3#1,20#@", {6}, 1, "a pointer without \",\" is skipped"},
        {"1500;3600;5;0;6;#,#@", {6}, 0, "pointers without numbers"},
        {"1500;3600;5;0;x;1,0#@", {0}, 1, "a type that is not a number reads as 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        setRecordText(std::string("13!") + c.text + "^");
        EXPECT_EQ(locations->getPointertaskTypeVec(13), c.types);
        const std::vector<std::unique_ptr<PointerRecordData>> all = locations->getAllRecord();
        // Has to stop the test on a mismatch, since the next check reads the first element.
        ASSERT_EQ(all.size(), c.types.size());
        if (!all.empty()) {
            EXPECT_EQ(all[0]->points.size(), c.pointsOfFirst);
        }
    }
    // Writing over "null" must replace that word; were the record appended to it, the text would
    // no longer start with the start time.
    setRecordText("13!null^");
    const PointerRecordData alone = task(5, {1});
    locations->writeRecord(13, &alone);
    EXPECT_EQ(recordOf(13), "1500;3600;5;0;5;1,0#@");
}

TEST_F(LocationDBTest, AllRecordsOfAllLocations) {
    // Location 13 holds two records, 16 holds one and the "null" of 22 adds none: 2 + 1 + 0 = 3,
    // in stored order.
    setRecordText("13!1;2;3;0;5;1,100#@1;2;3;0;3;@^16!9;9;9;1;2;2,50#@^22!null^");
    const std::vector<std::unique_ptr<PointerRecordData>> all = locations->getAllRecord();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->locationId, 13);
    EXPECT_EQ(all[0]->points[0]->progress, 100);
    EXPECT_EQ(all[1]->type, 3);
    EXPECT_EQ(all[2]->locationId, 16);
    EXPECT_EQ(all[2]->points[0]->sceneryId, 43);
}

TEST_F(LocationDBTest, TableLookups) {
    EXPECT_EQ(locations->getName(13), "Street");
    EXPECT_EQ(locations->getSceneryType(13), 3);
    EXPECT_EQ(locations->getSceneryId(16), 43);
    EXPECT_EQ(locations->getSceneryMusic(13), "day,rain");
    // A music text of one space counts as no music and reads as "null", the same answer a missing
    // row gives for its name.
    EXPECT_EQ(locations->getSceneryMusic(22), "null");
    EXPECT_EQ(locations->getSceneryData(13), "d13");
    EXPECT_EQ(locations->getPrice(22), 900);
    EXPECT_EQ(locations->getName(99), "null");
    EXPECT_EQ(locations->getSceneryType(99), 0);

    // The argument is a scenery type: 13 and 16 have type 3, and 22 with type 7 stays out.
    const std::vector<engine::RefPtr<LocationData>> rows = locations->getMoreLocation(3);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->getId(), 13);
    EXPECT_EQ(rows[0]->getRecord(), "r");
    // The listed objects do not carry the scenery id. The row holds 42, which getSceneryId
    // returns, but here the getter answers 0.
    EXPECT_EQ(rows[0]->getScenery_id(), 0);
    EXPECT_TRUE(locations->getMoreLocation(4).empty());
}

// The rows kept between look-ups must never outlive the content they were read from: each way a new content
// reaches the store is seen at the next look-up, after the old rows were read (and kept) first.
TEST_F(LocationDBTest, KeptRowsGiveWayToNewContent) {
    // The lambdas capture nothing, so the writable folder reaches them as an argument.
    struct Case {
        const char* change;
        std::function<void(const std::string& writable)> apply;
    };
    const Case cases[] = {
        {"a downloaded database of a new version taken into use",
         [](const std::string& writable) {
             // The new file is written before the version changes, so the first look-up under
             // version 2 already finds data_2.db3.
             ASSERT_TRUE(BaseDB::executeSql(writable + "data_2.db3", tableWith("Avenue", 77), nullptr));
             ResPathManager::getInstance()->setDBVersion("2");
         }},
        {"the database file replaced under the same name and opened again",
         [](const std::string& writable) {
             // The connection is closed before the file goes. An open one could keep reading the
             // deleted file on some systems and block the removal on others.
             BaseDB::getInstance()->closeDB_Main();
             ASSERT_TRUE(BaseDB::removeDatabase(writable + "data_1.db3"));
             ASSERT_TRUE(BaseDB::executeSql(writable + "data_1.db3", tableWith("Avenue", 77), nullptr));
         }},
        {"the row changed by another connection to the file",
         [](const std::string& writable) {
             // No call reaches the store in this case, so the look-up itself has to notice that
             // the file changed.
             ASSERT_TRUE(BaseDB::executeSql(writable + "data_1.db3",
                                            "UPDATE location SET name = 'Avenue', scenery_id = 77 WHERE id = 13;",
                                            nullptr));
         }},
        {"the row changed through the store",
         [](const std::string&) {
             // The update reports the number of rows it changed.
             EXPECT_EQ(
                 BaseDB::getInstance()->update("location", {{"name", "Avenue"}, {"scenery_id", "77"}}, {{"id", "13"}}),
                 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        // Each case may leave another version, another file or a changed row behind. Going back to
        // version 1 with both files removed gives each the same start: "Street" on scenery 42.
        ResPathManager::getInstance()->setDBVersion("1");
        BaseDB::getInstance()->closeDB_Main();
        ASSERT_TRUE(BaseDB::removeDatabase(writablePath() + "data_1.db3"));
        ASSERT_TRUE(BaseDB::removeDatabase(writablePath() + "data_2.db3"));
        ASSERT_TRUE(BaseDB::executeSql(writablePath() + "data_1.db3", tableWith("Street", 42), nullptr));
        // These reads fill the kept rows. Without them the checks after the change would pass even
        // if old rows were never given up.
        ASSERT_EQ(locations->getName(13), "Street");
        ASSERT_EQ(locations->getSceneryId(13), 42);

        c.apply(writablePath());

        EXPECT_EQ(locations->getName(13), "Avenue");
        EXPECT_EQ(locations->getSceneryId(13), 77);
        EXPECT_EQ(locations->getSceneryData(13), "d13");
    }
}

// A look-up that finds no database keeps nothing: the file that arrives later is read.
TEST_F(LocationDBTest, NoDatabaseYetThenItsDownload) {
    ResPathManager::getInstance()->setDBVersion("3");
    EXPECT_EQ(locations->getSceneryType(13), 0);
    // "error" says that there is no database to ask, while "null" further down says that the
    // database has no such row.
    EXPECT_EQ(locations->getName(13), "error");

    ASSERT_TRUE(BaseDB::executeSql(writablePath() + "data_3.db3", tableWith("Avenue", 77), nullptr));
    EXPECT_EQ(locations->getName(13), "Avenue");
    EXPECT_EQ(locations->getSceneryType(13), 3);
    EXPECT_EQ(locations->getName(99), "null");
}

} // namespace
