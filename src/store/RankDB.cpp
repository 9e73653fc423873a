/*
 * Keeps deep copies of a player record and a ranking reply, each replaced as a whole.
 */
#include "src/store/RankDB.h"

#include "proto/base.data.pb.h"
#include "proto/game.pb.h"

RankDB::RankDB() = default;
RankDB::~RankDB() = default;

void RankDB::setplayerData(const protodata::PlayerDataPro* value) {
    // The copy is made before the old record is released.
    _playerData = value ? std::make_unique<protodata::PlayerDataPro>(*value) : nullptr;
}

void RankDB::setrankResponse(const protodata::RankResponse* value) {
    _rankResponse = value ? std::make_unique<protodata::RankResponse>(*value) : nullptr;
}
