#pragma once
// One saved visibility of a child of the home scene, as `HomeScene::setUIVisible` returns it and
// `HomeScene::setUIReturnBack` takes it back. The child is held while the state is kept.

#include "engine/core/Ref.h"
#include "engine/scene/Node.h"

struct ControlNodeState {
    engine::RefPtr<engine::Node> node;
    bool visible = true;
};
