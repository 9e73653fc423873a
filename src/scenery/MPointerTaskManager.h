#pragma once
// The point-task manager of the scenery, as far as the task runners and the reset use it so far: whether a
// point task of a type is stored for a location, and starting one there (the location's record with four
// of its scenery's pointers); the task id goes back to 0 at the reset. The markers, bubbles and the rest of
// the point tasks come with the scenery world. Engine thread only.

#include <map>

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

    // ---- the running task on the scenery (least forms) ------------------------------------------
    // Starts a pointer on a random node of `nodes` without one (its number is the node's command), adds it to
    // `record` and stores the record; nothing without a record or a free node.
    void createPoint(const std::map<int, SceneryNode*>& nodes, PointerRecordData* record);
    // Rebuilds the record's pointers from the nodes' running markers and stores it (sound 1); nothing
    // without a record.
    void writePoint(const std::map<int, SceneryNode*>& nodes, PointerRecordData* record);
    // One more star on the record, stored.
    void writeStar(PointerRecordData* record);

private:
    friend struct engine::SingletonAccess;
    MPointerTaskManager() = default;

    int taskId = 0;
};
