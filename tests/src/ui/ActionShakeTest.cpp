/*
 * Runs shake actions on a node resting at (200, 100) and measures how far it strays from there.
 * The tests step frame by frame to check that each axis stays within its own strength, then check
 * that the node is back at its starting point, whether the action ran out or was stopped. Copies,
 * reversed actions and the random helper are covered too.
 */
#include "src/ui/ActionShake.h"

#include <cmath>

#include <gtest/gtest.h>

#include "engine/scene/Layer.h"
#include "engine/testing/EngineTest.h"

namespace {

class ActionShakeTest : public engine::testing::EngineTest {
protected:
    // The layer has to be running before the ticks can step an action on its child.
    void SetUp() override {
        EngineTest::SetUp();
        auto* layer = engine::Layer::create();
        runLayer(layer);
        node = engine::Node::create();
        node->setPosition(200, 100);
        layer->addChild(node);
    }

    engine::Node* node = nullptr;
};

TEST_F(ActionShakeTest, JittersWithinStrengthAndEndsAtTheStart) {
    node->runAction(ActionShake::create(0.5f, 5));
    bool moved = false;
    // These frames must end before the 0.5 seconds are up, and the advance after them must pass
    // that mark. At 60 frames a second, 20 ticks are about 0.33 s, and 0.3 s more makes 0.63 s.
    for (int i = 0; i < 20; ++i) {
        tick();
        EXPECT_LE(std::fabs(node->getPositionX() - 200), 5.f);
        EXPECT_LE(std::fabs(node->getPositionY() - 100), 5.f);
        moved = moved || node->getPositionX() != 200.f;
    }
    EXPECT_TRUE(moved);
    advance(0.3);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_FLOAT_EQ(node->getPositionX(), 200);
    EXPECT_FLOAT_EQ(node->getPositionY(), 100);
}

// With two arguments the one strength serves both axes; a third sets y separately, and 0 pins that
// axis. The first shake is stopped before the second starts, so that they do not add up.
TEST_F(ActionShakeTest, StrengthPerAxis) {
    node->runAction(ActionShake::create(1.f, 5, 0));
    for (int i = 0; i < 10; ++i) {
        tick();
        EXPECT_FLOAT_EQ(node->getPositionY(), 100);
    }
    node->stopAllActions();
    node->runAction(ActionShake::create(1.f, 0));
    for (int i = 0; i < 10; ++i) {
        tick();
        EXPECT_FLOAT_EQ(node->getPositionX(), 200);
        EXPECT_FLOAT_EQ(node->getPositionY(), 100);
    }
}

TEST_F(ActionShakeTest, StoppedEarlyPutsTheTargetBack) {
    node->runAction(ActionShake::create(2.f, 8, 8));
    runFrames(5);
    node->stopAllActions();
    EXPECT_FLOAT_EQ(node->getPositionX(), 200);
    EXPECT_FLOAT_EQ(node->getPositionY(), 100);
}

// The reversed action is also run, because it has to keep the separate strengths 3 and 4 as well
// as the duration.
TEST_F(ActionShakeTest, CloneAndReverseKeepTheDuration) {
    ActionShake* shake = ActionShake::create(0.5f, 3, 4);
    EXPECT_FLOAT_EQ(shake->clone()->getDuration(), 0.5f);
    ActionShake* reversed = shake->reverse();
    EXPECT_FLOAT_EQ(reversed->getDuration(), 0.5f);
    node->runAction(reversed);
    for (int i = 0; i < 10; ++i) {
        tick();
        EXPECT_LE(std::fabs(node->getPositionX() - 200), 3.f);
        EXPECT_LE(std::fabs(node->getPositionY() - 100), 4.f);
    }
}

TEST(FgRangeRand, StaysInTheHalfOpenRange) {
    for (int i = 0; i < 1000; ++i) {
        const float v = fgRangeRand(-2, 3);
        EXPECT_GE(v, -2.f);
        EXPECT_LE(v, 3.f);
    }
}

} // namespace
