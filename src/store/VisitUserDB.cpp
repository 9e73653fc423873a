/*
 * Copies an enter-house reply into the store field by field. The player goes through
 * setPlayerData, which keeps a shared copy per uid and gives that same copy to the temporary-task
 * manager.
 */
#include "src/store/VisitUserDB.h"

#include "engine/base/ResetRegistry.h"
#include "proto/base.data.pb.h"
#include "proto/game.pb.h"
#include "src/task/TemporaryTaskManager.h"

VisitUserDB* VisitUserDB::getInstance() {
    return engine::processSingleton<VisitUserDB>();
}

VisitUserDB::VisitUserDB() = default;
VisitUserDB::~VisitUserDB() = default;

void VisitUserDB::onEnterHouseResp(const protodata::EnterHouseResponse* reply) {
    if (!reply)
        return;
    _furnitureOwned = reply->furnitureowned();
    setPlayerData(&reply->player());
    _curHouseId = reply->houseid();
    setGarbageIds(reply->garbageids());
    setFurnitureIds(reply->showfurnitureids());
    _curPraiseValue = reply->curpraisevalue();
    _curMockValue = reply->curmockvalue();
}

void VisitUserDB::setPlayerData(const protodata::PlayerDataPro* player) {
    if (!player) {
        _player = nullptr;
        return;
    }
    // Uids of 0 and below share slot 0, so -5 overwrites 0.
    const int slot = player->uid() > 0 ? player->uid() : 0;
    std::shared_ptr<protodata::PlayerDataPro>& copy = _players[slot];
    if (!copy)
        copy = std::make_shared<protodata::PlayerDataPro>();
    // Filling the existing object keeps its address, so earlier holders see the new data.
    copy->CopyFrom(*player);
    _player = copy.get();
    TemporaryTaskManager::getInstance()->setTemporaryPeople(copy);
}
