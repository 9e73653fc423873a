#pragma once
// The medal award check that game code runs after an activity: the lowest-id definition of that kind and
// value that the player does not hold yet goes into the player's medals and its announcement is queued.
//
// An engine layer used as a plain object: made with `create()` on first use and held for the run, never
// added to a scene, so it works with no scene running. Engine thread only.

#include "engine/scene/Layer.h"

// The kinds of activity that earn medals, as the callers pass them.
enum _MedalType {
    MedalType_Furniture = 2,   // furniture bought
    MedalType_TalkButton = 3,  // a scenery talk button, with the button's value
    MedalType_AddFriend = 4,   // a friend added
    MedalType_Achievement = 5, // an achievement level reached, with the achievement id
};

class MedalGetManage : public engine::Layer {
public:
    // The one awarder; the process-wide holder keeps a reference.
    static MedalGetManage* getInstance();
    static MedalGetManage* create();

    // Awards at most one medal: the first definition (ascending id) of `kind` and `value` whose id the player
    // does not hold; it is added to `UserDB::getMedals` and announced through `GameManager::pushProData`.
    void getMedal(_MedalType kind, int value);

protected:
    MedalGetManage() = default;
};
