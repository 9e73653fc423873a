// Launch and lifecycle: the design resolution fitted to the screen, the frame loop, the search paths, the
// login scene, one view and one message node, and background/foreground.

#include "src/app/GameApplication.h"

#include <string>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/fs/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/GLView.h"
#include "engine/scene/Scene.h"
#include "engine/store/KeyValueStore.h"
#include "engine/testing/EngineTest.h"
#include "src/app/DispatchMsgNode.h"
#include "src/login/LoginScene.h"

namespace {

using engine::Size;

// The first test is plain arithmetic on GameApplication::fitDesignSize; the others launch a
// GameApplication in the test engine and read the outcome back from the engine's singletons. The
// fixture describes its device in options(), which is read during set-up, so a variant has to
// change createView before the base SetUp runs. After launch(), the tests move the app on with
// enterBackground(), enterForeground() and advance().
TEST(GameApplicationFit, DesignSizeKeepsOneSideAndTheScreensAspect) {
    struct Case {
        Size frame;
        Size design;
    } cases[] = {
        {{1136, 640}, {1136, 640}},      {{1920, 1080}, {1136, 639}},       {{2048, 1536}, {853.3333f, 640}},
        {{800, 480}, {1066.6667f, 640}}, {{2960, 1440}, {1136, 552.6486f}}, {{640, 1136}, {360.5634f, 640}},
    };
    for (const Case& c : cases) {
        // The result stays within 1136 x 640. A screen wider than that shape keeps the width: 1920
        // x 1080 gives 1136 * 1080 / 1920 = 639. A narrower one keeps the height: 2048 x 1536
        // gives 640 * 2048 / 1536 = 853.33.
        const Size got = GameApplication::fitDesignSize(c.frame);
        EXPECT_NEAR(got.width, c.design.width, 0.01) << c.frame.width << "x" << c.frame.height;
        EXPECT_NEAR(got.height, c.design.height, 0.01) << c.frame.width << "x" << c.frame.height;
    }
}

class GameApplicationTest : public engine::testing::EngineTest {
protected:
    engine::testing::TestEngineOptions options() const override {
        engine::testing::TestEngineOptions o;
        // A 4:3 screen, so a launch that skipped the fitting would not end up with the expected
        // 853.33 x 640.
        o.frameSize = Size(2048, 1536);
        o.createView = createView;
        return o;
    }
    // Read by options() during set-up; changing it in a test body comes too late.
    bool createView = true;
};

TEST_F(GameApplicationTest, LaunchFitsTheScreenAndRunsTheLoginScene) {
    engine::Director* director = engine::Director::getInstance();
    engine::GLView* before = director->getOpenGLView();
    // Copied before the launch, which puts a new list in place of this one.
    const std::vector<std::string> oldPaths = engine::FileUtils::getInstance()->searchPaths();
    GameApplication app;
    ASSERT_TRUE(launch(app));
    EXPECT_EQ(director->getOpenGLView(), before) << "the view the device made is kept";
    EXPECT_NEAR(winSize().width, 853.33, 0.01);
    EXPECT_FLOAT_EQ(winSize().height, 640);
    EXPECT_EQ(before->getResolutionPolicy(), engine::ResolutionPolicy::NoBorder);
    EXPECT_FALSE(director->isDisplayStats());
    EXPECT_DOUBLE_EQ(director->getAnimationInterval(), 1.0 / 60);
    EXPECT_EQ(director->getProjection(), engine::Director::Projection::_2D);

    // The order counts in this comparison. Of the earlier paths just the first survives, at the
    // end of the list.
    std::vector<std::string> expected{engine::FileUtils::getInstance()->writablePath(), "res"};
    if (!oldPaths.empty())
        expected.push_back(oldPaths.front());
    EXPECT_EQ(engine::FileUtils::getInstance()->searchPaths(), expected);

    ASSERT_NE(runningScene(), nullptr);
    EXPECT_NE(engine::testing::findFirst<LoginScene>(runningScene()), nullptr);
    ASSERT_NE(app.getDispatchMsgNode(), nullptr);
    EXPECT_TRUE(app.getDispatchMsgNode()->isDispatching());
    // The node dispatches without a parent, so it is not part of the login scene's tree.
    EXPECT_EQ(app.getDispatchMsgNode()->getParent(), nullptr);
}

TEST_F(GameApplicationTest, SecondLaunchMakesNoSecondMessageNode) {
    GameApplication app;
    ASSERT_TRUE(launch(app));
    DispatchMsgNode* first = app.getDispatchMsgNode();
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_EQ(app.getDispatchMsgNode(), first);
    // The pointer check alone would miss a second node that was made but not stored; the live
    // count catches it.
    EXPECT_EQ(engine::liveCountOf<DispatchMsgNode>(), 1u);
}

class GameApplicationNoViewTest : public GameApplicationTest {
protected:
    void SetUp() override {
        // Must come before the base SetUp, which builds the engine from options().
        createView = false;
        GameApplicationTest::SetUp();
    }
};

TEST_F(GameApplicationNoViewTest, LaunchWithoutAViewMakesOne) {
    // Confirms the starting point, since otherwise the view found after the launch might be the
    // device's own.
    ASSERT_EQ(engine::Director::getInstance()->getOpenGLView(), nullptr);
    GameApplication app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getViewName(), "My Game");
}

TEST_F(GameApplicationTest, BackgroundPausesMusicAndTheLoop) {
    GameApplication app;
    ASSERT_TRUE(launch(app));
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    audio->playBackgroundMusic("music/a.mp3");
    enterBackground();
    EXPECT_TRUE(audio->isMusicPaused());
    EXPECT_FALSE(engine::Director::getInstance()->isAnimating());
    // Both effects have to be undone: the music plays again and the director animates again.
    enterForeground();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    EXPECT_TRUE(engine::Director::getInstance()->isAnimating());
}

TEST_F(GameApplicationTest, BackgroundWithMusicOffOnlyPausesAndResumes) {
    GameApplication app;
    ASSERT_TRUE(launch(app));
    engine::KeyValueStore::getInstance()->setBool("usekey4", true);
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    // Drops the calls logged during the launch, so the list below holds just what the background
    // trip and the half second after it cause.
    audio->clearCalls();
    enterBackground();
    enterForeground();
    advance(0.5); // the scene music's refresh ticks meanwhile
    std::vector<engine::AudioCallKind> kinds;
    for (const auto& call : audio->calls())
        kinds.push_back(call.kind);
    // An exact comparison, so an extra play or stop call fails as well as a missing pause or
    // resume.
    EXPECT_EQ(kinds, (std::vector<engine::AudioCallKind>{engine::AudioCallKind::PauseMusic,
                                                         engine::AudioCallKind::ResumeMusic}));
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

TEST_F(GameApplicationTest, MusicTracksEndOnEngineTime) {
    GameApplication app;
    ASSERT_TRUE(launch(app));
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    audio->setTrackLength("music/short.mp3", 0.5);
    audio->playBackgroundMusic("music/short.mp3");
    // 0.6 s is just past the 0.5 s track. The time comes from advance(), so the test does not wait
    // for a real clock.
    advance(0.6);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

} // namespace
