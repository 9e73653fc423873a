#pragma once
// The work scenery layer: the task scenery of a work place entered without a task there, plus the work
// place's figure and the resumed work job (`initRelationPerson`, for now empty). Engine thread only.

#include <string>
#include <vector>

#include "src/scenery/SceneryTaskLayer.h"

class SceneryWorkLayer : public SceneryTaskLayer {
public:
    static SceneryWorkLayer* create();
    // The task scenery's set-up, then the work figure.
    void setScenery(int sceneryId, std::vector<std::string> ownedFurniture, std::vector<int> garbage) override;
    void initRelationPerson() {}

protected:
    SceneryWorkLayer() = default;
};
