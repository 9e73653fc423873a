/*
 * Tests how a scroll view moves its container: the allowed offset range, offsets set by code,
 * dragging, animation, and clipping of what lies outside. Offsets are the container's position
 * within the view, so they run from zero down to negative values. The fixture puts one view in a
 * running layer and attaches a watcher, which logs the offset at each scroll call. Tests compare
 * that log as well as the final offset, since the steps in between matter too.
 */
#include "engine/ui/ScrollView.h"

#include <gtest/gtest.h>

#include "engine/scene/Layer.h"
#include "engine/scene/LayerColor.h"
#include "engine/testing/CaptureReader.h"
#include "engine/testing/EngineTest.h"
#include "engine/testing/TableDriver.h"

namespace engine {
namespace {

class Watcher : public ScrollViewDelegate {
public:
    std::vector<Vec2> offsets;
    int zooms = 0;
    // Reads the offset during the call, so the list shows that the view has already moved when it
    // tells the delegate.
    void scrollViewDidScroll(ScrollView* view) override { offsets.push_back(view->getContentOffset()); }
    void scrollViewDidZoom(ScrollView*) override { ++zooms; }
};

class ScrollViewTest : public engine::testing::EngineTest {
protected:
    // A 200 x 100 view at (100, 100) over a 500 x 300 container.
    ScrollView* makeView(ScrollView::Direction direction = ScrollView::Direction::BOTH) {
        ScrollView* view = ScrollView::create(Size(200, 100));
        view->setContainerSize(Size(500, 300));
        view->setDirection(direction);
        view->setDelegate(&watcher);
        view->setPosition(100, 100);
        Layer* layer = Layer::create();
        layer->addChild(view);
        runLayer(layer);
        return view;
    }
    Watcher watcher;
};

TEST_F(ScrollViewTest, RangeRunsFromViewMinusContainerToZero) {
    ScrollView* view = makeView();
    // View minus container on each axis: 200 - 500 = -300 and 100 - 300 = -200.
    EXPECT_EQ(view->minContainerOffset(), Vec2(-300, -200));
    EXPECT_EQ(view->maxContainerOffset(), Vec2(0, 0));
    struct Case {
        Vec2 in, out;
    } cases[] = {
        {Vec2(-100, -50), Vec2(-100, -50)},
        {Vec2(10, -250), Vec2(0, -200)},
        {Vec2(-400, 5), Vec2(-300, 0)},
    };
    // Each axis is clamped by itself: in the second case x goes from 10 to 0 and y from -250 to
    // -200.
    for (const Case& c : cases)
        EXPECT_EQ(view->clampOffset(c.in), c.out);
    // A container smaller than the view pins it left and top.
    view->setContainerSize(Size(150, 60));
    // Whatever offset is asked for, x becomes 0 and y becomes 100 - 60 = 40, which lines up the
    // top edges.
    EXPECT_EQ(view->clampOffset(Vec2(-20, -20)), Vec2(0, 40));
}

TEST_F(ScrollViewTest, SetOffsetIsNotClampedAndTellsTheDelegateOnChange) {
    ScrollView* view = makeView();
    view->setContentOffset(Vec2(-1000, 0)); // restoring a saved offset the caller trusts
    EXPECT_EQ(view->getContentOffset(), Vec2(-1000, 0));
    EXPECT_EQ(view->getContainer()->getPosition(), Vec2(-1000, 0));
    // Setting the same offset again must not tell the delegate, so the list keeps one entry.
    view->setContentOffset(Vec2(-1000, 0));
    EXPECT_EQ(watcher.offsets, (std::vector<Vec2>{Vec2(-1000, 0)}));
}

TEST_F(ScrollViewTest, DragFollowsTheFingerAlongTheDirectionAndClampsAtRelease) {
    ScrollView* view = makeView(ScrollView::Direction::VERTICAL);
    engine::testing::ScrollDriver driver(*this, view);
    // The 40 points sideways are ignored because the view scrolls vertically.
    auto g = driver.dragBy(Vec2(40, -80), 4);
    EXPECT_TRUE(g.claimedBy(view));
    EXPECT_EQ(driver.offset(), Vec2(0, -80));
    // Moves of 20 each; the first 20 already passes the tap slop.
    EXPECT_EQ(watcher.offsets, (std::vector<Vec2>{Vec2(0, -20), Vec2(0, -40), Vec2(0, -60), Vec2(0, -80)}));

    watcher.offsets.clear();
    // From -80, two moves of -100 reach -180 and -280. The lowest allowed offset is -200, so the
    // release brings it back there.
    driver.dragBy(Vec2(0, -200), 2);
    EXPECT_EQ(watcher.offsets, (std::vector<Vec2>{Vec2(0, -180), Vec2(0, -280), Vec2(0, -200)}))
        << "follows past the end, then one clamp at release";
    EXPECT_EQ(watcher.zooms, 0);
}

TEST_F(ScrollViewTest, ShortTouchDoesNotMove) {
    ScrollView* view = makeView();
    drag(Vec2(200, 150), Vec2(203, 146), 3); // 5 points: still a tap
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
    EXPECT_TRUE(watcher.offsets.empty());
}

TEST_F(ScrollViewTest, OutsideTouchesHiddenViewsAndTouchOffAreNotClaimed) {
    ScrollView* view = makeView();
    // The view covers 100 to 300 across and 100 to 200 up, so both drags start one point outside.
    // The second one ends inside, which shows that the starting point decides.
    EXPECT_FALSE(drag(Vec2(99, 150), Vec2(99, 100)).claimedBy(view));
    EXPECT_FALSE(drag(Vec2(150, 201), Vec2(150, 150)).claimedBy(view));
    view->setVisible(false);
    EXPECT_FALSE(tap(Vec2(150, 150)).claimedBy(view));
    view->setVisible(true);
    view->setTouchEnabled(false);
    EXPECT_FALSE(tap(Vec2(150, 150)).claimedBy(view));
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0));
}

TEST_F(ScrollViewTest, PausedMidTouchTheViewTakesTheNextTouch) {
    ScrollView* view = makeView();
    // The view gets this touch but misses its end while paused. If it went on waiting for that
    // end, it would refuse the next drag.
    touchDown(0, Vec2(150, 150));
    view->pause();
    touchUp(0, Vec2(150, 150)); // not delivered: the view is paused
    view->resume();
    EXPECT_TRUE(drag(Vec2(150, 150), Vec2(150, 130)).claimedBy(view));
    EXPECT_EQ(view->getContentOffset(), Vec2(0, -20));
}

TEST_F(ScrollViewTest, AnimatedOffsetMovesOverFramesTellingEachStep) {
    ScrollView* view = makeView();
    view->setContentOffset(Vec2(-150, -100), true);
    EXPECT_EQ(view->getContentOffset(), Vec2(0, 0)) << "nothing moves before the next frame";
    // The extra 0.1 carries the clock past the end of the animation, so the last step has been
    // made.
    advance(ScrollView::kAnimationDuration + 0.1);
    EXPECT_EQ(view->getContentOffset(), Vec2(-150, -100));
    EXPECT_FALSE(view->isAnimating());
    // More than a single jump to the end must be told; the exact number depends on the frames.
    ASSERT_GE(watcher.offsets.size(), 3u);
    EXPECT_EQ(watcher.offsets.back(), Vec2(-150, -100));
    const size_t told = watcher.offsets.size();
    advance(0.2);
    // Once the animation is over, further frames tell the delegate nothing.
    EXPECT_EQ(watcher.offsets.size(), told);
}

TEST_F(ScrollViewTest, CaptureShowsOnlyWhatLiesInsideTheView) {
    ScrollView* view = makeView();
    view->getContainer()->addChild(LayerColor::create(Color4B(0, 255, 0, 255), 500, 300));
    // The green layer now runs from 50 to 550 across and from 50 to 350 up, so it lies under all
    // three points read below. Black at the last two therefore comes from clipping.
    view->setContentOffset(Vec2(-50, -50));
    engine::testing::CaptureReader shot;
    EXPECT_EQ(shot.at(150, 150), 0x00ff00ffu);
    EXPECT_EQ(shot.at(90, 150), 0x000000ffu) << "left of the view";
    EXPECT_EQ(shot.at(150, 210), 0x000000ffu) << "above the view";
}

} // namespace
} // namespace engine
