#include "engine/scene/Director.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/scene/GLView.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/testing/EngineTest.h"

namespace engine {
namespace {

using testing::EngineTest;

std::vector<std::string> g_events;

class TracedLayer : public Layer {
public:
    static TracedLayer* create(const std::string& name) {
        auto* l = createWithInit(new TracedLayer);
        l->setName(name);
        g_events.push_back("init " + name);
        return l;
    }
    ~TracedLayer() override { g_events.push_back("~" + getName()); }
    void onEnter() override {
        Layer::onEnter();
        g_events.push_back("enter " + getName());
    }
    void onExit() override {
        Layer::onExit();
        g_events.push_back("exit " + getName());
    }
    void cleanup() override {
        Layer::cleanup();
        g_events.push_back("cleanup " + getName());
    }
};

// "A new scene holding one new layer".
Scene* sceneWith(const std::string& name) {
    Scene* s = Scene::create();
    s->addChild(TracedLayer::create(name));
    return s;
}

class DirectorTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_events.clear();
    }
};

// The swap waits for step 6 of a tick: the new scene is built before the old one exits, and the old one
// is gone before the new one enters.
TEST_F(DirectorTest, ReplaceSceneIsDeferredAndOrdered) {
    Director* d = Director::getInstance();
    Scene* first = sceneWith("old");
    d->runWithScene(first);
    EXPECT_EQ(d->getRunningScene(), first);
    tick(); // the first scene has run a while: only the director holds it now
    g_events.clear();

    Scene* second = sceneWith("new");
    d->replaceScene(second);
    EXPECT_EQ(d->getRunningScene(), first); // both alive until the tick
    EXPECT_EQ(g_events, (std::vector<std::string>{"init new"}));
    tick();
    EXPECT_EQ(d->getRunningScene(), second);
    EXPECT_EQ(g_events, (std::vector<std::string>{"init new", "exit old", "cleanup old", "~old", "enter new"}));
    EXPECT_EQ(sceneHistory(), (std::vector<std::string>{"engine::Scene", "engine::Scene"}));
}

// A scene held elsewhere survives the swap (cleaned up, not destroyed).
TEST_F(DirectorTest, HeldOldSceneSurvivesTheSwap) {
    Director* d = Director::getInstance();
    RefPtr<Scene> held(sceneWith("old"));
    d->runWithScene(held.get());
    d->replaceScene(sceneWith("new"));
    tick();
    EXPECT_FALSE(held->isRunning());
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "~old"), 0);
}

// Two replaces before a tick: the last wins, the first never runs.
TEST_F(DirectorTest, LastReplaceWins) {
    Director* d = Director::getInstance();
    d->runWithScene(sceneWith("a"));
    d->replaceScene(sceneWith("b"));
    Scene* c = sceneWith("c");
    d->replaceScene(c);
    tick();
    EXPECT_EQ(d->getRunningScene(), c);
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "enter b"), 0);
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "~b"), 1);
}

// Replacing from inside the running scene's own callbacks is safe: the swap comes after them.
TEST_F(DirectorTest, ReplaceFromInsideAScheduleOfTheOldScene) {
    Director* d = Director::getInstance();
    Scene* old = sceneWith("old");
    d->runWithScene(old);
    old->scheduleOnce([](float) { Director::getInstance()->replaceScene(sceneWith("new")); }, 0, "go");
    tick();
    ASSERT_NE(d->getRunningScene(), nullptr);
    EXPECT_EQ(d->getRunningScene()->getChildren()[0]->getName(), "new");
}

TEST_F(DirectorTest, ResetEmptiesEverything) {
    Director* d = Director::getInstance();
    d->runWithScene(sceneWith("a"));
    d->end();
    d->reset();
    EXPECT_EQ(d->getRunningScene(), nullptr);
    EXPECT_FALSE(d->isEnded());
    EXPECT_EQ(d->getOpenGLView(), nullptr);
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(), "~a"), 1);
}

TEST_F(DirectorTest, RecordsLoopSettings) {
    Director* d = Director::getInstance();
    d->setDisplayStats(false);
    d->setAnimationInterval(1.0 / 60);
    d->setProjection(Director::Projection::_2D);
    EXPECT_DOUBLE_EQ(d->getAnimationInterval(), 1.0 / 60);
    EXPECT_EQ(d->getProjection(), Director::Projection::_2D);
    EXPECT_FALSE(d->isDisplayStats());
    d->executeRendererNow();
}

} // namespace
} // namespace engine
