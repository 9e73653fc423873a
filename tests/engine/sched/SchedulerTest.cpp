#include "engine/sched/Scheduler.h"

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/testing/EngineTest.h"

namespace engine {
namespace {

using testing::EngineTest;

struct Call {
    unsigned long long frame;
    float dt;
};

class SchedulerTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene = Scene::create();
        runScene(scene);
    }
    // A node in the running scene whose keyed timer records its calls.
    Node* timedNode(float interval, unsigned repeat = Scheduler::kRepeatForever, float delay = 0) {
        Node* n = Node::create();
        scene->addChild(n);
        n->schedule([this](float dt) { calls.push_back({frames() + 1, dt}); }, interval, repeat, delay, "t");
        return n;
    }
    Scene* scene = nullptr;
    std::vector<Call> calls; // frame = the tick number (1-based) the call happened in
};

// First call one interval after start, dt = time since the previous call, at most once per tick.
TEST_F(SchedulerTest, IntervalTimingTable) {
    struct Case {
        float interval;
        int frames;
        std::vector<unsigned long long> expectFrames;
        float expectDt;
    };
    const Case cases[] = {
        {0.02f, 8, {2, 4, 6, 8}, 2.f / 60}, {1.0f, 125, {60, 120}, 1.0f},  {0.1f, 13, {6, 12}, 0.1f},
        {0.5f, 61, {30, 60}, 0.5f},         {0.f, 3, {1, 2, 3}, 1.f / 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        calls.clear();
        Node* n = timedNode(c.interval);
        unsigned long long base = frames();
        runFrames(c.frames);
        ASSERT_EQ(calls.size(), c.expectFrames.size());
        for (size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].frame - base, c.expectFrames[i]);
            EXPECT_NEAR(calls[i].dt, c.expectDt, 1e-5);
        }
        n->removeFromParent();
    }
}

// A long frame fires once with the whole time (the 10 s time-outs sum these).
TEST_F(SchedulerTest, LongFrameFiresOnceWithSummedTime) {
    timedNode(0.1f);
    tick(0.55f);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_FLOAT_EQ(calls[0].dt, 0.55f);
    tick(0.05f);
    tick(0.05f);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_NEAR(calls[1].dt, 0.1f, 1e-6);
}

TEST_F(SchedulerTest, OnceTimerRunsNextTickForZeroDelayAndNeverInTheTickThatMadeIt) {
    Node* n = Node::create();
    scene->addChild(n);
    std::vector<unsigned long long> fired;
    n->scheduleOnce([&](float) { fired.push_back(frames() + 1); }, 0, "now");
    // Made inside tick 1's update: first considered at tick 2.
    n->scheduleOnce([&](float) { n->scheduleOnce([&](float) { fired.push_back(100 + frames() + 1); }, 0, "inner"); }, 0,
                    "outer");
    runFrames(3);
    EXPECT_EQ(fired, (std::vector<unsigned long long>{1, 102}));
    EXPECT_FALSE(n->isScheduled("now"));
}

TEST_F(SchedulerTest, OnceTimerWithDelayAndRepeatCounts) {
    timedNode(0.f, 0, 0.5f); // once after 0.5 s
    advance(1.0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].frame, 30u);
    calls.clear();
    timedNode(0.1f, 2); // first + 2 repeats
    advance(1.0);
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(SchedulerTest, RescheduleKeepsOneEntryWithTheNewInterval) {
    Node* n = timedNode(1.0f);
    runFrames(30);
    n->schedule([this](float dt) { calls.push_back({frames() + 1, dt}); }, 0.25f, "t");
    EXPECT_EQ(Director::getInstance()->getScheduler()->entryCount(n), 1u);
    tick(); // the summed half second already passes the new interval
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NEAR(calls[0].dt, 31.f / 60, 1e-5);
}

// A timer that schedules itself again under its own key, or drops itself, from its own call goes on running with
// its captures alive; they go once the run is over.
TEST_F(SchedulerTest, OwnCallOutlivesItsReplacementOrDrop) {
    struct Sentinel {
        bool* gone = nullptr;
        ~Sentinel() {
            if (gone)
                *gone = true;
        }
    };
    for (bool replace : {true, false}) {
        SCOPED_TRACE(replace ? "scheduled again" : "dropped");
        Node* n = Node::create();
        scene->addChild(n);
        bool gone = false;
        bool aliveAfter = false;
        int second = 0;
        auto sentinel = std::make_shared<Sentinel>();
        sentinel->gone = &gone;
        n->schedule(
            [n, sentinel, replace, &gone, &aliveAfter, &second](float) {
                if (replace)
                    n->schedule([&second](float) { ++second; }, 0.f, "t");
                else
                    n->unschedule("t");
                aliveAfter = !gone && sentinel.use_count() > 0;
            },
            0.f, "t");
        sentinel.reset();
        tick();
        EXPECT_TRUE(aliveAfter);
        EXPECT_TRUE(gone) << "the old function goes with the run";
        tick();
        EXPECT_EQ(second, replace ? 1 : 0);
        n->removeFromParent();
    }
}

// Paused time is not counted: pause at 0.5 s for 2 s, the first call still comes after 1 s of running.
TEST_F(SchedulerTest, PausedNodeStopsCounting) {
    Node* n = timedNode(1.0f);
    unsigned long long base = frames();
    runFrames(30);
    n->pause();
    runFrames(120);
    EXPECT_TRUE(calls.empty());
    n->resume();
    runFrames(30);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].frame - base, 180u);
    EXPECT_NEAR(calls[0].dt, 1.0f, 1e-5);
}

// A paused node gets no per-frame updates; resumed, it does again.
TEST_F(SchedulerTest, PausedNodeGetsNoUpdates) {
    struct Counting : Node {
        int updates = 0;
        void update(float) override { ++updates; }
    };
    auto* n = new Counting;
    n->autorelease();
    scene->addChild(n);
    n->scheduleUpdate();
    tick();
    n->pause();
    runFrames(5);
    EXPECT_EQ(n->updates, 1);
    n->resume();
    tick();
    EXPECT_EQ(n->updates, 2);
    EXPECT_EQ(n->getScene(), scene);
}

// A node not in the running scene waits: a scene's schedules first run one interval after it runs.
TEST_F(SchedulerTest, NodeOutsideTheSceneWaitsUntilEnter) {
    RefPtr<Node> n(Node::create());
    n->schedule([this](float dt) { calls.push_back({frames() + 1, dt}); }, 0.1f, "t");
    runFrames(20);
    EXPECT_TRUE(calls.empty());
    unsigned long long base = frames();
    scene->addChild(n.get());
    runFrames(6);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].frame - base, 6u);
}

struct PlainTarget {
    int updates = 0;
    void update(float) { ++updates; }
};

class PlainRef : public Ref {
public:
    static int alive;
    PlainRef() { ++alive; }
    ~PlainRef() override { --alive; }
    void update(float) { ++updates; }
    int updates = 0;
};
int PlainRef::alive = 0;

// Plain objects (never in a scene) run when registered not paused; a Ref one is kept alive meanwhile.
TEST_F(SchedulerTest, PlainObjectTargets) {
    Scheduler* s = Director::getInstance()->getScheduler();
    PlainTarget plain;
    s->scheduleUpdate(&plain, 0, false);
    auto* ref = new PlainRef;
    ref->autorelease();
    s->scheduleUpdate(ref, 0, false);
    int timerCalls = 0;
    s->schedule([&](float) { ++timerCalls; }, ref, 0.f, false, "poll");
    runFrames(3);
    EXPECT_EQ(plain.updates, 3);
    EXPECT_EQ(ref->updates, 3);
    EXPECT_EQ(timerCalls, 3);
    EXPECT_EQ(PlainRef::alive, 1); // survived the autorelease drains
    s->unscheduleAllForTarget(ref);
    EXPECT_EQ(PlainRef::alive, 0);
    s->unscheduleUpdate(&plain);
}

TEST_F(SchedulerTest, UpdatesRunByPriorityThenRegistration) {
    std::vector<std::string> order;
    struct Named : Node {
        std::vector<std::string>* out = nullptr;
        void update(float) override { out->push_back(getName()); }
    };
    auto add = [&](const char* name, int priority) {
        auto* n = new Named;
        n->autorelease();
        n->out = &order;
        n->setName(name);
        scene->addChild(n);
        n->scheduleUpdateWithPriority(priority);
    };
    add("b0", 0);
    add("c1", 1);
    add("a-1", -1);
    add("d0", 0);
    tick();
    EXPECT_EQ(order, (std::vector<std::string>{"a-1", "b0", "d0", "c1"}));
}

// Unscheduling itself or a later timer inside a callback is safe; the later one does not run.
TEST_F(SchedulerTest, UnscheduleInsideCallbacks) {
    Node* n = Node::create();
    scene->addChild(n);
    int a = 0, b = 0;
    n->schedule(
        [&](float) {
            ++a;
            n->unschedule("a");
            n->unschedule("b");
        },
        0.f, "a");
    n->schedule([&](float) { ++b; }, 0.f, "b");
    runFrames(3);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
}

// A node may remove itself (and be freed) from its own timer; it stays alive until the call returns.
TEST_F(SchedulerTest, TimerThatRemovesItsOwnNode) {
    struct SelfRemoving : Node {
        int* calls = nullptr;
        void fire(float) {
            removeFromParent();
            ++*calls; // still alive here
        }
    };
    int fired = 0;
    auto* n = new SelfRemoving;
    n->autorelease();
    n->calls = &fired;
    scene->addChild(n);
    n->schedule(&SelfRemoving::fire, 0.f);
    tick(); // drains the pool too: the node's last reference
    runFrames(2);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

// Clean-up drops once timers too.
TEST_F(SchedulerTest, CleanupDropsTimers) {
    Node* n = timedNode(0.f, 0, 0.5f);
    n->removeFromParent();
    advance(1.0);
    EXPECT_TRUE(calls.empty());
}

struct Member : Node {
    int hits = 0;
    void tickMe(float) { ++hits; }
};

TEST_F(SchedulerTest, MemberFunctionSchedulesAreKeyedByMember) {
    auto* m = new Member;
    m->autorelease();
    scene->addChild(m);
    m->schedule(&Member::tickMe, 0.f);
    m->schedule(&Member::tickMe, 0.f);
    EXPECT_TRUE(m->isScheduled(&Member::tickMe));
    runFrames(2);
    EXPECT_EQ(m->hits, 2);
    m->unschedule(&Member::tickMe);
    runFrames(2);
    EXPECT_EQ(m->hits, 2);
}

// Timers fire in registration order across many targets, also after half of them were dropped; a timer
// made again after its drop is a new one and fires last.
TEST_F(SchedulerTest, TimerOrderSurvivesManyDrops) {
    std::vector<int> order;
    std::vector<Node*> nodes;
    for (int i = 0; i < 40; ++i) {
        Node* n = Node::create();
        scene->addChild(n);
        n->schedule([&order, i](float) { order.push_back(i); }, 0.f, "t");
        nodes.push_back(n);
    }
    for (int i = 0; i < 40; i += 2)
        nodes[size_t(i)]->unschedule("t");
    nodes[0]->schedule([&order](float) { order.push_back(0); }, 0.f, "t");
    tick();
    std::vector<int> expected;
    for (int i = 1; i < 40; i += 2)
        expected.push_back(i);
    expected.push_back(0);
    EXPECT_EQ(order, expected);
    EXPECT_EQ(Director::getInstance()->getScheduler()->entryCount(), 21u);
}

// What a dropped function holds is freed by the drop (outside a tick), not later.
TEST_F(SchedulerTest, DroppedFunctionFreesItsCapturesAtOnce) {
    Node* n = Node::create();
    scene->addChild(n);
    auto held = std::make_shared<int>(1);
    n->schedule([held](float) {}, 0.f, "a");
    n->scheduleOnce([held](float) {}, 1.f, "b");
    EXPECT_EQ(held.use_count(), 3);
    n->unschedule("a");
    EXPECT_EQ(held.use_count(), 2);
    n->unscheduleAllCallbacks();
    EXPECT_EQ(held.use_count(), 1);
}

// Pausing, counts and lookups are per target: one target's changes leave its neighbours alone.
TEST_F(SchedulerTest, PerTargetStateAmongManyTargets) {
    Scheduler* s = Director::getInstance()->getScheduler();
    std::vector<Node*> nodes;
    for (int i = 0; i < 20; ++i) {
        Node* n = Node::create();
        scene->addChild(n);
        n->schedule([](float) {}, 0.5f, "a");
        n->schedule([](float) {}, 0.5f, "b");
        n->scheduleUpdate();
        nodes.push_back(n);
    }
    nodes[3]->pause();
    nodes[4]->unschedule("a");
    nodes[5]->unscheduleUpdate();
    EXPECT_TRUE(s->isTargetPaused(nodes[3]));
    EXPECT_FALSE(s->isTargetPaused(nodes[2]));
    EXPECT_EQ(s->entryCount(nodes[4]), 2u);
    EXPECT_FALSE(nodes[4]->isScheduled("a"));
    EXPECT_TRUE(nodes[4]->isScheduled("b"));
    EXPECT_FALSE(s->isUpdateScheduled(nodes[5]));
    EXPECT_TRUE(s->isUpdateScheduled(nodes[6]));
    EXPECT_EQ(s->entryCount(), 58u);
    nodes[3]->removeFromParent();
    EXPECT_FALSE(s->isTargetPaused(nodes[3])); // no entries left
    EXPECT_EQ(s->entryCount(), 55u);
}

// A node with entries in the engine's scheduler and in another one: each scheduler pauses, resumes and drops
// its own entries, whichever of the two the node links to; a node that dies with entries left in the other one
// leaves that one nothing to write to.
TEST_F(SchedulerTest, ANodeInTwoSchedulersIsHandledByEach) {
    for (bool otherFirst : {true, false}) {
        SCOPED_TRACE(otherFirst ? "the other scheduler first" : "the engine's scheduler first");
        Scheduler* engineSide = Director::getInstance()->getScheduler();
        auto other = std::make_unique<Scheduler>();
        RefPtr<Node> n(Node::create());
        scene->addChild(n.get());
        int otherCalls = 0;
        auto inOther = [&] { other->schedule([&otherCalls](float) { ++otherCalls; }, n.get(), 0.f, false, "o"); };
        if (otherFirst)
            inOther();
        n->schedule([](float) {}, 0.5f, "e");
        if (!otherFirst)
            inOther();
        n->pause();
        EXPECT_TRUE(engineSide->isTargetPaused(n.get()));
        EXPECT_FALSE(other->isTargetPaused(n.get()));
        other->pauseTarget(n.get());
        n->resume();
        EXPECT_FALSE(engineSide->isTargetPaused(n.get()));
        EXPECT_TRUE(other->isTargetPaused(n.get()));
        other->resumeTarget(n.get());
        other->update(0.1f);
        EXPECT_EQ(otherCalls, 1);
        n->removeFromParent(); // clean-up drops the engine's entries, not the other scheduler's
        EXPECT_EQ(engineSide->entryCount(n.get()), 0u);
        EXPECT_EQ(other->entryCount(n.get()), 1u);
        if (!otherFirst) {
            other->unscheduleAllForTarget(n.get());
            EXPECT_EQ(other->entryCount(n.get()), 0u);
        }
        n.reset(); // dies; the other scheduler, with or without its entry, is destroyed after it
        AutoreleasePool::drain();
        other.reset();
    }
}

} // namespace
} // namespace engine
