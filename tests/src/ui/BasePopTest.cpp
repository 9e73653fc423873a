// The pop-up base: the close rectangle, closing during the entrance, the dim fade, modality and the paused
// window during the exit.

#include "src/ui/BasePop.h"

#include <vector>

#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/scene/Scene.h"
#include "src/login/LoginScene.h"
#include "src/ui/BaseButton.h"
#include "tests/src/ui/GameUiFixture.h"

namespace {

// Shows pops on a login scene and moves time forward by hand to check how they open, take touches
// and close. makePop gives a pop a window with one button, shows it on the host and keeps a
// reference, so its parent can still be read after removal. Tests that need an open pop first
// advance past the entrance, because hiding during it takes a different path.
class TestPop : public BasePop {
public:
    static TestPop* create() { return engine::createWithInit(new TestPop); }
};

class BasePopTest : public gameui::GameUiTest {
protected:
    void SetUp() override {
        GameUiTest::SetUp();
        engine::Scene* scene = LoginScene::createScene();
        runScene(scene);
        // The scene is only a wrapper; pops are shown on the layer that is its first child.
        host = dynamic_cast<BaseScene*>(scene->getChildren().front());
        engine::SpriteFrameCache::getInstance()->addBlankFrame("pop_btn", engine::Size(100, 50));
    }
    // A pop whose window holds one button at the window centre.
    TestPop* makePop() {
        TestPop* pop = TestPop::create();
        engine::Node* window = engine::Node::create();
        button = BaseButton::createButton(ButtonType_Scale, "pop_btn", "", [this](engine::Ref*) { ++clicks; });
        window->addChild(button);
        // The window must be set before show, since a pop without content gets no entrance
        // animation.
        pop->setNode(window);
        pop->show(host, PopAction_Scale);
        kept.push_back(pop);
        return pop;
    }
    // Tests the parent, not visibility: a pop sent away with hide(false) still counts as shown.
    bool isShown(BasePop* pop) const { return pop->getParent() == host; }

    BaseScene* host = nullptr;
    // Held so that a removed pop can still be asked about.
    std::vector<engine::RefPtr<BasePop>> kept;
    BaseButton* button = nullptr;
    int clicks = 0;
};

TEST_F(BasePopTest, DimFadesInAndTheWindowClicksOnceOpen) {
    TestPop* pop = makePop();
    EXPECT_EQ(pop->getLocalZOrder(), 1001);
    EXPECT_TRUE(pop->getIsInAction());
    advance(0.2);
    EXPECT_FALSE(pop->getIsInAction());
    EXPECT_EQ(pop->getBackLayer()->getOpacity(), 100);
    tap({568, 320});
    EXPECT_EQ(clicks, 1);
}

TEST_F(BasePopTest, DefaultCloseRectangleNeverCloses) {
    TestPop* pop = makePop();
    advance(0.3);
    engine::testing::Gesture g = tap({5, 5});
    EXPECT_TRUE(g.swallowedBy(pop));
    // Longer than the exit animation, so a close wrongly begun by the tap would be finished by
    // now.
    advance(0.5);
    EXPECT_TRUE(isShown(pop));
}

TEST_F(BasePopTest, SmallCloseRectangleClosesOnlyOnATouchOutsideFromStartToEnd) {
    TestPop* pop = makePop();
    // Centred on (568, 320), this spans (268, 120) to (868, 520), so (50, 50) lies outside.
    pop->setCloseWinSize(engine::Size(600, 400));
    advance(0.3);
    touchDown(0, {50, 50});
    touchUp(0, {568, 320});
    advance(0.5);
    EXPECT_TRUE(isShown(pop));

    tap({50, 50});
    EXPECT_TRUE(pop->getIsInAction());
    advance(0.1);
    EXPECT_TRUE(isShown(pop)) << "the exit animation runs first";
    // 0.25 seconds after the tap in total, by which time the exit is over.
    advance(0.15);
    EXPECT_FALSE(isShown(pop));
}

TEST_F(BasePopTest, HideDuringTheEntranceRemovesAtOnce) {
    TestPop* pop = makePop();
    advance(0.1);
    pop->hide(true);
    EXPECT_FALSE(isShown(pop));
}

TEST_F(BasePopTest, SecondHideDuringTheExitRemovesAtOnce) {
    TestPop* pop = makePop();
    advance(0.3);
    pop->hide(true);
    EXPECT_TRUE(isShown(pop));
    // The exit is still running, so this call cuts it short.
    pop->hide(true);
    EXPECT_FALSE(isShown(pop));
}

TEST_F(BasePopTest, WindowIsPausedDuringTheExit) {
    TestPop* pop = makePop();
    advance(0.3);
    pop->hide(true);
    tap({568, 320});
    EXPECT_EQ(clicks, 0);
    advance(0.1);
    // The pause covers the window only; the dim layer goes on fading from 100.
    EXPECT_EQ(pop->getBackLayer()->getOpacity() < 100, true);
}

TEST_F(BasePopTest, SentAwayPopLetsTouchesThrough) {
    TestPop* pop = makePop();
    advance(0.3);
    // With false the pop stays a child of the host but stops claiming touches.
    pop->hide(false);
    advance(0.3);
    engine::testing::Gesture g = tap({5, 5});
    EXPECT_FALSE(g.claimedBy(pop));
    EXPECT_TRUE(isShown(pop));
}

TEST_F(BasePopTest, PopWithoutContentShowsPlainAndHidesAtOnce) {
    TestPop* pop = TestPop::create();
    kept.push_back(pop);
    pop->show(host, PopAction_Scale);
    EXPECT_FALSE(pop->getIsInAction());
    EXPECT_EQ(pop->getNode(), nullptr);
    engine::testing::Gesture g = tap({5, 5});
    EXPECT_TRUE(g.claimedBy(pop));
    pop->hide(true);
    EXPECT_FALSE(isShown(pop));
}

TEST_F(BasePopTest, EventsReachTheCallbackWhenOneIsSet) {
    TestPop* pop = makePop();
    // Without a callback the event is dropped, not stored: only the later one arrives.
    pop->sendPopEvent(PopEvent_OK);
    std::vector<int> seen;
    pop->setCallback([&seen](BasePop*, _PopEventType e) { seen.push_back(e); });
    pop->sendPopEvent(PopEvent_Wait);
    EXPECT_EQ(seen, std::vector<int>{PopEvent_Wait});
}

} // namespace
