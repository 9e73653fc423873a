#include "src/scenery/MPointerTaskManager.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Random.h"
#include "engine/base/ResetRegistry.h"
#include "src/app/GameManager.h"
#include "src/app/TimeManager.h"
#include "src/scenery/PointerDB.h"
#include "src/scenery/SceneryNode.h"
#include "src/store/BaseDB.h"
#include "src/store/LocationDB.h"
#include "src/store/PointerRecordData.h"
#include "src/task/TaskText.h"
#include "src/ui/SoundCtrl.h"

MPointerTaskManager* MPointerTaskManager::getInstance() {
    return engine::processSingleton<MPointerTaskManager>();
}

void MPointerTaskManager::clearData() {
    taskId = 0;
}

bool MPointerTaskManager::isInTask(int locationId, PointerTaskType type) {
    if (locationId == 0)
        locationId = GameManager::getInstance()->getcurLocationId();
    return LocationDB::getInstance()->getRecord(locationId, type) != nullptr;
}

void MPointerTaskManager::startPointTask(int locationId, int duration, int starsNeeded, PointerTaskType type) {
    const int sceneryId = LocationDB::getInstance()->getSceneryId(locationId);
    const size_t count = BaseDB::getInstance()->getMore("pointer", {{"scenery_id", std::to_string(sceneryId)}}).size();
    if (count == 0)
        return;
    std::vector<int> pool;
    for (size_t id = 1; id <= count; ++id)
        pool.push_back(static_cast<int>(id));
    PointerRecordData record;
    record.startTime = TimeManager::getInstance()->getCurTime();
    record.duration = duration;
    record.progressNum = starsNeeded;
    record.locationId = locationId;
    record.type = type;
    while (!pool.empty() && record.points.size() < static_cast<size_t>(kPointersPerTask)) {
        const size_t k = static_cast<size_t>(engine::Random::lrand48()) % pool.size();
        auto point = std::make_shared<PData>();
        point->sceneryId = sceneryId;
        point->pointerId = pool[k];
        record.points.push_back(point);
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(k));
    }
    LocationDB::getInstance()->writeRecord(locationId, &record);
}

void MPointerTaskManager::createPoint(const std::map<int, SceneryNode*>& nodes, PointerRecordData* record) {
    if (!record)
        return;
    std::vector<SceneryNode*> free;
    for (const auto& entry : nodes) {
        if (entry.second && !entry.second->getPData())
            free.push_back(entry.second);
    }
    if (free.empty())
        return;
    SceneryNode* node = free[static_cast<size_t>(engine::Random::lrand48()) % free.size()];
    auto point = std::make_shared<PData>();
    point->sceneryId = GameManager::getInstance()->getcurSceneryId();
    point->pointerId = TaskText::number(node->getactionCommand());
    point->spending = TaskText::number(PointerDB::getPointer(point->sceneryId, point->pointerId)["spending"]);
    record->points.push_back(point);
    node->startPoint(point);
    LocationDB::getInstance()->writeRecord(record->locationId, record);
}

void MPointerTaskManager::writePoint(const std::map<int, SceneryNode*>& nodes, PointerRecordData* record) {
    if (!record)
        return;
    std::vector<std::shared_ptr<PData>> points;
    for (const auto& entry : nodes) {
        if (entry.second && entry.second->getPData())
            points.push_back(std::make_shared<PData>(*entry.second->getPData()));
    }
    record->points = std::move(points);
    LocationDB::getInstance()->writeRecord(record->locationId, record);
    SoundCtrl::getInstance()->playEffect(Effect_ButtonClick, false);
}

void MPointerTaskManager::writeStar(PointerRecordData* record) {
    if (!record)
        return;
    ++record->stars;
    LocationDB::getInstance()->writeRecord(record->locationId, record);
}
