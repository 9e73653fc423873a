// The harness itself: fresh state per test, clock helpers, threads, finders.

#include "engine/testing/TestEngine.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "engine/base/EngineQueue.h"
#include "engine/base/ResetRegistry.h"
#include "engine/base/Workers.h"
#include "engine/fs/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/store/KeyValueStore.h"
#include "engine/testing/EngineTest.h"

namespace engine {
namespace {

using testing::EngineTest;

// Value-initialised to 0 and used by this test alone, so a 5 written in the first round can only
// reach the second if the singleton outlived stop().
struct Counter {
    int value = 0;
};

class TestEngineTest : public EngineTest {};

// Whatever one test leaves behind (singletons, queue items, scenes, key-value values) is gone in the next.
TEST_F(TestEngineTest, StartsFromFreshState) {
    // The same checks meet two kinds of start: round 0 sees the engine as the fixture hands it
    // over, round 1 sees it after the stop() and start() at the end of round 0.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(processSingleton<Counter>()->value, 0);
        EXPECT_EQ(EngineQueue::pending(), 0u);
        EXPECT_EQ(runningScene(), nullptr);
        EXPECT_EQ(KeyValueStore::getInstance()->getInt("k"), 0);
        EXPECT_EQ(FileUtils::getInstance()->writablePath(), writablePath());
        EXPECT_TRUE(std::filesystem::is_directory(resPath()));
        EXPECT_EQ(winSize(), Size(1136, 640));

        // From here on the round dirties what the checks above read, so that the next round has
        // something to find if a reset is left out.
        processSingleton<Counter>()->value = 5;
        runOnEngineThread([] {});
        runScene(Scene::create());
        KeyValueStore::getInstance()->setInt("k", 3);
        KeyValueStore::getInstance()->flush();
        softAssert(false, "test", "counted");
        EXPECT_EQ(softAssertCount(), 1);
        // A copy taken while the engine runs: the path is still needed once stop() has removed the
        // tree.
        std::string oldRoot = rootPath();
        stop();
        EXPECT_FALSE(std::filesystem::exists(oldRoot));
        start();
        EXPECT_EQ(softAssertCount(), 0);
    }
}

// A test whose temporary tree cannot be made stops at its start with the reason, and the engine is left as it
// was: it never falls back on a folder that the tests running beside it would share.
TEST(TestEngineStartTest, AFolderThatCannotBeMadeStopsTheStartWithTheReason) {
    testing::TestEngineOptions options;
    options.tempParent = "/nonexistent-grove-parent";
    // A local engine under plain TEST, not the fixture, so nothing has been started before the
    // failing call.
    testing::TestEngine engine;
    try {
        engine.start(options);
        // Reached only if start() did not throw. ADD_FAILURE does not end the test, so the state
        // checks below still run.
        ADD_FAILURE() << "started in " << engine.rootPath();
    } catch (const std::runtime_error& error) {
        const std::string what = error.what();
        // The message has to hold both the path that was tried and the system's text for ENOENT,
        // since the parent folder does not exist.
        EXPECT_NE(what.find("/nonexistent-grove-parent/grove-test-"), std::string::npos) << what;
        EXPECT_NE(what.find(std::strerror(ENOENT)), std::string::npos) << what;
    }
    EXPECT_FALSE(engine.isStarted());
    EXPECT_TRUE(engine.rootPath().empty());

    // The same object starts again with default options, which shows that the failed attempt left
    // nothing in the way.
    engine.start();
    const std::string root = engine.rootPath();
    // rfind with position 0 can only match at the front, so this is a "starts with" check.
    EXPECT_EQ(root.rfind("/tmp/grove-test-", 0), 0u) << root;
    EXPECT_TRUE(std::filesystem::is_directory(engine.writablePath()));
    engine.stop();
    EXPECT_FALSE(std::filesystem::exists(root));
}

TEST_F(TestEngineTest, AdvanceRunsWholeFramesThenThePartialRest) {
    // A frame is 1/60 s. 0.025 s is one frame of 0.01667 and a rest of 0.00833: frames() goes up
    // by two, but the clock only by 0.025, giving 1.025 and not 62/60 = 1.033.
    advance(1.0);
    EXPECT_EQ(frames(), 60u);
    advance(0.025);
    EXPECT_EQ(frames(), 62u); // one whole frame and a partial one
    EXPECT_NEAR(engineTime(), 1.025, 1e-5);
    int n = 0;
    runScene(Scene::create());
    runningScene()->schedule([&](float) { ++n; }, "count");
    // Ten frames take about 0.17 s, well inside the limit of 1 s. The second call can never be
    // satisfied and has to give up after its 0.5 s.
    EXPECT_TRUE(advanceUntil([&] { return n == 10; }, 1.0));
    EXPECT_FALSE(advanceUntil([] { return false; }, 0.5));
}

// waitUntil ticks while a real worker runs and posts its result to the engine thread.
TEST_F(TestEngineTest, WaitUntilTicksForRealWorkers) {
    // Holds the worker back until the first wait has timed out, which fixes the order of the two
    // threads. It is atomic because both use it; `result` can be a plain int, as the posted task
    // writes it on the engine thread.
    std::atomic<bool> go{false};
    int result = 0;
    Workers::start([&] {
        while (!go.load())
            std::this_thread::yield();
        runOnEngineThread([&] { result = 42; });
    });
    // Must stay EXPECT: returning early here would leave the worker spinning on a `go` that no
    // longer exists.
    EXPECT_FALSE(waitUntil([&] { return result == 42; }, std::chrono::milliseconds(20)));
    go = true;
    EXPECT_TRUE(waitUntil([&] { return result == 42; }));
    EXPECT_TRUE(joinWorkers());
}

TEST_F(TestEngineTest, FindersAndGeometry) {
    Layer* layer = Layer::create();
    Node* a = Node::create();
    a->setName("a");
    a->setTag(3);
    a->setContentSize(Size(40, 20));
    a->setPosition(100, 100);
    Layer* inner = Layer::create();
    // The same tag as `a` on purpose: the untyped finder returns `a`, which was added first, while
    // byTag<Layer> has to pass over it because it is a plain Node.
    inner->setTag(3);
    layer->addChild(a);
    layer->addChild(inner);
    runLayer(layer);
    EXPECT_EQ(byTag(3), a);
    EXPECT_EQ(byTag<Layer>(3), inner);
    EXPECT_EQ(byName("a"), a);
    // The outer layer counts as well as `inner`.
    EXPECT_EQ(all<Layer>().size(), 2u);
    // The position of a plain node is its lower-left corner here, so the centre is (100 + 40 / 2,
    // 100 + 20 / 2).
    EXPECT_EQ(testing::worldCenter(a), Vec2(120, 110));
    EXPECT_EQ(testing::worldRect(a), Rect(100, 100, 40, 20));
    EXPECT_TRUE(testing::isEffectivelyVisible(a));
    // Only the parent is hidden; `a` keeps its own flag, so the check has to look at its
    // ancestors.
    layer->setVisible(false);
    EXPECT_FALSE(testing::isEffectivelyVisible(a));
    EXPECT_NE(tree().find("name=\"a\""), std::string::npos);
}

TEST_F(TestEngineTest, KeyValueRestartKeepsUnflushedCrashLosesThem) {
    KeyValueStore::getInstance()->setString("payKey", "p");
    // No flush() comes first, so the restart itself has to keep the value. "payKey" then outlives
    // the crash too, while "pointDate", set after the restart, is lost.
    restartKeyValueStore();
    EXPECT_EQ(KeyValueStore::getInstance()->getString("payKey"), "p");
    KeyValueStore::getInstance()->setString("pointDate", "20261225");
    crashKeyValueStore();
    EXPECT_EQ(KeyValueStore::getInstance()->getString("pointDate"), "");
    EXPECT_EQ(KeyValueStore::getInstance()->getString("payKey"), "p");
}

TEST_F(TestEngineTest, SceneHistoryRecordsEverySceneThatRan) {
    runScene(Scene::create());
    // Replaces the first scene, which must still count in the history.
    runScene(Scene::createWithPhysics());
    EXPECT_EQ(sceneHistory().size(), 2u);
    EXPECT_TRUE(runningScene()->isPhysicsScene());
}

} // namespace
} // namespace engine
