#pragma once
// A ranking page and a player of it; nothing in the game makes one yet. It owns copies of what it is given.

#include <memory>

namespace protodata {
class PlayerDataPro;
class RankResponse;
} // namespace protodata

class RankDB {
public:
    RankDB();
    ~RankDB();
    RankDB(const RankDB&) = delete;
    RankDB& operator=(const RankDB&) = delete;

    // The held copy, or null; the setters copy (null clears).
    protodata::PlayerDataPro* getplayerData() const { return _playerData.get(); }
    void setplayerData(const protodata::PlayerDataPro* value);
    protodata::RankResponse* getrankResponse() const { return _rankResponse.get(); }
    void setrankResponse(const protodata::RankResponse* value);

private:
    std::unique_ptr<protodata::PlayerDataPro> _playerData;
    std::unique_ptr<protodata::RankResponse> _rankResponse;
};
