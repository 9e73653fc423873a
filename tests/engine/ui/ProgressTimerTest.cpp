/*
 * Checks a progress bar made from a 40 x 10 white image: how it stores the percentage, which part
 * of the image it fills, and what a capture then shows. The tests start from the same
 * left-to-right bar and change its midpoint, rate or percentage.
 */
#include "engine/ui/ProgressTimer.h"

#include <gtest/gtest.h>

#include "engine/gfx/PngFixture.h"
#include "engine/scene/Scene.h"
#include "engine/testing/CaptureReader.h"
#include "engine/testing/EngineTest.h"

namespace engine {
namespace {

class ProgressTimerTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The image must be on disk before leftBar loads it as a sprite.
        ASSERT_TRUE(PngFixture::writeSolid(resPath() + "bar.png", 40, 10, 0xffffffff));
    }
    // A bar filling from the left, the usual set-up.
    ProgressTimer* leftBar() {
        ProgressTimer* bar = ProgressTimer::create(Sprite::create("bar.png"));
        bar->setType(ProgressTimer::Type::BAR);
        bar->setMidpoint(Vec2(0, 0.5f));
        bar->setBarChangeRate(Vec2(1, 0));
        return bar;
    }
};

TEST_F(ProgressTimerTest, PercentageIsStoredClamped) {
    ProgressTimer* bar = leftBar();
    const std::pair<float, float> cases[] = {{-5, 0}, {0, 0}, {42.5f, 42.5f}, {100, 100}, {150, 100}};
    for (auto [in, stored] : cases) {
        bar->setPercentage(in);
        EXPECT_EQ(bar->getPercentage(), stored) << in;
    }
    EXPECT_EQ(bar->getContentSize(), Size(40, 10));
    EXPECT_EQ(ProgressTimer::create(nullptr), nullptr);
}

TEST_F(ProgressTimerTest, FillRectFollowsMidpointAndRate) {
    ProgressTimer* bar = leftBar();
    bar->setPercentage(30);
    // 30% of the width of 40 is 12, starting at the left edge.
    EXPECT_EQ(bar->getFillRect(), Rect(0, 0, 12, 10));
    bar->setMidpoint(Vec2(1, 0.5f));
    // With the midpoint at the right the bar is anchored there, so it starts at 40 - 12 = 28.
    EXPECT_EQ(bar->getFillRect(), Rect(28, 0, 12, 10));
    bar->setMidpoint(Vec2(0.5f, 0));
    bar->setBarChangeRate(Vec2(0, 1));
    // The rate now varies the height alone: 30% of 10 is 3, over the full width.
    EXPECT_EQ(bar->getFillRect(), Rect(0, 0, 40, 3));
}

TEST_F(ProgressTimerTest, CaptureShowsTheFilledPartOnly) {
    Scene* scene = runScene(Scene::create());
    ProgressTimer* bar = leftBar();
    // With the corner as anchor the image spans 100 to 140, and half of it ends at 120, between
    // the two points read below.
    bar->setAnchorPoint(Vec2(0, 0));
    bar->setPosition(100, 100);
    bar->setPercentage(50);
    scene->addChild(bar);
    engine::testing::CaptureReader shot;
    EXPECT_EQ(shot.at(110, 105), 0xffffffffu);
    EXPECT_EQ(shot.at(130, 105), 0x000000ffu);
}

} // namespace
} // namespace engine
