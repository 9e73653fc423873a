#include "engine/text/RichText.h"

#include <gtest/gtest.h>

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

} // namespace
} // namespace engine
