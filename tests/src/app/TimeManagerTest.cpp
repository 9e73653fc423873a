// The game clock: server times and the 1 s tick, stamina regeneration with the home speed-up rules, and
// the time texts.

#include "src/app/TimeManager.h"

#include <string>

#include "engine/testing/EngineTest.h"
#include "proto/base.data.pb.h"
#include "src/app/GameManager.h"
#include "src/res/ResPathManager.h"
#include "src/store/BaseDB.h"
#include "src/store/GameStoryDB.h"
#include "src/store/LoginDB.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/store/UserDB.h"
#include "tests/support/TestFolder.h"

namespace {

constexpr int kNow = 1800000000;

class TimeManagerTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        clock = TimeManager::getInstance();
        clock->setCurTime(kNow);
        user = UserDB::getInstance()->getUserData(0);
        user->setmax_stamina(100);
        user->setstamina(10);
    }
    // The stamina time `elapsed` seconds before the clock.
    void elapsedSince(int elapsed) { user->setstamina_time(kNow - elapsed); }
    void addRule(int locationId, int speedPro) {
        protodata::HouseAddSpeedDataPro rule;
        rule.set_locationid(locationId);
        rule.set_speedpro(speedPro);
        LoginDB* cache = LoginDB::getInstance();
        std::vector<protodata::HouseAddSpeedDataPro*> rules = cache->gethouseAddSpeedData();
        rules.push_back(&rule);
        cache->sethouseAddSpeedData(rules);
    }
    void atHomes(const std::string& homes, int location) {
        ManagerUserDataDes::getInstance()->alterUserDataDes(DesData_AlreadyApartment, homes);
        GameManager::getInstance()->setcurLocationId(location);
    }

    TimeManager* clock = nullptr;
    UserData* user = nullptr;
};

class FreshClockTest : public engine::testing::EngineTest {};

TEST_F(FreshClockTest, StartsAtTheDeviceClockInWholeSeconds) {
    EXPECT_EQ(TimeManager::getInstance()->getCurTime(), 1767225600); // the harness's fixed wall clock
}

TEST_F(TimeManagerTest, ServerTimesAndTicks) {
    clock->setCurTime(1000.75);
    EXPECT_EQ(clock->getCurTime(), 1000); // truncated
    EXPECT_DOUBLE_EQ(clock->getLastTime(), kNow);
    for (int i = 0; i < 50; ++i)
        clock->updateTime(0.02f);
    EXPECT_EQ(clock->getCurTime(), 1001);
    EXPECT_NEAR(clock->getLastTime(), 1001.73, 1e-3);
}

// One point per whole interval strictly passed; the fraction already counts toward the next point.
TEST_F(TimeManagerTest, StaminaAtThePlainInterval) {
    struct Case {
        int elapsed;
        int added;
        int timeMoved;
        int result;
    };
    const Case cases[] = {{299, 0, 0, 1}, {300, 0, 0, 0}, {301, 1, 300, 299}, {650, 2, 600, 250}, {0, 0, 0, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        user->setstamina(10);
        elapsedSince(c.elapsed);
        EXPECT_EQ(clock->getDownTime(), c.result);
        EXPECT_EQ(user->getstamina(), 10 + c.added);
        EXPECT_EQ(user->getstamina_time(), kNow - c.elapsed + c.timeMoved);
    }
}

TEST_F(TimeManagerTest, StaminaTimeAheadOfTheClockAddsNothing) {
    user->setstamina_time(kNow + 100);
    EXPECT_EQ(clock->getDownTime(), 400);
    EXPECT_EQ(user->getstamina(), 10);
    EXPECT_EQ(user->getstamina_time(), kNow + 100);
}

TEST_F(TimeManagerTest, RegenerationStopsAtTheMaximumButTimeMovesOn) {
    user->setstamina(99);
    elapsedSince(3000);
    EXPECT_EQ(clock->getDownTime(), 300);
    EXPECT_EQ(user->getstamina(), 100);
    EXPECT_EQ(user->getstamina_time(), kNow);
    user->setstamina(120); // above the maximum (a reward): not lowered
    elapsedSince(900);
    clock->getDownTime();
    EXPECT_EQ(user->getstamina(), 120);
}

TEST_F(TimeManagerTest, HomeHalvesTheInterval) {
    addRule(12, 50);
    atHomes("12,", 12);
    elapsedSince(310);
    EXPECT_EQ(clock->getDownTime(), 140);
    EXPECT_EQ(user->getstamina(), 12);
    EXPECT_EQ(user->getstamina_time(), kNow - 10);
}

TEST_F(TimeManagerTest, AwayFromHomeOrWithoutARuleThePlainInterval) {
    addRule(32, 50); // another city's rule
    atHomes("12,", 12);
    elapsedSince(310);
    EXPECT_EQ(clock->getDownTime(), 290);

    addRule(12, 50);
    atHomes("12,", 14); // same city but not an apartment scenery (no such location row)
    elapsedSince(10);
    EXPECT_EQ(clock->getDownTime(), 290);
}

// Two homes in the city of an apartment location both count, so the rule applies twice.
TEST_F(TimeManagerTest, TwoHomesInTheCityScaleTwice) {
    ASSERT_TRUE(testing_support::copyFile(GROVE_RES_DIR "/data_1.db3", writablePath() + "data_1.db3"));
    ResPathManager::getInstance()->setDBVersion("1");
    addRule(210, 50);
    atHomes("211,212,", 211); // 211 is a scenery of type 21
    elapsedSince(80);
    EXPECT_EQ(clock->getDownTime(), 70);
    EXPECT_EQ(user->getstamina(), 11);
}

// The homes and the scenery type are kept between ticks; buying a home, moving, or a new content database is
// seen at the very next tick.
TEST_F(TimeManagerTest, IntervalFollowsHomesLocationAndContentDatabase) {
    addRule(210, 50);
    addRule(12, 50);
    const auto downTime = [&] {
        elapsedSince(10);
        return clock->getDownTime();
    };
    atHomes("", 12);
    EXPECT_EQ(downTime(), 290);
    GameStoryDB::getInstance()->addHome(12);
    EXPECT_EQ(downTime(), 140) << "a home bought";
    GameManager::getInstance()->setcurLocationId(14);
    EXPECT_EQ(downTime(), 290) << "left the home";
    GameManager::getInstance()->setcurLocationId(12);
    EXPECT_EQ(downTime(), 140) << "back at the home";

    // 211 is an apartment scenery only in the content database of version 1.
    atHomes("212,", 211);
    EXPECT_EQ(downTime(), 290);
    ASSERT_TRUE(testing_support::copyFile(GROVE_RES_DIR "/data_1.db3", writablePath() + "data_1.db3"));
    ResPathManager::getInstance()->setDBVersion("1");
    EXPECT_EQ(downTime(), 140) << "a new content database";
    UserDB::getInstance()->setDesValue("AA13,;");
    EXPECT_EQ(downTime(), 290) << "homes replaced by the server";
}

// A rule of 0 % or less would make the interval 0: it is left out (and reported once), the next rule of
// the city counts.
TEST_F(TimeManagerTest, NonPositiveSpeedRuleIsIgnored) {
    addRule(12, 0);
    atHomes("12,", 12);
    elapsedSince(310);
    EXPECT_EQ(clock->getDownTime(), 290);
    EXPECT_EQ(user->getstamina(), 11);
    clock->getDownTime();
    EXPECT_EQ(log().count("home speed-up rule for location 12 has speed 0"), 1u);

    addRule(13, -20);
    addRule(15, 50);
    elapsedSince(310);
    EXPECT_EQ(clock->getDownTime(), 140);
}

TEST_F(TimeManagerTest, FormatTimeShowsMinutesAndSecondsOnly) {
    EXPECT_EQ(TimeManager::getFormatTime(59), "00:59");
    EXPECT_EQ(TimeManager::getFormatTime(3600), "00:00");
    EXPECT_EQ(TimeManager::getFormatTime(3725), "02:05");
    EXPECT_EQ(TimeManager::getFormatTime(0), "00:00");
}

TEST_F(TimeManagerTest, DateTexts) {
    ASSERT_TRUE(BaseDB::executeSql(writablePath() + "textDB.db3",
                                   "create table tb_text(id integer, text text);"
                                   "insert into tb_text values(140,'y'),(141,'m'),(142,'d'),(143,'h'),(144,'min');"
                                   "create table task_text(id integer, text text);"
                                   "create table tb_prompt(id integer, text text);",
                                   nullptr));
    const int t = 1767225600 + 9 * 3600 + 5 * 60 + 7; // 2026-01-01 09:05:07 UTC
    clock->setCurTime(t);
    EXPECT_EQ(clock->getCurDateTime(), "2026-01-01 09:05:07");
    EXPECT_TRUE(log().contains("delaytime----------2026-01-01 09:05:07"));
    EXPECT_EQ(clock->getCurDateTime(t + 86400), "2026-01-02 09:05:07");
    EXPECT_EQ(clock->getCurTimeStr(t), "9:5");
    EXPECT_EQ(clock->getDateTimeByT(t), "2026y1m1d9h5min");
    EXPECT_EQ(clock->getDelayDateTime(3600), "2026y1m1d10h5min");
    EXPECT_EQ(clock->getDelayDate(86400), "2026年01月02日");
    EXPECT_EQ(clock->getTimeStr(60), "09:06");
    EXPECT_TRUE(log().contains("getTimeStr----------09:06"));
}

} // namespace
