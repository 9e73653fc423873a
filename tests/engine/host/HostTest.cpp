/*
 * Takes a Host through its life: launch, timed frames, background and foreground, the start entry
 * used on a device, and shutdown. A probe application records the callbacks it receives, and the
 * tests compare that record with the state of the Director, the file paths and the log. The
 * fixture creates no view of its own, so a view seen during launch comes from the Host. Frame
 * counts follow from 60 frames for each second passed to run.
 */
#include "engine/host/Host.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/fs/FileUtils.h"
#include "engine/host/Application.h"
#include "engine/scene/Director.h"
#include "engine/scene/GLView.h"
#include "engine/scene/Scene.h"
#include "engine/store/KeyValueStore.h"
#include "engine/testing/EngineTest.h"

namespace engine {
namespace {

using testing::EngineTest;
using testing::TestEngineOptions;

// Records the lifecycle callbacks in order and acts on the Director as an application would: it
// runs a scene at launch, stops the loop in the background and starts it again in the foreground.
class ProbeApp : public Application {
public:
    bool applicationDidFinishLaunching() override {
        calls.push_back("launch");
        // Sampled inside the callback, because the view has to exist before the application's own
        // launch code runs, not merely after launch returns.
        hadView = Director::getInstance()->getOpenGLView() != nullptr;
        if (!launchResult)
            return false;
        Director::getInstance()->runWithScene(Scene::create());
        return true;
    }
    void applicationDidEnterBackground() override {
        calls.push_back("background");
        Director::getInstance()->stopAnimation();
    }
    void applicationWillEnterForeground() override {
        calls.push_back("foreground");
        Director::getInstance()->startAnimation();
    }
    std::vector<std::string> calls;
    bool launchResult = true;
    bool hadView = false;
};

class HostTest : public EngineTest {
protected:
    TestEngineOptions options() const override {
        TestEngineOptions o;
        o.createView = false;
        return o;
    }
    HostConfig config(bool createView = true) const {
        HostConfig c;
        c.frameSize = Size(1920, 1080);
        c.resourceRoot = resPath();
        // A subdirectory of the fixture's writable path, so the launch test can tell the
        // configured path from the fixture's and check that it exists as a directory.
        c.writablePath = writablePath() + "run/";
        c.createView = createView;
        return c;
    }
};

TEST_F(HostTest, LaunchPreparesPathsAndViewThenRunsFiveSecondsOfFrames) {
    ProbeApp app;
    Host host(config());
    ASSERT_TRUE(host.launch(app));
    EXPECT_EQ(Application::getInstance(), &app);
    EXPECT_TRUE(app.hadView);
    EXPECT_EQ(Director::getInstance()->getOpenGLView()->getFrameSize(), Size(1920, 1080));
    EXPECT_EQ(FileUtils::getInstance()->resourceRoot(), resPath());
    EXPECT_EQ(FileUtils::getInstance()->writablePath(), writablePath() + "run/");
    EXPECT_TRUE(FileUtils::getInstance()->directoryExists(writablePath() + "run/"));
    // 5 seconds at 60 frames a second make 300 frames.
    EXPECT_EQ(host.run(5.0), 300u);
    EXPECT_NEAR(engineTime(), 5.0, 1e-6);
}

TEST_F(HostTest, NoViewAtLaunchWhenAskedAndFailedLaunchReported) {
    ProbeApp app;
    app.launchResult = false;
    Host host(config(false));
    EXPECT_FALSE(host.launch(app));
    EXPECT_FALSE(app.hadView);
    EXPECT_TRUE(log().contains("launch failed"));
}

TEST_F(HostTest, RunStopsWhenTheDirectorEnds) {
    ProbeApp app;
    Host host(config());
    ASSERT_TRUE(host.launch(app));
    // The callback is due after one second, so the Director ends in frame 60 and run returns 60
    // instead of the 300 that five seconds would give.
    runningScene()->scheduleOnce([](float) { Director::getInstance()->end(); }, 1.0f, "quit");
    EXPECT_EQ(host.run(5.0), 60u);
    EXPECT_TRUE(directorEnded());
}

TEST_F(HostTest, BackgroundAndForegroundAreForwardedOnce) {
    ProbeApp app;
    Host host(config());
    ASSERT_TRUE(host.launch(app));
    // The second call must not reach the application again, which the single "background" entry
    // below confirms; the same goes for the foreground pair.
    host.enterBackground();
    host.enterBackground();
    host.run(1.0); // frames pass but the stopped loop does nothing
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), 0u);
    host.enterForeground();
    host.enterForeground();
    EXPECT_EQ(app.calls, (std::vector<std::string>{"launch", "background", "foreground"}));
    host.run(1.0);
    EXPECT_EQ(Director::getInstance()->getTotalFrames(), 60u);
}

// The device path: the initialisation entry makes the application object, then launch runs.
TEST_F(HostTest, StartCallsTheInitEntryThenLaunchesWhatItMade) {
    std::unique_ptr<ProbeApp> made;
    Host host(config());
    bool hadEnv = false;
    ASSERT_TRUE(host.start([&](JNIEnv* env, jobject) {
        hadEnv = env != nullptr;
        made = std::make_unique<ProbeApp>();
    }));
    EXPECT_TRUE(hadEnv);
    EXPECT_EQ(made->calls, (std::vector<std::string>{"launch"}));
    // The first application is destroyed before the second host starts, so it cannot stand in for
    // the one that the empty entry fails to make.
    made.reset();
    Host other(config());
    EXPECT_FALSE(other.start([](JNIEnv*, jobject) {}));
    EXPECT_TRUE(log().contains("made no application"));
}

// An orderly exit flushes the key-value store, so a crash after it loses nothing.
TEST_F(HostTest, ShutdownFlushesTheKeyValueStore) {
    ProbeApp app;
    {
        // The host lives in an inner scope so that its destructor runs before the simulated crash,
        // while the application outlives it.
        Host host(config());
        ASSERT_TRUE(host.launch(app));
        KeyValueStore::getInstance()->setInt("usekey3", 7);
    }
    crashKeyValueStore();
    EXPECT_EQ(KeyValueStore::getInstance()->getInt("usekey3"), 7);
}

} // namespace
} // namespace engine
