// The buffer of rewards granted but not yet collected: reward texts of three numbers add up; others are skipped.

#include "src/scenery/RewardShellManager.h"

#include <climits>
#include <string>

#include "engine/testing/EngineTest.h"

namespace {

// The tests feed amounts into the one shared RewardShellManager through addReward, as a text or a
// record, and read the running totals back with getRewardShell. That call hands out the buffer
// itself, and its argument replaces the changed flag, so even a plain read with false lowers a
// flag still waiting for getIsChange.
class RewardShellManagerTest : public engine::testing::EngineTest {};

TEST_F(RewardShellManagerTest, RewardTextsAddMoneyPremiumCurrencyAndStamina) {
    struct Case {
        const char* text;
        int money, kValue, stamina;
        const char* why;
    };
    const Case cases[] = {
        {"10,2,5", 10, 2, 5, "money, premium currency, stamina"},
        {"-5,0,1", -5, 0, 1, "a negative amount is an amount"},
        {"1,2,3,4", 1, 2, 3, "past three numbers nothing is read"},
        {",,1,2,3", 1, 2, 3, "empty pieces are dropped"},
        {"10,2", 0, 0, 0, "two numbers: skipped"},
        {"", 0, 0, 0, "nothing: skipped"},
        {"a,b,c", 0, 0, 0, "no numbers: skipped"},
        {"10,2x,5", 0, 0, 0, "a piece that is not a whole number: skipped"},
        {"99999999999,1,1", 0, 0, 0, "a number past the int range: skipped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + ": " + c.why);
        RewardShellManager* shell = RewardShellManager::getInstance();
        // All rows share the instance, so the totals must be emptied first; otherwise the second
        // row would read 10 - 5 = 5 instead of -5.
        shell->clearData();
        shell->addReward(c.text);
        EXPECT_EQ(shell->getRewardShell(false)->money, c.money);
        EXPECT_EQ(shell->getRewardShell(false)->kValue, c.kValue);
        EXPECT_EQ(shell->getRewardShell(false)->stamina, c.stamina);
        EXPECT_EQ(shell->getRewardShell(false)->exp, 0);
        EXPECT_FALSE(shell->getIsChange());
    }
    EXPECT_TRUE(log().contains("holds no three numbers"));
}

TEST_F(RewardShellManagerTest, RewardsAccumulateAndHoldAtTheIntRange) {
    RewardShellManager* shell = RewardShellManager::getInstance();
    shell->addReward("10,2,5");
    shell->addReward("1,1,1");
    EXPECT_EQ(shell->getRewardShell(false)->money, 11);
    // INT_MAX still parses as an int, so this text is accepted, unlike 99999999999 above. It is
    // the sum 11 + INT_MAX that leaves the range and is held at the top instead of wrapping.
    shell->addReward(std::to_string(INT_MAX) + ",0,0");
    EXPECT_EQ(shell->getRewardShell(false)->money, INT_MAX);
}

// The top bar reads the changed flag once; a record adds its money, premium currency and stamina only.
TEST_F(RewardShellManagerTest, TheChangedFlagIsReadOnceAndRecordsAddThreeFields) {
    RewardShellManager* shell = RewardShellManager::getInstance();
    RewardData* buffer = shell->getRewardShell(true);
    EXPECT_TRUE(shell->getIsChange());
    EXPECT_FALSE(shell->getIsChange());
    shell->getRewardShell(true);
    shell->getRewardShell(false);
    EXPECT_FALSE(shell->getIsChange()) << "the last reader's mark holds";

    RewardData reward;
    reward.money = 4;
    reward.exp = 9;
    reward.stamina = 2;
    reward.kValue = 1;
    shell->addReward(&reward);
    // The cast selects the record overload; a null record must leave the totals below unchanged.
    shell->addReward(static_cast<const RewardData*>(nullptr));
    EXPECT_EQ(buffer->money, 4);
    EXPECT_EQ(buffer->exp, 0);
    EXPECT_EQ(buffer->stamina, 2);
    EXPECT_EQ(buffer->kValue, 1);
    EXPECT_EQ(shell->getRewardShell(false), buffer) << "the buffer itself";
    // The totals are zeroed in place, so the pointer taken at the start still reads them.
    shell->clearShell();
    EXPECT_EQ(buffer->money, 0);
    EXPECT_EQ(buffer->kValue, 0);
    // Raises the flag so that clearData has something to lower. The flag is checked before the
    // next getRewardShell(false), which would lower it too.
    shell->getRewardShell(true);
    shell->clearData();
    EXPECT_FALSE(shell->getIsChange());
    EXPECT_EQ(shell->getRewardShell(false)->money, 0);
}

} // namespace
