#pragma once
// Rewards granted by the server but not yet collected on screen, as far as the reset uses it so far: a new
// zeroed reward record and a cleared changed flag. The collecting comes with the scenery world. Engine thread only.

#include "src/scenery/RewardData.h"

namespace engine {
struct SingletonAccess;
}

class RewardShellManager {
public:
    static RewardShellManager* getInstance();

    void clearData();
    const RewardData& getRewardShell() const { return shell; }
    bool getIsChange() const { return isChange; }

private:
    friend struct engine::SingletonAccess;
    RewardShellManager() = default;

    RewardData shell;
    bool isChange = false;
};
