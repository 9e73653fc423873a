/*
 * Checks that a clipping node limits its children to the area of its stencil, by reading single
 * pixels from a capture of the running scene. The fixture builds one scene with a normal or an
 * inverted stencil, and the tests compare points inside and outside it. A last test looks at the
 * polygons and bounds a DrawNode records, which is what the stencil is made of.
 */
#include "engine/ui/ClippingNode.h"

#include <gtest/gtest.h>

#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/testing/CaptureReader.h"
#include "engine/testing/EngineTest.h"
#include "engine/ui/DrawNode.h"

namespace engine {
namespace {

class ClippingNodeTest : public engine::testing::EngineTest {
protected:
    // A red square under a clipping node at (200, 200) whose stencil is a 50 x 20 rectangle
    // squeezed to half its width, as a fill gauge uncovers its left part.
    ClippingNode* build(bool inverted) {
        Scene* scene = runScene(Scene::create());
        DrawNode* stencil = DrawNode::create();
        const Vec2 rect[] = {Vec2(0, 0), Vec2(0, 20), Vec2(50, 20), Vec2(50, 0)};
        stencil->drawPolygon(rect, 4, Color4F(0, 1, 0, 1), 0, Color4F(0, 1, 0, 1));
        // The scale must count towards the clip: 50 x 0.5 = 25, so the visible area runs from 200
        // to 225 across and from 200 to 220 up.
        stencil->setScaleX(0.5f);
        ClippingNode* clip = ClippingNode::create(stencil);
        clip->setInverted(inverted);
        clip->setPosition(200, 200);
        clip->addChild(LayerColor::create(Color4B(255, 0, 0, 255), 100, 100));
        scene->addChild(clip);
        return clip;
    }
    static uint32_t at(float x, float y) { return engine::testing::CaptureReader().at(x, y); }
};

TEST_F(ClippingNodeTest, ContentShowsOnlyInsideTheStencil) {
    ClippingNode* clip = build(false);
    EXPECT_EQ(clip->getStencilRect(), Rect(0, 0, 25, 20));
    EXPECT_EQ(at(210, 210), 0xff0000ffu);
    // This point and the next lie on the 100 x 100 red square but outside the stencil, so black
    // here comes from clipping and not from missing content.
    EXPECT_EQ(at(230, 210), 0x000000ffu);
    EXPECT_EQ(at(210, 230), 0x000000ffu);
}

TEST_F(ClippingNodeTest, InvertedStencilIsRecordedAndDoesNotClipTheCapture) {
    ClippingNode* clip = build(true);
    EXPECT_TRUE(clip->isInverted());
    EXPECT_EQ(at(230, 210), 0xff0000ffu);
}

TEST_F(ClippingNodeTest, ShapeNodeRecordsPolygons) {
    DrawNode* shape = DrawNode::create();
    shape->drawSolidRect(Vec2(0, 0), Vec2(250, 100), Color4F(0, 1, 0, 1));
    ASSERT_EQ(shape->getPolygons().size(), 1u);
    EXPECT_EQ(shape->getPolygons()[0].points.size(), 4u);
    EXPECT_EQ(shape->getBounds(), Rect(0, 0, 250, 100));
    shape->clear();
    EXPECT_EQ(shape->getBounds(), Rect::ZERO);
}

} // namespace
} // namespace engine
