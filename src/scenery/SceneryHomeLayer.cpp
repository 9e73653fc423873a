/*
 * Makes the layer through the engine's create-and-init helper, adding no behaviour.
 */
#include "src/scenery/SceneryHomeLayer.h"

SceneryHomeLayer* SceneryHomeLayer::create() {
    return engine::createWithInit(new SceneryHomeLayer);
}
