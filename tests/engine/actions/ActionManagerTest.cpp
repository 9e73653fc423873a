// The action manager's bookkeeping across many targets: step order by first action, a target that lost all
// its actions starting again at the end, counts and pauses that follow removals.

#include "engine/actions/ActionManager.h"

#include <vector>

#include <gtest/gtest.h>

#include "engine/actions/InstantActions.h"
#include "engine/actions/IntervalActions.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/testing/EngineTest.h"

namespace engine {
namespace {

class ActionManagerTest : public testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = Scene::create();
        runScene(scene);
    }
    // A node of the running scene whose action records `id` at every step.
    Node* recorder(int id) {
        Node* n = Node::create();
        scene->addChild(n);
        startRecording(n, id);
        return n;
    }
    void startRecording(Node* n, int id) {
        n->runAction(RepeatForever::create(
            Sequence::create(CallFunc::create([this, id] { steps.push_back(id); }), DelayTime::create(0))));
    }
    Scene* scene = nullptr;
    std::vector<int> steps;
};

// Targets step in the order they got their first action; one that lost every action and gets a new one
// counts as new and steps last, also after many others came and went.
TEST_F(ActionManagerTest, StepOrderFollowsFirstActionAcrossRemovals) {
    std::vector<Node*> nodes;
    for (int i = 0; i < 40; ++i)
        nodes.push_back(recorder(i));
    for (int i = 0; i < 40; i += 2)
        nodes[size_t(i)]->stopAllActions(); // even ones lose everything
    startRecording(nodes[0], 0);
    tick();
    std::vector<int> expected;
    for (int i = 1; i < 40; i += 2)
        expected.push_back(i);
    expected.push_back(0);
    EXPECT_EQ(steps, expected);
}

// Counts, tags and pauses follow every add and removal, one target at a time.
TEST_F(ActionManagerTest, CountsAndPausesPerTargetFollowRemovals) {
    ActionManager* am = Director::getInstance()->getActionManager();
    std::vector<Node*> nodes;
    for (int i = 0; i < 30; ++i) {
        Node* n = Node::create();
        scene->addChild(n);
        Action* tagged = n->runAction(MoveBy::create(1, Vec2(1, 0)));
        tagged->setTag(7);
        n->runAction(MoveBy::create(1, Vec2(0, 1)));
        nodes.push_back(n);
    }
    EXPECT_EQ(am->getNumberOfRunningActions(), 60u);
    for (int i = 0; i < 30; i += 3)
        nodes[size_t(i)]->stopActionByTag(7);
    EXPECT_EQ(am->getNumberOfRunningActions(), 50u);
    EXPECT_EQ(nodes[0]->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(nodes[0]->getActionByTag(7), nullptr);
    EXPECT_NE(nodes[1]->getActionByTag(7), nullptr);

    nodes[4]->pause();
    EXPECT_TRUE(am->isTargetPaused(nodes[4]));
    EXPECT_FALSE(am->isTargetPaused(nodes[5]));
    const Vec2 before = nodes[4]->getPosition();
    tick();
    EXPECT_EQ(nodes[4]->getPosition(), before);
    EXPECT_NE(nodes[5]->getPosition(), Vec2::ZERO);

    // Held past its removal, so the manager can be asked about it (a target links to its entry).
    RefPtr<Node> paused(nodes[4]);
    for (Node* n : nodes)
        n->removeFromParent();
    EXPECT_EQ(am->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(am->isTargetPaused(paused.get())); // no entry left for it
}

// An action that is already running elsewhere is refused, also after other targets came and went; once it
// was stopped it can run again.
TEST_F(ActionManagerTest, RunningActionIsRefusedUntilStopped) {
    Node* a = recorder(1);
    Node* b = Node::create();
    scene->addChild(b);
    Action* move = a->runAction(MoveBy::create(5, Vec2(10, 0)));
    move->retain();
    for (int i = 0; i < 10; ++i)
        recorder(10 + i)->removeFromParent();
    b->runAction(move);
    EXPECT_EQ(b->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(a->getNumberOfRunningActions(), 2u);
    a->stopAction(move);
    b->runAction(move);
    EXPECT_EQ(b->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(move->getTarget(), b);
    move->release();
}

// A node kept across a director reset: its actions went with the old manager, and the new one runs what it
// is given from then on, paused while the node is off the scene.
TEST_F(ActionManagerTest, TargetKeptAcrossAResetRunsOnTheNewManager) {
    RefPtr<Node> kept(Node::create());
    kept->runAction(MoveBy::create(5, Vec2(10, 0)));
    EXPECT_EQ(kept->getNumberOfRunningActions(), 1u);
    Director::getInstance()->reset();
    EXPECT_EQ(kept->getNumberOfRunningActions(), 0u);
    kept->runAction(MoveBy::create(1, Vec2(60, 0)));
    EXPECT_EQ(kept->getNumberOfRunningActions(), 1u);
    EXPECT_TRUE(Director::getInstance()->getActionManager()->isTargetPaused(kept.get())) << "not on a scene";
    Scene* next = Scene::create();
    runScene(next);
    next->addChild(kept.get());
    runFrames(30);
    EXPECT_NEAR(kept->getPositionX(), 30, 2);
    kept->removeFromParent();
}

} // namespace
} // namespace engine
