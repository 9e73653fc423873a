#include "src/scenery/SceneryBarLayer.h"

SceneryBarLayer* SceneryBarLayer::create() {
    return engine::createWithInit(new SceneryBarLayer);
}
