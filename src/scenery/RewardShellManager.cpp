/*
 * Sums money, premium currency and stamina that both addReward forms feed in, each through addHeld
 * so that a total stops at the int limits instead of wrapping. The text form parses its three
 * numbers before it adds the first, so a rejected text leaves the buffer as it was. getRewardShell
 * hands out the buffer itself and sets the changed flag in the same call; getIsChange then reports
 * that flag once.
 */
#include "src/scenery/RewardShellManager.h"

#include <cerrno>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "src/util/Tools.h"

namespace {
// A whole decimal integer within the int range, or false.
bool readInt(const std::string& text, int& value) {
    if (text.empty())
        return false;
    // strtoll sets errno on overflow but does not reset it, so a value left by an earlier call
    // would reject good text.
    errno = 0;
    char* end = nullptr;
    const long long n = std::strtoll(text.c_str(), &end, 10);
    // Text such as "12a" fails here because parsing stops at the "a", not at the end of the
    // string.
    if (errno != 0 || *end != '\0' || end == text.c_str() || n < std::numeric_limits<int>::min() ||
        n > std::numeric_limits<int>::max())
        return false;
    value = static_cast<int>(n);
    return true;
}

// a + b, held at the int range.
int addHeld(int a, int b) {
    // Widened before adding: 2147483647 + 1 gives 2147483648 here and is then held at 2147483647,
    // where an int sum would overflow.
    const long long sum = static_cast<long long>(a) + b;
    if (sum > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(sum);
}
} // namespace

RewardShellManager* RewardShellManager::getInstance() {
    return engine::processSingleton<RewardShellManager>();
}

RewardShellManager::RewardShellManager() : shell(std::make_unique<RewardData>()) {}

void RewardShellManager::addReward(const RewardData* reward) {
    if (!reward)
        return;
    shell->money = addHeld(shell->money, reward->money);
    shell->kValue = addHeld(shell->kValue, reward->kValue);
    shell->stamina = addHeld(shell->stamina, reward->stamina);
}

void RewardShellManager::addReward(const std::string& reward) {
    const std::vector<std::string> pieces = Tools::getDelimitedVec(reward, ",");
    int money = 0;
    int kValue = 0;
    int stamina = 0;
    if (pieces.size() < 3 || !readInt(pieces[0], money) || !readInt(pieces[1], kValue) ||
        !readInt(pieces[2], stamina)) {
        ENGINE_LOGW("RewardShellManager", "reward text \"%s\" holds no three numbers; skipped", reward.c_str());
        return;
    }
    shell->money = addHeld(shell->money, money);
    shell->kValue = addHeld(shell->kValue, kValue);
    shell->stamina = addHeld(shell->stamina, stamina);
}

RewardData* RewardShellManager::getRewardShell(bool mark) {
    // The mark replaces the flag, so passing false also drops a mark not read yet.
    isChange = mark;
    return shell.get();
}

bool RewardShellManager::getIsChange() {
    const bool changed = isChange;
    isChange = false;
    return changed;
}

// Writes into the existing object, so pointers from getRewardShell stay valid; the changed flag is
// kept.
void RewardShellManager::clearShell() {
    *shell = RewardData();
}

void RewardShellManager::clearData() {
    // The old buffer is freed here: pointers taken earlier from getRewardShell must not be used
    // after this call.
    shell = std::make_unique<RewardData>();
    isChange = false;
}
