/*
 * Checks text labels in two ways: by the layout numbers they report and by the pixels a capture of
 * the running scene shows. The expected numbers follow one metric: a Latin letter, digit or space
 * is half the font size wide, a Chinese character the full size, and a line is as high as the font
 * size. The capture tests build a scene, place the label and only then construct a CaptureReader,
 * which holds the picture of that moment. They count pixels that differ from the background inside
 * the boxes the metric predicts, and compare that with the count for the whole 1136 x 640 window
 * to show that nothing was drawn elsewhere.
 */
#include "engine/text/Label.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "engine/gfx/PngFixture.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/ScreenCapture.h"
#include "engine/gfx/Sprite.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/testing/CaptureReader.h"
#include "engine/testing/EngineTest.h"
#include "engine/testing/TextReaders.h"
#include "engine/text/GlyphCache.h"
#include "engine/text/LabelTTF.h"

namespace engine {
namespace {

namespace t = engine::testing;

// showRedText() serves both the glyph test and the test without fonts, so the two look at the same
// boxes: one drawn with glyphs, the other with filled rectangles.
class LabelTest : public t::EngineTest {
protected:
    // "A 中" in red at size 20 over black, its lower-left corner at (100, 200).
    void showRedText() {
        Scene* scene = runScene(Scene::create());
        // Order -1 keeps the black layer behind the label.
        scene->addChild(LayerColor::create(Color4B(0, 0, 0, 255)), -1);
        Label* label = Label::createWithTTF("A 中", "fonts/f.ttf", 20);
        label->setTextColor(Color4B(255, 0, 0, 255));
        // Labels are anchored at their middle by default; with (0, 0) the position is the corner
        // from which the tests count their boxes.
        label->setAnchorPoint(Vec2(0, 0));
        label->setPosition(100, 200);
        scene->addChild(label);
    }
};

// Every kind of label takes its content size from the shared metric and dimension rules.
TEST_F(LabelTest, ContentSizeFollowsTheMetric) {
    // At size 20 "Hello" is 5 x 10 = 50 wide. A width of 30 holds three letters, so it takes two
    // lines and is 40 high, while a height of 10 is kept although the text needs more. "ab\nc" is
    // as wide as its longer line, 20, and two lines high.
    struct Case {
        const char* what;
        Label* label;
        Size expected;
    } cases[] = {
        {"TTF free", Label::createWithTTF("Hello", "fonts/f.ttf", 20), Size(50, 20)},
        {"TTF width only", Label::createWithTTF("Hello", "fonts/f.ttf", 20, Size(30, 0)), Size(30, 40)},
        {"TTF fixed box", Label::createWithTTF("Hello", "fonts/f.ttf", 20, Size(30, 10)), Size(30, 10)},
        {"TTF empty", Label::createWithTTF("", "fonts/f.ttf", 20), Size(0, 0)},
        {"system font", Label::createWithSystemFont("时间 12", "Batang", 18), Size(18 * 2 + 9 * 3, 18)},
        {"bitmap font at the default nominal size", Label::createWithBMFont("fonts/icon_section.fnt", "12"),
         Size(20, 20)},
        {"older form", LabelTTF::create("ab\nc", "Marker Felt", 20), Size(20, 40)},
    };
    for (const Case& c : cases) {
        // ASSERT, because the lines below dereference the label.
        ASSERT_NE(c.label, nullptr) << c.what;
        EXPECT_EQ(c.label->getContentSize(), c.expected) << c.what;
        EXPECT_EQ(c.label->getAnchorPoint(), Vec2(0.5f, 0.5f)) << c.what;
    }
}

TEST_F(LabelTest, BitmapFontUsesTheNominalSizeAndItsLineWidth) {
    t::setNominalFontSize("fonts/top_bar.fnt", 24);
    // A line width of 0 means no limit: the label is as wide as its one digit, 24 / 2 = 12.
    Label* label = Label::createWithBMFont("fonts/top_bar.fnt", "0", TextHAlignment::LEFT, 0);
    EXPECT_EQ(label->getFontSize(), 24);
    EXPECT_EQ(label->getContentSize(), Size(12, 24));
    // Once set, the line width is the content width, even for a single digit of 12.
    label->setMaxLineWidth(96);
    EXPECT_EQ(label->getContentSize(), Size(96, 24));
    label->setString("123456789");
    EXPECT_EQ(label->getContentSize(), Size(96, 48)) << "eight digits fill 96, the ninth wraps";
}

TEST_F(LabelTest, SettersLayOutAgain) {
    Label* label = Label::createWithTTF("abc", "fonts/f.ttf", 20);
    label->setString("abcdef");
    EXPECT_EQ(label->getContentSize(), Size(60, 20));
    // 40 holds four letters of 10, so "abcdef" takes two lines.
    label->setWidth(40);
    EXPECT_EQ(label->getContentSize(), Size(40, 40));
    // Zero lifts the width limit set above, and the text goes back to one line of 60.
    label->setDimensions(0, 0);
    EXPECT_EQ(label->getContentSize(), Size(60, 20));
    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size(0, 0));
    // measure() has to agree with a real label. Seven characters of 22 in a width of 80 go three
    // to a line (66; a fourth would make 88), so both give three lines, 66 high. The font path has
    // no part in it.
    EXPECT_EQ(t::measure("一段很长的文字", 22, 80),
              Label::createWithTTF("一段很长的文字", "f.ttf", 22, Size(80, 0))->getContentSize());
}

TEST_F(LabelTest, ColourOutlineAndAlignmentAreKept) {
    Label* label = Label::createWithTTF("x", "fonts/f.ttf", 22);
    label->setTextColor(Color4B(241, 231, 107, 255));
    label->enableOutline(Color4B(241, 231, 107, 255), 1);
    label->setAlignment(TextHAlignment::CENTER, TextVAlignment::BOTTOM);
    // The reader takes the text colour for this label but the node colour for the bitmap label
    // below.
    EXPECT_EQ(t::labelColor(label), Color3B(241, 231, 107));
    EXPECT_TRUE(label->hasOutline());
    EXPECT_EQ(label->getOutlineSize(), 1);
    EXPECT_EQ(label->getHorizontalAlignment(), TextHAlignment::CENTER);
    EXPECT_EQ(label->getVerticalAlignment(), TextVAlignment::BOTTOM);
    // A bitmap label is coloured by the node colour.
    Label* digits = Label::createWithBMFont("fonts/top_bar.fnt", "1");
    digits->setColor(Color3B(10, 10, 10));
    EXPECT_EQ(t::labelColor(digits), Color3B(10, 10, 10));
}

TEST_F(LabelTest, AlignmentPlacesLinesInTheBox) {
    Label* label = Label::createWithTTF("abcd\nab", "fonts/f.ttf", 10, Size(60, 50), TextHAlignment::RIGHT,
                                        TextVAlignment::CENTER);
    // Block of 2 lines (20 high) centred in 50: top at 35.
    EXPECT_EQ(label->getLineOrigin(0), Vec2(60 - 20, 25));
    // Origins are the lower-left corners of the lines. At size 10 "ab" is 10 wide, so right
    // alignment puts it at 50; its line lies one line height below the first, 25 - 10 = 15.
    EXPECT_EQ(label->getLineOrigin(1), Vec2(60 - 10, 15));
}

TEST_F(LabelTest, FinderAndReadersSeeLabelsInTheScene) {
    Scene* scene = runScene(Scene::create());
    Label* a = Label::createWithSystemFont("金币", "Batang", 18);
    scene->addChild(a);
    scene->addChild(Label::createWithSystemFont("other", "Batang", 18));
    EXPECT_EQ(t::findLabel("金币"), a);
    EXPECT_EQ(t::findLabel("missing"), nullptr);
    // The texts come in the order in which the labels were added.
    EXPECT_EQ(t::labelTexts(), (std::vector<std::string>{"金币", "other"}));
    EXPECT_EQ(t::labelSize(a), Size(36, 18));
    EXPECT_EQ(t::labelFontSize(a), 18);
}

// Pixels are packed as RGBA with red in the top byte and alpha in the lowest, so this is opaque
// black.
constexpr uint32_t kBlack = 0x000000ff;

// The capture draws each glyph inside the box the metric gives its code point, and nothing elsewhere.
TEST_F(LabelTest, CaptureDrawsGlyphsAtTheirMetricPlaces) {
    // "A 中" at size 20: A over [0, 10), space over [10, 20), 中 over [20, 40); one line 20 high.
    showRedText();

    t::CaptureReader shot;
    EXPECT_GT(shot.countOtherThan(Rect(100, 200, 10, 20), kBlack), 10u) << "A";
    EXPECT_EQ(shot.countOtherThan(Rect(110, 200, 10, 20), kBlack), 0u) << "the space";
    EXPECT_GT(shot.countOtherThan(Rect(120, 200, 20, 20), kBlack), 30u) << "中";
    // Equal counts mean that all the ink lies in the 40 x 20 box of the text.
    EXPECT_EQ(shot.countOtherThan(Rect(0, 0, 1136, 640), kBlack), shot.countOtherThan(Rect(100, 200, 40, 20), kBlack))
        << "nothing outside the text's boxes";
    // The box holds 10 x 20 = 200 pixels, so a filled rectangle would reach the limit.
    EXPECT_LT(shot.countOtherThan(Rect(100, 200, 10, 20), kBlack), 200u) << "a glyph, not a filled box";
}

TEST_F(LabelTest, CaptureFollowsAnchorAndWrappedLines) {
    Scene* scene = runScene(Scene::create());
    // Centred at (300, 300): content 20 x 40, so the box is [290, 310] x [280, 320].
    Label* label = Label::createWithSystemFont("中中", "Batang", 20, Size(20, 0));
    label->setPosition(300, 300);
    scene->addChild(label);
    t::CaptureReader shot;
    // y grows upwards, so the first line is the upper half of the box.
    EXPECT_GT(shot.countOtherThan(Rect(290, 300, 20, 20), kBlack), 30u) << "first line";
    EXPECT_GT(shot.countOtherThan(Rect(290, 280, 20, 20), kBlack), 30u) << "second line";
    EXPECT_EQ(shot.countOtherThan(Rect(0, 0, 1136, 640), kBlack), shot.countOtherThan(Rect(290, 280, 20, 40), kBlack))
        << "nothing outside the box";
}

// Two texts in the same box draw different pixels, and neither is a solid block: they are glyphs.
TEST_F(LabelTest, CaptureOfTwoTextsDiffersInsideTheirBoxes) {
    // The pairs are chosen to have equal widths: "Lv5 金币" is four narrow characters of 10 and two
    // wide ones of 20, 80 in all, just like "Lv6 时间".
    struct Case {
        const char* what;
        const char* first;
        const char* second;
        Size box; // both texts fill it
    } cases[] = {
        {"Latin letters", "Hello", "World", Size(50, 20)},
        {"Chinese, from the fallback font", "金币不足", "时间到了", Size(80, 20)},
        {"mixed, as the game's labels are", "Lv5 金币", "Lv6 时间", Size(80, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene* scene = runScene(Scene::create());
        Label* label = Label::createWithSystemFont(c.first, "Marker Felt", 20);
        label->setAnchorPoint(Vec2(0, 0));
        label->setPosition(200, 300);
        scene->addChild(label);
        ASSERT_EQ(label->getContentSize(), c.box);
        const Rect box(200, 300, c.box.width, c.box.height);
        // Taken before setString(), as the reader keeps the pixels of the moment it is
        // constructed.
        const t::CaptureReader first;
        label->setString(c.second);
        ASSERT_EQ(label->getContentSize(), c.box) << "the same boxes";
        const t::CaptureReader second;

        EXPECT_GT(t::CaptureReader::countDiffering(first, second, box), 40u);
        for (const t::CaptureReader* shot : {&first, &second}) {
            // A solid block would show two colours at most, the background and the text; more of
            // them come from partly covered edges.
            EXPECT_GT(shot->countColours(box), 4u) << "anti-aliased, not solid";
            const size_t inked = shot->countOtherThan(box, kBlack);
            // For the 50 x 20 box the bounds are 100 and 666 of its 1000 pixels.
            EXPECT_GT(inked, size_t(box.size.width * box.size.height / 10)) << "ink in the boxes";
            EXPECT_LT(inked, size_t(box.size.width * box.size.height * 2 / 3)) << "not filled";
        }
    }
}

// Whether `pixel` is `colour` at some strength over black: channels the colour lacks stay 0, channels it
// has equal stay equal.
bool isShadeOf(uint32_t pixel, uint32_t colour) {
    // Starting at bit 8 leaves out the alpha byte; the steps then visit blue, green and red.
    for (int i = 8; i < 32; i += 8)
        for (int j = 8; j < 32; j += 8) {
            const uint32_t ci = (colour >> i) & 0xff, cj = (colour >> j) & 0xff;
            const uint32_t pi = (pixel >> i) & 0xff, pj = (pixel >> j) & 0xff;
            // With colour 0x808080ff, pixel 0x404040ff passes and 0x404000ff does not. Two
            // channels that differ and are both non-zero are not compared, which is enough for the
            // colours used below. The black background passes as strength 0.
            if ((ci == 0 && pi != 0) || (ci == cj && pi != pj))
                return false;
        }
    return true;
}

// Glyphs take the label's colour and opacity: every inked pixel is a shade of it over the background.
TEST_F(LabelTest, CaptureColoursGlyphsWithTheLabelsColourAndOpacity) {
    // Half strength can come from the node opacity or from the alpha of the text colour: 255 * 128
    // / 255 = 128, or 0x80, over black. The alpha of the pixel stays 0xff because the background
    // is opaque.
    struct Case {
        const char* what;
        Color4B text;
        uint8_t opacity;
        uint32_t brightest; // the fullest covered pixel over black
    } cases[] = {
        {"green text", Color4B(0, 255, 0, 255), 255, 0x00ff00ffu},
        {"half-transparent white", Color4B(255, 255, 255, 255), 128, 0x808080ffu},
        {"text colour alpha", Color4B(0, 0, 255, 128), 255, 0x000080ffu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene* scene = runScene(Scene::create());
        // Two letters of 20 x 40 make a 40 x 40 box, the square scanned below.
        Label* label = Label::createWithSystemFont("HH", "Marker Felt", 40);
        label->setTextColor(c.text);
        label->setOpacity(c.opacity);
        label->setAnchorPoint(Vec2(0, 0));
        label->setPosition(100, 100);
        scene->addChild(label);
        const t::CaptureReader shot;
        uint32_t brightest = kBlack;
        bool onlyShades = true;
        // The half steps read pixel centres, 100.5 to 139.5.
        for (float y = 100.5f; y < 140; ++y)
            for (float x = 100.5f; x < 140; ++x) {
                const uint32_t p = shot.at(x, y);
                // Comparing whole packed values works because the pixels of a case are shades of
                // one colour: the stronger shade is the larger number.
                brightest = std::max(brightest, p);
                onlyShades = onlyShades && isShadeOf(p, c.brightest);
            }
        EXPECT_EQ(brightest, c.brightest) << "the stems of H are fully covered";
        EXPECT_TRUE(onlyShades);
    }
}

// Alignment moves the drawn glyphs with the lines: right-aligned text inks the right of its box only.
TEST_F(LabelTest, CaptureHonoursAlignmentInsideTheDimensions) {
    // The free space is 100 - 20 = 80 across and 60 - 20 = 40 up. Centring takes half of each,
    // which gives (140, 120); right takes all 80 and top all 40.
    struct Case {
        const char* what;
        TextHAlignment h;
        TextVAlignment v;
        Rect inked; // where the two glyphs "ab" (20 x 20) land in the 100 x 60 box at (100, 100)
    } cases[] = {
        {"left, top", TextHAlignment::LEFT, TextVAlignment::TOP, Rect(100, 140, 20, 20)},
        {"centre, centre", TextHAlignment::CENTER, TextVAlignment::CENTER, Rect(140, 120, 20, 20)},
        {"right, bottom", TextHAlignment::RIGHT, TextVAlignment::BOTTOM, Rect(180, 100, 20, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene* scene = runScene(Scene::create());
        Label* label = Label::createWithTTF("ab", "fonts/f.ttf", 20, Size(100, 60), c.h, c.v);
        label->setAnchorPoint(Vec2(0, 0));
        label->setPosition(100, 100);
        scene->addChild(label);
        const t::CaptureReader shot;
        const size_t all = shot.countOtherThan(Rect(0, 0, 1136, 640), kBlack);
        // Without this the next check would also hold for a label that drew nothing, as 0 == 0.
        EXPECT_GT(all, 20u);
        EXPECT_EQ(shot.countOtherThan(c.inked, kBlack), all);
    }
}

// A scaled label draws its glyphs at the size they show, still inside the scaled boxes.
TEST_F(LabelTest, CaptureOfAScaledLabelStaysInItsBoxes) {
    Scene* scene = runScene(Scene::create());
    Label* label = Label::createWithSystemFont("Ok", "Marker Felt", 10);
    label->setAnchorPoint(Vec2(0, 0));
    label->setPosition(100, 100);
    // With the anchor at (0, 0) the label grows up and to the right from (100, 100).
    label->setScale(4);
    scene->addChild(label);
    const t::CaptureReader shot;
    // Boxes of 5 x 10 points, shown 20 x 40.
    const size_t all = shot.countOtherThan(Rect(0, 0, 1136, 640), kBlack);
    EXPECT_GT(shot.countOtherThan(Rect(100, 100, 20, 40), kBlack), 60u) << "O";
    EXPECT_GT(shot.countOtherThan(Rect(120, 100, 20, 40), kBlack), 60u) << "k";
    EXPECT_EQ(shot.countOtherThan(Rect(100, 100, 40, 40), kBlack), all);
    EXPECT_GT(shot.countColours(Rect(100, 100, 40, 40)), 8u) << "smooth edges at the larger size";
}

// Without a usable font the capture draws today's boxes, and says so once.
TEST_F(LabelTest, CaptureWithoutFontsFallsBackToBoxes) {
    // Has to come before the first capture. It leaves the cache without a font that opens, so each
    // code point has to be drawn as a box.
    GlyphCache::getInstance()->setFontFiles({writablePath() + "no-such-font.ttf"});
    showRedText();

    t::CaptureReader shot;
    constexpr uint32_t kRed = 0xff0000ff;
    // The points are taken from the layout: A spans x 100 to 110, the space 110 to 120, 中 120 to
    // 140, and the line y 200 to 220.
    EXPECT_EQ(shot.at(105, 210), kRed) << "A";
    EXPECT_EQ(shot.at(115, 210), kBlack) << "the space";
    EXPECT_EQ(shot.at(130, 210), kRed) << "中";
    EXPECT_EQ(shot.at(145, 210), kBlack) << "after the text";
    EXPECT_EQ(shot.at(130, 225), kBlack) << "above the line";
    // 中 starts at x = 120, yet its first column stays black: the boxes are drawn with a gap so
    // that neighbours do not run together.
    EXPECT_EQ(shot.at(120.5f, 210), kBlack) << "gap between glyph boxes";
    // A second capture meets the same missing font, and the log must still hold one line.
    t::CaptureReader again;
    EXPECT_EQ(log().count("cannot open font", "text"), 1u) << log().text();
}

// A whole screen saved as PNG: colour layer, sprite, nine-slice and label, each where it belongs.
TEST_F(LabelTest, SavedCaptureHoldsLayerSpriteNineSliceAndLabel) {
    // Written to the resource folder so that the bare file names below are found. ASSERT, as the
    // scene is of no use without the pictures.
    ASSERT_TRUE(PngFixture::writeSolid(resPath() + "green.png", 10, 10, 0x00ff00ff));
    ASSERT_TRUE(PngFixture::writeSolid(resPath() + "red.png", 3, 3, 0xff0000ff));
    Scene* scene = runScene(Scene::create());
    scene->addChild(LayerColor::create(Color4B(0, 0, 255, 255)), -1);
    Sprite* sprite = Sprite::create("green.png");
    sprite->setPosition(50, 50);
    scene->addChild(sprite);
    // The cap insets leave the middle pixel of the 3 x 3 picture to stretch. At 40 x 20 around
    // (200, 50) the panel reaches from (180, 40) to (220, 60), so the point (215, 55) checked
    // below is red only if it was stretched.
    Scale9Sprite* panel = Scale9Sprite::create("red.png", Rect::ZERO, Rect(1, 1, 1, 1));
    panel->setPreferredSize(Size(40, 20));
    panel->setPosition(200, 50);
    scene->addChild(panel);
    Label* label = Label::createWithSystemFont("中", "Marker Felt", 20);
    label->setPosition(400, 50);
    scene->addChild(label);

    bool saved = false;
    // The request is carried out during the tick() that follows, which also runs the callback;
    // `saved` is read only after that.
    ScreenCapture::getInstance()->captureScreen([&](bool ok, const std::string&) { saved = ok; }, "screen.png");
    tick();
    ASSERT_TRUE(saved);
    // Given a path, the reader loads that file and takes no new capture; the bare name was saved
    // under the writable folder.
    engine::testing::CaptureReader shot(writablePath() + "screen.png");
    ASSERT_TRUE(shot.loaded());
    EXPECT_EQ(shot.at(10, 10), 0x0000ffffu) << "layer";
    EXPECT_EQ(shot.at(50, 50), 0x00ff00ffu) << "sprite";
    EXPECT_EQ(shot.at(215, 55), 0xff0000ffu) << "nine-slice stretched";
    // "中" at size 20 centred at (400, 50): its box is [390, 410] x [40, 60].
    EXPECT_GT(shot.countOtherThan(Rect(390, 40, 20, 20), 0x0000ffffu), 30u) << "label glyph";
    // One point to the right of the glyph's box, which ends at 410.
    EXPECT_EQ(shot.at(411, 50), 0x0000ffffu) << "beside the label";
}

} // namespace
} // namespace engine
