#include "engine/text/Label.h"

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
#include "engine/text/LabelTTF.h"

namespace engine {
namespace {

namespace t = engine::testing;

class LabelTest : public t::EngineTest {};

// Every kind of label takes its content size from the shared metric and dimension rules.
TEST_F(LabelTest, ContentSizeFollowsTheMetric) {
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
        ASSERT_NE(c.label, nullptr) << c.what;
        EXPECT_EQ(c.label->getContentSize(), c.expected) << c.what;
        EXPECT_EQ(c.label->getAnchorPoint(), Vec2(0.5f, 0.5f)) << c.what;
    }
}

TEST_F(LabelTest, BitmapFontUsesTheNominalSizeAndItsLineWidth) {
    t::setNominalFontSize("fonts/top_bar.fnt", 24);
    Label* label = Label::createWithBMFont("fonts/top_bar.fnt", "0", TextHAlignment::LEFT, 0);
    EXPECT_EQ(label->getFontSize(), 24);
    EXPECT_EQ(label->getContentSize(), Size(12, 24));
    label->setMaxLineWidth(96);
    EXPECT_EQ(label->getContentSize(), Size(96, 24));
    label->setString("123456789");
    EXPECT_EQ(label->getContentSize(), Size(96, 48)) << "eight digits fill 96, the ninth wraps";
}

TEST_F(LabelTest, SettersLayOutAgain) {
    Label* label = Label::createWithTTF("abc", "fonts/f.ttf", 20);
    label->setString("abcdef");
    EXPECT_EQ(label->getContentSize(), Size(60, 20));
    label->setWidth(40);
    EXPECT_EQ(label->getContentSize(), Size(40, 40));
    label->setDimensions(0, 0);
    EXPECT_EQ(label->getContentSize(), Size(60, 20));
    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size(0, 0));
    EXPECT_EQ(t::measure("一段很长的文字", 22, 80),
              Label::createWithTTF("一段很长的文字", "f.ttf", 22, Size(80, 0))->getContentSize());
}

TEST_F(LabelTest, ColourOutlineAndAlignmentAreKept) {
    Label* label = Label::createWithTTF("x", "fonts/f.ttf", 22);
    label->setTextColor(Color4B(241, 231, 107, 255));
    label->enableOutline(Color4B(241, 231, 107, 255), 1);
    label->setAlignment(TextHAlignment::CENTER, TextVAlignment::BOTTOM);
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
    EXPECT_EQ(label->getLineOrigin(1), Vec2(60 - 10, 15));
}

TEST_F(LabelTest, FinderAndReadersSeeLabelsInTheScene) {
    Scene* scene = runScene(Scene::create());
    Label* a = Label::createWithSystemFont("金币", "Batang", 18);
    scene->addChild(a);
    scene->addChild(Label::createWithSystemFont("other", "Batang", 18));
    EXPECT_EQ(t::findLabel("金币"), a);
    EXPECT_EQ(t::findLabel("missing"), nullptr);
    EXPECT_EQ(t::labelTexts(), (std::vector<std::string>{"金币", "other"}));
    EXPECT_EQ(t::labelSize(a), Size(36, 18));
    EXPECT_EQ(t::labelFontSize(a), 18);
}

// The capture draws one box per glyph where the metric places it.
TEST_F(LabelTest, CaptureDrawsGlyphsAtTheirMetricPlaces) {
    Scene* scene = runScene(Scene::create());
    scene->addChild(LayerColor::create(Color4B(0, 0, 0, 255)), -1);
    // "A 中" at size 20: A over [0, 10), space over [10, 20), 中 over [20, 40); one line 20 high.
    Label* label = Label::createWithTTF("A 中", "fonts/f.ttf", 20);
    label->setTextColor(Color4B(255, 0, 0, 255));
    label->setAnchorPoint(Vec2(0, 0));
    label->setPosition(100, 200);
    scene->addChild(label);

    engine::testing::CaptureReader shot;
    constexpr uint32_t kRed = 0xff0000ff, kBlack = 0x000000ff;
    EXPECT_EQ(shot.at(105, 210), kRed) << "A";
    EXPECT_EQ(shot.at(115, 210), kBlack) << "the space";
    EXPECT_EQ(shot.at(130, 210), kRed) << "中";
    EXPECT_EQ(shot.at(145, 210), kBlack) << "after the text";
    EXPECT_EQ(shot.at(130, 225), kBlack) << "above the line";
    EXPECT_EQ(shot.at(120.5f, 210), kBlack) << "gap between glyph boxes";
}

TEST_F(LabelTest, CaptureFollowsAnchorAndWrappedLines) {
    Scene* scene = runScene(Scene::create());
    // Centred at (300, 300): content 20 x 40, so the box is [290, 310] x [280, 320].
    Label* label = Label::createWithSystemFont("中中", "Batang", 20, Size(20, 0));
    label->setPosition(300, 300);
    scene->addChild(label);
    engine::testing::CaptureReader shot;
    constexpr uint32_t kWhite = 0xffffffff, kBlack = 0x000000ff;
    EXPECT_EQ(shot.at(300, 310), kWhite) << "first line";
    EXPECT_EQ(shot.at(300, 290), kWhite) << "second line";
    EXPECT_EQ(shot.at(300, 300.5f), kBlack) << "between the lines";
    EXPECT_EQ(shot.at(315, 310), kBlack) << "right of the box";
}

// A whole screen saved as PNG: colour layer, sprite, nine-slice and label, each where it belongs.
TEST_F(LabelTest, SavedCaptureHoldsLayerSpriteNineSliceAndLabel) {
    ASSERT_TRUE(PngFixture::writeSolid(resPath() + "green.png", 10, 10, 0x00ff00ff));
    ASSERT_TRUE(PngFixture::writeSolid(resPath() + "red.png", 3, 3, 0xff0000ff));
    Scene* scene = runScene(Scene::create());
    scene->addChild(LayerColor::create(Color4B(0, 0, 255, 255)), -1);
    Sprite* sprite = Sprite::create("green.png");
    sprite->setPosition(50, 50);
    scene->addChild(sprite);
    Scale9Sprite* panel = Scale9Sprite::create("red.png", Rect::ZERO, Rect(1, 1, 1, 1));
    panel->setPreferredSize(Size(40, 20));
    panel->setPosition(200, 50);
    scene->addChild(panel);
    Label* label = Label::createWithSystemFont("中", "Marker Felt", 20);
    label->setPosition(400, 50);
    scene->addChild(label);

    bool saved = false;
    ScreenCapture::getInstance()->captureScreen([&](bool ok, const std::string&) { saved = ok; }, "screen.png");
    tick();
    ASSERT_TRUE(saved);
    engine::testing::CaptureReader shot(writablePath() + "screen.png");
    ASSERT_TRUE(shot.loaded());
    EXPECT_EQ(shot.at(10, 10), 0x0000ffffu) << "layer";
    EXPECT_EQ(shot.at(50, 50), 0x00ff00ffu) << "sprite";
    EXPECT_EQ(shot.at(215, 55), 0xff0000ffu) << "nine-slice stretched";
    EXPECT_EQ(shot.at(400, 50), 0xffffffffu) << "label glyph";
    EXPECT_EQ(shot.at(411, 50), 0x0000ffffu) << "beside the label";
}

} // namespace
} // namespace engine
