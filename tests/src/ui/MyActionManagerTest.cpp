/*
 * Runs the actions that MyActionManager builds on a plain node, advances the clock and checks
 * position, opacity, visibility and callbacks. The manager is shared and remembers a path for each
 * drop-down action it creates. A pull-back looks its path up by index, so the drop-down has to be
 * created first, and emptying the list turns the pull-back into a plain hide. The other actions
 * need no earlier call.
 */
#include "src/ui/MyActionManager.h"

#include <gtest/gtest.h>

#include "engine/actions/InstantActions.h"
#include "engine/scene/Layer.h"
#include "engine/testing/EngineTest.h"

namespace {

class MyActionManagerTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        layer = engine::Layer::create();
        runLayer(layer);
        node = engine::Node::create();
        // Expected positions in the tests are this start plus the action's offset, such as 300 -
        // 80 = 220.
        node->setPosition(100, 300);
        layer->addChild(node);
        manager = MyActionManager::getInstance();
    }

    engine::Layer* layer = nullptr;
    engine::Node* node = nullptr;
    MyActionManager* manager = nullptr;
};

// Where buttons 0..3 of a column land, relative to their start, for both sides (spacing 40).
TEST_F(MyActionManagerTest, FanOutEndsFollowTheTable) {
    struct Case {
        int index;
        _btnFront front;
        float endX;
        float endY;
    };
    // The drop is (index + 1) * 40, so index 3 ends at -160. The sideways ends mirror each other
    // for 0 to 2, but not for 3, which has -25 on the right and 15 on the left.
    const Case cases[] = {
        {0, BtnFront_Right, 10, -40},   {1, BtnFront_Right, 20, -80}, {2, BtnFront_Right, 0, -120},
        {3, BtnFront_Right, -25, -160}, {0, BtnFront_Left, -10, -40}, {1, BtnFront_Left, -20, -80},
        {2, BtnFront_Left, 0, -120},    {3, BtnFront_Left, 15, -160},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "index " << c.index << " front " << c.front);
        // The action moves from wherever the node is, so each round has to begin at the same
        // place.
        node->setPosition(100, 300);
        node->runAction(manager->createBtnDropDownAction(c.index, 40, c.front));
        advance(0.25);
        EXPECT_FLOAT_EQ(node->getPositionX(), 100 + c.endX);
        EXPECT_FLOAT_EQ(node->getPositionY(), 300 + c.endY);
    }
    // Each creation stores a path of its own, even for an index used before: four indices on two
    // sides make eight.
    EXPECT_EQ(manager->getBezierConfigVec().size(), 8u);
}

TEST_F(MyActionManagerTest, PullBackRetracesTheStoredPathAndHides) {
    // With the list emptied, the path of the next drop-down is the only one and index 0 finds it.
    manager->releaseBezierConfigVec();
    int called = 0;
    node->runAction(manager->createBtnDropDownAction(0, 40, BtnFront_Right));
    advance(0.25);
    // The callback adds 1 for the right node and 100 for another, so a total of 1 proves both a
    // single call and the right argument.
    node->runAction(manager->createBtnUpwardPullAction(
        0, engine::CallFuncN::create([&](engine::Node* n) { called += n == node ? 1 : 100; })));
    advance(0.25);
    EXPECT_FLOAT_EQ(node->getPositionX(), 100);
    EXPECT_FLOAT_EQ(node->getPositionY(), 300);
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(called, 1);
}

// An index without a stored path (the list was emptied, or never that long) only hides the button.
TEST_F(MyActionManagerTest, PullBackWithoutAPathIsAPlainHide) {
    node->runAction(manager->createBtnDropDownAction(0, 40, BtnFront_Right));
    advance(0.25);
    manager->releaseBezierConfigVec();
    EXPECT_TRUE(manager->getBezierConfigVec().empty());
    EXPECT_TRUE(log().contains("----------clear btnList bezierConfig---01"));
    // Back to the start after the drop-down, so that an unchanged x shows the hide moved nothing.
    node->setPosition(100, 300);
    for (int index : {0, 5, -1}) {
        node->setVisible(true);
        node->runAction(manager->createBtnUpwardPullAction(index));
        advance(0.25);
        EXPECT_FALSE(node->isVisible()) << index;
        EXPECT_FLOAT_EQ(node->getPositionX(), 100) << index;
    }
}

TEST_F(MyActionManagerTest, PhoneRingsFiveTimesOver4Point7Seconds) {
    int rings = 0;
    int ended = 0;
    auto* action = manager->createPhoneSkake(engine::CallFunc::create([&] { ++rings; }),
                                             engine::CallFunc::create([&] { ++ended; }));
    EXPECT_FLOAT_EQ(action->getDuration(), 4.7f);
    node->runAction(action);
    advance(4.6);
    // The fifth ring falls in the last 0.1 seconds of the 4.7, so only four have sounded here.
    EXPECT_EQ(rings, 4);
    EXPECT_EQ(ended, 0);
    advance(0.2);
    EXPECT_EQ(rings, 5);
    EXPECT_EQ(ended, 1);
    // The shake must leave the node upright and at its old height; the tolerance allows for
    // rounding over many small steps.
    EXPECT_NEAR(node->getRotation(), 0, 1e-3);
    EXPECT_NEAR(node->getPositionY(), 300, 1e-3);

    auto* silent = manager->createPhoneSkake();
    EXPECT_FLOAT_EQ(silent->getDuration(), 4.7f);
}

TEST_F(MyActionManagerTest, CallBarSlidesAfterHalfASecond) {
    int called = 0;
    node->runAction(manager->createMoveAction(engine::Vec2(0, -80), engine::CallFunc::create([&] { ++called; })));
    // The pause takes up the first half second, so the node has not moved yet.
    advance(0.5);
    EXPECT_FLOAT_EQ(node->getPositionY(), 300);
    advance(0.25);
    EXPECT_FLOAT_EQ(node->getPositionY(), 220);
    EXPECT_EQ(called, 1);
}

TEST_F(MyActionManagerTest, FeedShowFadesOnlyWithoutDelay) {
    int called = 0;
    node->setOpacity(0);
    node->runAction(manager->createFeedUpShow01(engine::Vec2(0, 50), engine::CallFunc::create([&] { ++called; }), 0));
    advance(0.55);
    EXPECT_EQ(node->getOpacity(), 255);
    EXPECT_FLOAT_EQ(node->getPositionY(), 350);
    EXPECT_EQ(called, 1);

    // With a delay: a plain move, no fade and no call even when a callback is given.
    node->setOpacity(0);
    // The node starts from 350, where the first move left it, and ends at 400. The count stays at
    // 1 from the first call.
    node->runAction(
        manager->createFeedUpShow01(engine::Vec2(0, 50), engine::CallFunc::create([&] { ++called; }), 0.2f));
    advance(0.75);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_FLOAT_EQ(node->getPositionY(), 400);
    EXPECT_EQ(called, 1);
}

TEST_F(MyActionManagerTest, FeedInfoShowCallsAfterItsPause) {
    int called = 0;
    node->setOpacity(0);
    node->runAction(manager->createFeedUpInfoShow(engine::Vec2(30, 0), engine::CallFunc::create([&] { ++called; })));
    // The fade and the move are over by now, but the pause still holds the callback back for up to
    // 0.2 seconds more.
    advance(0.75);
    EXPECT_EQ(node->getOpacity(), 255);
    EXPECT_FLOAT_EQ(node->getPositionX(), 130);
    EXPECT_EQ(called, 0);
    advance(0.2);
    EXPECT_EQ(called, 1);
}

TEST_F(MyActionManagerTest, NodeFadesTakeTheLowByteAndSkipNull) {
    // 256 + 44 = 300 does not fit an opacity byte; the low byte, 44, is what remains.
    manager->nodeFadeIn(node, 256 + 44);
    advance(0.25);
    EXPECT_EQ(node->getOpacity(), 44);
    manager->nodeFadeOut(node);
    advance(0.25);
    EXPECT_EQ(node->getOpacity(), 0);
    // These two pass simply by returning.
    manager->nodeFadeIn(nullptr, 100);
    manager->nodeFadeOut(nullptr);
}

} // namespace
