#include "engine/text/RichText.h"

#include <gtest/gtest.h>

#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/testing/CaptureReader.h"
#include "engine/testing/EngineTest.h"
#include "engine/testing/TextReaders.h"

namespace engine {
namespace {

namespace t = engine::testing;

constexpr const char* kFont = "fonts/fangzhengzhjt.ttf";

class RichTextTest : public t::EngineTest {
protected:
    // A fixed box of `width` x 200, as the rich-text label sets it up.
    RichText* fixedBox(float width) {
        RichText* rich = RichText::create();
        rich->ignoreContentAdaptWithSize(false);
        rich->setContentSize(Size(width, 200));
        return rich;
    }
    // "Hello" black 20, "World" red 22, "!" black 20.
    static void pushGreeting(RichText* rich) {
        rich->pushBackElement(RichElementText::create(1, Color3B::BLACK, 255, "Hello", kFont, 20));
        rich->pushBackElement(RichElementText::create(1, Color3B::RED, 255, "World", kFont, 22));
        rich->pushBackElement(RichElementText::create(1, Color3B::BLACK, 255, "!", kFont, 20));
    }
};

TEST_F(RichTextTest, ElementsFlowOnOneLineAsHighAsItsLargestSize) {
    RichText* rich = fixedBox(200);
    pushGreeting(rich);
    const auto runs = t::richRuns(rich);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].origin, Vec2(0, 178));
    EXPECT_EQ(runs[1].origin, Vec2(50, 178));
    EXPECT_EQ(runs[2].origin, Vec2(105, 178));
    EXPECT_EQ(runs[1].size, Size(55, 22));
    EXPECT_EQ(runs[1].color, Color3B::RED);
    EXPECT_EQ(runs[1].fontSize, 22);
    EXPECT_EQ(rich->getLineHeights(), (std::vector<float>{22}));
    EXPECT_EQ(rich->getContentSize(), Size(200, 200)) << "a fixed box keeps its size";
}

TEST_F(RichTextTest, WrapsAtTheWidthByCharacterWithTheSharedMetric) {
    RichText* rich = fixedBox(60);
    pushGreeting(rich);
    // Hello = 50; W (11) would pass 60; World = 55; ! (10) would pass 60.
    EXPECT_EQ(t::richRunTexts(rich), (std::vector<std::string>{"Hello", "World", "!"}));
    const auto runs = t::richRuns(rich);
    EXPECT_EQ(rich->getLineHeights(), (std::vector<float>{20, 22, 20}));
    EXPECT_EQ(runs[0].origin, Vec2(0, 180));
    EXPECT_EQ(runs[1].origin, Vec2(0, 158));
    EXPECT_EQ(runs[2].origin, Vec2(0, 138));
    EXPECT_EQ(runs[2].line, 2u);
}

// The elements flow as one text: a word that runs on into the next element moves whole, its part
// from each element in that element's run, and the space it broke at is not drawn.
TEST_F(RichTextTest, AWordAcrossElementsBreaksAtTheSpaceBeforeIt) {
    RichText* rich = fixedBox(60);
    rich->pushBackElement(RichElementText::create(1, Color3B::BLACK, 255, "say h", kFont, 20));
    rich->pushBackElement(RichElementText::create(2, Color3B::RED, 255, "ello", kFont, 20));
    EXPECT_EQ(t::richRunTexts(rich), (std::vector<std::string>{"say", "h", "ello"}));
    const auto runs = t::richRuns(rich);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].size, Size(30, 20));
    EXPECT_EQ(runs[1].line, 1u);
    EXPECT_EQ(runs[1].element, 0u);
    EXPECT_EQ(runs[1].origin, Vec2(0, 160));
    EXPECT_EQ(runs[2].element, 1u);
    EXPECT_EQ(runs[2].origin, Vec2(10, 160));
}

TEST_F(RichTextTest, OneElementSplitsIntoRunsAcrossLines) {
    RichText* rich = fixedBox(45);
    rich->pushBackElement(RichElementText::create(1, Color3B::BLACK, 255, "ab中文字\nc", kFont, 20));
    // ab = 20, 中 = 40, 文 would pass 45; 文字 = 40; newline; c.
    EXPECT_EQ(t::richRunTexts(rich), (std::vector<std::string>{"ab中", "文字", "c"}));
    for (const RichTextRun& r : t::richRuns(rich))
        EXPECT_EQ(r.element, 0u);
    // The same text in a label of that width has as many lines.
    EXPECT_EQ(t::measure("ab中文字\nc", 20, 45).height, 60);
}

TEST_F(RichTextTest, NewlineOfALargeElementDoesNotRaiseTheNextLine) {
    RichText* rich = fixedBox(200);
    rich->pushBackElement(RichElementText::create(1, Color3B::RED, 255, "Title\n", kFont, 30));
    rich->pushBackElement(RichElementText::create(1, Color3B::BLACK, 255, "body", kFont, 20));
    rich->pushBackElement(RichElementText::create(1, Color3B::BLACK, 255, "\n", kFont, 20));
    // The last line holds no glyph: it is as high as the element that made it.
    EXPECT_EQ(rich->getLineHeights(), (std::vector<float>{30, 20, 20}));
    EXPECT_EQ(t::richRuns(rich)[1].origin, Vec2(0, 150));
    rich->removeElement(0);
    EXPECT_EQ(t::richRunTexts(rich), (std::vector<std::string>{"body"}));
}

TEST_F(RichTextTest, AdaptingSizeFollowsTheText) {
    RichText* rich = RichText::create();
    EXPECT_TRUE(rich->isIgnoreContentAdaptWithSize());
    pushGreeting(rich);
    EXPECT_EQ(rich->getContentSize(), Size(115, 22));
    EXPECT_EQ(rich->getRuns()[0].origin, Vec2(0, 0)) << "bottom of the only line";
}

TEST_F(RichTextTest, EmptyTextGivesNoRunsAndKeepsTheBox) {
    RichText* rich = fixedBox(200);
    rich->pushBackElement(RichElementText::create(1, Color3B::BLACK, 255, "", kFont, 20));
    EXPECT_TRUE(t::richRuns(rich).empty());
    EXPECT_EQ(rich->getContentSize(), Size(200, 200));
    EXPECT_EQ(RichText::create()->getContentSize(), Size(0, 0));
}

TEST_F(RichTextTest, RemovingAndInsertingLaysOutAgain) {
    RichText* rich = fixedBox(200);
    pushGreeting(rich);
    rich->removeElement(1);
    EXPECT_EQ(t::richRunTexts(rich), (std::vector<std::string>{"Hello", "!"}));
    EXPECT_EQ(rich->getLineHeights(), (std::vector<float>{20}));
    rich->insertElement(RichElementText::create(2, Color3B::BLUE, 128, "中", kFont, 30), 0);
    const auto runs = t::richRuns(rich);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].tag, 2);
    EXPECT_EQ(runs[0].opacity, 128);
    EXPECT_EQ(runs[1].origin, Vec2(30, 170));
}

// A capture draws each run's glyphs in its own colour, inside the run's boxes.
TEST_F(RichTextTest, CaptureDrawsEachRunInItsColour) {
    Scene* scene = runScene(Scene::create());
    scene->addChild(LayerColor::create(Color4B(255, 255, 255, 255)), -1);
    RichText* rich = fixedBox(200);
    pushGreeting(rich);
    rich->setAnchorPoint(Vec2(0, 0));
    rich->setPosition(100, 100);
    scene->addChild(rich);
    const t::CaptureReader shot;
    // Runs at (0, 178) 50 x 20, (50, 178) 55 x 22 and (105, 178) 10 x 20 in the box.
    const Rect hello(100, 278, 50, 20), world(150, 278, 55, 22), bang(205, 278, 10, 20);
    const uint32_t white = 0xffffffffu;
    EXPECT_GT(shot.countOtherThan(hello, white), 40u);
    EXPECT_GT(shot.countOtherThan(world, white), 40u);
    EXPECT_GT(shot.countOtherThan(bang, white), 5u);
    EXPECT_EQ(shot.countOtherThan(Rect(0, 0, 1136, 640), white),
              shot.countOtherThan(hello, white) + shot.countOtherThan(world, white) + shot.countOtherThan(bang, white))
        << "nothing outside the runs";
    // Black over white is grey; red over white keeps its red channel full.
    bool redOnly = true, greyOnly = true;
    for (float y = 278.5f; y < 300; ++y) {
        for (float x = 100.5f; x < 150; ++x) {
            const uint32_t p = shot.at(x, y);
            greyOnly = greyOnly && (p >> 24) == ((p >> 16) & 0xff) && (p >> 24) == ((p >> 8) & 0xff);
        }
        for (float x = 150.5f; x < 205; ++x)
            redOnly = redOnly && (shot.at(x, y) >> 24) == 0xff;
    }
    EXPECT_TRUE(greyOnly) << "Hello in black";
    EXPECT_TRUE(redOnly) << "World in red";
}

} // namespace
} // namespace engine
