#pragma once
// The achievement store, as far as the reset uses it so far: it empties the achievement list and starts a
// new zeroed reward record. The achievements come with the game data store. Engine thread only.

#include "src/scenery/RewardData.h"

namespace engine {
struct SingletonAccess;
}

class MainAchieveDB {
public:
    static MainAchieveDB* getInstance();

    void clearData();
    const RewardData& getRewardData() const { return reward; }

private:
    friend struct engine::SingletonAccess;
    MainAchieveDB() = default;

    RewardData reward;
};
