// Temporary jobs in record EN of the real progress text, the people met in them, and the date-love and
// favour rules of the login cache.

#include "src/task/TemporaryTaskManager.h"

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/testing/EngineTest.h"
#include "proto/base.data.pb.h"
#include "src/store/LoginDB.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/store/UserDB.h"

namespace {

class TemporaryTaskManagerTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        jobs = TemporaryTaskManager::getInstance();
    }
    // What new role data from the server does to the progress text.
    static void serverSends(const std::string& text) { UserDB::getInstance()->setDesValue(text); }
    static std::string text() { return UserDB::getInstance()->getDesValue(); }
    // Reads the stored list back through the user data, without the "EN" and ";" around it, so the
    // tests compare what was saved and not what the job manager returned.
    static std::string jobList() { return ManagerUserDataDes::getInstance()->getEngagementData(); }

    // Fans levels: rule 1 up to 100 fans, rule 2 up to 1000, rule 3 above.
    static void fansLevels() {
        // Pairs of rule id and highest fans count. 50 fans give rule 1, 500 give rule 2 and 5000
        // give rule 3, whose bound of 0 does not limit it.
        const int bounds[][2] = {{1, 100}, {2, 1000}, {3, 0}};
        // The list points into this local array, which ends with the function, while the tests
        // look levels up later. The login cache must not depend on these pointers staying valid.
        protodata::FansLevelRuleDataPro rules[3];
        std::vector<protodata::FansLevelRuleDataPro*> list;
        for (size_t i = 0; i < 3; ++i) {
            rules[i].set_id(bounds[i][0]);
            rules[i].set_fansdata(bounds[i][1]);
            list.push_back(&rules[i]);
        }
        LoginDB::getInstance()->setlevelRuleDataVec(list);
    }
    // A date-love rule with the thresholds 10, 20, 40 ... 640.
    static void dateLoveRule(int id, const std::string& hearts) {
        protodata::DateLoveDataPro rule;
        rule.set_id(id);
        rule.set_level1(10);
        rule.set_level2(20);
        rule.set_level3(40);
        rule.set_level4(80);
        rule.set_level5(160);
        rule.set_level6(320);
        rule.set_level7(640);
        rule.set_level8(5); // not a threshold
        // The formula gives the hearts a date needs, with "a" standing for the date-love level:
        // "a*2+1" at level 3 is 7.
        rule.set_fomula4h(hearts);
        // The rules already set are fetched and extended, so a test can call this several times
        // and keep every rule.
        std::vector<protodata::DateLoveDataPro*> rules = LoginDB::getInstance()->getdateLoveDataVec();
        rules.push_back(&rule);
        LoginDB::getInstance()->setdateLoveDataVec(rules);
    }
    // Enters a person the way a server reply does. The fans choose the date-love rule, the favour
    // decides the level within it, and the friend type matters for upgrades.
    void person(int uid, int fans, int favour, int friendType) {
        protodata::PlayerDataPro record;
        record.set_uid(uid);
        record.set_playname("P" + std::to_string(uid));
        record.set_fans(fans);
        record.set_goodoptional(favour);
        record.set_friendtype(friendType);
        jobs->setTemporaryPeople(&record);
    }

    TemporaryTaskManager* jobs = nullptr;
};

TEST_F(TemporaryTaskManagerTest, TheOldListFormIsConvertedAndStored) {
    // An old piece reads type, place, state, uid, complete, and the new one place, uid, type,
    // state, complete, favour. So 1#31#2#1002#0 becomes 31_1002_1_2_0_0, with a favour of 0 added.
    serverSends("EN1#31#2#1002#0+2#45#0#0#1;");
    EXPECT_EQ(jobs->getTemporaryTaskData(), "31_1002_1_2_0_0@45_0_2_0_1_0");
    // The stored text is read after the getter has run: the converted list has replaced the old
    // one inside the record, with its "EN" and ";" kept.
    EXPECT_EQ(text(), "EN31_1002_1_2_0_0@45_0_2_0_1_0;");
    serverSends("EN1#31#2+2#45#0#0#1;");
    EXPECT_EQ(jobs->getTemporaryTaskData(), "45_0_2_0_1_0"); // a piece under five fields goes
}

TEST_F(TemporaryTaskManagerTest, JobListChanges) {
    using Change = std::function<void(TemporaryTaskManager*)>;
    // Each row gives the stored list, one call on the manager and the list expected afterwards.
    // Pieces read place_uid_type_state_complete_favour, so completing a job turns its fifth field
    // from 0 to 1 and a new state changes the fourth.
    struct Case {
        const char* before;
        Change change;
        const char* after;
        const char* why;
    };
    // Jobs of different types and states, with the work job in the middle, so removing the wrong
    // one or disturbing the order would show.
    const char* const three = "31_1002_1_2_1_0@45_0_2_0_0_0@50_1003_1_1_0_0";
    const Case cases[] = {
        {"", [](TemporaryTaskManager* m) { m->setGetJobSuccess(31, 1002, JobType_Date, JobStatue_Started); },
         "31_1002_1_2_0_0", "the first job"},
        {"31_1002_1_2_0_0", [](TemporaryTaskManager* m) { m->setGetJobSuccess(45, 0, JobType_Work, JobStatue_None); },
         "31_1002_1_2_0_0@45_0_2_0_0_0", "a work job appended"},
        {three, [](TemporaryTaskManager* m) { m->removeCompleteJob(31, JobType_Date); }, "45_0_2_0_0_0@50_1003_1_1_0_0",
         "removing by place and type"},
        {three, [](TemporaryTaskManager* m) { m->removeCompleteJob(45, JobType_Date); }, three,
         "another type at the place stays"},
        {"31_1_1_1_0_0@31_2_1_1_0_0", [](TemporaryTaskManager* m) { m->completeJob(31); }, "31_1_1_1_1_0@31_2_1_1_0_0",
         "only the first job at the place is completed"},
        {"45_0_2_0_0_0@31_1002_1_1_0_0", [](TemporaryTaskManager* m) { m->updateJobStatue(31, JobStatue_Started); },
         "45_0_2_0_0_0@31_1002_1_2_0_0", "a state changed"},
        {"31_1002_1_2_1@50_1003_1_1_0_0", [](TemporaryTaskManager* m) { m->setCurFriendAddGoodOption(50, 30); },
         "31_1002_1_2_1_0@50_1003_1_1_0_30", "favour set, every job written in full"},
        {"31_1002_1_2_0_0", [](TemporaryTaskManager* m) { m->completeJob(99); }, "31_1002_1_2_0_0",
         "no job at the place"},
        {"@@31_1002_1_2_0_0@", [](TemporaryTaskManager* m) { m->completeJob(31); }, "31_1002_1_2_1_0",
         "empty pieces go"},
        {"31_1002@31_7_1_1_0_0", [](TemporaryTaskManager* m) { m->completeJob(31); }, "31_1002@31_7_1_1_1_0",
         "a piece under five fields is no job"},
        {"", [](TemporaryTaskManager* m) { m->updateJobStatue(31, JobStatue_Started); }, "",
         "no list: nothing to change"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Sending a whole new text makes each row start from its own list, untouched by the row
        // before.
        serverSends(std::string("EN") + c.before + ";");
        c.change(jobs);
        EXPECT_EQ(jobList(), c.after);
    }
    // This comes from the last row, the only one where updateJobStatue finds no job to change.
    EXPECT_TRUE(log().contains("TemporaryTaskManager::updateJobStatue---not find job data"));
}

TEST_F(TemporaryTaskManagerTest, JobLookups) {
    // Place 31 has both a date and a work job, the second written with five fields. The last piece
    // is too short to count as a job.
    serverSends("EN31_1002_1_2_0_0@31_0_2_0_1@45_0_2_0_0_5@9_1;");
    const std::vector<JobTaskData> all = jobs->getAllJobTaskData();
    ASSERT_EQ(all.size(), 3u); // "9_1" is no job
    EXPECT_TRUE(all[1].isComplete);
    EXPECT_EQ(all[1].addGoodOption, 0); // five fields: no favour
    EXPECT_EQ(all[2].addGoodOption, 5);

    // Without a type the first job at the place is returned, here the date with 1002. Asking for
    // work at 31 below passes over it and finds the second one.
    const auto first = jobs->getCurSceneJobTaskData(31);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->uid, 1002);
    EXPECT_EQ(first->jobType, JobType_Date);
    EXPECT_EQ(first->jobStatue, JobStatue_Started);
    const auto work = jobs->getCurSceneJobTaskData(31, JobType_Work);
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(work->uid, 0);
    // Place 9 appears in the text, but only in the piece that is too short, so the lookup finds
    // nothing and returns null.
    EXPECT_EQ(jobs->getCurSceneJobTaskData(9), nullptr);
    EXPECT_EQ(jobs->getCurSceneJobTaskData(45, JobType_Date), nullptr);
    EXPECT_TRUE(jobs->getSceneHaveTypeJob(45, JobType_Work));
    EXPECT_FALSE(jobs->getSceneHaveTypeJob(45, JobType_Call));
    // Unlike the check before it, this one asks about a type across all places.
    EXPECT_TRUE(jobs->getCurJobTypeHavingTask(JobType_Date));
    EXPECT_FALSE(jobs->getCurJobTypeHavingTask(JobType_Call));
}

// A record handed over by pointer (a reply's person) is copied: it stays valid after the reply is gone.
TEST_F(TemporaryTaskManagerTest, PeopleOutliveTheirReply) {
    {
        auto reply = std::make_unique<protodata::PlayerDataPro>();
        reply->set_uid(3001);
        reply->set_playname("Bo");
        jobs->setTemporaryPeople(reply.get());
        // Changed after the hand-over and then freed at the end of the block, so the name "Bo" can
        // only come from the manager's own copy.
        reply->set_playname("changed after");
    }
    ASSERT_NE(jobs->getPlayerDataByUid(3001), nullptr);
    EXPECT_EQ(jobs->getPlayerNameByUid(3001), "Bo");
    // An unknown uid gives this fixed text as a name, not an empty one, while the record lookup
    // gives null.
    EXPECT_EQ(jobs->getPlayerNameByUid(3002), "no_find_player_Name");
    EXPECT_EQ(jobs->getPlayerDataByUid(3002), nullptr);
    EXPECT_EQ(jobs->getTemporaryAllPeople().size(), 1u); // a lookup adds nothing
}

TEST_F(TemporaryTaskManagerTest, DateLoveLevels) {
    dateLoveRule(2, "");
    struct Case {
        int value, level;
    };
    // The level is 1 plus the number of thresholds strictly below the value: 10 is still level 1
    // and 11 is level 2. With seven thresholds the top is 8, reached at 641.
    const Case cases[] = {{-5, 1}, {0, 1}, {10, 1}, {11, 2}, {20, 2}, {21, 3}, {640, 7}, {641, 8}, {INT_MAX, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(jobs->getDateLoveDataTime(2, c.value), c.level);
    }
    // The same 641 gives level 8 under rule 2, so the 1 here is the fallback for a missing rule.
    EXPECT_EQ(jobs->getDateLoveDataTime(9, 641), 1); // no such rule
}

TEST_F(TemporaryTaskManagerTest, RulesAndHeartsOfAPerson) {
    fansLevels();
    // Rule 2 is added before rule 1, so the lookups below pass only if rules are found by id and
    // not by position.
    dateLoveRule(2, "a*2+1");
    dateLoveRule(1, "0-a/2");
    person(2001, 500, 30, 2);  // fans level 2, favour 30: level 3
    person(2002, 50, 5, 2);    // fans level 1, favour 5: level 1
    person(2003, 5000, 30, 2); // fans level 3: no date-love rule
    ASSERT_NE(jobs->getDateLoveDataByUid(2001), nullptr);
    EXPECT_EQ(jobs->getDateLoveDataByUid(2001)->id(), 2);
    EXPECT_EQ(jobs->getDateLoveDataByFans(50)->id(), 1);
    EXPECT_EQ(jobs->getDateLoveDataByLV(7), nullptr);
    EXPECT_EQ(jobs->getDateLoveDataTimeByUid(2001), 3);
    // 500 fans select rule 2, and favour 30 is above 10 and 20, which makes level 3; 3*2+1 gives
    // 7.
    EXPECT_EQ(jobs->getNeedHeratCount(2001), 7);
    // Level 1 in "0-a/2" gives -0.5. Rounding down would make it -1, a negative number of hearts.
    EXPECT_EQ(jobs->getNeedHeratCount(2002), 0); // -0.5 cut toward zero

    // Missing person or rule: 0 hearts, logged.
    EXPECT_EQ(jobs->getDateLoveDataTimeByUid(4000), 1);
    EXPECT_EQ(jobs->getDateLoveDataByUid(4000), nullptr);
    EXPECT_EQ(jobs->getNeedHeratCount(4000), 0);
    // This person is known, but 5000 fans lead to level 3, for which no date-love rule was added.
    EXPECT_EQ(jobs->getNeedHeratCount(2003), 0);
    // Two lines, for 4000 and 2003. The 0 of person 2002 is a computed result and is not logged.
    EXPECT_EQ(log().count("the hearts of the date read 0"), 2u);
}

TEST_F(TemporaryTaskManagerTest, FavourLevels) {
    LoginDB::getInstance()->setPartnerFunc("10");  // type 2: 10 per level
    // The formula gives the size of each level's step, and the steps add up: lovers reach level 2
    // at 10, level 3 at 10 + 20 = 30 and level 4 at 60.
    LoginDB::getInstance()->setLoversFunc("a*10"); // type 1: 10, 20, 30 ...
    struct Case {
        GoodOPtionType type;
        int value, level, within, span;
        const char* why;
    };
    // Reaching a threshold already counts as the next level here, unlike date love, where 10 stays
    // level 1. For lovers 29 is level 2 with 29 - 10 = 19 of 20 gathered. Level 8 is the top, and
    // there the gathered part stops at the full step.
    const Case cases[] = {
        {GoodOPtion_Partner, 0, 1, 0, 10, "nothing gathered"},
        {GoodOPtion_Partner, 9, 1, 9, 10, "below the first threshold"},
        {GoodOPtion_Partner, 10, 2, 0, 10, "a threshold reached counts as the next level"},
        {GoodOPtion_Partner, 25, 3, 5, 10, "within level 3"},
        {GoodOPtion_Partner, 70, 8, 0, 10, "the seventh threshold"},
        {GoodOPtion_Partner, 80, 8, 10, 10, "the last threshold: a full bar"},
        {GoodOPtion_Partner, 500, 8, 10, 10, "far past the top"},
        {GoodOPtion_Partner, -3, 1, 0, 0, "a negative value"},
        {GoodOPtion_Lovers, 29, 2, 19, 20, "growing thresholds"},
        {GoodOPtion_Lovers, 30, 3, 0, 30, "the second threshold"},
        {GoodOPtion_Marriage, 7, 1, 7, 14, "no formula: level 1, the value, twice the value"},
        {static_cast<GoodOPtionType>(0), 7, 1, 7, 14, "other types use the marriage formula"},
        {GoodOPtion_Marriage, INT_MAX, 1, INT_MAX, INT_MAX, "twice the value is held in 32 bits"},
    };
    // The three calls give the level, the favour gathered within it and the favour the level takes
    // in all, so each row must hold for them together.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(jobs->getCurGoodOptionLv(c.value, c.type), c.level);
        EXPECT_EQ(jobs->getCurLvGoodOpionValue(c.value, c.type), c.within);
        EXPECT_EQ(jobs->getCurGoodOptionAllValue(c.value, c.type), c.span);
    }
    EXPECT_TRUE(log().contains("TemporaryTaskManager::getGoodOptionLV_ValueMap---------fanucStr is null"));
    // The map holds steps and not totals: level 8 is 8*10 = 80, where the running total would be
    // 360.
    EXPECT_EQ(jobs->getGoodOptionLV_ValueMap(GoodOPtion_Lovers).at(8), 80);
}

TEST_F(TemporaryTaskManagerTest, UpgradeWhenTheFavourLevelRises) {
    LoginDB::getInstance()->setPartnerFunc("10");
    // Lovers get the same formula as partners, so the refusals for person 2002 below come from the
    // friend type and not from a missing formula.
    LoginDB::getInstance()->setLoversFunc("10");
    person(2001, 0, 5, 2);
    person(2002, 0, 5, 1);
    // The stored favour 5 plus 5 reaches the threshold of 10 and so level 2. With 4 the sum is 9,
    // which is still level 1.
    EXPECT_TRUE(jobs->haveUpgrade(2001, 5));
    EXPECT_FALSE(jobs->haveUpgrade(2001, 4));
    EXPECT_FALSE(jobs->haveUpgrade(2002, 5)); // friend type 1 never
    EXPECT_FALSE(jobs->haveUpgrade(2002, 1000));
    EXPECT_FALSE(jobs->haveUpgrade(4000, 1000));   // not a known person
    // 5 + INT_MAX does not fit an int. A sum that wrapped round to a negative value would read as
    // level 1 and report no upgrade.
    EXPECT_TRUE(jobs->haveUpgrade(2001, INT_MAX)); // the sum is held in 32 bits
}

} // namespace
