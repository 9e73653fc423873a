// The settings file in the frame loop: written only when a value changed, once at the end of a frame however
// often it was flushed, at once between frames and on other threads, and at pause.

#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "engine/base/FrameEnd.h"
#include "engine/host/Application.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/sched/Scheduler.h"
#include "engine/store/KeyValueStore.h"
#include "engine/testing/EngineTest.h"

namespace engine {
namespace {

using testing::EngineTest;

class SceneApp : public Application {
public:
    bool applicationDidFinishLaunching() override {
        Director::getInstance()->runWithScene(Scene::create());
        return true;
    }
    void applicationDidEnterBackground() override { Director::getInstance()->stopAnimation(); }
    void applicationWillEnterForeground() override { Director::getInstance()->startAnimation(); }
};

class KeyValueStoreFrameTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        ASSERT_TRUE(launch(app));
        tick();
    }

    KeyValueStore* store() { return KeyValueStore::getInstance(); }
    std::string file() const { return writablePath() + KeyValueStore::kFileName; }
    // Runs `work` inside the next tick (a once-timer), then finishes that tick.
    void inNextFrame(std::function<void()> work) {
        Director::getInstance()->getScheduler()->schedule([work](float) { work(); }, this, 0, 0, 0, false, "work");
        tick();
    }

    SceneApp app;
};

TEST_F(KeyValueStoreFrameTest, FlushesOfOneFrameWriteOnceAtItsEnd) {
    const int before = store()->fileWrites();
    bool writtenInside = true;
    inNextFrame([&] {
        for (int i = 0; i < 5; ++i) {
            store()->setInt("usekey" + std::to_string(i), i);
            EXPECT_TRUE(store()->flush());
        }
        writtenInside = store()->fileWrites() != before;
    });
    EXPECT_FALSE(writtenInside) << "nothing written while the frame runs";
    EXPECT_EQ(store()->fileWrites(), before + 1);
    // A crash between this frame and the next keeps every value flushed in it.
    crashKeyValueStore();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(store()->getInt("usekey" + std::to_string(i), -1), i) << i;
}

TEST_F(KeyValueStoreFrameTest, NothingChangedWritesNothing) {
    store()->setInt("usekey8", 1);
    ASSERT_TRUE(store()->flush());
    const int written = store()->fileWrites();
    const auto stamp = std::filesystem::last_write_time(file());
    struct Case {
        const char* what;
        std::function<void()> run;
    } cases[] = {
        {"a flush with nothing set", [&] { store()->flush(); }},
        {"the same value set again", [&] { store()->setInt("usekey8", 1), store()->flush(); }},
        {"a flush inside a frame", [&] { inNextFrame([&] { store()->flush(); }); }},
        {"a pause", [&] { enterBackground(), enterForeground(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.run();
        EXPECT_EQ(store()->fileWrites(), written);
    }
    EXPECT_EQ(std::filesystem::last_write_time(file()), stamp);
}

// Outside a frame there is no frame end to wait for: between ticks and on a worker the write comes at once.
TEST_F(KeyValueStoreFrameTest, FlushOutsideAFrameWritesAtOnce) {
    store()->setInt("betweenTicks", 1);
    ASSERT_TRUE(store()->flush());
    crashKeyValueStore();
    EXPECT_EQ(store()->getInt("betweenTicks"), 1);

    // A worker's flush inside the engine's frame is not held for that frame.
    inNextFrame([&] {
        std::thread worker([&] {
            EXPECT_FALSE(FrameEnd::isOpenHere());
            store()->setInt("usekey99", 3);
            EXPECT_TRUE(store()->flush());
        });
        worker.join();
        EXPECT_EQ(store()->fileWrites(), 2);
    });
    crashKeyValueStore();
    EXPECT_EQ(store()->getInt("usekey99"), 3);
}

// A value set without a flush reaches the file at pause, as at exit; a crash while paused keeps it.
TEST_F(KeyValueStoreFrameTest, PauseWritesWhatChanged) {
    store()->setBool("payKey", true);
    enterBackground();
    crashKeyValueStore();
    EXPECT_TRUE(store()->getBool("payKey"));
    enterForeground();
}

// A crash before the frame's end loses what waited for it: the file keeps the last frame's values, whole.
TEST_F(KeyValueStoreFrameTest, CrashInsideAFrameKeepsTheLastFramesFile) {
    store()->setInt("usekey8", 1);
    ASSERT_TRUE(store()->flush());
    inNextFrame([&] {
        store()->setInt("usekey8", 2);
        store()->flush();
        crashKeyValueStore();
        EXPECT_EQ(store()->getInt("usekey8"), 1);
    });
    EXPECT_EQ(store()->getInt("usekey8"), 1) << "the dropped write does not come back at the frame's end";
}

// A tap handled between ticks is inside a frame of its own: its flushes take one snapshot when the dispatch
// ends and the listener never waits for the disk. A tap handled inside the director's tick leaves that
// frame open, its flush held for the tick's end.
TEST_F(KeyValueStoreFrameTest, FlushesOfATapWriteOnceWhenItsDispatchEnds) {
    Node* pad = Node::create();
    pad->setContentSize(Size(100, 100));
    runningScene()->addChild(pad);
    auto* listener = EventListenerTouchOneByOne::create();
    int taps = 0;
    bool writtenInside = false;
    bool openInside = false;
    listener->onTouchBegan = [&](Touch*, Event*) { return true; };
    listener->onTouchEnded = [&](Touch*, Event*) {
        const int before = store()->fileWrites();
        ++taps;
        for (int i = 0; i < 3; ++i) {
            store()->setInt("tap" + std::to_string(i), taps);
            EXPECT_TRUE(store()->flush());
        }
        writtenInside = store()->fileWrites() != before;
        openInside = FrameEnd::isOpenHere();
    };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, pad);

    const int before = store()->fileWrites();
    tap(Vec2(50, 50));
    ASSERT_EQ(taps, 1);
    EXPECT_TRUE(openInside);
    EXPECT_FALSE(writtenInside) << "the listener waited for the disk";
    EXPECT_FALSE(FrameEnd::isOpenHere()) << "the tap's frame is closed after it";
    store()->waitForWrites();
    EXPECT_EQ(store()->fileWrites(), before + 1);
    crashKeyValueStore();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(store()->getInt("tap" + std::to_string(i)), 1) << i;

    bool openAfterTap = false;
    int writesAfterTap = -1;
    inNextFrame([&] {
        tap(Vec2(50, 50));
        openAfterTap = FrameEnd::isOpenHere();
        writesAfterTap = store()->fileWrites();
    });
    ASSERT_EQ(taps, 2);
    EXPECT_TRUE(openAfterTap) << "a tap inside a tick closed the director's frame";
    EXPECT_EQ(writesAfterTap, before + 1) << "held for the tick's end";
    store()->waitForWrites();
    EXPECT_EQ(store()->fileWrites(), before + 2);
    crashKeyValueStore();
    EXPECT_EQ(store()->getInt("tap0"), 2);
}

} // namespace
} // namespace engine
