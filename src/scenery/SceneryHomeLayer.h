#pragma once
// A scenery layer that adds nothing to the base; no part of the game makes one. Engine thread only.

#include "src/scenery/SceneryLayer.h"

class SceneryHomeLayer : public SceneryLayer {
public:
    // A new layer, autoreleased.
    static SceneryHomeLayer* create();

protected:
    SceneryHomeLayer() = default;
};
