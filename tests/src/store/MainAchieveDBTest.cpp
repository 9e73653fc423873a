/*
 * Checks how achievements are listed and how they grow. The list joins rows of the achievements
 * table with the records of the login reply, and a formula in each record gives the target for the
 * next level. growAchieve adds a gain, raises levels while the target is met and spreads the
 * result: into the list entry, the LoginDB record marked for upload, the reward totals, the queue
 * in GameManager and the user's medals. The list is built on first use, so a test sets its records
 * before touching it.
 */
#include "src/store/MainAchieveDB.h"

#include <string>
#include <vector>

#include "proto/base.data.pb.h"
#include "proto/game.pb.h"
#include "src/app/GameManager.h"
#include "src/store/LoginDB.h"
#include "src/store/UserDB.h"
#include "tests/src/store/StoreFixture.h"

namespace {

using store_test::StoreTest;

// One server record in short form. `func` is the target formula: `a` stands for the next level and
// `b` is 2 in the cases traced here, so "a*b" at level 0 gives 1 * 2 = 2.
struct Record {
    int id;
    int level;
    int progress;
    const char* func;
};

class MainAchieveDBTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // Rows 1..6 carry the ids 1..6, row 7 the id 70; medal 3 is earned by a level of achievement 1.
        useDatabase("CREATE TABLE achievements (id INTEGER PRIMARY KEY, name TEXT, rule TEXT);"
                    "INSERT INTO achievements VALUES (1, 'One', 'Do one'), (2, 'Two', 'Do two'), (3, 'Three', ''),"
                    " (4, 'Four', ''), (5, 'Five', ''), (6, 'Six', ''), (70, 'Seventy', '');"
                    "CREATE TABLE medal (id INTEGER PRIMARY KEY, medal_type INTEGER, medal_id INTEGER, lv INTEGER,"
                    " name TEXT, content TEXT);"
                    "INSERT INTO medal VALUES (3, 5, 1, 1, 'Achiever', '');");
    }

    // Loads the records through a login reply, as the cache would get them. A list already built
    // does not pick them up until clearData drops it.
    void useRecords(const std::vector<Record>& records) {
        protodata::LoginResponse reply;
        for (const Record& r : records) {
            protodata::AchieveData* record = reply.add_achievedata();
            record->set_achieveid(r.id);
            record->set_level(r.level);
            record->set_progress(r.progress);
            record->set_achievefunc(r.func);
        }
        LoginDB::getInstance()->initData(&reply);
    }

    // Finds a list entry by row id, or gives null. The entry belongs to MainAchieveDB and goes
    // with clearData, so tests fetch it again instead of keeping it.
    static MainAchieveData* entry(int id) {
        for (MainAchieveData* e : MainAchieveDB::getInstance()->getAchieveData()) {
            if (e->getid() == id)
                return e;
        }
        return nullptr;
    }

    // Ids of the records marked for upload. Reading them does not count as sending them.
    static std::vector<int> pendingIds() {
        std::vector<int> out;
        for (const protodata::AchieveData* record : LoginDB::getInstance()->getAchieveUpdate())
            out.push_back(record->achieveid());
        return out;
    }

    // The queue that growAchieve fills with progress entries and medal announcements, oldest at
    // the front.
    static std::deque<std::shared_ptr<ProData>>& strip() { return GameManager::getInstance()->getproDataQue(); }
};

TEST_F(MainAchieveDBTest, TheListTakesTargetAndRewardsFromTheFormula) {
    useRecords({{1, 0, 1, "a*b"}, {2, 3, 4, "a*b"}});
    const MainAchieveData* one = entry(1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->getname(), "One");
    EXPECT_EQ(one->getrule(), "Do one");
    EXPECT_EQ(one->getleve(), 0);
    EXPECT_EQ(one->getprogress(), 1);
    EXPECT_EQ(one->gettotal(), 2);
    // The rewards follow the target of 2: ten times as much coin, the same in exp and half in
    // stamina. The last value is the current level, here 0.
    EXPECT_EQ(one->getreward_coin(), 20);
    EXPECT_EQ(one->getreward_exp(), 2);
    EXPECT_EQ(one->getreward_stamina(), 1);
    EXPECT_EQ(one->getreward_kv(), 0);
    const MainAchieveData* two = entry(2);
    // Level 3 aims at level 4, so the target is 4 * 2 = 8, with 80 coins and 4 stamina to match.
    EXPECT_EQ(two->gettotal(), 8);
    EXPECT_EQ(two->getreward_coin(), 80);
    EXPECT_EQ(two->getreward_stamina(), 4);
    EXPECT_EQ(two->getreward_kv(), 3);
    // Reading the list marks nothing for upload.
    EXPECT_TRUE(pendingIds().empty());
}

TEST_F(MainAchieveDBTest, RowsPairWithRecordsByPosition) {
    // The seventh row (id 70) takes record 7; a row without a record shows level 0.
    useRecords({{7, 2, 5, "a*b"}});
    EXPECT_EQ(entry(70)->getleve(), 2);
    EXPECT_EQ(entry(70)->getprogress(), 5);
    EXPECT_EQ(entry(1)->getleve(), 0);
    // Without a record there is no formula, so the target is 0. The row is still listed.
    EXPECT_EQ(entry(1)->gettotal(), 0);
    EXPECT_EQ(MainAchieveDB::getInstance()->getAchieveData().size(), 7u);
}

TEST_F(MainAchieveDBTest, ProgressBelowTheTargetQueuesItsPercent) {
    useRecords({{1, 0, 0, "a*b"}});
    MainAchieveDB::getInstance()->growAchieve(1, 1);
    EXPECT_EQ(entry(1)->getprogress(), 1);
    // The server record changes together with the list entry, which is why the id is pending
    // below.
    EXPECT_EQ(LoginDB::getInstance()->getAchieveById(1, false)->progress(), 1);
    EXPECT_EQ(pendingIds(), (std::vector<int>{1}));
    ASSERT_EQ(strip().size(), 1u);
    EXPECT_EQ(strip().front()->title, "One");
    EXPECT_EQ(strip().front()->content, "");
    // Progress 1 of target 2 is 50 percent.
    EXPECT_EQ(strip().front()->progress, 50);
    EXPECT_EQ(strip().front()->proType, 1);
    EXPECT_TRUE(UserDB::getInstance()->getMedals()->empty());
}

TEST_F(MainAchieveDBTest, ReachingTheTargetExactlyRaisesOneLevel) {
    useRecords({{1, 0, 0, "a*b"}});
    MainAchieveDB* achievements = MainAchieveDB::getInstance();
    // The gain equals the target, which is enough: 2 - 2 = 0 stays as progress, and the next
    // target of 4 is not met.
    achievements->growAchieve(1, 2);
    EXPECT_EQ(entry(1)->getleve(), 1);
    EXPECT_EQ(entry(1)->getprogress(), 0);
    const protodata::AchieveData* record = LoginDB::getInstance()->getAchieveById(1, false);
    EXPECT_EQ(record->level(), 1);
    EXPECT_EQ(record->progress(), 0);
    EXPECT_EQ(pendingIds(), (std::vector<int>{1}));
    // The finished entry, then the announcement of the medal of kind 5 for achievement 1.
    ASSERT_EQ(strip().size(), 2u);
    EXPECT_EQ(strip().front()->progress, 100);
    EXPECT_EQ(strip().front()->proType, 1);
    // The announcement carries the medal row's own id, 3, and not the achievement id stored in its
    // medal_id column.
    EXPECT_EQ(strip().back()->medalId, 3);
    const RewardData& reward = achievements->getRewardData();
    EXPECT_EQ(reward.money, 20);
    EXPECT_EQ(reward.exp, 2);
    EXPECT_EQ(reward.stamina, 1);
    EXPECT_EQ(reward.kValue, 1);
    // The same reward is handed to GameManager as well.
    ASSERT_NE(GameManager::getInstance()->getproReward(), nullptr);
    EXPECT_EQ(GameManager::getInstance()->getproReward()->money, 20);
    EXPECT_EQ(*UserDB::getInstance()->getMedals(), (std::vector<int>{3}));
    // Target and rewards keep the values of the level the list was built at.
    EXPECT_EQ(entry(1)->gettotal(), 2);
}

TEST_F(MainAchieveDBTest, AGainAcrossSeveralTargets) {
    // Level 0, gain 7 with the targets 2, 4, 6 of levels 1, 2, 3:
    //   pass 2: rewards of level 1 (20, 2, 1, 1); left = 7 - 2 = 5; next target 4
    //   pass 4: rewards of level 2 (40, 4, 2, 2); left = 7 - 4 = 3; next target 6
    //   3 < 6: stop at level 2 with progress 3 (the sum minus the last target, as the server counts).
    useRecords({{1, 0, 0, "a*b"}});
    MainAchieveDB* achievements = MainAchieveDB::getInstance();
    achievements->growAchieve(1, 7);
    EXPECT_EQ(entry(1)->getleve(), 2);
    EXPECT_EQ(entry(1)->getprogress(), 3);
    EXPECT_EQ(LoginDB::getInstance()->getAchieveById(1, false)->level(), 2);
    const RewardData& reward = achievements->getRewardData();
    // Rewards add up over both passes: 20 + 40 coins, 2 + 4 exp, 1 + 2 stamina and 1 + 2 of the
    // last value.
    EXPECT_EQ(reward.money, 60);
    EXPECT_EQ(reward.exp, 6);
    EXPECT_EQ(reward.stamina, 3);
    EXPECT_EQ(reward.kValue, 3);
}

TEST_F(MainAchieveDBTest, LevelUpRunsAreBounded) {
    // "0*a+b" gives the target 2 at every level, so the gain alone would pass it endlessly. From
    // -5 ten passes end at level 5, and each leaves 1000 - 2. With "a*b" at level 5 the target is
    // 6 * 2 = 12. At the largest int the level stays and 5 - 2 = 3 remains.
    const struct {
        Record record;
        int gain;
        int level;
        int progress;
        const char* why;
    } cases[] = {
        {{1, 5, 0, "a*b"}, 1000, 6, 1000 - 12, "stored level 5: one pass reaches 5 + 6, the rest stays progress"},
        {{1, -5, 0, "0*a+b"}, 1000, 5, 1000 - 2, "a negative stored level stops after ten passes"},
        {{1, 2147483647, 0, "0*a+b"}, 5, 2147483647, 3, "the top level does not wrap"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The list has to go before new records are loaded, or the entry of the previous case
        // would be grown again.
        MainAchieveDB::getInstance()->clearData();
        useRecords({c.record});
        MainAchieveDB::getInstance()->growAchieve(1, c.gain);
        EXPECT_EQ(entry(1)->getleve(), c.level);
        EXPECT_EQ(entry(1)->getprogress(), c.progress);
    }
}

TEST_F(MainAchieveDBTest, NothingGrowsWithoutAPositiveTargetOrARecord) {
    const struct {
        int id;
        const char* why;
    } cases[] = {
        {1, "the formula gives the target 0"}, {2, "the formula gives a negative target"},
        {3, "the formula does not parse"},     {4, "no server record for the row"},
        {99, "no row with that id"},
    };
    // At level 0 the formulas give 0, -2 and no value at all. Row 4 exists in the table but gets
    // no record here.
    useRecords({{1, 0, 0, "a*b*0"}, {2, 0, 0, "0-a*b"}, {3, 0, 0, "a*("}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        MainAchieveDB::getInstance()->growAchieve(c.id, 5);
        // No entry exists for id 99, so its level and progress are not checked.
        if (MainAchieveData* e = entry(c.id)) {
            EXPECT_EQ(e->getleve(), 0);
            EXPECT_EQ(e->getprogress(), 0);
        }
        // Nothing is reset between the cases, so these checks also cover what earlier cases might
        // have left.
        EXPECT_TRUE(pendingIds().empty());
        EXPECT_TRUE(strip().empty());
        EXPECT_TRUE(UserDB::getInstance()->getMedals()->empty());
    }
}

TEST_F(MainAchieveDBTest, PurchaseTypesGrowTheirAchievements) {
    // The target is 1 * 2 * 10 = 20, so the small gains below just add up and no level changes.
    useRecords({{4, 0, 0, "a*b*10"}, {5, 0, 0, "a*b*10"}, {6, 0, 0, "a*b*10"}});
    MainAchieveDB* achievements = MainAchieveDB::getInstance();
    achievements->growAchieve(AchieveType_Kind2, 3);
    EXPECT_EQ(entry(4)->getprogress(), 3);
    EXPECT_EQ(entry(5)->getprogress(), 0);
    // Achievement 6 grows with either purchase type, while 4 belongs to Kind2 and 5 to Kind1. It
    // therefore reaches 3 + 2 = 5.
    EXPECT_EQ(entry(6)->getprogress(), 3);
    achievements->growAchieve(AchieveType_Kind1, 2);
    EXPECT_EQ(entry(5)->getprogress(), 2);
    EXPECT_EQ(entry(6)->getprogress(), 5);
    // The cast keeps the argument a purchase type, where a plain 2 would name achievement 2.
    // Neither 4 nor 6 grows for this value.
    achievements->growAchieve(static_cast<AchieveType>(2), 3);
    EXPECT_EQ(entry(4)->getprogress(), 3);
    EXPECT_EQ(entry(6)->getprogress(), 5);
}

TEST_F(MainAchieveDBTest, ClearDataDropsTheListAndZeroesTheReward) {
    useRecords({{1, 0, 0, "a*b"}});
    MainAchieveDB* achievements = MainAchieveDB::getInstance();
    achievements->growAchieve(1, 2);
    achievements->clearData();
    EXPECT_EQ(achievements->getRewardData().money, 0);
    // Built again from the (changed) server record on the next use.
    EXPECT_EQ(entry(1)->getleve(), 1);
}

} // namespace
