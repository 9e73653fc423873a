/*
 * Checks when an armature's movement events arrive and what playing, replacing, stopping and
 * removing do to them. The fixture puts one armature in a running scene and records each event
 * with its tick, counted from base_; tests play a movement, run frames and mostly compare the
 * whole list, so a late, extra or missing event shows. onEvent_ lets a test act from inside the
 * callback. A test that times a second play clears events_ and resets base_ first.
 */
#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/ArmatureData.h"
#include "engine/scene/Scene.h"
#include "engine/testing/ArmatureDriver.h"
#include "tests/engine/armature/ArmatureTestSupport.h"

namespace {

using engine::Armature;
using engine::ArmatureAnimation;
using engine::MovementEventType;

struct Event {
    long tick; // relative to the tick the play was asked before
    MovementEventType type;
    std::string id;
    bool operator==(const Event& o) const { return tick == o.tick && type == o.type && id == o.id; }
};

std::ostream& operator<<(std::ostream& os, const Event& e) {
    static const char* names[] = {"START", "COMPLETE", "LOOP_COMPLETE"};
    return os << e.id << " " << names[static_cast<int>(e.type)] << "@" << e.tick;
}

constexpr MovementEventType START = MovementEventType::START;
constexpr MovementEventType COMPLETE = MovementEventType::COMPLETE;
constexpr MovementEventType LOOP = MovementEventType::LOOP_COMPLETE;

class MovementTest : public armaturetest::ArmatureTest {
protected:
    void SetUp() override {
        // The base SetUp registers the armature file, which create by name depends on, so it runs
        // first.
        ArmatureTest::SetUp();
        scene_ = engine::Scene::create();
        runScene(scene_);
        armature_ = Armature::create("figure");
        scene_->addChild(armature_);
        armature_->getAnimation()->setMovementEventCallFunc(
            [this](Armature* a, MovementEventType type, const std::string& id) {
                EXPECT_EQ(a, armature_);
                events_.push_back({static_cast<long>(frames()) - base_, type, id});
                // The event is stored before the handler runs, so it is kept even when the handler
                // plays, stops or removes the armature.
                if (onEvent_)
                    onEvent_(type, id);
            });
        base_ = static_cast<long>(frames());
    }

    ArmatureAnimation* animation() const { return armature_->getAnimation(); }

    engine::Scene* scene_ = nullptr;
    // Not retained: the scene holds the armature, so this pointer dangles once removeFromParent
    // has let it be freed.
    Armature* armature_ = nullptr;
    std::vector<Event> events_;
    std::function<void(MovementEventType, const std::string&)> onEvent_;
    long base_ = 0;
};

// START on the tick after play; each later tick is one frame at 60 a second.
TEST_F(MovementTest, StartCompleteAndLoopCompleteFallOnTheirTicks) {
    // A loop of -1 takes the setting in the movement data, 0 plays once and 1 loops. Seven ticks
    // cover 0 to 6, so a two-frame loop reports at 2, 4 and 6.
    struct Case {
        const char* movement;
        int loop;
        std::vector<Event> expected; // over 7 ticks
    } cases[] = {
        {"roading1", -1, {{0, START, "roading1"}, {3, COMPLETE, "roading1"}}},
        {"roading2", -1, {{0, START, "roading2"}, {2, LOOP, "roading2"}, {4, LOOP, "roading2"}, {6, LOOP, "roading2"}}},
        {"roading2", 0, {{0, START, "roading2"}, {2, COMPLETE, "roading2"}}},
        {"roading1", 1, {{0, START, "roading1"}, {3, LOOP, "roading1"}, {6, LOOP, "roading1"}}},
    };
    for (const Case& c : cases) {
        events_.clear();
        base_ = static_cast<long>(frames());
        animation()->play(c.movement, -1, c.loop);
        EXPECT_TRUE(animation()->isPlaying());
        runFrames(7);
        EXPECT_EQ(events_, c.expected) << c.movement << " loop " << c.loop;
    }
    EXPECT_TRUE(animation()->isPlaying()) << "the last case loops on";
    EXPECT_EQ(engine::testing::playedMovements(armature_),
              (std::vector<std::string>{"roading1", "roading2", "roading2", "roading1"}));
}

TEST_F(MovementTest, NonLoopingMovementStopsCompleteOnItsLastFrame) {
    animation()->playWithIndex(0, 0, 0);
    runFrames(10);
    EXPECT_TRUE(animation()->isComplete());
    EXPECT_FALSE(animation()->isPlaying());
    // The three-frame movement rests at index 3, and the six ticks after its completion add no
    // event.
    EXPECT_EQ(animation()->getCurrentFrameIndex(), 3);
    EXPECT_EQ(events_.size(), 2u);
}

TEST_F(MovementTest, UnknownMovementsAndIndexesChangeNothing) {
    animation()->play("wait");
    tick();
    log().clear();
    animation()->play("dance");
    animation()->playWithIndex(3);
    animation()->playWithIndex(-1);
    EXPECT_EQ(log().countAtLeast(engine::LogLevel::Error), 3u);
    EXPECT_EQ(animation()->getCurrentMovementID(), "wait");
    EXPECT_EQ(engine::testing::playedMovements(armature_), std::vector<std::string>{"wait"});
    EXPECT_NE(animation()->getAnimationData()->getMovement("roading2"), nullptr);
    EXPECT_EQ(animation()->getAnimationData()->getMovement("collect"), nullptr);
    EXPECT_EQ(animation()->getAnimationData()->getMovementNames(),
              (std::vector<std::string>{"roading1", "roading2", "wait"}));
}

TEST_F(MovementTest, PlayingAgainReplacesTheMovementWithoutItsCompletion) {
    animation()->play("roading1");
    runFrames(2);
    // Ticks 0 and 1 have run, so wait starts at 2 and, with four frames and loop 0, completes at
    // 6; roading1 would have completed at 3.
    animation()->play("wait", 0, 0);
    runFrames(6);
    EXPECT_EQ(events_, (std::vector<Event>{{0, START, "roading1"}, {2, START, "wait"}, {6, COMPLETE, "wait"}}));
}

// A play inside a callback starts on the following tick; stopping inside one ends the loop's calls.
TEST_F(MovementTest, CallbacksMayPlayAgainOrStop) {
    onEvent_ = [this](MovementEventType type, const std::string& id) {
        if (type == COMPLETE && id == "roading1")
            animation()->play("roading2");
        if (type == LOOP && id == "roading2")
            animation()->stop();
    };
    animation()->play("roading1");
    // Ten ticks reach 9, past tick 8 where roading2 would loop a second time if stop had not ended
    // it.
    runFrames(10);
    EXPECT_EQ(events_,
              (std::vector<Event>{
                  {0, START, "roading1"}, {3, COMPLETE, "roading1"}, {4, START, "roading2"}, {6, LOOP, "roading2"}}));
    EXPECT_FALSE(animation()->isPlaying());
}

TEST_F(MovementTest, AnArmatureRemovedInsideItsCallbackIsFreedSafely) {
    onEvent_ = [this](MovementEventType type, const std::string&) {
        if (type == START)
            armature_->removeFromParent();
    };
    animation()->play("roading2");
    runFrames(5);
    EXPECT_EQ(events_.size(), 1u);
    EXPECT_EQ(engine::liveCountOf<Armature>(), 0u);
}

TEST_F(MovementTest, HiddenArmaturesPlayAndArmaturesOffTheSceneWait) {
    armature_->setVisible(false);
    animation()->play("roading1");
    runFrames(4);
    EXPECT_EQ(events_.size(), 2u) << "hidden armatures still call back";

    // The extra reference keeps the armature alive between parents; it is released once the scene
    // holds it again.
    armature_->retain();
    armature_->removeFromParent();
    events_.clear();
    animation()->play("roading1");
    runFrames(5);
    EXPECT_TRUE(events_.empty()) << "off the running scene nothing advances";
    scene_->addChild(armature_);
    armature_->release();
    // The play asked for off the scene is still pending, so ticks count from here and START falls
    // on 0.
    base_ = static_cast<long>(frames());
    runFrames(4);
    EXPECT_EQ(events_, (std::vector<Event>{{0, START, "roading1"}, {3, COMPLETE, "roading1"}}));
}

TEST_F(MovementTest, FiredMovementEventsReachTheCallback) {
    animation()->play("wait");
    engine::testing::fireMovementEvent(armature_, COMPLETE);
    engine::testing::fireMovementEvent(armature_, LOOP, "Animation1");
    // No tick has run, so play's own START is absent and both events are at 0; without an id the
    // fired event takes the current movement's name.
    EXPECT_EQ(events_, (std::vector<Event>{{0, COMPLETE, "wait"}, {0, LOOP, "Animation1"}}));
    const auto& plays = engine::testing::armaturePlays(armature_);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].index, 2);
    // The record keeps loop as asked, -1, and beside it looping as resolved from the data, true
    // for wait.
    EXPECT_EQ(plays[0].loop, -1);
    EXPECT_TRUE(plays[0].looping);
}

} // namespace
