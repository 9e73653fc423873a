// The top bar's gauge: its fill from the left, the number's fixed place and line width, and the alignment
// that changes nothing.

#include "src/home/ProgressTool.h"

#include <cmath>
#include <limits>

#include "engine/gfx/Sprite.h"
#include "engine/ui/ProgressTimer.h"
#include "tests/src/home/HudFixture.h"

namespace {

using engine::Vec2;

// Checks the gauge through its parts: a background, a progress timer that draws the fill, and a
// number label. create() gives an empty tool and initWithImg adds the parts, so gauge() does both,
// while the first test stays with the bare tool. After that setPro drives the timer and setText
// the label, independently of each other.
class ProgressToolTest : public hudtest::HudTest {
protected:
    ProgressTool* gauge() {
        ProgressTool* tool = ProgressTool::create();
        tool->initWithImg("lider_bk.png", "lider1.png");
        return tool;
    }
};

TEST_F(ProgressToolTest, EmptyUntilBuilt) {
    ProgressTool* tool = ProgressTool::create();
    ASSERT_NE(tool, nullptr);
    EXPECT_EQ(tool->getTextLabel(), nullptr);
    tool->setPro(0.5f); // nothing to fill yet, nothing breaks
    tool->setText("3");
    EXPECT_EQ(tool->getContentSize(), engine::Size(0, 0));
}

TEST_F(ProgressToolTest, BuiltFromTwoFrames) {
    ProgressTool* tool = gauge();
    ASSERT_NE(tool->getBar(), nullptr);
    EXPECT_EQ(tool->getChildren().size(), 3u);
    EXPECT_EQ(tool->getChildren()[0], tool->getBackground()) << "the fill draws over the background";
    // A midpoint on the left edge and a change rate of (1, 0) make the fill grow to the right at
    // full height: at 50 percent the left half shows.
    EXPECT_EQ(tool->getBar()->getMidpoint(), Vec2(0, 0.5f));
    EXPECT_EQ(tool->getBar()->getBarChangeRate(), Vec2(1, 0));
    // Fill and background share the left-middle anchor, so their left edges line up.
    EXPECT_EQ(tool->getBar()->getAnchorPoint(), Vec2(0, 0.5f));
    EXPECT_EQ(tool->getBackground()->getAnchorPoint(), Vec2(0, 0.5f));
    EXPECT_FLOAT_EQ(tool->getBar()->getPercentage(), 0) << "never set: empty";
    EXPECT_EQ(tool->getTextLabel()->getString(), "0");
    EXPECT_EQ(tool->getTextLabel()->getFontName(), "fonts/top_bar.fnt");
    // The parts do not give the tool a size; it stays zero, as before building.
    EXPECT_EQ(tool->getContentSize(), engine::Size(0, 0));
}

TEST_F(ProgressToolTest, FillIsTheFractionInPercent) {
    struct Case {
        float fraction;
        float percent;
        const char* why;
    } cases[] = {
        {0.5f, 50, "half from the left"},
        {0, 0, "the background alone"},
        {1, 100, "full"},
        {std::numeric_limits<float>::infinity(), 0, "x / 0 fills nothing"},
        {std::nanf(""), 0, "0 / 0 fills nothing"},
    };
    ProgressTool* tool = gauge();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // One gauge serves all rows, so each value must replace the last. Infinity comes right
        // after the full bar: were it merely ignored, the bar would stay at 100 and fail.
        tool->setPro(c.fraction);
        EXPECT_FLOAT_EQ(tool->getBar()->getPercentage(), c.percent);
    }
}

TEST_F(ProgressToolTest, TextKeepsItsPlaceWhateverItsLengthOrAlignment) {
    ProgressTool* tool = gauge();
    engine::Label* label = tool->getTextLabel();
    for (const char* text : {"", "7", "123456789012"}) {
        SCOPED_TRACE(text);
        tool->setText(text);
        EXPECT_EQ(label->getString(), text);
        // Empty, short and long text share one position and a line width of 96.
        EXPECT_EQ(label->getPosition(), Vec2(70, 5));
        EXPECT_FLOAT_EQ(label->getDimensions().width, 96);
    }
    // Taken before the loop, so each alignment is compared with the untouched label.
    const Vec2 anchor = label->getAnchorPoint();
    for (engine::TextHAlignment alignment :
         {engine::TextHAlignment::LEFT, engine::TextHAlignment::CENTER, engine::TextHAlignment::RIGHT}) {
        tool->setAlignType(alignment);
        // Still LEFT after CENTER or RIGHT was asked for.
        EXPECT_EQ(label->getHorizontalAlignment(), engine::TextHAlignment::LEFT);
        EXPECT_EQ(label->getPosition(), Vec2(70, 5));
        EXPECT_EQ(label->getAnchorPoint(), anchor);
    }
}

} // namespace
