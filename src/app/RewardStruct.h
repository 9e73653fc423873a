#pragma once
// One reward waiting for its reward pop; passed and copied by value.

#include <cstdint>

struct RewardStruct {
    int32_t taskId = 0;
    int32_t money = 0;
    int32_t exp = 0;
    int32_t stamina = 0;
    int32_t kValue = 0;
    // Not 0 for the level-up reward.
    int32_t isLevelUp = 0;
    // Where a task reward was made.
    int32_t locationId = 0;
    // Left unset by producers; nothing reads it.
    int32_t spare = 0;
    // The PointerTaskType of the task.
    int32_t pointerType = 0;
};
