#pragma once
// The achievements: the rows of the table "achievements" joined with the server's records in the login cache,
// and their growth.
//
//   List      getAchieveData (built on first use), initSqlAchieveDB
//   Growth    growAchieve (by id, or by purchase type)
//   Reset     clearData (log-out), getRewardData
//
// A level's target and rewards come from the record's formula `achieveFunc` with (level, selector): selector 2
// the target and the experience, 20 the coins, 1 the stamina. Growing updates the entry and the server record,
// puts the record on the achievement change list and queues a progress entry; reaching the target raises the
// level, sums the rewards in the reward record and runs the medal check of kind 5; a level-up run stops at a
// target that is not positive. A row without a server record shows level 0 and never grows; nor does an
// achievement whose target is not positive. Engine thread only.

#include <memory>
#include <vector>

#include "src/store/MainAchieveData.h"
#include "src/store/RewardData.h"

namespace engine {
struct SingletonAccess;
}

// What a purchase grows: 0 achievement 5, 1 achievement 4, each then also achievement 6.
enum AchieveType {
    AchieveType_Kind1 = 0, // the shops' purchase kind 1
    AchieveType_Kind2 = 1, // the shops' purchase kind 2
};

class MainAchieveDB {
public:
    static MainAchieveDB* getInstance();

    // The entries in table row order (the store owns them until `clearData`); built first when empty.
    std::vector<MainAchieveData*> getAchieveData();
    // Rebuilds the list: the row at position p (from 1) is paired with the server record of achievement p.
    void initSqlAchieveDB();
    // Adds `amount` to the progress of the achievement with that id; an id not in the list is ignored.
    void growAchieve(int achieveId, int amount);
    // Grows by purchase type (see AchieveType); any other type does nothing.
    void growAchieve(AchieveType type, int amount);
    // Log-out: the entries go and the reward record is zeroed.
    void clearData();
    // The sums of the last level-up (coins, experience, stamina, premium currency).
    const RewardData& getRewardData() const { return reward; }

    // No level-up run goes past this sum of stored level and reached level.
    static constexpr int kLevelBound = 10;

private:
    friend struct engine::SingletonAccess;
    MainAchieveDB() = default;

    std::vector<std::unique_ptr<MainAchieveData>> _achievements;
    RewardData reward;
};
