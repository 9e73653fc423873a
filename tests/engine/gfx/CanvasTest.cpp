#include "engine/gfx/Canvas.h"

#include <cmath>

#include "engine/gfx/Image.h"
#include "engine/gfx/PngFixture.h"
#include "engine/gfx/Texture2D.h"
#include "tests/engine/gfx/GfxTestSupport.h"

namespace {

using engine::AffineTransform;
using engine::Canvas;
using engine::Color3B;
using engine::Color4B;
using engine::Rect;
using engine::Size;

constexpr uint32_t kRed = 0xff0000ff, kGreen = 0x00ff00ff, kBlue = 0x0000ffff, kWhite = 0xffffffff;

class CanvasTest : public gfxtest::GfxTest {
protected:
    // A 2 x 2 texture: red top-left, green top-right, blue bottom-left, white bottom-right.
    engine::RefPtr<engine::Texture2D> quadrants() {
        engine::RefPtr<engine::Texture2D> t(new engine::Texture2D());
        t->release();
        EXPECT_TRUE(t->initWithPixels(2, 2, engine::PngFixture::quadrantPixels(2, 2, kRed, kGreen, kBlue, kWhite)));
        return t;
    }
};

TEST_F(CanvasTest, FillUsesPointsWithOriginBottomLeftAndRowsTopFirst) {
    Canvas canvas(8, 4);
    canvas.fillRect(Rect(0, 0, 2, 1), Color4B(255, 0, 0, 255));
    EXPECT_EQ(canvas.getPixel(0, 3), kRed); // bottom row in image order
    EXPECT_EQ(canvas.getPixel(1, 3), kRed);
    EXPECT_EQ(canvas.getPixel(2, 3), 0u);
    EXPECT_EQ(canvas.getPixel(0, 2), 0u);
    EXPECT_EQ(canvas.getPixelAtPoint(1.5f, 0.5f), kRed);
    EXPECT_EQ(canvas.getPixelAtPoint(8.f, 0.f), 0u); // outside
}

TEST_F(CanvasTest, TextureRegionsFollowTheTransform) {
    auto t = quadrants();
    struct Case {
        const char* what;
        AffineTransform transform;
        // Expected colours at the canvas points (1, 3), (3, 3), (1, 1), (3, 1).
        uint32_t topLeft, topRight, bottomLeft, bottomRight;
    } cases[] = {
        {"scaled x2", AffineTransform::scaling(2, 2), kRed, kGreen, kBlue, kWhite},
        {"mirrored in x", AffineTransform::translation(4, 0).concat(AffineTransform::scaling(-2, 2)), kGreen, kRed,
         kWhite, kBlue},
        {"mirrored in y", AffineTransform::translation(0, 4).concat(AffineTransform::scaling(2, -2)), kBlue, kWhite,
         kRed, kGreen},
        // 90 degrees clockwise about the centre (2, 2): the top-left quarter goes to the top-right.
        {"rotated 90",
         AffineTransform::translation(2, 2)
             .concat(AffineTransform::rotation(90))
             .concat(AffineTransform::translation(-2, -2))
             .concat(AffineTransform::scaling(2, 2)),
         kBlue, kRed, kWhite, kGreen},
    };
    for (const auto& c : cases) {
        Canvas canvas(4, 4);
        canvas.drawTexture(*t, Rect(0, 0, 2, 2), c.transform);
        EXPECT_EQ(canvas.getPixelAtPoint(1, 3), c.topLeft) << c.what;
        EXPECT_EQ(canvas.getPixelAtPoint(3, 3), c.topRight) << c.what;
        EXPECT_EQ(canvas.getPixelAtPoint(1, 1), c.bottomLeft) << c.what;
        EXPECT_EQ(canvas.getPixelAtPoint(3, 1), c.bottomRight) << c.what;
    }
}

TEST_F(CanvasTest, ARegionPicksItsTexelsAndTheTintMultiplies) {
    auto t = quadrants();
    Canvas canvas(3, 3);
    // The bottom-right texel (white) as a 3 x 3 square, tinted.
    canvas.drawTexture(*t, Rect(1, 1, 1, 1), AffineTransform::scaling(3, 3), 1.f, Color3B(255, 128, 0));
    EXPECT_EQ(canvas.getPixel(0, 0), 0xff8000ffu);
    EXPECT_EQ(canvas.getPixel(2, 2), 0xff8000ffu);
}

TEST_F(CanvasTest, SourceOverBlendWithOpacity) {
    Canvas canvas(2, 1);
    canvas.clear(Color4B(0, 0, 255, 255));
    canvas.fillRect(Rect(0, 0, 1, 1), Color4B(255, 0, 0, 255), 0.5f);
    canvas.fillRect(Rect(1, 0, 1, 1), Color4B(255, 255, 255, 0));
    EXPECT_EQ(canvas.getPixel(0, 0), 0x800080ffu); // half red over blue
    EXPECT_EQ(canvas.getPixel(1, 0), 0x0000ffffu); // fully transparent leaves it

    Canvas empty(1, 1);
    empty.fillRect(Rect(0, 0, 1, 1), Color4B(255, 0, 0, 128));
    EXPECT_EQ(empty.getPixel(0, 0), 0xff000080u); // over transparent keeps the colour straight
    empty.fillRect(Rect(0, 0, 1, 1), Color4B(0, 0, 255, 128));
    EXPECT_EQ(empty.getPixel(0, 0), 0x5500aac0u);
}

TEST_F(CanvasTest, ClipStackIntersectsAndPops) {
    Canvas canvas(4, 4);
    canvas.pushClip(Rect(0, 0, 3, 4));
    canvas.pushClip(Rect(1, 1, 10, 10));
    canvas.fillRect(Rect(0, 0, 4, 4), Color4B(255, 0, 0, 255));
    EXPECT_EQ(canvas.getPixelAtPoint(0.5f, 2.5f), 0u);
    EXPECT_EQ(canvas.getPixelAtPoint(1.5f, 0.5f), 0u);
    EXPECT_EQ(canvas.getPixelAtPoint(1.5f, 1.5f), kRed);
    EXPECT_EQ(canvas.getPixelAtPoint(2.5f, 3.5f), kRed);
    EXPECT_EQ(canvas.getPixelAtPoint(3.5f, 3.5f), 0u);
    canvas.popClip();
    canvas.popClip();
    EXPECT_EQ(canvas.clipDepth(), 0u);
    canvas.fillRect(Rect(3, 0, 1, 1), Color4B(0, 255, 0, 255));
    EXPECT_EQ(canvas.getPixelAtPoint(3.5f, 0.5f), kGreen);
    canvas.popClip(); // an extra pop is reported, not fatal
    EXPECT_EQ(engine::softAssertCount(), 1);
    engine::resetSoftAssertCount();
}

TEST_F(CanvasTest, DegenerateAndFarOffShapesAreSafe) {
    const float nan = std::nanf("");
    Canvas canvas(4, 4);
    canvas.fillRect(AffineTransform::scaling(0, 1), Size(4, 4), Color4B(255, 0, 0, 255)); // zero width
    canvas.fillRect(AffineTransform::translation(nan, 0), Size(4, 4), Color4B(255, 0, 0, 255));
    canvas.fillRect(AffineTransform::translation(-1e30f, 1e30f), Size(4, 4), Color4B(255, 0, 0, 255));
    canvas.pushClip(Rect(nan, 0, 2, 2));
    canvas.fillRect(Rect(0, 0, 4, 4), Color4B(255, 0, 0, 255));
    canvas.popClip();
    EXPECT_EQ(canvas.pixels(), std::vector<uint8_t>(4 * 4 * 4, 0));
    // A huge scale still covers exactly the canvas.
    canvas.fillRect(AffineTransform::translation(-5e8f, -5e8f), Size(1e9f, 1e9f), Color4B(0, 255, 0, 255));
    EXPECT_EQ(canvas.getPixel(0, 0), kGreen);
    EXPECT_EQ(canvas.getPixel(3, 3), kGreen);
}

TEST_F(CanvasTest, SavesWhatItHolds) {
    Canvas canvas(3, 2);
    canvas.fillRect(Rect(0, 1, 1, 1), Color4B(255, 0, 0, 255));
    ASSERT_TRUE(canvas.saveToFile(path("canvas.png")));
    engine::RefPtr<engine::Image> image(engine::Image::createWithImageFile(path("canvas.png")));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixels(), canvas.pixels());
    EXPECT_EQ(image->getPixel(0, 0), kRed);
}

} // namespace
