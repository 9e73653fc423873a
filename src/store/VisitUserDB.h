#pragma once
// The apartment being visited, as the enter-house reply describes it: its owner, the house, the garbage
// lying in it, the furniture owned and shown, and its praise and mock counters. Each reply overwrites every
// field; nothing clears them between visits. Engine thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <google/protobuf/repeated_field.h>

namespace engine {
struct SingletonAccess;
}
namespace protodata {
class EnterHouseResponse;
class PlayerDataPro;
} // namespace protodata

class VisitUserDB {
public:
    using Ids = google::protobuf::RepeatedField<int32_t>;

    static VisitUserDB* getInstance();
    ~VisitUserDB();

    // Takes the visited apartment from an enter-house reply (its role data is the reply handler's).
    void onEnterHouseResp(const protodata::EnterHouseResponse* reply);
    // Keeps a copy of the visited player and registers it as a temporary person. The store keeps one copy
    // per uid for the run, updated in place and shared with the temporary-task manager, so the temporary
    // person follows the latest visit.
    void setPlayerData(const protodata::PlayerDataPro* player);
    // The visited player (owned by the store), or null before any visit.
    protodata::PlayerDataPro* getPlayerData() const { return _player; }
    void setGarbageIds(const Ids& ids) { _garbageIds.assign(ids.begin(), ids.end()); }
    void setFurnitureIds(const Ids& ids) { _furnitureIds.assign(ids.begin(), ids.end()); }
    // A copy of a repeated id field (a player's house ids, medals).
    static std::vector<int> getHouseIdVec(const Ids& ids) { return std::vector<int>(ids.begin(), ids.end()); }
    static std::vector<int> getMedalVec(const Ids& ids) { return getHouseIdVec(ids); }

    std::vector<int> getGarbageIdVec() const { return _garbageIds; }
    void setGarbageIdVec(const std::vector<int>& ids) { _garbageIds = ids; }
    int getCurHouseId() const { return _curHouseId; }
    void setCurHouseId(int id) { _curHouseId = id; }
    // The visited player's owned furniture ids, as the server sends them.
    std::string getFurnitureOwned() const { return _furnitureOwned; }
    void setFurnitureOwned(const std::string& text) { _furnitureOwned = text; }
    // The furniture shown in the visited apartment.
    std::vector<int> getFurnitureIdVec() const { return _furnitureIds; }
    void setFurnitureIdVec(const std::vector<int>& ids) { _furnitureIds = ids; }
    int getCurPraiseValue() const { return _curPraiseValue; }
    void setCurPraiseValue(int value) { _curPraiseValue = value; }
    int getCurMockValue() const { return _curMockValue; }
    void setCurMockValue(int value) { _curMockValue = value; }

private:
    friend struct engine::SingletonAccess;
    VisitUserDB();

    protodata::PlayerDataPro* _player = nullptr;
    // One copy per uid that was visited; the uid 0 or below slot holds the last such player.
    std::map<int, std::shared_ptr<protodata::PlayerDataPro>> _players;
    std::vector<int> _garbageIds;
    int _curHouseId = 0;
    std::string _furnitureOwned;
    std::vector<int> _furnitureIds;
    int _curPraiseValue = 0;
    int _curMockValue = 0;
};
