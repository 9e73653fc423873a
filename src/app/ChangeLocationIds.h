#pragma once
// One location change: where from, where to, how and for what.

#include "engine/core/Ref.h"

// How a change is made: 0 at once without the cover fade, 1 and 2 ordinary changes, 3 a visit to another
// player's apartment, 4 a visit recorded without any scene change.
using SceneChangeType = int;
// The kind of point task a location is entered for; 4 is plain travel and the value after a reset.
using PointerTaskType = int;

class ChangeLocationIds : public engine::Ref {
public:
    static ChangeLocationIds* create() {
        return static_cast<ChangeLocationIds*>((new ChangeLocationIds)->autorelease());
    }

    int fromLocationId = 0;
    // A location id, or -100 the wardrobe, -200 the recharge shop, -300 the settings.
    int toLocationId = 0;
    SceneChangeType changeType = 0;
    PointerTaskType pointerType = 0;
    bool isAnimate = false;
    int carId = 0;
    int visitUid = 0;

private:
    ChangeLocationIds() = default;
};
