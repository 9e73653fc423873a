#pragma once
// The bar scenery layer: the task scenery of a bar or a date place entered without a task there. For now
// everything is the task scenery's; the bar's own people and dates come with the placement issue.
// Engine thread only.

#include "src/scenery/SceneryTaskLayer.h"

class SceneryBarLayer : public SceneryTaskLayer {
public:
    static SceneryBarLayer* create();

protected:
    SceneryBarLayer() = default;
};
