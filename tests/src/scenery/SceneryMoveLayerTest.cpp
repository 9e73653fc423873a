// The scrolling scenery: drags, glide, eased scrolls, the clamp that follows the zoom, the parallax of each
// layer, the locate on a speaker and the saved position of each location.
#include <cmath>

#include <gtest/gtest.h>

#include "engine/store/KeyValueStore.h"
#include "engine/testing/CaptureReader.h"
#include "tests/src/scenery/SceneryFixture.h"

namespace {

using scenery_test::SceneryTest;
using scenery_test::TestMoveLayer;

// Drives a scrolling layer with touches, scroll calls and frame ticks, then reads back its offset.
// The offset is 0 with the scenery's left end in view and goes negative as the view moves right,
// down to lowerBound(): for the 2400 wide street in the 1136 wide window that is -1264.
class SceneryMoveLayerTest : public SceneryTest {
protected:
    // The street: W 2400, layers 1400, 1800 and 2400 wide.
    TestMoveLayer* street(int location = 13) { return build(TestMoveLayer::create(), 13, location); }
    // A drag along y 600 (above every node) by `dx` in `steps` moves.
    void drag(float fromX, float dx, int steps = 5) {
        // The distance is split evenly, so a drag of -100 in 5 steps arrives as five moves of -20.
        engine::testing::TestEngine::drag(engine::Vec2(fromX, 600), engine::Vec2(fromX + dx, 600), steps);
    }
};

// With the scenery and the window both 1136 wide the two ends fall together at 0, so any move in
// either direction is a push past an end.
TEST_F(SceneryMoveLayerTest, ASceneryAsWideAsTheWindowDoesNotScroll) {
    oneLayer(94, 1136, "");
    TestMoveLayer* layer = build(TestMoveLayer::create(), 94, 131);
    drag(800, -100);
    tick();
    EXPECT_EQ(layer->getOffset(), 0);
    EXPECT_EQ(layer->rights, 5) << "every move that made the offset negative";
    EXPECT_EQ(layer->lefts, 0);
    drag(300, 100);
    EXPECT_EQ(layer->lefts, 5);
}

TEST_F(SceneryMoveLayerTest, AReleaseGlidesUntilTheVelocityIsUnderAFifth) {
    TestMoveLayer* layer = street();
    // Starting at -800 leaves room for the whole glide, about 98 points, before the end at -1264
    // could cut it short.
    layer->locationToPostionX(-800);
    touchDown(0, {600, 600});
    touchMove(0, {590, 600});
    touchUp(0, {590, 600});
    EXPECT_EQ(layer->getOffset(), -810);
    EXPECT_EQ(layer->getVelocity(), -10) << "the last move alone";
    // -10, -9, -8.1, ... while the magnitude stays at 0.2 or more.
    double expected = -810;
    float v = -10;
    int frames = 0;
    while (v != 0) {
        expected += v;
        // The product is taken in double and stored as float, so the expected sum carries the
        // rounding of every frame. From -10 the loop runs 38 frames: 10 x 0.9^37 is still about
        // 0.203, the next value falls under 0.2.
        v = static_cast<float>(static_cast<double>(v) * 0.9);
        if (v > -0.2f && v < 0.2f)
            v = 0;
        ++frames;
    }
    runFrames(frames);
    EXPECT_NEAR(layer->getOffset(), expected, 1e-3);
    EXPECT_EQ(layer->getVelocity(), 0);

    touchDown(0, {600, 600});
    touchMove(0, {599.9f, 600});
    touchUp(0, {599.9f, 600});
    // Read after the release, so the move of 0.1 is already in it and the tick adds just the
    // glide.
    const float before = layer->getOffset();
    tick();
    EXPECT_NEAR(layer->getOffset(), before - 0.1f, 1e-4) << "a last move of 0.1 glides once";
    EXPECT_EQ(layer->getVelocity(), 0);
}

TEST_F(SceneryMoveLayerTest, ATouchStopsAScrollAndATalkStopsTheDrag) {
    TestMoveLayer* layer = street();
    layer->scollToPostionX(-1000);
    tick();
    // One frame of the eased scroll covers an eighth of the distance: 1000 / 8 = 125.
    EXPECT_FLOAT_EQ(layer->getOffset(), -125);
    touchDown(0, {600, 600});
    EXPECT_FALSE(layer->getIsScrolling());
    touchUp(0, {600, 600});
    // The touch had no move, so it leaves no velocity; an offset still at -125 after five frames
    // shows that the scroll was dropped, not paused.
    runFrames(5);
    EXPECT_FLOAT_EQ(layer->getOffset(), -125);

    SceneryNode* plane = nodeOf(layer, 2, "street_plane.png");
    ASSERT_NE(plane, nullptr);
    layer->locationSceneryNode(plane, 0);
    EXPECT_TRUE(layer->getIsLocating());
    // The target puts the node at the window's centre: 568 less its x of 1200 gives -632. Its
    // layer is as wide as the scenery, so no ratio comes in.
    EXPECT_FLOAT_EQ(layer->getLocateTarget(), 568 - 1200);
    const float at = layer->getOffset();
    touchDown(0, {600, 600});
    touchMove(0, {400, 600});
    touchUp(0, {400, 600});
    EXPECT_EQ(layer->getOffset(), at) << "moves are ignored while a talk is located";
    layer->exitLocation();
    EXPECT_FALSE(layer->getIsLocating());
}

// Targets beyond the range are accepted, but the scroll ends as soon as the offset meets the end,
// instead of staying active for a target it can't reach.
TEST_F(SceneryMoveLayerTest, ScrollsStopAtEitherEnd) {
    TestMoveLayer* layer = street();
    layer->scollToPostionX(5000);
    runFrames(3);
    EXPECT_FALSE(layer->getIsScrolling());
    EXPECT_EQ(layer->getOffset(), 0);
    layer->scollToPostionX(-5000);
    advance(2);
    EXPECT_FALSE(layer->getIsScrolling());
    EXPECT_EQ(layer->getOffset(), -(2400 - 1136));
}

TEST_F(SceneryMoveLayerTest, TheLowerBoundFollowsTheZoom) {
    TestMoveLayer* layer = street();
    EXPECT_FLOAT_EQ(layer->lowerBound(), -(2400 - 1136));
    layer->setScale(1.4f);
    // At scale s the window shows 1136 / s points, so each side loses 1136 x (s - 1) / (2s). The
    // bound drops by that much to let the right end come into view: at 1.4 by about 162.3, to
    // about -1426.3.
    EXPECT_FLOAT_EQ(layer->lowerBound(), -(2400 - 1136) - 1136 * 0.4f / 2.8f);
    // Back to 1, so that the zoom of the locate below starts from the plain size.
    layer->setScale(1);
    SceneryNode* front = nodeOf(layer, 2, "street_front.png");
    layer->locationSceneryNode(front, 0);
    advance(0.25);
    // The scale is read in mid-zoom and put into the formula, so the check holds whatever easing
    // curve the zoom follows.
    const float s = layer->getScale();
    EXPECT_GT(s, 1.0f);
    EXPECT_LT(s, 1.4f);
    EXPECT_FLOAT_EQ(layer->lowerBound(), -(2400 + 1136 * (s - 1) / (2 * s) - 1136));
    advance(0.5);
    EXPECT_FLOAT_EQ(layer->getScale(), 1.4f);
    EXPECT_EQ(layer->getAnchorPoint(), engine::Vec2(0.5f, 0.8f));
}

TEST_F(SceneryMoveLayerTest, LayersShiftByTheirShareOfTheScenery) {
    TestMoveLayer* layer = street();
    layer->locationToPostionX(-600);
    tick();
    // Offset x layer width / scenery width: -600 x 1400 / 2400 = -350, -600 x 1800 / 2400 = -450,
    // and the full-width layer takes all -600.
    const float expected[] = {-350, -450, -600};
    for (size_t i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(layer->getLayerNodes()[i]->getPositionX(), expected[i]);
    EXPECT_FLOAT_EQ(layer->getCollectLayer()->getPositionX(), -600);
    // The drop anchor moves against the scroll: its x is 1136 - 200 less the offset, here 1536.
    EXPECT_EQ(layer->getDropAnchor()->getPosition(), engine::Vec2(1136 - 200 + 600, 200));
    SceneryNode* tree = nodeOf(layer, 2, "street_tree.png");
    EXPECT_EQ(layer->getPointerMarkers().at(5)->getPosition(), engine::Vec2(1800 - 600, 0)) << "markers follow";
    (void)tree;
}

TEST_F(SceneryMoveLayerTest, ACaptureAfterADragShowsEachLayerShiftedByItsRatio) {
    TestMoveLayer* layer = street();
    tick();
    {
        engine::testing::CaptureReader shot;
        // The pictures span x 600 to 700 before the drag, so 650 is the middle of each; the three
        // heights pick one layer each.
        EXPECT_EQ(shot.at(650, 450), scenery_test::kFar);
        EXPECT_EQ(shot.at(650, 300), scenery_test::kMiddle);
        EXPECT_EQ(shot.at(650, 150), scenery_test::kFront);
    }
    // Six moves of 100 points to the left, then a still one so that nothing glides.
    touchDown(0, {1000, 600});
    for (int i = 1; i <= 6; ++i)
        touchMove(0, {1000.f - 100 * i, 600});
    touchMove(0, {400, 600});
    touchUp(0, {400, 600});
    tick();
    ASSERT_FLOAT_EQ(layer->getOffset(), -600);
    engine::testing::CaptureReader shot;
    // The far picture now starts at 600 - 350 = 250, and 300 is its middle again. The next two
    // points follow the same way from 150 and 0.
    EXPECT_EQ(shot.at(300, 450), scenery_test::kFar) << "600 - 600 x 1400 / 2400";
    EXPECT_EQ(shot.at(200, 300), scenery_test::kMiddle) << "600 - 600 x 1800 / 2400";
    EXPECT_EQ(shot.at(50, 150), scenery_test::kFront) << "one to one";
    // The old place must be empty too, or a picture drawn twice would pass.
    EXPECT_NE(shot.at(650, 450), scenery_test::kFar);
    EXPECT_NE(shot.at(650, 150), scenery_test::kFront);
}

TEST_F(SceneryMoveLayerTest, ALayerOrSceneryWidthOfZeroMovesOneToOne) {
    // The first layer has no width, which counts as 0. Taken as a ratio, 0 / 3000 would pin it in
    // place, yet it must follow the offset in full.
    sceneryFile(95, R"({"layer": [{"component": [{"typ": "png", "pos": "300,100", "pat": "pic.png"}]},)"
                    R"( {"width": 3000, "component": []}], "width": 3000})");
    TestMoveLayer* layer = build(TestMoveLayer::create(), 95, 131);
    layer->locationToPostionX(-500);
    tick();
    EXPECT_FLOAT_EQ(layer->getLayerNodes()[0]->getPositionX(), -500);
    layer->locationSceneryNode(nodeOf(layer, 0, "pic.png"), 0);
    EXPECT_FLOAT_EQ(layer->getLocateTarget(), 568 - 300);

    sceneryFile(96, R"({"layer": [{"width": 800, "component": []}], "width": 0})");
    TestMoveLayer* flat = build(TestMoveLayer::create(), 96, 132);
    flat->locationToPostionX(-50);
    tick();
    // 800 / 0 would give an infinite ratio, and infinity times an offset of 0 is not a number;
    // this catches both.
    EXPECT_TRUE(std::isfinite(flat->getLayerNodes()[0]->getPositionX()));
    EXPECT_EQ(flat->getOffset(), 0);
}

TEST_F(SceneryMoveLayerTest, EachLocationReopensWhereItWasLeft) {
    engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
    {
        TestMoveLayer* layer = street(131);
        EXPECT_EQ(layer->getOffset(), 0) << "never visited";
        // The fraction shows how the position is stored: cut towards zero to -123, where rounding
        // would give -124.
        layer->locationToPostionX(-123.7f);
        layer->removeFromParent();
    }
    runFrames(1);
    // The default of 1 is no possible offset, so a missing entry can't pass for a saved one.
    EXPECT_EQ(store->getInt("cityPosX_131", 1), -123);
    EXPECT_EQ(street(131)->getOffset(), -123);
    // A stored position that must be ignored for this location.
    store->setInt("cityPosX_23", -10);
    EXPECT_EQ(street(23)->getOffset(), -600) << "location 23 always opens at -600";
}

TEST_F(SceneryMoveLayerTest, ATravelListScrollsBesideItsMenu) {
    struct Case {
        const char* why;
        int x;
        // The target as asked for, not yet held to the scenery's ends: 268 for the first case,
        // -1032 for the second.
        float target;
        // Where the offset comes to rest: 268 is held at 0, -1032 at -(2000 - 1136) = -864.
        float held;
    };
    const Case cases[] = {
        {"200 left of the centre", 100, 568 - 100 - 200, 0},
        {"within the last 300 points: 200 right", 1800, 568 - 1800 + 200, -864},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        oneLayer(97, 2000,
                 R"({"typ": "png", "pos": ")" + std::to_string(c.x) +
                     R"(,100", "pat": "pic.png", "act": "list",)"
                     R"( "cmd": "131"})");
        TestMoveLayer* layer = build(TestMoveLayer::create(), 97, 131);
        layer->nodeClick(nodeOf(layer, 0, "pic.png"));
        EXPECT_TRUE(layer->getIsScrolling());
        EXPECT_FLOAT_EQ(layer->getScrollTarget(), c.target);
        advance(2);
        EXPECT_FLOAT_EQ(layer->getOffset(), c.held);
        // Both cases use location 131, so this layer leaves before the next one is built there.
        layer->removeFromParent();
        runFrames(1);
    }
}

TEST_F(SceneryMoveLayerTest, CountsShortenToThousandsAndMillions) {
    // The unit is chosen by the count before rounding: 999999 is under a million, so it is divided
    // by 1000 and 999.999 prints as 1000.00K.
    const std::pair<int, const char*> cases[] = {
        {999, "999"}, {1500, "1.50K"}, {999999, "1000.00K"}, {1000000, "1.00M"}, {2500000, "2.50M"}};
    for (const auto& c : cases)
        EXPECT_EQ(SceneryMoveLayer::getValueString(c.first), c.second) << c.first;
}

} // namespace
