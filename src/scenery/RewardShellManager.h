#pragma once
// Rewards granted by the server but not yet collected on screen: money, premium currency and stamina waiting
// to fall as collectibles. The collecting comes with the scenery world. Engine thread only.

#include <string>

#include "src/scenery/RewardData.h"

namespace engine {
struct SingletonAccess;
}

class RewardShellManager {
public:
    static RewardShellManager* getInstance();

    // Adds a reward text of three decimal integers joined by "," (money, premium currency, stamina) to the
    // buffer; a text without three numbers is skipped (logged). The changed flag is not touched.
    void addReward(const std::string& reward);
    // A zeroed buffer and a cleared changed flag.
    void clearData();
    const RewardData& getRewardShell() const { return shell; }
    bool getIsChange() const { return isChange; }

private:
    friend struct engine::SingletonAccess;
    RewardShellManager() = default;

    RewardData shell;
    bool isChange = false;
};
