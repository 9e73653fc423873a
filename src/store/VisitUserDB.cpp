#include "src/store/VisitUserDB.h"

#include "engine/base/ResetRegistry.h"
#include "proto/base.data.pb.h"

VisitUserDB* VisitUserDB::getInstance() {
    return engine::processSingleton<VisitUserDB>();
}

VisitUserDB::VisitUserDB() = default;
VisitUserDB::~VisitUserDB() = default;

void VisitUserDB::setPlayerData(std::unique_ptr<protodata::PlayerDataPro> data) {
    _playerData = std::move(data);
}
