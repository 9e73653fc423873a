#include "src/scenery/SceneryWorkLayer.h"

#include <utility>

SceneryWorkLayer* SceneryWorkLayer::create() {
    return engine::createWithInit(new SceneryWorkLayer);
}

void SceneryWorkLayer::setScenery(int sceneryId, std::vector<std::string> ownedFurniture, std::vector<int> garbage) {
    SceneryTaskLayer::setScenery(sceneryId, std::move(ownedFurniture), std::move(garbage));
    initRelationPerson();
}
