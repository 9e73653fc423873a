/*
 * Drives the static WallClock by hand and checks its readings, its zone offset and its date
 * formatting. A fixed time is given in milliseconds, while seconds(), format() and the zone offset
 * work in whole seconds. Both settings outlive a test, so the fixture resets them afterwards.
 */
#include "engine/base/WallClock.h"

#include <gtest/gtest.h>

#include "engine/base/ResetRegistry.h"

using engine::WallClock;

namespace {

class WallClockTest : public ::testing::Test {
protected:
    void TearDown() override { WallClock::reset(); }
};

TEST_F(WallClockTest, FixedClockMovesOnlyByHand) {
    WallClock::setFixed(1700000000123LL);
    EXPECT_TRUE(WallClock::isFixed());
    EXPECT_EQ(WallClock::milliseconds(), 1700000000123LL);
    EXPECT_EQ(WallClock::seconds(), 1700000000);
    // 1700000000123 + 877 is 1700000001000, exactly the next whole second.
    WallClock::advance(877);
    EXPECT_EQ(WallClock::seconds(), 1700000001);
    // Plain integer division would turn -1 / 1000 into 0; rounding down gives -1.
    WallClock::setFixed(-1);
    EXPECT_EQ(WallClock::seconds(), -1); // whole seconds round down
}

TEST_F(WallClockTest, ResetReturnsToTheRealClock) {
    WallClock::setFixed(0);
    WallClock::setZoneOffset(3600);
    WallClock::reset();
    EXPECT_FALSE(WallClock::isFixed());
    EXPECT_EQ(WallClock::zoneOffset(), 0);
    EXPECT_GT(WallClock::seconds(), 1700000000); // a real clock, after 2023
    WallClock::advance(1000000000);
    EXPECT_LT(WallClock::seconds(), 1700000000 + 1000000000LL);
}

// The coarse reading follows a fixed clock exactly and the real clock to within its tick.
TEST_F(WallClockTest, CoarseReadingFollowsTheClock) {
    WallClock::setFixed(1700000000123LL);
    EXPECT_EQ(WallClock::coarseMilliseconds(), 1700000000123LL);
    WallClock::advance(5);
    EXPECT_EQ(WallClock::coarseMilliseconds(), 1700000000128LL);
    WallClock::reset();
    // The coarse reading is taken between two precise ones: it may lag the first by a tick but
    // must not run ahead of the second.
    const int64_t before = WallClock::milliseconds();
    const int64_t coarse = WallClock::coarseMilliseconds();
    const int64_t after = WallClock::milliseconds();
    EXPECT_GE(coarse, before - 50); // a tick is a few milliseconds; a generous bound for a loaded machine
    EXPECT_LE(coarse, after);
}

// Formatting uses the fixed zone, not the machine's, and "%X" is always "%H:%M:%S".
TEST_F(WallClockTest, FormatsInTheFixedZone) {
    // zone is in seconds east of UTC and t in seconds since 1970. 1700000000 is 22:13:20 UTC on 14
    // November, so eight hours east is already the 15th, while five hours west is 17:13 on the
    // 14th.
    struct Case {
        int zone;
        int64_t t;
        const char* fmt;
        const char* expected;
    };
    const Case cases[] = {
        {0, 1700000000, "%Y-%m-%d %X", "2023-11-14 22:13:20"},
        {0, 1700000000, "%Y%m%d", "20231114"},
        {8 * 3600, 1700000000, "%Y-%m-%d %X", "2023-11-15 06:13:20"},
        {8 * 3600, 1700000000, "%Y%m%d", "20231115"},
        {-5 * 3600, 1700000000, "%Y%m%d %H", "20231114 17"},
        {0, 0, "%Y-%m-%d %X", "1970-01-01 00:00:00"},
        {0, 1700000000, "100%% %X", "100% 22:13:20"},
        {0, 1700000000, "", ""},
    };
    for (const Case& c : cases) {
        // The offset is shared state, so each case sets its own, zero included.
        WallClock::setZoneOffset(c.zone);
        EXPECT_EQ(WallClock::format(c.fmt, c.t), c.expected) << c.fmt << " zone " << c.zone;
    }
}

TEST_F(WallClockTest, LocalTimeNowFollowsTheFixedClock) {
    WallClock::setZoneOffset(8 * 3600);
    WallClock::setFixed(1700000000000LL);
    std::tm t = WallClock::localTime();
    // std::tm counts years from 1900 and months from 0, so 123 and 10 mean November 2023. The day
    // and hour already include the eight hours.
    EXPECT_EQ(t.tm_year, 123);
    EXPECT_EQ(t.tm_mon, 10);
    EXPECT_EQ(t.tm_mday, 15);
    EXPECT_EQ(t.tm_hour, 6);
    EXPECT_EQ(WallClock::format("%Y%m%d"), "20231115");
}

TEST_F(WallClockTest, SingletonResetRestoresTheRealClock) {
    WallClock::setFixed(5000);
    WallClock::setZoneOffset(3600);
    engine::ResetRegistry::resetAll();
    EXPECT_FALSE(WallClock::isFixed());
    EXPECT_EQ(WallClock::zoneOffset(), 0);
    // A second round shows that the clock is still reached by resetAll() after the registry has
    // been emptied once.
    WallClock::setFixed(5000); // registers again after a reset
    engine::ResetRegistry::resetAll();
    EXPECT_FALSE(WallClock::isFixed());
}

} // namespace
