// Story progress: unlocked places, private car, homes, the rent step and the per-location records.

#include "src/store/GameStoryDB.h"

#include <set>
#include <string>
#include <vector>

#include "src/app/TimeManager.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/store/UserDB.h"
#include "tests/src/store/StoreFixture.h"

namespace {

// With the clock fixed here, the rent times can be compared to the second.
constexpr int kNow = 1800000000;

class GameStoryDBTest : public store_test::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        story = GameStoryDB::getInstance();
        TimeManager::getInstance()->setCurTime(kNow);
    }
    // Replaces the whole text of one record, so a case in a table does not inherit what the case
    // before it left.
    static void setRecord(_desDataType type, const std::string& value) {
        ManagerUserDataDes::getInstance()->alterUserDataDes(type, value);
    }
    static std::string unlocked() { return ManagerUserDataDes::getInstance()->getCityUnlockIds(); }
    static std::string locRecord() { return UserDB::getInstance()->getLocRecord(); }

    GameStoryDB* story = nullptr;
};

TEST_F(GameStoryDBTest, UnlockedPlacesStayAscendingWithoutDuplicates) {
    struct Case {
        const char* before;
        const char* added; // through addUnlockCitys
        const char* after;
    };
    // The saved text ends with a comma after the last id, but the input may leave it out. In the
    // second case the ids come as 16 and 13 and are saved in ascending order.
    const Case cases[] = {
        {"", "20", "20,"},
        {"", "16,x,13", "13,16,"}, // "x" reads as 0, which is ignored
        {"16,20,", "13", "13,16,20,"},
        {"13,", "13", "13,"},
        {"13,", "0", "13,"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " + " + c.added);
        setRecord(DesData_CityUnlock, c.before);
        story->addUnlockCitys(c.added);
        EXPECT_EQ(unlocked(), c.after);
    }
    // Place 0 is ignored here as well, so the set still holds just the 13 from the last case.
    story->addUnlockCity(0);
    EXPECT_EQ(story->getUnlockCity(), (std::set<int>{13}));
}

TEST_F(GameStoryDBTest, AnyPlaceOfTheTwentiesUnlocksTheTeens) {
    struct Case {
        const char* set;
        int id;
        bool want;
    };
    // Holding 20 opens 10 to 19 besides itself, but not 30. The rule needs a place of the
    // twenties: 16 opens only itself, not its neighbour 13.
    const Case cases[] = {
        {"", 13, false},    {"20,", 13, true},   {"20,", 10, true}, {"20,", 19, true},  {"20,", 20, true},
        {"20,", 30, false}, {"20,", -13, false}, {"16,", 16, true}, {"16,", 13, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.set) + " asks " + std::to_string(c.id));
        setRecord(DesData_CityUnlock, c.set);
        EXPECT_EQ(story->isUnlockCity(c.id), c.want);
    }
}

TEST_F(GameStoryDBTest, UnlockedRowsOfAScenery) {
    useDatabase("CREATE TABLE location (id INTEGER PRIMARY KEY, name TEXT, price INTEGER, unlock_lv INTEGER,"
                " scenery_type INTEGER, scenery_id INTEGER, record TEXT);"
                "INSERT INTO location VALUES (20, 'Harbour', 300, 4, 3, 40, 'r20'), (16, 'Park', 0, 1, 3, 41, ''),"
                " (13, 'Street', 0, 1, 3, 42, ''), (17, 'Cafe', 50, 2, 2, 43, '');");
    // Of these ids, 17 has another scenery type and 99 has no row. Place 13 has the right type and
    // would count as unlocked through 20, yet it is not listed: the rows follow the ids written in
    // the record, not isUnlockCity.
    setRecord(DesData_CityUnlock, "20,16,17,99,");
    const std::vector<engine::RefPtr<LocationData>> rows = story->getLocationDataes(3);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->getId(), 16); // in ascending id order
    EXPECT_EQ(rows[1]->getId(), 20);
    EXPECT_EQ(rows[1]->getName(), "Harbour");
    EXPECT_EQ(rows[1]->getPrice(), 300);
    EXPECT_EQ(rows[1]->getUnLockLevel(), 4);
    EXPECT_EQ(rows[1]->getScenery_type(), 3);
    EXPECT_EQ(rows[1]->getScenery_id(), 0); // not read
    EXPECT_EQ(rows[1]->getRecord(), "r20");
    EXPECT_TRUE(story->getLocationDataes(9).empty());
}

TEST_F(GameStoryDBTest, PrivateCarAndCarIds) {
    EXPECT_EQ(story->getPrivateCar(), 0);
    story->setPrivateCar(1001);
    EXPECT_EQ(story->getPrivateCar(), 1001);
    // Ids from 1000 up are cars and lower ones are skipped, with 999 and 1000 marking the
    // boundary. The order of the record is kept, not sorted.
    setRecord(DesData_AlreadyFitment, "3,1001,12,2000,999,1000");
    EXPECT_EQ(story->getPrivateCarIds(), (std::vector<int>{1001, 2000, 1000}));
}

TEST_F(GameStoryDBTest, AHomeUnlocksPlaceSixOfItsCity) {
    // The tens of the home id name the city, and its place 6 is unlocked: home 12 opens 16, home
    // 31 opens 36.
    story->addHome(12);
    EXPECT_EQ(ManagerUserDataDes::getInstance()->getAlreadyApartmentData(), "12,");
    EXPECT_EQ(unlocked(), "16,");
    // The unlock record is emptied first; otherwise a repeated unlock of 16 would go unnoticed.
    setRecord(DesData_CityUnlock, "");
    story->addHome(12); // held: nothing, not even the unlock
    EXPECT_EQ(unlocked(), "");
    story->addHome(31);
    EXPECT_EQ(story->getHomes(), (std::vector<int>{12, 31}));
    EXPECT_EQ(unlocked(), "36,");
    // Place 15 shares its ten with home 12. For 22 there is no home in the twenties, as the homes
    // are 12 and 31.
    EXPECT_TRUE(story->homeHavePayCity(15));
    EXPECT_FALSE(story->homeHavePayCity(22));
}

TEST_F(GameStoryDBTest, LandlordAndRentSteps) {
    // The step is 0 at the start, 3 once the first house is done, 1 while a rent time is set and
    // not yet passed, and 2 after it.
    EXPECT_EQ(story->getTalkToFirstLandlordType(), 0);
    story->completeFirstHouse();
    EXPECT_EQ(story->getTalkToFirstLandlordType(), 3);
    story->tomorrowPayRent();
    EXPECT_EQ(ManagerUserDataDes::getInstance()->getApartmentInfoData(), std::to_string(kNow + 60));
    EXPECT_EQ(story->getTalkToFirstLandlordType(), 1);
    // The new due time counts from the clock, not from the one already set: kNow + 240, not kNow +
    // 60 + 240.
    story->aWeekLaterPayRent();
    EXPECT_EQ(ManagerUserDataDes::getInstance()->getApartmentInfoData(), std::to_string(kNow + 240));

    setRecord(DesData_ApartmentInfo, std::to_string(kNow)); // due this second: not yet
    EXPECT_EQ(story->getTalkToFirstLandlordType(), 1);
    TimeManager::getInstance()->setCurTime(kNow + 1);
    EXPECT_EQ(story->getTalkToFirstLandlordType(), 2);
}

TEST_F(GameStoryDBTest, LocationRecordsKeepTheirPlaces) {
    struct Case {
        int id;
        const char* record;
        const char* after;
    };
    // An entry is the place id, '!', the record and a closing '^'. If the last case kept its
    // separators, "x^14!y" would be read back as an extra entry for place 14.
    const Case cases[] = {
        {13, "", "11!a^"},               // removed
        {11, "c", "11!c^13!b^"},         // replaced in place
        {16, "d", "11!a^13!b^16!d^"},    // appended
        {16, "", "11!a^13!b^"},          // absent and empty: unchanged
        {13, "x^14!y", "11!a^13!x14y^"}, // the entry separators never enter a record
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " <- " + c.record);
        // Each case starts from the same two entries, so the cases can be reordered or extended
        // freely.
        UserDB::getInstance()->setLocRecord("11!a^13!b^");
        story->setLocRecordById(c.id, c.record);
        EXPECT_EQ(locRecord(), c.after);
    }
    // One '^' and one '!' make the 2 in the log line.
    EXPECT_TRUE(log().contains("location 13: dropped 2 reserved characters"));

    UserDB::getInstance()->setLocRecord("11!a^13!^");
    EXPECT_EQ(story->getLocRecordById(11), "a");
    EXPECT_EQ(story->getLocRecordById(13), ""); // no record part
    EXPECT_EQ(story->getLocRecordById(14), "");
    // The raw entries come back with their ids but without the closing '^', and an entry with
    // nothing after '!' is listed too.
    EXPECT_EQ(story->getLocRecordVec(), (std::vector<std::string>{"11!a", "13!"}));
    story->setLocRecordById(11, "");
    // Place 13 already has nothing after its '!', but setting an empty record still removes its
    // entry, so no leftover separators remain.
    story->setLocRecordById(13, "");
    EXPECT_EQ(locRecord(), "");
}

} // namespace
