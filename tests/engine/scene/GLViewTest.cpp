#include "engine/scene/GLView.h"

#include <gtest/gtest.h>

#include "engine/scene/Director.h"
#include "engine/testing/EngineTest.h"

namespace engine {
namespace {

using testing::EngineTest;
using testing::TestEngineOptions;

// The design size a game computes for a screen: one side stays 1136 or 640 (single precision).
Size fitDesign(const Size& frame) {
    float scale = frame.width / frame.height > 1136.f / 640.f ? frame.width / 1136.f : frame.height / 640.f;
    return Size(frame.width / scale, frame.height / scale);
}

class GLViewTest : public EngineTest {
protected:
    TestEngineOptions options() const override {
        TestEngineOptions o;
        o.createView = false;
        return o;
    }
};

// With the no-border policy and the screen's own aspect, the whole design area is visible and the
// window size is the design size.
TEST_F(GLViewTest, NoBorderDesignResolutionTable) {
    struct Case {
        Size frame;
        Size design;
    };
    const Case cases[] = {
        {{1136, 640}, {1136, 640}},     {{1920, 1080}, {1136, 639}},      {{2048, 1536}, {853.333f, 640}},
        {{800, 480}, {1066.667f, 640}}, {{2960, 1440}, {1136, 552.649f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame.width);
        Director::getInstance()->reset();
        setFrameSize(c.frame);
        ASSERT_EQ(view(), nullptr);
        Director::getInstance()->setOpenGLView(GLView::create("My Game"));
        EXPECT_EQ(winSize(), c.frame); // before a design size: the frame
        Size design = fitDesign(view()->getFrameSize());
        view()->setDesignResolutionSize(design.width, design.height, ResolutionPolicy::NoBorder);
        Size win = winSize();
        EXPECT_NEAR(win.width, c.design.width, 1e-2);
        EXPECT_NEAR(win.height, c.design.height, 1e-2);
        Size visible = Director::getInstance()->getVisibleSize();
        EXPECT_NEAR(visible.width, win.width, 1e-2);
        EXPECT_NEAR(visible.height, win.height, 1e-2);
        EXPECT_EQ(view()->getViewName(), "My Game");
    }
}

// A mismatched aspect crops: the visible area is centred inside the design area.
TEST_F(GLViewTest, NoBorderCropsAMismatchedAspect) {
    setFrameSize(Size(1000, 1000));
    Director::getInstance()->setOpenGLView(GLView::create("v"));
    view()->setDesignResolutionSize(1136, 640, ResolutionPolicy::NoBorder);
    Size visible = view()->getVisibleSize();
    EXPECT_NEAR(visible.width, 640, 1e-3);
    EXPECT_NEAR(visible.height, 640, 1e-3);
    EXPECT_NEAR(view()->getVisibleOrigin().x, 248, 1e-3);
    EXPECT_EQ(winSize(), Size(1136, 640));
}

} // namespace
} // namespace engine
