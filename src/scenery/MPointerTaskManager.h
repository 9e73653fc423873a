#pragma once
// The point-task manager: starts a location's point task (its record with up to four of its scenery's
// pointers), puts the task's pointers on the scenery's pointer markers as bubbles, stores every change the
// bubbles make and ends the task. Records live as text in the location store (LocationDB); the markers hold
// the shared entries the bubbles edit. The task id goes back to 0 at the reset. Engine thread only.

#include <map>
#include <memory>

#include "src/app/ChangeLocationIds.h"

namespace engine {
struct SingletonAccess;
}

class SceneryNode;
struct PointerRecordData;

class MPointerTaskManager {
public:
    // Pointers a new point task draws.
    static constexpr int kPointersPerTask = 4;

    static MPointerTaskManager* getInstance();

    void clearData();
    int getTaskId() const { return taskId; }
    void setTaskId(int id) { taskId = id; }

    // Whether a point-task record of `type` is stored for the location (0: the current location).
    bool isInTask(int locationId, PointerTaskType type);
    // Stores a new point task of `type` at the location, started now: up to four distinct pointers drawn at
    // random from the location's scenery (table "pointer"). Replaces the location's record of that type;
    // a scenery without pointers stores nothing.
    void startPointTask(int locationId, int duration, int starsNeeded, PointerTaskType type);

    // ---- the running task on the scenery ------------------------------------------------------
    // `markers` are the scenery's pointer markers by node number (visited in key order); `record` is the
    // caller's slot holding its reading of the task's record, replaced by these calls.

    // Starts a pointer on a random marker without one (its number is the leading integer of the marker's
    // command) and stores the task (writePoint). Without a free marker no pointer starts, but it still stores.
    void createPoint(const std::map<int, SceneryNode*>& markers, std::unique_ptr<PointerRecordData>& record);
    // Stores the task with the pointers the markers now show (the very entries, in key order) and hands the
    // slot a fresh reading of what was stored; sound 1. Nothing with an empty slot.
    void writePoint(const std::map<int, SceneryNode*>& markers, std::unique_ptr<PointerRecordData>& record);
    // Sets the task id, then shows the current location's record of `type` on the markers whose number
    // matches a pointer (every such marker, on the same entry); the slot gets a separate reading (null
    // without a record).
    void initPointers(const std::map<int, SceneryNode*>& markers, std::unique_ptr<PointerRecordData>& record,
                      PointerTaskType type, int taskId);
    // Ends the task: every marker's bubble goes (also with an empty slot), then the record is removed and
    // the slot emptied; an empty slot removes no record.
    void removeAllPoint(const std::map<int, SceneryNode*>& markers, std::unique_ptr<PointerRecordData>& record);
    // One more star on the record, stored at the current location; nothing with an empty slot.
    void writeStar(PointerRecordData* record);

private:
    friend struct engine::SingletonAccess;
    MPointerTaskManager() = default;

    int taskId = 0;
};
