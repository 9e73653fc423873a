#pragma once
// Rewards granted by the server but not yet collected on screen: the money, premium currency and stamina
// already in the player record that still lie in the scenery as falling collectibles. The top bar shows the
// record less this buffer and redraws when the changed flag was set; the scenery's collect handler takes a
// collected shell drop's value back out.
//
//   Writing   addReward (a record, or a reward text)
//   Reading   getRewardShell (the buffer itself; true marks it changed), getIsChange (reads and clears)
//   Reset     clearShell (zero the fields), clearData (log-out)
//
// Amounts add up held at the int range. Engine thread only.

#include <memory>
#include <string>

#include "src/store/RewardData.h"

namespace engine {
struct SingletonAccess;
}

class RewardShellManager {
public:
    static RewardShellManager* getInstance();

    // Adds the record's money, premium currency and stamina (its second word is ignored); null adds nothing.
    // The caller keeps the record; the changed flag is not touched.
    void addReward(const RewardData* reward);
    // Adds a reward text of money, premium currency and stamina joined by "," (empty pieces dropped; pieces
    // past the third, such as a clothes id, ignored). A text without three whole numbers first is skipped
    // (logged). The changed flag is not touched.
    void addReward(const std::string& reward);
    // The buffer itself (owned by the manager; callers may change its fields); the changed flag becomes `mark`.
    RewardData* getRewardShell(bool mark);
    // The changed flag, cleared by the call.
    bool getIsChange();
    // Every field of the buffer 0.
    void clearShell();
    // A new zeroed buffer and a cleared changed flag.
    void clearData();

private:
    friend struct engine::SingletonAccess;
    RewardShellManager();

    std::unique_ptr<RewardData> shell;
    bool isChange = false;
};
