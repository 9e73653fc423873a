// The point-task bubble on a running scene: opening, paid taps and the climbing fill, the finished report
// (once), pointers costing nothing, a tap without stamina.
#include "src/scenery/PointTask.h"

#include <memory>

#include <gtest/gtest.h>

#include "engine/gfx/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "src/scenery/ProgressNode.h"
#include "src/store/PointerRecordData.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"
#include "tests/src/home/HomeFixture.h"

namespace {

class PointTaskTest : public hometest::HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        loadIcons();
        scene = engine::Scene::create();
        runScene(scene);
        UserDB::getInstance()->getUserData(0)->setstamina(20);
    }
    // A bubble for a pointer of its own cost, on the scene, recording its reports.
    PointTask* bubble(int spending, int spent, bool single = true, const char* title = "Sweep the steps") {
        data = std::make_shared<PData>();
        data->isSingle = single;
        data->spending = spending;
        data->progress = spent;
        data->text = title;
        PointTask* b = PointTask::createPointTask(data, [this](engine::Ref* sender) {
            reports.push_back(static_cast<PointTask*>(sender)->getpointerType());
        });
        scene->addChild(b);
        return b;
    }
    // Frames until the fill rests (at most two seconds).
    void settle(PointTask* b) {
        runFrames(1);
        for (int i = 0; i < 120 && b->getIsScaleAct(); ++i)
            runFrames(1);
    }
    int stamina() const { return UserDB::getInstance()->getUserData(0)->getstamina(); }

    engine::Scene* scene = nullptr;
    std::shared_ptr<PData> data;
    std::vector<int> reports;
};

// Cost 10: the opening tap is free, ten paid taps report progress, then the full bar reports the finish
// once; a further tap costs nothing.
TEST_F(PointTaskTest, TenPaidTapsThenOneFinishedReport) {
    PointTask* b = bubble(10, 0);
    b->tap();
    EXPECT_TRUE(b->getIsOpen());
    EXPECT_EQ(stamina(), 20) << "opening is free";
    runFrames(PointTask::kResizeFrames + 1);
    EXPECT_EQ(b->getTrack()->getContentSize().width, b->getOpenTrackSize().width);
    for (int i = 1; i <= 10; ++i) {
        SCOPED_TRACE(i);
        b->tap();
        EXPECT_EQ(data->progress, i);
        settle(b);
    }
    runFrames(3);
    EXPECT_EQ(stamina(), 10);
    EXPECT_FLOAT_EQ(b->getFill()->getPro(), 100);
    std::vector<int> expected(10, PointerType_Progress);
    expected.push_back(PointerType_Finished);
    EXPECT_EQ(reports, expected) << "the finish is reported once";
    EXPECT_EQ(data->progress, 100);
    b->tap();
    EXPECT_EQ(stamina(), 10) << "nothing left to pay for";
}

// Opening and closing take exactly 20 frames whatever the sizes: the last step lands on the open size even
// where twenty float steps fall a hair short of it, and no step before it snaps early.
TEST_F(PointTaskTest, ResizingTakesTwentyFramesForAnyWidth) {
    PointTask* b = bubble(10, 0);
    const struct {
        float closed, open;
        const char* why;
    } cases[] = {
        {60, 124, "a 3.2 step, whose twentieth float step ends at 123.99994"},
        {60.5f, 61.5137f, "a step of 0.05, whose nineteenth can end just under a step from the end"},
        {63, 64.0822f, "another step whose rounding comes out under a step"},
        {40, 240, "a whole 10-point step"},
        {100, 100, "equal sizes: nothing moves"},
        {200, 80, "an open size below the closed one"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const engine::Size closed(c.closed, 30);
        const engine::Size open(c.open, 30);
        for (const bool opening : {true, false}) {
            b->setIsOpen(opening);
            const engine::Size target = opening ? open : closed;
            engine::Size size = opening ? closed : open;
            int frames = 0;
            while (size.width != target.width && frames < 40) {
                size = b->SpriteCurrentSize(size, closed, open);
                ++frames;
            }
            EXPECT_EQ(frames, c.closed == c.open ? 0 : PointTask::kResizeFrames) << (opening ? "opening" : "closing");
            EXPECT_EQ(size.height, 30) << "a dimension whose sizes are equal stays";
        }
    }
}

// The opening tap shows the title, the stamina and its icon on the twentieth frame, not later.
TEST_F(PointTaskTest, TheOpenBubbleShowsItsPartsOnTheTwentiethFrame) {
    for (const char* title : {"Sweep the steps", "Sweep", "Water every plant on the balcony"}) {
        SCOPED_TRACE(title);
        PointTask* b = bubble(10, 0, true, title);
        b->tap();
        runFrames(PointTask::kResizeFrames - 1);
        EXPECT_FALSE(b->getIsStaminaShow());
        runFrames(1);
        EXPECT_EQ(b->getTrack()->getContentSize().width, b->getOpenTrackSize().width);
        EXPECT_TRUE(b->getIsStaminaShow());
        b->removeFromParent();
    }
}

// A pointer without a row costs nothing: full and finished as soon as it stands open.
TEST_F(PointTaskTest, CostingNothingFinishesWhenOpen) {
    PointTask* b = bubble(0, 0, false);
    EXPECT_EQ(b->getAllPower(), 0);
    runFrames(2);
    EXPECT_TRUE(reports.empty()) << "closed: no report";
    b->tap();
    runFrames(PointTask::kResizeFrames + 1);
    EXPECT_EQ(reports, std::vector<int>{PointerType_Finished});
    EXPECT_EQ(stamina(), 20);

    // Spent recorded on a pointer costing nothing: opening shows it full instead of dividing by 0.
    reports.clear();
    PointTask* spent = bubble(0, 4, false);
    spent->tap();
    EXPECT_EQ(spent->getTargetPercent(), 100);
}

// A rebuilt pointer shows full while closed and its progress from the opening tap; no stamina, no change.
TEST_F(PointTaskTest, RebuiltShowsProgressAndNoStaminaChangesNothing) {
    PointTask* b = bubble(10, 4);
    runFrames(1);
    EXPECT_FLOAT_EQ(b->getFill()->getPro(), 100);
    b->tap();
    EXPECT_EQ(b->getTargetPercent(), b->getShownPercent());
    const float open = b->getOpenTrackSize().width;
    EXPECT_EQ(b->getTargetPercent(),
              static_cast<int>(static_cast<float>(static_cast<int>(open) * 4 / 10) / open * 100));
    runFrames(PointTask::kResizeFrames + 1);
    UserDB::getInstance()->getUserData(0)->setstamina(0);
    b->tap();
    EXPECT_EQ(data->progress, 4);
    EXPECT_EQ(b->getcurPower(), 4);
    EXPECT_TRUE(reports.empty());
}

} // namespace
