/*
 * Joins the rows of a local table with the server's achievement records and turns added progress
 * into levels and rewards. Reading the list and growing an entry both build it on demand, so no
 * caller has to prepare it. Growth passes its guards first, then writes the same level and
 * progress to the displayed entry and to the cached server record, whose marked lookup queues it
 * for upload. The one reward record is shared by all level-ups and goes to the game manager by
 * pointer.
 */
#include "src/store/MainAchieveDB.h"

#include <algorithm>
#include <climits>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "proto/base.data.pb.h"
#include "src/app/GameManager.h"
#include "src/store/BaseDB.h"
#include "src/store/LoginDB.h"
#include "src/store/MedalGetManage.h"
#include "src/util/Calculate.h"

namespace {

const char* const kTag = "MainAchieveDB";

// The formula's selectors: the target (and the experience), the coins, the stamina.
constexpr int kTarget = 2;
constexpr int kCoins = 20;
constexpr int kStamina = 1;

// The record's formula with (level, selector), cut toward zero.
int formula(const std::string& func, long long level, int selector) {
    // A result of 12.9 counts as 12. The level comes in as 64 bits, so callers can pass level + 1
    // without overflow.
    return Calculate::cutTowardZero(
        Calculate::getInstance()->evaluteExpr(func, static_cast<double>(level), static_cast<double>(selector)));
}

int addClamped(int a, long long b) {
    // The 64-bit operand makes the sum 64-bit, so it is clamped before it is narrowed: INT_MAX
    // plus 5 stays INT_MAX.
    return static_cast<int>(std::clamp<long long>(a + b, INT_MIN, INT_MAX));
}

} // namespace

MainAchieveDB* MainAchieveDB::getInstance() {
    return engine::processSingleton<MainAchieveDB>();
}

std::vector<MainAchieveData*> MainAchieveDB::getAchieveData() {
    // An empty list is the only sign of "not built yet", so a table without rows is queried again
    // on each call.
    if (_achievements.empty())
        initSqlAchieveDB();
    // The vector is a fresh one, but its pointers lead to the stored entries. A rebuild through
    // `initSqlAchieveDB` destroys those as well, so pointers must not be kept across it.
    std::vector<MainAchieveData*> out;
    out.reserve(_achievements.size());
    for (const std::unique_ptr<MainAchieveData>& entry : _achievements)
        out.push_back(entry.get());
    return out;
}

void MainAchieveDB::initSqlAchieveDB() {
    const BaseDB::Rows rows = BaseDB::getInstance()->getMore("achievements", {});
    _achievements.clear();
    LoginDB* cache = LoginDB::getInstance();
    // Raised before each lookup, so the first row asks for record 1, and a row without a record
    // still uses up its number. The lookups pass false because building the list changes nothing
    // that needs uploading.
    int position = 0;
    for (const BaseDB::Row& row : rows) {
        auto entry = std::make_unique<MainAchieveData>();
        entry->setid(BaseDB::intOf(row, "id"));
        entry->setname(BaseDB::textOf(row, "name"));
        entry->setrule(BaseDB::textOf(row, "rule"));
        // The row's position, not its id, picks the server record.
        if (const protodata::AchieveData* record = cache->getAchieveById(++position, false)) {
            const long long level = record->level();
            const std::string& func = record->achievefunc();
            entry->setleve(record->level());
            entry->setprogress(record->progress());
            // Target and rewards are those of the level to be reached: a stored level of 2
            // evaluates the formula with (3, 2), (3, 20) and (3, 1).
            entry->settotal(formula(func, level + 1, kTarget));
            entry->setreward_coin(formula(func, level + 1, kCoins));
            entry->setreward_exp(formula(func, level + 1, kTarget));
            entry->setreward_stamina(formula(func, level + 1, kStamina));
            entry->setreward_kv(record->level());
        } else {
            ENGINE_LOGW(kTag, "no server record for achievement row %d, showing level 0", position);
        }
        _achievements.push_back(std::move(entry));
    }
}

void MainAchieveDB::growAchieve(int achieveId, int amount) {
    if (_achievements.empty())
        initSqlAchieveDB();
    auto found =
        std::find_if(_achievements.begin(), _achievements.end(),
                     [achieveId](const std::unique_ptr<MainAchieveData>& e) { return e->getid() == achieveId; });
    if (found == _achievements.end())
        return;
    MainAchieveData& entry = **found;
    LoginDB* cache = LoginDB::getInstance();
    const protodata::AchieveData* record = cache->getAchieveById(achieveId, false);
    if (!record) {
        ENGINE_LOGW(kTag, "achievement %d has no server record, nothing grows", achieveId);
        return;
    }
    const std::string func = record->achievefunc();
    // Progress starts from the entry, not from the server record, which is why both must be
    // written together below.
    const int sum = addClamped(entry.getprogress(), amount);
    // Levels in 64 bits: a server level near the int range would overflow the next one.
    long long level = entry.getleve();
    const int target = formula(func, level + 1, kTarget);
    // This guard also keeps the percent calculation below from dividing by zero.
    if (target <= 0) {
        ENGINE_LOGW(kTag, "achievement %d has no target (%d), nothing grows", achieveId, target);
        return;
    }
    GameManager* manager = GameManager::getInstance();
    if (sum < target) {
        // The marking lookup comes only after the guards, so a refused growth puts nothing on the
        // change list. The record exists, since the unmarked lookup above found it.
        cache->getAchieveById(achieveId, true)->set_progress(sum);
        entry.setprogress(sum);
        // With a sum of 30 and a target of 40, 100.0 / 40 gives 2.5 and the percent is 75.
        const int percent = Calculate::cutTowardZero(static_cast<float>(sum) * static_cast<float>(100.0 / target));
        manager->pushProData(entry.getname(), "", percent, achieveId, 0, 0, nullptr, 0);
        return;
    }

    // Only a level-up starts new sums; growth that stays below the target has returned already and
    // leaves the previous ones readable.
    reward = RewardData();
    int left = sum;
    int current = target;
    // The remainder is the sum minus the last target passed, and the stored level counts into the bound: the
    // server reckons the same way. From a stored level of 0 or more the bound is met within kLevelBound passes;
    // the pass count keeps a negative stored level from running on.
    for (int passes = 0; left >= current && current > 0 && passes < kLevelBound; ++passes) {
        // The level is not raised yet, so level + 2 is the one after the level being reached.
        // Example from stored level 1 with a sum of 45 and targets 10, 20 and 30: the first pass
        // leaves 35, the second leaves 45 - 20 = 25, and 25 is below 30, so the run ends at level
        // 3 with progress 25.
        const int next = formula(func, level + 2, kTarget);
        reward.money = addClamped(reward.money, formula(func, level + 1, kCoins));
        reward.exp = addClamped(reward.exp, formula(func, level + 1, kTarget));
        reward.stamina = addClamped(reward.stamina, formula(func, level + 1, kStamina));
        // Grows by the number of the level reached: passing levels 2 and 3 adds 5. Like the three
        // sums above, it has to be taken before the level is raised.
        reward.kValue = addClamped(reward.kValue, level + 1);
        ++level;
        left = sum - current;
        current = next;
        // From a stored level of 4 the run ends at level 6, since 4 + 6 = 10; from 0 it can reach
        // 10. The test follows the pass, so the first level is granted before the bound is looked
        // at.
        if (entry.getleve() + level >= kLevelBound)
            break;
    }
    protodata::AchieveData* marked = cache->getAchieveById(achieveId, true);
    const int reached = static_cast<int>(std::min<long long>(level, INT_MAX));
    // The upload reads the record and the next growth reads the entry, so both receive the same
    // level and remainder.
    marked->set_level(reached);
    marked->set_progress(left);
    entry.setleve(reached);
    entry.setprogress(left);
    manager->pushProData(entry.getname(), "", 100, achieveId, 0, 0, &reward, 0);
    MedalGetManage::getInstance()->getMedal(MedalType_Achievement, achieveId);
}

void MainAchieveDB::growAchieve(AchieveType type, int amount) {
    switch (type) {
    case AchieveType_Kind2:
        growAchieve(4, amount);
        break;
    case AchieveType_Kind1:
        growAchieve(5, amount);
        break;
    default:
        return;
    }
    // Reached by both purchase kinds, while an unknown type has returned above. An amount of 3 of
    // kind 2 adds 3 to achievement 4 and 3 to achievement 6.
    growAchieve(6, amount);
}

void MainAchieveDB::clearData() {
    reward = RewardData();
    // Emptying the list makes the next use rebuild it from the server records cached by then.
    _achievements.clear();
}
