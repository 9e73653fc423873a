// The star bar of a point task (slots, fill, completion once, count-down texts) and the clipped fill.
#include "src/scenery/ProgressBar.h"

#include <gtest/gtest.h>

#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/text/Label.h"
#include "engine/ui/DrawNode.h"
#include "engine/ui/ProgressTimer.h"
#include "src/app/TimeManager.h"
#include "src/scenery/ProgressNode.h"
#include "tests/src/home/HomeFixture.h"

namespace {

class ProgressBarTest : public hometest::HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        loadIcons();
        TimeManager::getInstance()->setCurTime(5000);
    }
    // A bar counting its owner's calls.
    engine::RefPtr<ProgressBar> bar(_ProgressType kind = ProgressType_Star) {
        return engine::RefPtr<ProgressBar>(
            ProgressBar::createProgressBar(kind, [this](engine::Ref*) { ++completions; }));
    }
    int completions = 0;
};

// 100 needed: each star moves the fill 5 %, the 20th fills slot 0 and moves on to slot 1, the 100th
// completes; more stars only log.
TEST_F(ProgressBarTest, StarsFillTheSlotsAndCompleteOnce) {
    engine::RefPtr<ProgressBar> b = bar();
    b->setData("Deliver", false, 100, 0, 5000, 600);
    ASSERT_EQ(b->getM_StarVec().size(), 5u);
    ASSERT_NE(b->getFill(), nullptr);
    EXPECT_EQ(b->getTitleLabel()->getString(), "Deliver");
    b->addStar(1);
    EXPECT_FLOAT_EQ(b->getFill()->getPercentage(), 5);
    for (int i = 2; i <= 20; ++i)
        b->addStar(1);
    EXPECT_EQ(b->getCurnIndexPer(), 1);
    EXPECT_FLOAT_EQ(b->getFill()->getPercentage(), 0);
    EXPECT_EQ(b->getFill()->getPosition(), b->getM_StarVec()[1]->getPosition());
    EXPECT_EQ(completions, 0);
    for (int i = 21; i <= 100; ++i)
        b->addStar(1);
    EXPECT_EQ(completions, 1);
    b->addStar(1);
    EXPECT_EQ(b->getCurStar(), 100) << "a full bar only logs";
    b->updateTime(0);
    TimeManager::getInstance()->setCurTime(6000);
    b->updateTime(0);
    EXPECT_EQ(completions, 1) << "time up after completion calls nobody";
}

// Fewer stars than slots: a slot holds one star, the task completes at the stars needed.
TEST_F(ProgressBarTest, FewStarsCompleteAtTheirCount) {
    engine::RefPtr<ProgressBar> b = bar(ProgressType_Heart);
    b->setData("Date", false, 3, 0, 5000, 600);
    EXPECT_EQ(b->getStarsPerSlot(), 1);
    b->addStar(1);
    b->addStar(1);
    EXPECT_EQ(completions, 0);
    b->addStar(1);
    EXPECT_EQ(completions, 1);
}

// Already complete at set-up: the owner hears it at once and nothing is drawn. The bonus fifth counts.
TEST_F(ProgressBarTest, CompleteAtSetUpDrawsNothing) {
    engine::RefPtr<ProgressBar> done = bar();
    done->setData("x", false, 10, 10, 5000, 600);
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(done->getChildren().empty());

    engine::RefPtr<ProgressBar> bonus = bar();
    bonus->setData("x", true, 100, 0, 5000, 600);
    EXPECT_EQ(bonus->getCurStar(), 20);
    EXPECT_EQ(bonus->getSlotCount(), 4);
    EXPECT_EQ(bonus->getM_StarVec().size(), 4u);
    for (int i = 0; i < 80; ++i)
        bonus->addStar(1);
    EXPECT_EQ(completions, 2);
}

TEST_F(ProgressBarTest, CountDownTexts) {
    struct Case {
        int left;
        const char* text;
        const char* why;
    } cases[] = {
        {45, "45s", "under a minute"},         {60, "60s", "a minute is still seconds"},
        {125, "2m:5s", "minutes and seconds"}, {3600, "60m:0s", "an hour is still minutes"},
        {7322, "2h:2m", "hours and minutes"},  {0, "0h:0m", "time up"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        completions = 0;
        engine::RefPtr<ProgressBar> b = bar();
        b->setData("t", false, 100, 0, 5000 - (600 - c.left), 600);
        b->updateTime(0);
        EXPECT_EQ(b->getCountDownLabel()->getString(), c.text);
        EXPECT_EQ(completions, c.left <= 0 ? 1 : 0);
    }
}

// The stencil uncovers percent of the width; the fill spans the whole width; 100 is the most.
TEST_F(ProgressBarTest, ProgressNodeUncoversItsPercent) {
    engine::RefPtr<ProgressNode> node(ProgressNode::create());
    node->set9Sprite("blue_bg.png", engine::Rect(25, 25, 1, 1));
    ASSERT_NE(node->getFill(), nullptr);
    const float image = node->getFill()->getContentSize().width;
    ASSERT_GT(image, 0);
    node->setPWidth(120);
    node->setPro(40);
    EXPECT_FLOAT_EQ(node->getStencilNode()->getScaleX() * image, 48);
    EXPECT_FLOAT_EQ(node->getFill()->getContentSize().width, 120);
    node->setPro(150);
    EXPECT_FLOAT_EQ(node->getPro(), 100);
    EXPECT_FLOAT_EQ(node->getStencilNode()->getScaleX() * image, 120);
}

} // namespace
