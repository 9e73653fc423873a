#include "src/scenery/SceneryNode.h"

SceneryNode* SceneryNode::create() {
    return engine::createWithInit(new SceneryNode);
}
