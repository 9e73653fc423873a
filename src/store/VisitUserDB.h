#pragma once
// The player whose apartment is being visited, when any.

#include <memory>

namespace engine {
struct SingletonAccess;
}
namespace protodata {
class PlayerDataPro;
}

class VisitUserDB {
public:
    static VisitUserDB* getInstance();
    ~VisitUserDB();

    // The visited player's record (owned by the store), or null when none.
    protodata::PlayerDataPro* getPlayerData() const { return _playerData.get(); }
    void setPlayerData(std::unique_ptr<protodata::PlayerDataPro> data);

private:
    friend struct engine::SingletonAccess;
    VisitUserDB();

    std::unique_ptr<protodata::PlayerDataPro> _playerData;
};
