// The character's bubble: where its tail stays on either side while the bubble grows, and that it opens by
// itself only when asked to.

#include "src/dialogue/DialogueTalk.h"

#include "engine/gfx/Sprite.h"
#include "tests/src/dialogue/BubbleFixture.h"

namespace {

using dialogue_test::BubbleTest;

// Each test builds a bubble on talk 101, taps it and, for the tail checks, samples the layout
// after every tick, so a tail that lags behind the growing bubble fails on the frame where it
// happens.
class DialogueTalkTest : public BubbleTest {
protected:
    void SetUp() override {
        BubbleTest::SetUp();
        // The bubbles need this talk in place, since one without a first line stays closed when
        // tapped.
        talks({{101, oneLine("A line long enough to grow the bubble", {"#1@Ok#"})}});
    }
};

TEST_F(DialogueTalkTest, SideOneKeepsItsTailInsideTheRightEdgeWhileGrowing) {
    DialogueTalk* talk = bubble(101, DialogueFront_Left);
    ASSERT_NE(talk->getCornerMark(), nullptr);
    // Closed, the bubble is 60 wide, so the tail sits at x = 57.
    EXPECT_EQ(talk->getCornerMark()->getPosition(), engine::Vec2(60 - 3, 40));
    EXPECT_EQ(talk->getCornerMark()->getAnchorPoint(), engine::Vec2(0, 1));
    EXPECT_EQ(talk->getContentNode()->getPosition(), engine::Vec2::ZERO);
    tapBubble(talk);
    float last = 0;
    for (int frame = 0; frame < 20; ++frame) {
        tick();
        const float width = talk->getBubbleSprite()->getBoundingBox().size.width;
        EXPECT_FLOAT_EQ(talk->getCornerMark()->getPositionX(), width - 3) << frame;
        EXPECT_FLOAT_EQ(talk->getCornerMark()->getPositionY(), 40) << frame;
        last = width;
    }
    // Without this check, a bubble that never grew would pass the loop too, with its tail resting
    // at 57.
    EXPECT_FLOAT_EQ(last, talk->getMaxSize().width) << "it grew all the way";
}

TEST_F(DialogueTalkTest, SideZeroMovesTheContentAndTurnsTheTailAtTheLeftEdge) {
    DialogueTalk* talk = bubble(101, DialogueFront_Right);
    EXPECT_FLOAT_EQ(talk->getContentNode()->getPositionX(), 1.5f * 60);
    tapBubble(talk);
    for (int frame = 0; frame < 20; ++frame) {
        tick();
        EXPECT_EQ(talk->getCornerMark()->getPosition(), engine::Vec2(4, 15)) << frame;
        EXPECT_FLOAT_EQ(talk->getCornerMark()->getRotation(), 180) << frame;
    }
    // Still 90 after the growth: the shift follows the closed width of 60, not the current one.
    EXPECT_FLOAT_EQ(talk->getContentNode()->getPositionX(), 1.5f * 60);
}

TEST_F(DialogueTalkTest, WithoutAutoOpenItStaysClosedUntilTapped) {
    DialogueTalk* talk = bubble(101, DialogueFront_Left, {700, 200}, false);
    // Twice the 0.5 s that a self-opening bubble waits.
    advance(1.0);
    EXPECT_FALSE(talk->getIsOpen());
    // A self-opening bubble takes this flag as soon as it is made.
    EXPECT_FALSE(GameManager::getInstance()->getTalkOpen());
    tapBubble(talk);
    EXPECT_TRUE(talk->getIsOpen());
}

} // namespace
