/*
 * Draws a location's point task, shows it on the scenery's markers and keeps the stored record in
 * step with them. startPointTask writes a record of randomly drawn pointer numbers; initPointers
 * reads it back and hands its entries to the markers, which from then on carry the live state.
 * Later changes are gathered from the markers, written as a whole record and read again, so the
 * caller's slot is a snapshot and not the thing being edited. initPointers has to run before
 * createPoint or writePoint: these rebuild the point list from the markers alone, and unfilled
 * markers would store the task without its points.
 */
#include "src/scenery/MPointerTaskManager.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Random.h"
#include "engine/base/ResetRegistry.h"
#include "src/app/GameManager.h"
#include "src/app/TimeManager.h"
#include "src/scenery/PointTask.h"
#include "src/scenery/PointerDB.h"
#include "src/scenery/SceneryNode.h"
#include "src/store/LocationDB.h"
#include "src/store/PointerRecordData.h"
#include "src/ui/SoundCtrl.h"
#include "src/util/TaskText.h"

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
    const size_t count = PointerDB::getPointers(sceneryId).size();
    if (count == 0)
        return;
    // Pointer numbers are taken to run from 1 to the count without gaps: a scenery with 6 pointers
    // gives the pool 1 to 6.
    std::vector<int> pool;
    for (size_t id = 1; id <= count; ++id)
        pool.push_back(static_cast<int>(id));
    PointerRecordData record;
    record.startTime = TimeManager::getInstance()->getCurTime();
    record.duration = duration;
    record.progressNum = starsNeeded;
    record.locationId = locationId;
    record.type = type;
    // Drawing removes the number from the pool, so none comes twice: from {1, 2, 3}, k = 1 takes 2
    // and leaves {1, 3}. A scenery with two pointers ends the loop with two points, because the
    // pool runs out before the limit.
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

namespace {

int markerNumber(const SceneryNode* marker) {
    return TaskText::number(marker->getactionCommand());
}

} // namespace

void MPointerTaskManager::createPoint(const std::map<int, SceneryNode*>& markers,
                                      std::unique_ptr<PointerRecordData>& record) {
    std::vector<SceneryNode*> free;
    for (const auto& entry : markers) {
        if (entry.second && !entry.second->getPData())
            free.push_back(entry.second);
    }
    // The check also protects the draw below, whose modulo would divide by zero on an empty list.
    if (!free.empty()) {
        SceneryNode* marker = free[static_cast<size_t>(engine::Random::lrand48()) % free.size()];
        auto point = std::make_shared<PData>();
        point->sceneryId = GameManager::getInstance()->getcurSceneryId();
        point->pointerId = markerNumber(marker);
        marker->startPoint(point);
    }
    writePoint(markers, record);
}

void MPointerTaskManager::writePoint(const std::map<int, SceneryNode*>& markers,
                                     std::unique_ptr<PointerRecordData>& record) {
    if (!record)
        return;
    GameManager* game = GameManager::getInstance();
    const int location = game->getcurLocationId();
    // The new record takes over the task's figures but not its old points, so a pointer whose
    // marker no longer holds an entry drops out of the task here. The location is the current one,
    // whatever the old record says.
    PointerRecordData stored;
    stored.startTime = record->startTime;
    stored.duration = record->duration;
    stored.progressNum = record->progressNum;
    stored.stars = record->stars;
    stored.type = record->type;
    stored.locationId = location;
    for (const auto& entry : markers) {
        if (!entry.second || !entry.second->getPData())
            continue;
        // The marker's own entry, so what its bubble counted is what gets stored.
        stored.points.push_back(entry.second->getPointTask()->getSharedData());
    }
    LocationDB* locations = LocationDB::getInstance();
    locations->writeRecord(location, &stored);
    // The assignment frees the record the slot held before, so a raw pointer taken from the slot
    // earlier is no longer valid after this call.
    record = locations->getRecord(location, stored.type);
    SoundCtrl::getInstance()->playEffect(Effect_ButtonClick, false);
}

void MPointerTaskManager::initPointers(const std::map<int, SceneryNode*>& markers,
                                       std::unique_ptr<PointerRecordData>& record, PointerTaskType type, int taskId) {
    setTaskId(taskId);
    LocationDB* locations = LocationDB::getInstance();
    const int location = GameManager::getInstance()->getcurLocationId();
    record = locations->getRecord(location, type);
    if (!record)
        return;
    for (const std::shared_ptr<PData>& point : record->points) {
        for (const auto& entry : markers) {
            if (entry.second && point && markerNumber(entry.second) == point->pointerId)
                entry.second->startPoint(point);
        }
    }
    // The caller's reading stays apart from the entries the markers edit.
    record = locations->getRecord(location, type);
}

void MPointerTaskManager::removeAllPoint(const std::map<int, SceneryNode*>& markers,
                                         std::unique_ptr<PointerRecordData>& record) {
    for (const auto& entry : markers) {
        if (entry.second)
            entry.second->endPoint();
    }
    if (!record)
        return;
    // The record's own location is used, not the current one, and the slot may be emptied only
    // after this call, which still reads the record.
    LocationDB::getInstance()->removeRecord(record->locationId, record.get());
    record.reset();
}

void MPointerTaskManager::writeStar(PointerRecordData* record) {
    if (!record)
        return;
    // The whole snapshot is written, points included. It should be the latest reading from
    // initPointers or writePoint, or older points would replace newer ones in the store.
    ++record->stars;
    LocationDB::getInstance()->writeRecord(GameManager::getInstance()->getcurLocationId(), record);
}
