#pragma once
// One destination entry of a list menu: where it leads, what it shows and how the change is made.
// Reference counted: the builders hand out autoreleased entries and a list menu retains the ones it shows
// until it goes. Engine thread only.

#include <string>

#include "engine/core/Ref.h"
#include "src/app/ChangeLocationIds.h"
#include "src/util/Field.h"

class SceneryBtnData : public engine::Ref {
public:
    // A new entry with the defaults below, autoreleased.
    static SceneryBtnData* create();
    ~SceneryBtnData() override = default;

    // The destination location id.
    GROVE_FIELD(int, sceneId, 0)
    // The text shown for the entry.
    GROVE_FIELD(std::string, sceneName, {})
    GROVE_FIELD(std::string, sceneType, {})
    // True when the destination may be entered (its city is unlocked); false shows it locked.
    GROVE_FIELD(bool, isLock, false)
    GROVE_FIELD(int, unlockLevel, 0)
    // Money charged when the entry is taken.
    GROVE_FIELD(int, price, 0)
    GROVE_FIELD(SceneChangeType, MChangeType, 2)
    GROVE_FIELD(PointerTaskType, TaskType, 4)
    // Travel by plane or car (the change is animated).
    GROVE_FIELD(bool, isFlyBtn, false)
    // The furniture id of the car used, 0 for none.
    GROVE_FIELD(int, flyId, 0)
    // The entry lies on the current main task's route (highlighted).
    GROVE_FIELD(bool, islocBtn, false)

protected:
    SceneryBtnData() = default;
};
