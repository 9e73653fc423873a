/*
 * Allocates an entry and leaves its first reference to the autorelease pool.
 */
#include "src/scenery/SceneryBtnData.h"

SceneryBtnData* SceneryBtnData::create() {
    return static_cast<SceneryBtnData*>((new SceneryBtnData)->autorelease());
}
