/*
 * Runs the star ranking against a real table, a scripted random generator and a set clock, then
 * compares the table, the settings and the list in memory. The first getInstance call already
 * loads the ranking and, on a new local day, drifts the fans, so the table, draws, characters and
 * player's fans must be in place before it. The drifted rows are written back by a worker; until
 * landRewrite has run, the table still holds the old rows while the ranking object knows the new
 * ones. Later loads go through initSqlTopStarsDB or UserDB::setFans. The fan level tests at the
 * end need level rules but no table.
 */
#include "src/store/TopStarsDB.h"

#include <string>
#include <vector>

#include "engine/base/Random.h"
#include "engine/base/WallClock.h"
#include "engine/store/KeyValueStore.h"
#include "proto/base.data.pb.h"
#include "src/app/TimeManager.h"
#include "src/store/LoginDB.h"
#include "src/store/UserDB.h"
#include "tests/src/store/StoreFixture.h"

namespace {

using store_test::StoreTest;

// 2026-03-01 20:00 UTC: already 2 March at +8 h, so the date below is local time.
constexpr int64_t kEvening = 1772395200;
constexpr int kZone = 8 * 3600;
constexpr int kLocalDay = 20260302;

// lrand48 values that give the drift d = r mod 10 - 5.
constexpr long kMinus5 = 0;
// The last digit of a draw decides: 3 gives 3 - 5 = -2, a change of -2 percent, so 996 fans become
// 976.
constexpr long kMinus2 = 3;
constexpr long kZero = 5;
constexpr long kPlus2 = 7;
constexpr long kPlus4 = 9;

// One row to insert. The id matters to the drift: stars up to 31 never lose fans. A relationId of
// 0 stands for no character; another value ties the star to the character with that uid, if one is
// registered.
struct Star {
    int id;
    const char* name;
    int fans;
    int preRank;
    int relationId;
};

// Builds the script that creates and fills the table, rows in the order given. Names go into the
// SQL unescaped, so they must not contain an apostrophe. The relation id is a number in Star but a
// quoted text in the table.
std::string tableSql(const std::vector<Star>& stars) {
    std::string sql = "CREATE TABLE top_stars (id INTEGER, name TEXT, fans INTEGER, pre_rank INTEGER, sex INTEGER,"
                      " clouthes TEXT, relation_id TEXT);";
    for (const Star& s : stars) {
        sql += "INSERT INTO top_stars VALUES (" + std::to_string(s.id) + ", '" + s.name + "', " +
               std::to_string(s.fans) + ", " + std::to_string(s.preRank) + ", 1, '1,2', '" +
               std::to_string(s.relationId) + "');";
    }
    return sql;
}

// Reads the stored setting itself, past TopStarsDB. The default of -1 shows a key that was never
// written, which 0 could not, since 0 is a valid place.
int settingsInt(int key) {
    return engine::KeyValueStore::getInstance()->getInt("usekey" + std::to_string(key), -1);
}

class TopStarsDBTest : public StoreTest {
protected:
    // Zone and time are set before a test can touch TopStarsDB, because its first load derives the
    // day from them and stores it.
    void SetUp() override {
        StoreTest::SetUp();
        engine::WallClock::setZoneOffset(kZone);
        TimeManager::getInstance()->setCurTime(static_cast<double>(kEvening));
        UserDB::getInstance()->getUserData()->setname("Me");
        UserDB::getInstance()->getUserData()->setclothes("9,9");
    }

    // Changes the player's record without reloading the ranking, unlike UserDB::setFans, so it
    // belongs before the load that should see it.
    void playerFans(int fans) { UserDB::getInstance()->getUserData()->setFans(fans); }

    // The ranking's rewrite runs on a worker and lands on the engine thread.
    void landRewrite() {
        // The order matters: a worker must have finished before its result can be waiting in the
        // queue. Draining first could find nothing and leave the rewrite pending. A failed
        // assertion here leaves this helper but not the calling test.
        ASSERT_TRUE(joinWorkers());
        drainQueue();
        EXPECT_FALSE(TopStarsDB::getInstance()->rewritePending());
    }

    // Adding a record can move the earlier ones in memory, so the pointer list is rebuilt from the
    // first record each time instead of being extended.
    void addNpc(int uid, int fans) {
        protodata::PlayerDataPro npc;
        npc.set_uid(uid);
        npc.set_fans(fans);
        npcs.push_back(npc);
        std::vector<protodata::PlayerDataPro*> list;
        for (protodata::PlayerDataPro& record : npcs)
            list.push_back(&record);
        LoginDB::getInstance()->setNPCDataProVec(list);
    }

    // Numbers the rules from 1 in the order given; getFansLvValue returns these ids, which leaves
    // 0 free to mean that no level matched. The bounds are given in rising order.
    void useRules(const std::vector<std::pair<const char*, int>>& rules) {
        std::vector<protodata::FansLevelRuleDataPro> records;
        int id = 0;
        for (const auto& [name, bound] : rules) {
            protodata::FansLevelRuleDataPro rule;
            rule.set_id(++id);
            rule.set_rule(name);
            rule.set_fansdata(bound);
            records.push_back(rule);
        }
        std::vector<protodata::FansLevelRuleDataPro*> list;
        for (protodata::FansLevelRuleDataPro& rule : records)
            list.push_back(&rule);
        LoginDB::getInstance()->setlevelRuleDataVec(list);
    }

    // id -> (fans, pre_rank) as the table holds them now.
    std::map<int, std::pair<int, int>> table() {
        // Keyed by id, so comparisons ignore the row order; tests about order use ranking()
        // instead.
        std::map<int, std::pair<int, int>> out;
        for (const BaseDB::Row& row : BaseDB::getInstance()->getMore("top_stars", {}))
            out[BaseDB::intOf(row, "id")] = {BaseDB::intOf(row, "fans"), BaseDB::intOf(row, "pre_rank")};
        return out;
    }

    // (id, pre_rank) of the ranking in memory, best first.
    static std::vector<std::pair<int, int>> ranking() {
        // The pre_rank in memory is the stored place minus the current index, so a positive number
        // means places gained. A star stored with 9 that stands at index 1 shows 8.
        std::vector<std::pair<int, int>> out;
        for (const auto& star : TopStarsDB::getInstance()->getTopstarsData())
            out.emplace_back(star->getid(), star->getpre_rank());
        return out;
    }

    std::vector<protodata::PlayerDataPro> npcs;
};

TEST_F(TopStarsDBTest, TheFirstLoadOfADayDriftsRewritesAndPlacesThePlayer) {
    // Stored places count stars only, while indexes in memory include the player. Grow is stored
    // as 2 but stands at index 4 after the drift, which gives -2.
    useDatabase(
        tableSql({{40, "Far", 1000, 9, 0}, {5, "Kept", 800, 9, 0}, {41, "Grow", 500, 9, 0}, {42, "Npc", 300, 9, 901}}));
    addNpc(901, 980);
    playerFans(600);
    // Draws in fans order: Far +4, Kept -5 (kept), Grow -5, Npc +4 (the character's fans instead).
    engine::Random::scriptLrand48({kPlus4, kMinus5, kMinus5, kPlus4});
    TopStarsDB* stars = TopStarsDB::getInstance();
    // Until the rewrite lands, yesterday's list with the player placed by the fans before the drift.
    EXPECT_TRUE(stars->rewritePending());
    EXPECT_EQ(ranking(), (std::vector<std::pair<int, int>>{{40, 9}, {5, 8}, {0, 0}, {41, 6}, {42, 5}}));
    landRewrite();

    EXPECT_EQ(stars->getWriteResult(), 0);
    // The table holds the drifted fans and each star's place before the drift.
    EXPECT_EQ(table(),
              (std::map<int, std::pair<int, int>>{{40, {1040, 0}}, {5, {800, 1}}, {41, {475, 2}}, {42, {980, 3}}}));
    EXPECT_EQ(settingsInt(TopStarsDB::kDateKey), kLocalDay);
    // The place has to be stored because the drifted table no longer tells where the player stood;
    // later loads on the same day compare against it.
    EXPECT_EQ(settingsInt(TopStarsDB::kPlaceKey), 2); // two stars had more than 600 before the drift
    EXPECT_EQ(engine::Random::lastSrand48Seed(), engine::WallClock::seconds());
    // In memory, places gained: Npc went from 3 to 1; the player (id 0) from 2 to 3.
    EXPECT_EQ(ranking(), (std::vector<std::pair<int, int>>{{40, 0}, {42, 2}, {5, -1}, {0, -1}, {41, -2}}));
    const auto player = stars->getTopstarsData()[3];
    EXPECT_EQ(player->getname(), "Me");
    EXPECT_EQ(player->getclouthes(), "9,9");
    EXPECT_EQ(player->getfans(), 600);
    EXPECT_TRUE(player->getsex());
}

TEST_F(TopStarsDBTest, OneDriftPerCalendarDay) {
    useDatabase(tableSql({{40, "Far", 1000, 0, 0}, {41, "Near", 900, 1, 0}}));
    engine::Random::scriptLrand48({kPlus4, kPlus4});
    TopStarsDB* stars = TopStarsDB::getInstance();
    landRewrite();
    const auto drifted = table();
    EXPECT_EQ(drifted.at(40).first, 1040);

    // Later that day, and after the settings went through a restart: the player is placed, nothing drifts.
    engine::KeyValueStore::getInstance()->simulateRestart();
    // This is 07:00 on 2 March local time, still the day stored by the first load.
    TimeManager::getInstance()->setCurTime(static_cast<double>(kEvening + 3 * 3600));
    stars->initSqlTopStarsDB();
    EXPECT_FALSE(stars->rewritePending());
    EXPECT_EQ(table(), drifted);
    // Two stars and the player: the reload builds the list anew and does not add the player a
    // second time.
    EXPECT_EQ(stars->getTopstarsData().size(), 3u);

    // The next local day drifts again.
    TimeManager::getInstance()->setCurTime(static_cast<double>(kEvening + 21 * 3600));
    // The clock now stands at 01:00 on 3 March local time. The drift starts from the stored result
    // of the day before: 1040 less 5 percent is 988.
    engine::Random::scriptLrand48({kMinus5, kMinus5});
    stars->initSqlTopStarsDB();
    landRewrite();
    EXPECT_EQ(settingsInt(TopStarsDB::kDateKey), 20260303);
    EXPECT_EQ(table().at(40).first, 988);
}

// Draws are handed out in falling order of fans, so the cases are listed that way, with no two
// equal; a new case must keep this order or the draws shift to other stars.
TEST_F(TopStarsDBTest, DriftArithmetic) {
    const struct {
        Star star;
        long draw;
        int fans;
        const char* why;
    } cases[] = {
        {{60, "Top", 2100000000, 0, 0}, kPlus4, 2147483647, "a rise past the 32-bit range stays at its top"},
        {{50, "Huge", 2000000000, 0, 0}, kPlus4, 2080000000, "fans x d is taken in 64 bits"},
        {{40, "Falls", 1000, 0, 0}, kMinus5, 950, "a star past id 31 loses up to 5 percent"},
        {{41, "Cut", 999, 0, 0}, kPlus4, 1038, "the whole part of 1038.96"},
        {{5, "Kept", 998, 0, 0}, kMinus5, 998, "stars up to id 31 never lose fans"},
        {{31, "Last", 997, 0, 0}, kMinus2, 997, "id 31 is the last kept one"},
        {{32, "First", 996, 0, 0}, kMinus2, 976, "id 32 may lose"},
        {{6, "Gains", 995, 0, 0}, kPlus2, 1014, "kept stars still gain"},
        {{42, "Npc", 10, 0, 901}, kZero, 3, "a non-player star takes the character's fans whatever the draw"},
        {{43, "Lone", 9, 0, 902}, kZero, 9, "a relation id without a character drifts like any star"},
    };
    std::vector<Star> rows;
    std::vector<long> draws;
    for (const auto& c : cases) {
        rows.push_back(c.star);
        draws.push_back(c.draw);
    }
    useDatabase(tableSql(rows));
    addNpc(901, 3);
    engine::Random::scriptLrand48(draws);
    TopStarsDB::getInstance();
    landRewrite();
    const auto after = table();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(after.at(c.star.id).first, c.fans);
    }
}

TEST_F(TopStarsDBTest, AFailedRewriteKeepsTheTableAndStillPlacesThePlayer) {
    // The trigger is created after the rows are in, so the set-up passes and only the rewrite is
    // refused, at star 41. Star 40 keeping 1000 fans rather than 1040 shows that the rewrite is
    // undone as a whole.
    useDatabase(tableSql({{40, "Far", 1000, 4, 0}, {41, "Near", 900, 5, 0}}) +
                "CREATE TRIGGER refuse BEFORE INSERT ON top_stars WHEN NEW.id = 41"
                " BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    playerFans(950);
    engine::Random::scriptLrand48({kPlus4, kPlus4});
    TopStarsDB* stars = TopStarsDB::getInstance();
    landRewrite();
    EXPECT_NE(stars->getWriteResult(), 0);
    EXPECT_EQ(table(), (std::map<int, std::pair<int, int>>{{40, {1000, 4}}, {41, {900, 5}}}));
    // The kept list, with the player between the two (place before the drift: 1).
    EXPECT_EQ(ranking(), (std::vector<std::pair<int, int>>{{40, 4}, {0, 0}, {41, 3}}));
    // The day counts as drifted: no second attempt today.
    EXPECT_EQ(settingsInt(TopStarsDB::kDateKey), kLocalDay);
}

TEST_F(TopStarsDBTest, EqualFansArePlacedAfterTheStarButRankedBefore) {
    useDatabase(tableSql({{40, "Far", 1000, 0, 0}, {41, "Same", 800, 1, 0}, {42, "Low", 700, 2, 0}}));
    engine::Random::scriptLrand48({kZero, kZero, kZero});
    playerFans(800);
    TopStarsDB* stars = TopStarsDB::getInstance();
    landRewrite();
    std::vector<int> order;
    for (const auto& star : stars->getTopstarsData())
        order.push_back(star->getid());
    EXPECT_EQ(order, (std::vector<int>{40, 41, 0, 42}));
    // One star has more than 800 fans, which makes the player second, although the equal star
    // stands ahead in the list.
    EXPECT_EQ(stars->getRank(stars->getTopstarsData()), 2);
}

TEST_F(TopStarsDBTest, SetFansStoresBeforeTheRankingReloads) {
    useDatabase(tableSql({{40, "Far", 1000, 0, 0}, {41, "Near", 900, 1, 0}}));
    engine::Random::scriptLrand48({kZero, kZero});
    playerFans(100);
    TopStarsDB::getInstance();
    landRewrite();
    const TopStarsDB::Stars before = TopStarsDB::getInstance()->getTopstarsData();

    // The new fans must be stored before the reload reads them; otherwise the player would still
    // be placed last with 100.
    UserDB::getInstance()->setFans(2000);
    const TopStarsDB::Stars after = TopStarsDB::getInstance()->getTopstarsData();
    ASSERT_EQ(after.size(), 3u);
    EXPECT_EQ(after[0]->getid(), 0);
    EXPECT_EQ(after[0]->getfans(), 2000);
    // Records of the earlier load stay valid for whoever holds them.
    ASSERT_EQ(before.size(), 3u);
    EXPECT_EQ(before[2]->getid(), 0);
    EXPECT_EQ(before[2]->getfans(), 100);
}

TEST_F(TopStarsDBTest, StarByName) {
    // No character 901 is registered here, so the star keeps its own fans, and a zero drift leaves
    // them at 300.
    useDatabase(tableSql({{42, "Npc", 300, 7, 901}}));
    engine::Random::scriptLrand48({kZero});
    TopStarsDB::getInstance();
    landRewrite();
    std::unique_ptr<TopStarsData> star = TopStarsDB::getInstance()->getStarDataByName("Npc");
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->getid(), 42);
    EXPECT_EQ(star->getfans(), 300);
    EXPECT_EQ(star->getpre_rank(), 0); // rewritten by the drift: its place
    // The row was created with relation id 901, but the record returned by name carries 0.
    EXPECT_EQ(star->getrelation_id(), 0);
    EXPECT_EQ(TopStarsDB::getInstance()->getStarDataByName("Nobody"), nullptr);
}

TEST_F(TopStarsDBTest, WhileTheRewriteIsOnItsWayTheNewRowsAreReadFromMemory) {
    useDatabase(tableSql({{40, "Far", 1000, 7, 0}, {41, "Near", 900, 8, 0}, {42, "Low", 100, 9, 0}}));
    engine::Random::scriptLrand48({kMinus5, kPlus4, kPlus4});
    playerFans(500);
    TopStarsDB* stars = TopStarsDB::getInstance();
    ASSERT_TRUE(stars->rewritePending());
    // Far 950, Near 936, Low 104: the look-up by name and a reload see the drifted rows, not the table.
    std::unique_ptr<TopStarsData> near = stars->getStarDataByName("Near");
    ASSERT_NE(near, nullptr);
    EXPECT_EQ(near->getfans(), 936);
    EXPECT_EQ(near->getpre_rank(), 1);
    stars->initSqlTopStarsDB();
    EXPECT_EQ(ranking(), (std::vector<std::pair<int, int>>{{40, 0}, {41, 0}, {0, 0}, {42, -1}}));

    // The next day drifts again from those rows, before the first rewrite has landed; the rewrites land in order.
    TimeManager::getInstance()->setCurTime(static_cast<double>(kEvening + 21 * 3600));
    engine::Random::scriptLrand48({kZero, kMinus5, kPlus4});
    stars->initSqlTopStarsDB();
    landRewrite();
    EXPECT_EQ(stars->getWriteResult(), 0);
    // Both drifts are in the table: Near went from 900 to 936 and then, less 5 percent, to 889.2,
    // cut to 889. Starting again from the table's 900 would have given 855.
    EXPECT_EQ(table(), (std::map<int, std::pair<int, int>>{{40, {950, 0}}, {41, {889, 1}}, {42, {108, 2}}}));
    EXPECT_EQ(ranking(), (std::vector<std::pair<int, int>>{{40, 0}, {41, 0}, {0, 0}, {42, -1}}));
}

// By name, the first in table order (the drift writes the stars in their old places), before and after the landing.
TEST_F(TopStarsDBTest, StarByNameTakesTheFirstInTableOrder) {
    useDatabase(tableSql({{40, "Twin", 1000, 0, 0}, {41, "Twin", 990, 1, 0}}));
    engine::Random::scriptLrand48({kMinus5, kPlus4}); // 950 and 1029: the second now ranks first
    TopStarsDB* stars = TopStarsDB::getInstance();
    ASSERT_TRUE(stars->rewritePending());
    ASSERT_NE(stars->getStarDataByName("Twin"), nullptr);
    // The look-up does not follow the ranking: the second twin leads with 1029 fans, yet the first
    // row still answers to the name.
    EXPECT_EQ(stars->getStarDataByName("Twin")->getid(), 40);
    landRewrite();
    ASSERT_NE(stars->getStarDataByName("Twin"), nullptr);
    EXPECT_EQ(stars->getStarDataByName("Twin")->getid(), 40);
    EXPECT_EQ(stars->getTopstarsData().front()->getid(), 41);
}

TEST_F(TopStarsDBTest, FanLevels) {
    // The levels run up to and including their bound: F to 100, E from 101 to 500, D from 501 on.
    // For 101 fans the ratio is 101 / 500, or 20.2 percent.
    useRules({{"F", 100}, {"E", 500}, {"D", 1000}});
    TopStarsDB* stars = TopStarsDB::getInstance();
    const struct {
        int fans;
        const char* level;
        int id;
        float ratio;
        const char* why;
    } cases[] = {
        {100, "F", 1, 100.0f, "the first bound is in the first level"},
        {0, "F", 1, 0.0f, "no fans"},
        {101, "E", 2, 20.2f, "the share of the level's bound, not of its span"},
        {1000, "D", 3, 100.0f, "the last level has no upper bound"},
        {5000, "D", 3, 100.0f, "far past the last bound"},
        {-1, "F", 0, 0.0f, "negative fans match no level"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(stars->getFansLv(c.fans), c.level);
        EXPECT_EQ(stars->getFansLvValue(c.fans), c.id);
        EXPECT_FLOAT_EQ(stars->getFansRatio(c.fans), c.ratio);
    }
    // The name selects a rule by its position, F the first, E the second, D the third, and the
    // result is that rule's own bound.
    EXPECT_EQ(stars->getNextFans("F"), 100);
    EXPECT_EQ(stars->getNextFans("D"), 1000);
    EXPECT_EQ(stars->getNextFans("C"), 0);   // no fourth rule
    EXPECT_EQ(stars->getNextFans("SSS"), 0); // fewer than nine rules
    EXPECT_EQ(stars->getNextFans("Z"), 100); // another name counts as "F"
}

TEST_F(TopStarsDBTest, NoRulesGiveTheDefaults) {
    TopStarsDB* stars = TopStarsDB::getInstance();
    EXPECT_EQ(stars->getFansLv(50), "F");
    // The name alone cannot tell a missing level from the first one, since both read "F"; the id
    // of 0 can.
    EXPECT_EQ(stars->getFansLvValue(50), 0);
    EXPECT_FLOAT_EQ(stars->getFansRatio(50), 0.0f);
    EXPECT_EQ(stars->getNextFans("E"), 0);
    EXPECT_TRUE(log().contains("----TopStarsDB::getNextFans---not find fansLvRule"));
}

// A single rule is both first and last, and here its bound still counts: 101 fans match nothing,
// whereas the last of several rules is open upwards.
TEST_F(TopStarsDBTest, OneRuleHoldsOnlyUpToItsBound) {
    useRules({{"F", 100}});
    TopStarsDB* stars = TopStarsDB::getInstance();
    EXPECT_EQ(stars->getFansLvValue(100), 1);
    EXPECT_EQ(stars->getFansLvValue(101), 0);
    EXPECT_EQ(stars->getFansLv(101), "F");
}

} // namespace
