#pragma once
// The fixture shared by the action tests: fresh engine state, a running scene and one plain node
// in it to run actions on.

#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/testing/EngineTest.h"

namespace actiontest {

class NodeActionTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        runScene(engine::Scene::create());
        node = engine::Node::create();
        runningScene()->addChild(node);
    }
    engine::Node* node = nullptr; // a child of the running scene
};

} // namespace actiontest
