#include "engine/actions/Action.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/actions/Actions.h"
#include "tests/engine/actions/ActionTestSupport.h"

namespace engine {
namespace {

class ActionTest : public actiontest::NodeActionTest {};

// An interval action ends at the first tick where elapsed >= duration, exactly at its end state.
TEST_F(ActionTest, EndsOnTheFrameItsDurationIsReachedWithExactEndState) {
    node->setPosition(3, 4);
    Action* move = node->runAction(MoveBy::create(0.2f, Vec2(0.1f, 70)));
    runFrames(11);
    EXPECT_FALSE(move->isDone());
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    tick();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(node->getPosition(), Vec2(3, 4) + Vec2(0.1f, 70));
}

TEST_F(ActionTest, EndStatesTable) {
    struct Case {
        const char* what;
        std::function<Action*()> make;
        std::function<void(Node*)> check;
    };
    const Case cases[] = {
        {"moveTo", [] { return MoveTo::create(0.5f, Vec2(-56, 56)); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(-56, 56)); }},
        {"scaleTo", [] { return ScaleTo::create(0.2f, 0.05f); },
         [](Node* n) {
             EXPECT_FLOAT_EQ(n->getScaleX(), 0.05f);
             EXPECT_FLOAT_EQ(n->getScaleY(), 0.05f);
         }},
        {"scaleTo xy", [] { return ScaleTo::create(0.5f, 1.4f, 1.2f); },
         [](Node* n) { EXPECT_EQ(Vec2(n->getScaleX(), n->getScaleY()), Vec2(1.4f, 1.2f)); }},
        {"rotateBy", [] { return RotateBy::create(0.3f, -360); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), -360); }},
        {"rotateTo short way", [] { return RotateTo::create(0.5f, 350); },
         [](Node* n) { EXPECT_FLOAT_EQ(n->getRotation(), -10); }},
        {"fadeTo", [] { return FadeTo::create(0.2f, 100); }, [](Node* n) { EXPECT_EQ(n->getOpacity(), 100); }},
        {"fadeOut", [] { return FadeOut::create(1.0f); }, [](Node* n) { EXPECT_EQ(n->getOpacity(), 0); }},
        {"jump in place", [] { return JumpBy::create(0.2f, Vec2(0, 0), 10, 2); },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(0, 0)); }},
        {"bezier",
         [] {
             return BezierBy::create(0.2f, {Vec2(20, -80), Vec2(10, -20), Vec2(20, -40)});
         },
         [](Node* n) { EXPECT_EQ(n->getPosition(), Vec2(20, -80)); }},
        {"back-out scale", [] { return EaseBackOut::create(ScaleTo::create(0.2f, 1.0f)); },
         [](Node* n) { EXPECT_EQ(n->getScale(), 1.0f); }},
        {"hide", [] { return Hide::create(); }, [](Node* n) { EXPECT_FALSE(n->isVisible()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* n = Node::create();
        n->setRotation(0);
        runningScene()->addChild(n);
        n->runAction(c.make());
        advance(1.0);
        EXPECT_EQ(n->getNumberOfRunningActions(), 0u);
        c.check(n);
        n->removeFromParent();
    }
}

// A move by adds its own part to what else moves the node: a bar slid down while its slide back up is half way
// ends where it began; a position set during the move is kept. A move to still ends at its point.
TEST_F(ActionTest, MovesByStackAndAMoveToEndsAtItsPoint) {
    node->setPosition(0, 10);
    node->runAction(MoveBy::create(0.2f, Vec2(0, 150)));
    runFrames(6);
    node->runAction(MoveBy::create(0.2f, Vec2(0, -150)));
    advance(1.0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_NEAR(node->getPositionY(), 10, 1e-3);

    node->setPosition(0, 0);
    node->runAction(MoveBy::create(0.2f, Vec2(30, 0)));
    runFrames(3);
    node->setPositionY(40);
    advance(1.0);
    EXPECT_EQ(node->getPosition(), Vec2(30, 40));

    node->setPosition(0, 0);
    node->runAction(MoveBy::create(0.2f, Vec2(100, 0)));
    node->runAction(MoveTo::create(0.4f, Vec2(-5, 7)));
    advance(1.0);
    EXPECT_EQ(node->getPosition(), Vec2(-5, 7));
}

// Fades start from the current opacity; the dim image reaches 100 exactly after 0.2 s.
TEST_F(ActionTest, FadeStartsFromCurrentOpacity) {
    node->setOpacity(0);
    node->runAction(FadeTo::create(0.2f, 100));
    runFrames(6);
    EXPECT_NEAR(node->getOpacity(), 50, 1);
    runFrames(6);
    EXPECT_EQ(node->getOpacity(), 100);
}

// The jump curve: y offset = height * 4f(1 - f) with f = frac(t * jumps).
TEST_F(ActionTest, JumpFollowsTheHopCurve) {
    node->runAction(JumpBy::create(1.0f, Vec2(60, 0), 10, 2));
    runFrames(15); // t = 0.25: f = 0.5, top of the first hop
    EXPECT_NEAR(node->getPositionY(), 10, 1e-3);
    EXPECT_NEAR(node->getPositionX(), 15, 1e-3);
    runFrames(15); // t = 0.5: between hops
    EXPECT_NEAR(node->getPositionY(), 0, 1e-3);
}

// Ease back-out overshoots past the end before settling; back-in dips below the start.
TEST_F(ActionTest, BackEasingOvershoots) {
    node->setScale(0.05f);
    node->runAction(EaseBackOut::create(ScaleTo::create(0.2f, 1.0f)));
    float peak = 0;
    for (int i = 0; i < 11; ++i) {
        tick();
        peak = std::max(peak, node->getScale());
    }
    EXPECT_GT(peak, 1.0f);
    tick();
    EXPECT_EQ(node->getScale(), 1.0f);

    node->runAction(EaseBackIn::create(MoveBy::create(0.2f, Vec2(100, 0))));
    float lowest = 0;
    for (int i = 0; i < 12; ++i) {
        tick();
        lowest = std::min(lowest, node->getPositionX());
    }
    EXPECT_LT(lowest, 0.f);
    EXPECT_EQ(node->getPositionX(), 100);
}

// Actions of a paused target do not advance; stopAllActions ends them without completion.
TEST_F(ActionTest, PausedTargetsWaitAndStoppedActionsDoNotComplete) {
    bool called = false;
    node->runAction(Sequence::create(MoveBy::create(0.5f, Vec2(30, 0)), CallFunc::create([&] { called = true; })));
    runFrames(15);
    node->pause();
    runFrames(60);
    EXPECT_NEAR(node->getPositionX(), 15, 1e-3);
    node->resume();
    runFrames(5);
    node->stopAllActions();
    runFrames(60);
    EXPECT_NEAR(node->getPositionX(), 20, 1e-3);
    EXPECT_FALSE(called);
}

TEST_F(ActionTest, StopByTagAndGetByTag) {
    Action* a = MoveBy::create(1, Vec2(10, 0));
    a->setTag(5);
    node->runAction(a);
    node->runAction(RotateBy::create(1, 90));
    EXPECT_EQ(node->getActionByTag(5), a);
    node->stopActionByTag(5);
    EXPECT_EQ(node->getActionByTag(5), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

// A custom interval action: re-randomised every frame, restores its start position in stop (also when
// stopped early).
class Jitter : public ActionInterval {
public:
    static Jitter* create(float duration, float strength) {
        auto* j = new Jitter;
        if (j->initWithDuration(duration, strength)) {
            j->autorelease();
            return j;
        }
        delete j;
        return nullptr;
    }
    bool initWithDuration(float duration, float strength) {
        if (!ActionInterval::initWithDuration(duration))
            return false;
        strength_ = strength;
        return true;
    }
    Jitter* clone() const override { return create(duration_, strength_); }
    Jitter* reverse() const override { return create(duration_, -strength_); }
    void startWithTarget(Node* target) override {
        ActionInterval::startWithTarget(target);
        start_ = target->getPosition();
    }
    void update(float) override {
        ++updates;
        float d = (updates % 2 ? 1.f : -1.f) * strength_;
        target_->setPosition(start_ + Vec2(d, d));
    }
    void stop() override {
        target_->setPosition(start_);
        ++stops;
        ActionInterval::stop();
    }
    int updates = 0;
    int stops = 0;

private:
    float strength_ = 0;
    Vec2 start_;
};

TEST_F(ActionTest, CustomIntervalActionRunsEveryFrameAndRestoresOnStop) {
    node->setPosition(50, 50);
    RefPtr<Jitter> j(Jitter::create(0.5f, 5));
    node->runAction(j.get());
    tick();
    EXPECT_NE(node->getPosition(), Vec2(50, 50));
    runFrames(29);
    EXPECT_EQ(j->updates, 30);
    EXPECT_EQ(j->stops, 1);
    EXPECT_EQ(node->getPosition(), Vec2(50, 50));

    RefPtr<Jitter> early(Jitter::create(0.5f, 5));
    node->runAction(early.get());
    runFrames(3);
    node->stopAllActions();
    EXPECT_EQ(early->stops, 1);
    EXPECT_EQ(node->getPosition(), Vec2(50, 50));
    EXPECT_NE(j->clone(), nullptr);
}

// An action started from inside another action's step first steps at the next tick, on the same target or
// on a target that had no action yet.
TEST_F(ActionTest, ActionStartedInsideAStepWaitsForTheNextTick) {
    Node* other = Node::create();
    runningScene()->addChild(other);
    const struct {
        const char* what;
        Node* target;
    } cases[] = {{"the stepping action's own target", node}, {"a target without actions", other}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RefPtr<Jitter> started(Jitter::create(1.0f, 5));
        Node* target = c.target;
        node->runAction(CallFunc::create([&] { target->runAction(started.get()); }));
        tick();
        EXPECT_EQ(target->getNumberOfRunningActions(), 1u);
        EXPECT_EQ(started->updates, 0);
        tick();
        EXPECT_EQ(started->updates, 1);
        target->stopAllActions();
    }
}

// Clean-up (removal, scene swap) stops actions; the node may die without a dangling action target.
TEST_F(ActionTest, CleanupEndsActionsAndTheNodeCanDie) {
    size_t before = liveCountOf<Action>();
    node->runAction(RepeatForever::create(RotateBy::create(1, 360)));
    node->removeFromParent();
    tick();
    EXPECT_EQ(liveCountOf<Action>(), before);
}

} // namespace
} // namespace engine
