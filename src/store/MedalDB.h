#pragma once
// The medal definitions, read once from the table "medal" of the main content database (ascending id) and
// kept for the run. The player's own medals are ids in `UserDB::getMedals`. Engine thread only.

#include <vector>

#include "src/store/MedalData.h"

namespace engine {
struct SingletonAccess;
}

class MedalDB {
public:
    // The store; the first call loads the table.
    static MedalDB* getInstance();

    // (Re)loads the definitions, ascending id.
    void initData();
    // A copy of every definition.
    std::vector<MedalData> getMedalDataAll() const { return _medals; }

private:
    friend struct engine::SingletonAccess;
    MedalDB();

    std::vector<MedalData> _medals;
};
