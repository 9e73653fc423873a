#include "engine/gfx/Canvas.h"

#include <algorithm>
#include <cmath>
#include <vector>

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

// The walk every shape once took: each pixel of the bounding box mapped back through the inverse in
// double, blended source-over on premultiplied terms in integers (colour in 1/65025, alpha in 1/65280),
// each channel rounded once. The unrotated fast path must give exactly its pixels.
void referencePaint(std::vector<uint8_t>& px, int cw, int ch, const AffineTransform& t, const uint8_t* tex, int tw,
                    int th, float w, float h, float r, float g, float b, float a) {
    const double det = double(t.a) * t.d - double(t.b) * t.c;
    const double ia = t.d / det, ib = -t.b / det, ic = -t.c / det, id = t.a / det;
    const double itx = -(ia * t.tx + ic * t.ty), ity = -(ib * t.tx + id * t.ty);
    const auto rounded = [](int64_t n, int64_t d) { return uint8_t((2 * n + d) / (2 * d)); };
    // Source channels in units of 1/65025, alpha in units of 1/65280.
    auto put = [&](int x, int y, const int64_t src[3], int64_t sa) {
        if (sa <= 0)
            return;
        uint8_t* d = px.data() + (size_t(ch - 1 - y) * size_t(cw) + size_t(x)) * 4;
        const int64_t below = d[3] * (65280 - sa), outA = 255 * sa + below;
        for (int i = 0; i < 3; ++i)
            d[i] = rounded(src[i] * sa + d[i] * below, outA);
        d[3] = rounded(outA, 65280);
    };
    const int64_t tint[3] = {std::lround(r * 255), std::lround(g * 255), std::lround(b * 255)};
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) {
            const double cx = x + 0.5, cy = y + 0.5;
            const double u = ia * cx + ic * cy + itx, v = ib * cx + id * cy + ity;
            if (u < 0 || v < 0 || u >= w || v >= h)
                continue;
            if (!tex) {
                const int64_t flat[3] = {tint[0] * 255, tint[1] * 255, tint[2] * 255};
                put(x, y, flat, std::lround(a * 65280));
                continue;
            }
            const int tx = int(std::floor(u)), ty = int(std::ceil(h - v)) - 1;
            if (tx < 0 || ty < 0 || tx >= tw || ty >= th)
                continue;
            const uint8_t* p = tex + (size_t(ty) * size_t(tw) + size_t(tx)) * 4;
            const int64_t texel[3] = {p[0] * tint[0], p[1] * tint[1], p[2] * tint[2]};
            put(x, y, texel, std::lround(p[3] * 256 * a));
        }
}

// A translucent texel, tinted and faded or not, over every kind of pixel below (see-through, opaque, empty):
// each channel is the exact source-over of straight colours, rounded to the nearest byte.
TEST_F(CanvasTest, TranslucentBlendIsTheRoundedSourceOver) {
    const uint8_t alphas[] = {1, 2, 51, 127, 128, 200, 254};
    const uint8_t below[] = {0, 1, 100, 128, 254, 255};
    const float opacities[] = {1.f, 0.5f, 0.6f};
    const Color3B tints[] = {Color3B::WHITE, Color3B(200, 90, 17)};
    int checked = 0;
    for (uint8_t sa : alphas)
        for (uint8_t da : below)
            for (float opacity : opacities)
                for (const Color3B& tint : tints) {
                    SCOPED_TRACE(::testing::Message() << "alpha " << int(sa) << " over " << int(da) << " opacity "
                                                      << opacity << " tint " << int(tint.g));
                    const uint8_t texel[4] = {250, 128, 3, sa};
                    const uint8_t dst[4] = {10, 200, 77, da};
                    Canvas canvas(1, 1);
                    canvas.clear(Color4B(dst[0], dst[1], dst[2], dst[3]));
                    canvas.drawPixels(texel, 1, 1, Rect(0, 0, 1, 1), AffineTransform::IDENTITY, opacity, tint);
                    const uint32_t got = canvas.getPixel(0, 0);
                    const double a = sa / 255.0 * opacity, d = da / 255.0, outA = a + d * (1 - a);
                    const double tinted[3] = {texel[0] * tint.r / 255.0, texel[1] * tint.g / 255.0,
                                              texel[2] * tint.b / 255.0};
                    // Exact for an opacity of 1 or 1/2; 0.6 is held to 1/65280, which may move a channel
                    // over a nearly empty pixel by up to a fifth of a level.
                    const double within = opacity == 0.6f ? 0.75 : 0.501;
                    for (int i = 0; i < 3; ++i) {
                        const double exact = (tinted[i] * a + dst[i] * d * (1 - a)) / outA;
                        EXPECT_NEAR(double((got >> (24 - 8 * i)) & 0xff), exact, within) << "channel " << i;
                    }
                    EXPECT_NEAR(double(got & 0xff), outA * 255, within) << "alpha";
                    ++checked;
                }
    EXPECT_EQ(checked, 7 * 6 * 3 * 2);
}

// A shape drawn on a see-through background, and the pixel-by-pixel walk of the same shape.
struct WalkCase {
    const char* why;
    AffineTransform t;
    bool textured;
    float opacity;
    Color3B tint;
    bool part = false; // the top-left 4 x 3 texels only: the texture's edge no longer bounds the shape
};

void expectThePixelWalk(const WalkCase& c) {
    SCOPED_TRACE(c.why);
    // 5 x 4 texels: every alpha from clear to opaque, colours that round differently.
    std::vector<uint8_t> tex(5 * 4 * 4);
    for (size_t i = 0; i < 20; ++i) {
        tex[i * 4] = uint8_t(i * 13);
        tex[i * 4 + 1] = uint8_t(255 - i * 7);
        tex[i * 4 + 2] = uint8_t(i * 29 % 256);
        tex[i * 4 + 3] = i % 3 == 0 ? 255 : uint8_t(i * 17);
    }
    Canvas canvas(12, 9);
    canvas.clear(Color4B(40, 80, 120, 100));
    std::vector<uint8_t> expected = canvas.pixels();
    const float w = c.part ? 4 : 5, h = c.part ? 3 : 4;
    if (c.textured) {
        canvas.drawPixels(tex.data(), 5, 4, Rect(0, 0, w, h), c.t, c.opacity, c.tint);
        referencePaint(expected, 12, 9, c.t, tex.data(), 5, 4, w, h, c.tint.r / 255.f, c.tint.g / 255.f,
                       c.tint.b / 255.f, c.opacity);
    } else {
        canvas.fillRect(c.t, Size(5, 4), Color4B(c.tint, 200), c.opacity);
        referencePaint(expected, 12, 9, c.t, nullptr, 0, 0, 5, 4, c.tint.r / 255.f, c.tint.g / 255.f, c.tint.b / 255.f,
                       200 / 255.f * c.opacity);
    }
    EXPECT_EQ(canvas.pixels(), expected);
}

// Unrotated textures and fills (moved by fractions, scaled, mirrored, tinted, faded, with see-through texels,
// over a see-through background) come out exactly as the pixel-by-pixel walk draws them.
TEST_F(CanvasTest, UnrotatedShapesMatchThePixelWalk) {
    const WalkCase cases[] = {
        {"whole pixels", AffineTransform::translation(2, 1), true, 1.f, Color3B::WHITE},
        {"fractional place", AffineTransform::translation(1.37f, 0.61f), true, 1.f, Color3B::WHITE},
        {"scaled up", AffineTransform{2.3f, 0, 0, 1.7f, 0.4f, 0.2f}, true, 1.f, Color3B::WHITE},
        {"scaled down", AffineTransform{0.45f, 0, 0, 0.8f, 3.2f, 2.5f}, true, 1.f, Color3B::WHITE},
        {"mirrored", AffineTransform{-1.5f, 0, 0, -1.2f, 9.1f, 7.3f}, true, 1.f, Color3B::WHITE},
        {"tinted", AffineTransform{1.9f, 0, 0, 1.3f, 0.7f, 0.3f}, true, 1.f, Color3B(200, 90, 17)},
        {"faded", AffineTransform{1.1f, 0, 0, 1.4f, 0.5f, 0.5f}, true, 0.6f, Color3B::WHITE},
        {"fill", AffineTransform{1.6f, 0, 0, 0.9f, 0.25f, 1.75f}, false, 0.7f, Color3B(30, 160, 250)},
    };
    for (const WalkCase& c : cases)
        expectThePixelWalk(c);
}

// Rotated and sheared shapes take the row walk, which visits only each row's covered run: the same pixels as
// the walk over the whole bounding box, including edges through pixel centres and shapes off the canvas.
TEST_F(CanvasTest, RotatedShapesMatchThePixelWalk) {
    const auto turned = [](float degrees, float x, float y, float scale) {
        return AffineTransform::translation(x, y)
            .concat(AffineTransform::rotation(degrees))
            .concat(AffineTransform::scaling(scale, scale));
    };
    const WalkCase cases[] = {
        {"30 degrees, fractional place", turned(30, 4.3f, 1.7f, 1.3f), true, 1.f, Color3B::WHITE},
        {"90 degrees on whole pixels: edges through centres", turned(90, 2, 8, 1), true, 1.f, Color3B::WHITE},
        {"45 degrees, scaled up", turned(45, 6, 0.5f, 1.9f), true, 1.f, Color3B::WHITE},
        {"180 degrees less a hair", turned(179.9f, 9.5f, 7.5f, 1.2f), true, 1.f, Color3B::WHITE},
        {"sheared", AffineTransform{1.4f, 0.3f, 0.8f, 1.1f, 0.6f, 1.2f}, true, 1.f, Color3B::WHITE},
        {"mirrored and turned", turned(-60, 5, 3, 1).concat(AffineTransform::scaling(-1, 1)), true, 1.f,
         Color3B::WHITE},
        {"hanging off three sides", turned(20, -2.5f, 3, 3.1f), true, 1.f, Color3B::WHITE},
        {"thinner than a pixel", AffineTransform{0.1f, 0.15f, -1.9f, 1.2f, 9, 1}, true, 1.f, Color3B::WHITE},
        {"tinted and faded", turned(300, 3, 4, 1.6f), true, 0.6f, Color3B(200, 90, 17)},
        {"part of the texture", turned(35, 5.2f, 1.1f, 2.1f), true, 1.f, Color3B::WHITE, true},
        {"part of the texture, 90 degrees", turned(90, 3, 7, 2), true, 1.f, Color3B::WHITE, true},
        {"part of the texture, sheared", AffineTransform{1.4f, -0.5f, 0.9f, 1.3f, 1.6f, 4.2f}, true, 1.f,
         Color3B::WHITE, true},
        {"fill", turned(75, 8, 0.3f, 1.4f), false, 0.7f, Color3B(30, 160, 250)},
        {"fill, 45 degrees", turned(45, 6, 0.2f, 1.5f), false, 1.f, Color3B(30, 160, 250)},
        {"fill, 90 degrees on whole pixels", turned(90, 3, 8, 1), false, 1.f, Color3B(30, 160, 250)},
    };
    for (const WalkCase& c : cases)
        expectThePixelWalk(c);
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
