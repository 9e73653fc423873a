// The frame's fixed order, and the engine-thread queue's place in it.

#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/actions/Actions.h"
#include "engine/base/EngineQueue.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/testing/EngineTest.h"

namespace engine {
namespace {

using testing::EngineTest;

// Global so that lambdas without captures and a destructor can append to it. The digit in each
// entry is its expected place in the tick.
std::vector<std::string> g_steps;

// Its destruction is the event: autoreleased and held by nobody else, it dies when the pool
// drains.
class Marker : public Ref {
public:
    ~Marker() override { g_steps.push_back("8 pool"); }
};

class Stepper : public Node {
public:
    static Stepper* create() { return createWithInit(new Stepper); }
    // Posts from the update step; the item still runs in this tick, as the queue drains after
    // updates and timers.
    void update(float) override {
        g_steps.push_back("3 update");
        runOnEngineThread([] { g_steps.push_back("5 queue"); });
    }
};

// Logs the moment it enters, which marks when the deferred replacement takes place.
class Entering : public Scene {
public:
    static Entering* create() { return createWithInit(new Entering); }
    void onEnter() override {
        Scene::onEnter();
        g_steps.push_back("6 swap");
    }
};

class FrameOrderTest : public EngineTest {};

TEST_F(FrameOrderTest, OneTickRunsTheStepsInOrder) {
    g_steps.clear();
    Scene* scene = Scene::create();
    runScene(scene);
    Stepper* node = Stepper::create();
    scene->addChild(node);
    node->scheduleUpdate();
    node->scheduleOnce([](float) { g_steps.push_back("4 timer"); }, 0, "once");
    // The action runs first and requests the scene change and the pool release, so their late
    // entries prove that both are deferred.
    node->runAction(CallFunc::create([] {
        g_steps.push_back("1 action");
        Director::getInstance()->replaceScene(Entering::create());
        (new Marker)->autorelease();
    }));
    Director* d = Director::getInstance();
    // Physics and render hooks belong to the director, not the scene. The render one therefore
    // still runs after the swap, and both are removed by id once the tick is done.
    int physics = d->addPhysicsStep([](float) { g_steps.push_back("2 physics"); });
    int render = d->addRenderPhase([](float) { g_steps.push_back("7 render"); });
    tick();
    d->removeHook(physics);
    d->removeHook(render);
    EXPECT_EQ(g_steps, (std::vector<std::string>{"1 action", "2 physics", "3 update", "4 timer", "5 queue", "6 swap",
                                                 "7 render", "8 pool"}));
}

// Items posted while draining (by items or during the drain) wait for the next tick; order is FIFO.
TEST_F(FrameOrderTest, QueueRunsPostsBeforeTheDrainInOrder) {
    std::vector<int> seen;
    runOnEngineThread([&] {
        seen.push_back(1);
        runOnEngineThread([&] { seen.push_back(3); });
    });
    // Posted before the drain starts, so it runs in the first tick, ahead of the nested post that
    // was made during it.
    runOnEngineThread([&] { seen.push_back(2); });
    tick();
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
    tick();
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
}

TEST_F(FrameOrderTest, PostsFromAnotherThreadArriveInOrderOnTheEngineThread) {
    std::vector<int> seen;
    std::thread::id engineThread = std::this_thread::get_id();
    bool allOnEngine = true;
    // The other thread only posts. The items themselves touch the vector and the flag on the
    // engine thread, so neither needs a lock. Each item copies its own index, since the loop moves
    // on before it runs.
    runOnForeignThread([&] {
        for (int i = 0; i < 100; ++i)
            runOnEngineThread([&, i] {
                seen.push_back(i);
                allOnEngine = allOnEngine && std::this_thread::get_id() == engineThread;
            });
    });
    EXPECT_TRUE(seen.empty()); // nothing runs before a tick
    tick();
    // An assertion that ends the test here, so the loop below cannot index past a short vector.
    ASSERT_EQ(seen.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(seen[i], i);
    EXPECT_TRUE(allOnEngine);
}

// While the loop is stopped (background) or after end, a tick does nothing at all.
TEST_F(FrameOrderTest, StoppedOrEndedDirectorDoesNothing) {
    int posts = 0;
    Director* d = Director::getInstance();
    d->stopAnimation();
    // A post made while stopped is kept, not dropped, and runs on the first tick after the
    // restart.
    runOnEngineThread([&] { ++posts; });
    runFrames(3);
    EXPECT_EQ(posts, 0);
    EXPECT_EQ(frames(), 0u);
    d->startAnimation();
    tick();
    EXPECT_EQ(posts, 1);
    d->end();
    EXPECT_TRUE(directorEnded());
    runOnEngineThread([&] { ++posts; });
    runFrames(3);
    EXPECT_EQ(posts, 1);
    // The one frame counted is the tick between restart and end.
    EXPECT_EQ(frames(), 1u);
}

} // namespace
} // namespace engine
