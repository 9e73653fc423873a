#pragma once
// A pointer task of a location and its pointers, as kept in the location's record text:
//   start;duration;progressNum;stars;type;pointerId,progress#pointerId,progress#@
// one record per point-task type and location. LocationDB reads and writes them.

#include <memory>
#include <string>
#include <vector>

#include "src/app/ChangeLocationIds.h"

// One pointer of a pointer task (the scenery also makes single pointers that are never stored).
struct PData {
    // The scenery of the record's location; set when read.
    int sceneryId = 0;
    // Which pointer of the scenery's pointer table (from 1).
    int pointerId = 0;
    // A count of single pointers; not stored.
    int count = 0;
    // 100 means done.
    int progress = 0;
    // The stamina one paid tap costs (the pointer row's "spending"); not stored.
    int spending = 0;
    bool isSingle = false;
    // A text of single pointers; not stored.
    std::string text;
};

struct PointerRecordData {
    // The pointers in stored order. Shared, so a scenery marker can keep the very entry it edits after the
    // record is read again.
    std::vector<std::shared_ptr<PData>> points;
    // Game time in whole seconds when the task started.
    int startTime = 0;
    // Seconds the task may run.
    int duration = 0;
    int progressNum = 0;
    // Stars earned so far.
    int stars = 0;
    // Not stored: the location the record was read from.
    int locationId = 0;
    PointerTaskType type = 0;
};
