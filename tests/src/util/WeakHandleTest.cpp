// The weak handle: null once its node has died, whoever held it last and whenever in the tick that was.

#include "src/util/WeakHandle.h"

#include "engine/core/Ref.h"
#include "engine/scene/Node.h"
#include "engine/testing/EngineTest.h"

namespace {

using WeakHandleTest = engine::testing::EngineTest;

TEST_F(WeakHandleTest, NullOnceTheNodeDies) {
    engine::RefPtr<engine::Node> node(engine::Node::create());
    WeakHandle<engine::Node> first(node.get());
    WeakHandle<engine::Node> second(node.get());
    runFrames(1);
    EXPECT_EQ(first.get(), node.get());
    EXPECT_EQ(node->getReferenceCount(), 1u) << "the handles hold nothing";
    node.reset();
    EXPECT_EQ(first.get(), nullptr);
    EXPECT_EQ(second.get(), nullptr) << "every handle of the node";
    EXPECT_TRUE(first.wasSet());
}

// Made and freed within one tick, before the pool drains: the watch does not outlive the node.
TEST_F(WeakHandleTest, NodeFreedInTheTickItWasMade) {
    engine::Node* parent = engine::Node::create();
    engine::RefPtr<engine::Node> keepParent(parent);
    engine::Node* child = engine::Node::create();
    parent->addChild(child);
    WeakHandle<engine::Node> handle(child);
    runFrames(1); // the pool lets go of the child: the parent alone holds it
    EXPECT_EQ(handle.get(), child);
    parent->removeChild(child);
    EXPECT_EQ(handle.get(), nullptr);
}

TEST_F(WeakHandleTest, NodeLeavingTheSceneButAliveStaysSet) {
    engine::RefPtr<engine::Node> node(engine::Node::create());
    engine::RefPtr<engine::Node> parent(engine::Node::create());
    parent->addChild(node.get());
    WeakHandle<engine::Node> handle(node.get());
    node->removeFromParent();
    EXPECT_EQ(handle.get(), node.get());
}

// A node whose user object slot is taken cannot be watched: the handle stays empty rather than dangle.
TEST_F(WeakHandleTest, TakenUserObjectSlotGivesAnEmptyHandle) {
    engine::RefPtr<engine::Node> node(engine::Node::create());
    node->setUserObject(engine::Node::create());
    WeakHandle<engine::Node> handle(node.get());
    EXPECT_EQ(handle.get(), nullptr);
    EXPECT_FALSE(handle.wasSet());
    EXPECT_TRUE(log().contains("not watched"));
    WeakHandle<engine::Node> none(nullptr);
    EXPECT_EQ(none.get(), nullptr);
}

} // namespace
