// Sequences, spawns, repeats and reverses: one time line with carry-over.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/actions/Actions.h"
#include "tests/engine/actions/ActionTestSupport.h"

namespace engine {
namespace {

class CompositeActionTest : public actiontest::NodeActionTest {
protected:
    std::vector<std::string> calls;
    CallFunc* mark(const std::string& what) {
        return CallFunc::create([this, what] { calls.push_back(what + "@" + std::to_string(frames() + 1)); });
    }
};

TEST_F(CompositeActionTest, SequenceOfInstantActionsRunsInOneFrame) {
    node->runAction(Sequence::create(mark("a"), Hide::create(), mark("b"), Show::create(), mark("c"), nullptr));
    tick();
    EXPECT_EQ(calls, (std::vector<std::string>{"a@1", "b@1", "c@1"}));
    EXPECT_TRUE(node->isVisible());
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// A child's overshoot carries into the next child in the same tick.
TEST_F(CompositeActionTest, SequenceCarriesOvershootIntoTheNextChild) {
    node->runAction(Sequence::create(MoveBy::create(0.1f, Vec2(10, 0)), mark("mid"), MoveBy::create(0.1f, Vec2(0, 10)),
                                     DelayTime::create(0.01f), mark("end")));
    tick(0.15f);
    EXPECT_EQ(calls, (std::vector<std::string>{"mid@1"}));
    EXPECT_NEAR(node->getPositionX(), 10, 1e-4);
    EXPECT_NEAR(node->getPositionY(), 5, 1e-3);
    tick(0.1f);
    EXPECT_EQ(calls, (std::vector<std::string>{"mid@1", "end@2"}));
    EXPECT_EQ(node->getPosition(), Vec2(10, 10));
}

// The phone shake: 0.2 s delay, then 5 rings of (hop 0.2 s, wiggle x2 = 0.2 s, 0.5 s pause, first
// callback), then the second callback; it comes on the frame 4.7 s is reached.
TEST_F(CompositeActionTest, PhoneShakeSecondCallbackAtFourPointSevenSeconds) {
    auto wiggle = [] {
        RotateBy* right = RotateBy::create(0.025f, 10);
        RotateBy* left = RotateBy::create(0.025f, -10);
        return Sequence::create(right, right->reverse(), left, left->reverse());
    };
    auto ring = Sequence::create(JumpBy::create(0.2f, Vec2(0, 0), 10, 2), Repeat::create(wiggle(), 2),
                                 DelayTime::create(0.5f), mark("ring"));
    node->runAction(Sequence::create(DelayTime::create(0.2f), Repeat::create(ring, 5), mark("done")));
    runFrames(281);
    EXPECT_EQ(calls.size(), 4u);
    tick(); // the fifth ring ends the sequence's last round: both callbacks in this frame, in order
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[4], "ring@282");
    EXPECT_EQ(calls[5], "done@282"); // 4.7 s * 60
    EXPECT_EQ(calls[0], "ring@66");  // 0.2 + 0.9 = 1.1 s
    EXPECT_NEAR(node->getRotation(), 0, 1e-3);
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
}

TEST_F(CompositeActionTest, SpawnLastsAsLongAsItsLongestChild) {
    node->setOpacity(0);
    node->runAction(
        Sequence::create(Spawn::create(FadeIn::create(0.5f), MoveBy::create(0.2f, Vec2(0, 30))), mark("end")));
    runFrames(12);
    EXPECT_EQ(node->getPositionY(), 30);
    EXPECT_LT(node->getOpacity(), 255);
    runFrames(17);
    EXPECT_TRUE(calls.empty());
    tick();
    EXPECT_EQ(calls, (std::vector<std::string>{"end@30"}));
    EXPECT_EQ(node->getOpacity(), 255);
}

TEST_F(CompositeActionTest, RepeatCountsAndForeverCarriesOver) {
    node->runAction(Repeat::create(Sequence::create(DelayTime::create(0.1f), mark("r")), 3));
    advance(1.0);
    EXPECT_EQ(calls, (std::vector<std::string>{"r@6", "r@12", "r@18"}));
    calls.clear();
    node->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.25f), mark("f"))));
    tick(0.3f); // one round and 0.05 into the next
    tick(0.2f); // completes the second round at 0.5
    tick(0.01f);
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

// A bezier reversed travels the same path backwards.
TEST_F(CompositeActionTest, BezierReverseRetracesThePath) {
    BezierConfig c{Vec2(-30, -120), Vec2(-10, -30), Vec2(-20, -60)};
    RefPtr<BezierBy> forward(BezierBy::create(1.0f, c));
    RefPtr<BezierBy> back(forward->reverse());
    Node* probe = Node::create();
    runningScene()->addChild(probe);
    node->setPosition(100, 200);
    node->runAction(forward.get());
    runFrames(15); // t = 0.25
    Vec2 quarter = node->getPosition();
    runFrames(45);
    EXPECT_EQ(node->getPosition(), Vec2(70, 80));
    node->runAction(back.get());
    runFrames(45); // t = 0.75 backwards = 0.25 forwards
    EXPECT_TRUE(node->getPosition().fuzzyEquals(quarter, 1e-3f));
    runFrames(15);
    EXPECT_TRUE(node->getPosition().fuzzyEquals(Vec2(100, 200), 1e-3f));
}

TEST_F(CompositeActionTest, JumpReverseReturnsAlongTheSameHops) {
    RefPtr<JumpBy> jump(JumpBy::create(1.0f, Vec2(60, 0), 10, 1));
    node->runAction(jump.get());
    runFrames(15);
    Vec2 quarter = node->getPosition();
    runFrames(45);
    node->runAction(jump->reverse());
    runFrames(45);
    EXPECT_TRUE(node->getPosition().fuzzyEquals(quarter, 1e-3f));
    runFrames(15);
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
}

// Reverse of an eased move is the time mirror: sine-out forwards, sine-in backwards (the bob).
TEST_F(CompositeActionTest, EasedMoveReverseIsTheTimeMirror) {
    RefPtr<ActionInterval> out(EaseSineOut::create(MoveBy::create(1.5f, Vec2(0, 10))));
    RefPtr<ActionInterval> in(out->reverse());
    ASSERT_NE(dynamic_cast<EaseSineIn*>(in.get()), nullptr);
    node->runAction(out.get());
    runFrames(30); // t = 1/3
    float early = node->getPositionY();
    runFrames(60);
    EXPECT_EQ(node->getPositionY(), 10);
    node->runAction(in.get());
    runFrames(60); // t = 2/3 backwards = 1/3 forwards
    EXPECT_NEAR(node->getPositionY(), early, 1e-3);
    runFrames(30);
    EXPECT_NEAR(node->getPositionY(), 0, 1e-5);

    // Forever bob: out then its reverse.
    node->runAction(RepeatForever::create(Sequence::create(out->clone(), out->reverse())));
    advance(3.0);
    EXPECT_NEAR(node->getPositionY(), 0, 1e-3);
}

TEST_F(CompositeActionTest, KindsWithoutReverseReturnNull) {
    EXPECT_EQ(MoveTo::create(1, Vec2(1, 1))->reverse(), nullptr);
    EXPECT_EQ(Sequence::create(MoveBy::create(1, Vec2(1, 0)), FadeTo::create(1, 3))->reverse(), nullptr);
    EXPECT_NE(dynamic_cast<MoveBy*>(MoveBy::create(1, Vec2(1, 0))->reverse()), nullptr);
}

// Remove-self in a sequence: the node goes (and dies), later steps of the sequence do not run.
TEST_F(CompositeActionTest, RemoveSelfEndsTheSequence) {
    size_t before = liveCountOf<Node>();
    node->runAction(Sequence::create(mark("before"), RemoveSelf::create(), mark("after")));
    tick();
    tick();
    EXPECT_EQ(calls, (std::vector<std::string>{"before@1"}));
    EXPECT_EQ(liveCountOf<Node>(), before - 1);
}

// Stopping the node from inside a callback (clean-up) stops the rest of the sequence.
TEST_F(CompositeActionTest, CallbackThatStopsItsOwnSequence) {
    node->runAction(Sequence::create(CallFunc::create([this] { node->stopAllActions(); }), mark("after")));
    tick();
    EXPECT_TRUE(calls.empty());
}

} // namespace
} // namespace engine
