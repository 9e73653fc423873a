// The task progress strip on a running home scene: auto strips and tap strips, the medal strip and its
// card, info strips, which touches are taken, the owner's queue handling (each shown record taken off once,
// only while it is the head), the guide steps it offers, and a capture of a waiting strip under its guide step.

#include "src/task/TaskProgressBar.h"

#include <memory>
#include <string>
#include <vector>

#include "engine/armature/Armature.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/ScreenCapture.h"
#include "engine/gfx/Sprite.h"
#include "engine/testing/CaptureReader.h"
#include "engine/text/Label.h"
#include "engine/ui/ProgressTimer.h"
#include "src/social/BadgePop.h"
#include "tests/src/task/GuideFixture.h"

namespace {

using engine::Vec2;

// Builds a progress record that the test shares with the strip. Only showType 1 gets second-line
// text, and the id and medal stay 0 unless a test needs them.
std::shared_ptr<ProData> pro(const std::string& title, int value, int proType, int showType, int id = 0,
                             int medal = 0) {
    auto made = std::make_shared<ProData>();
    made->title = title;
    made->content = showType == 1 ? "second line" : "";
    made->progress = value;
    made->proType = proType;
    made->showType = showType;
    made->taskId = id;
    made->medalId = medal;
    return made;
}

class TaskProgressBarTest : public tasktest::GuideTestBase {
protected:
    // The art is copied before the two sheets are loaded, as the frame cache reads them by their
    // short names. An assertion failing here stops the test before any strip is made.
    void SetUp() override {
        GuideTestBase::SetUp();
        for (const char* file :
             {"ui/task.plist", "ui/task.png", "ui/task_pop.plist", "ui/task_pop.png", "animation/gantanhao.ExportJson",
              "animation/gantanhao0.plist", "animation/gantanhao0.png"})
            ASSERT_TRUE(testing_support::copyFile(std::string(GROVE_RES_DIR "/") + file, resPath() + file));
        ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/task.plist"));
        ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/task_pop.plist"));
        // Scenery goes in at 3 and strips at 6, so a strip lies above it and is offered a touch
        // first. The pass-through tests rely on this order.
        home->addChild(layer.get(), 3);
    }
    // A strip of our own on the home scene, its end callback recording the tag.
    TaskProgressBar* strip(const std::shared_ptr<ProData>& record) {
        // The record, scene and callback are all set before initData, because the tests check the
        // icon, texts and auto-close flag as soon as this returns, with no time advanced.
        TaskProgressBar* made = TaskProgressBar::create();
        made->setM_proData(record);
        made->setHomeScene(home.get());
        // Stands in for the owner: it notes how the strip ended and takes it off the scene. A test
        // must therefore not use the strip's raw pointer once its tag has been recorded.
        made->setM_func([this](engine::Ref* sender) {
            auto* one = dynamic_cast<TaskProgressBar*>(sender);
            tags.push_back(one->getTag());
            // Looked up before the strip is removed, so it tells whether the medal card was
            // already on the home scene when the callback ran. Each strip that ends overwrites it.
            cardBeforeEnd = engine::testing::findFirst<BadgePop>(home.get()) != nullptr;
            one->removeFromParent();
        });
        made->initData();
        home->addChild(made, 6);
        return made;
    }
    static std::vector<std::string> queued() { return progress(); }

    // One entry for each strip that ended, in order: 0 when it left by itself, 1 when a tap closed
    // it. An empty list means no end callback has run yet.
    std::vector<int> tags;
    bool cardBeforeEnd = false;
};

TEST_F(TaskProgressBarTest, BarsBelowOrAbove100LeaveByThemselvesAt100TheyWait) {
    struct Case {
        int value;
        bool waits;
        const char* why;
    };
    const Case cases[] = {
        {99, false, "99 leaves by itself"},
        {100, true, "exactly 100 waits for a tap"},
        {101, false, "above 100 leaves by itself"},
    };
    // All passes share the home scene and the tag list, so the tags are cleared first. Each strip
    // has ended by the end of its pass, by itself or through the tap.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        tags.clear();
        TaskProgressBar* one = strip(pro("Find the baker", c.value, 21, 0));
        EXPECT_EQ(one->getAutoClose(), !c.waits);
        // The phases add up to 1.9 s, which leaves 0.05 s to spare. A strip that waits has still
        // recorded nothing by then.
        advance(1.95); // in 0.2 s, 1.5 s shown, out 0.2 s
        EXPECT_EQ(tags, c.waits ? std::vector<int>{} : std::vector<int>{0});
        if (c.waits) {
            tapNode(one->getBarBg());
            // Slightly longer than the 0.2 s slide out, since the end callback comes after the
            // slide and not at the tap.
            advance(0.25);
            EXPECT_EQ(tags, std::vector<int>{1});
        }
    }
}

// At rest the bar's right 30 points lie beyond the screen edge; the icon fades in once it has arrived.
TEST_F(TaskProgressBarTest, SlidesInFromTheRightEdge) {
    TaskProgressBar* one = strip(pro("Find the baker", 40, 21, 0));
    const float natural = one->getBarBg()->getOriginalSize().height;
    // Checked before any time passes: the container starts with its x exactly at the screen's
    // right edge, so the bar is still out of view.
    EXPECT_EQ(one->getContainer()->getPosition(), Vec2(winSize().width, natural + 10));
    advance(0.25);
    // With a 400-point bar on a screen 960 wide, x comes to rest at 960 + 30 - 400 = 590, and the
    // bar's right end is at 990, 30 points past the edge.
    EXPECT_FLOAT_EQ(one->getContainer()->getPositionX(), winSize().width + 30 - 400);
    EXPECT_EQ(one->getIcon()->getOpacity(), 255);
    EXPECT_EQ(one->getIconName(), "btn_task.png");
    EXPECT_FLOAT_EQ(one->getFill()->getPercentage(), 40);
}

TEST_F(TaskProgressBarTest, MedalStripWaitsAndOpensTheCardBeforeItsEnd) {
    // The record comes in with a placeholder title and value 0. Setting the strip up writes the
    // medal's own name and a full value of 100 into that same record, which the checks below read
    // back.
    TaskProgressBar* one = strip(pro("MedalTile", 0, 20, 2, 0, 7));
    EXPECT_FALSE(one->getAutoClose()) << "a medal waits whatever its value";
    EXPECT_EQ(one->getM_proData()->title, "Achiever") << "the medal's name";
    EXPECT_EQ(one->getM_proData()->progress, 100);
    EXPECT_EQ(one->getIconName(), "medal_7.png");
    EXPECT_EQ(one->getFill()->getSprite()->getSpriteFrameName(), "ico_gold.png");
    // The caption is searched for among the strip's nodes and compared with the text table's
    // entry, so a change of wording in the table does not break the test.
    EXPECT_NE(engine::testing::findFirstIf(one,
                                           [](engine::Node* n) {
                                               auto* label = dynamic_cast<engine::Label*>(n);
                                               return label &&
                                                      label->getString() == TextDB::getInstance()->getStringById(139);
                                           }),
              nullptr)
        << "caption 139";
    // Well past the 1.9 s after which an auto strip would be gone, so an empty tag list proves
    // that this one waits.
    advance(3);
    EXPECT_TRUE(tags.empty());
    tapNode(one->getBarBg());
    advance(0.25);
    ASSERT_EQ(tags, std::vector<int>{1});
    EXPECT_TRUE(cardBeforeEnd);
    // Searched again after the strip has removed itself: the card hangs on the home scene, not on
    // the strip, and so survives it.
    BadgePop* card = engine::testing::findFirst<BadgePop>(home.get());
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->getNewMedalId(), 7);
}

TEST_F(TaskProgressBarTest, MedalNotInTheTableKeepsItsTexts) {
    // Medal 99 has no table entry, so nothing is written over the record: the title and the 0
    // stay, and the icon falls back to the one plain tasks use.
    TaskProgressBar* one = strip(pro("MedalTile", 0, 20, 2, 0, 99));
    EXPECT_EQ(one->getM_proData()->title, "MedalTile");
    EXPECT_EQ(one->getM_proData()->progress, 0);
    EXPECT_EQ(one->getIconName(), "btn_task.png");
}

TEST_F(TaskProgressBarTest, InfoStripShowsTwoLinesIgnoresTapsAndLeaves) {
    TaskProgressBar* one = strip(pro("New task!", 0, 21, 1));
    EXPECT_EQ(one->getFill(), nullptr) << "no progress button";
    EXPECT_EQ(one->getFirstText(), "New task!");
    EXPECT_EQ(one->getSecondText(), "second line");
    advance(0.25);
    // The tap comes when the bar is at rest and on screen, so it goes unclaimed because of the
    // strip's kind and not because it missed.
    EXPECT_FALSE(tapNode(one->getBarBg()).claimedBy(one->getBarBg()));
    // This brings the clock to 1.75 s. The slide out began at 1.7 s and ends at 1.9 s, so the
    // strip is already leaving but its callback has not run; the next 0.2 s reach 1.95 s.
    advance(1.5);
    EXPECT_TRUE(tags.empty()) << "still shown 1.75 s after it was made";
    advance(0.2);
    EXPECT_EQ(tags, std::vector<int>{0});
}

TEST_F(TaskProgressBarTest, OneTapIsTakenAndOthersPassThrough) {
    TaskProgressBar* one = strip(pro("Find the baker", 100, 21, 0));
    advance(0.25);
    // Taps are given in world points, so the bar's local centre is converted, and only after the
    // slide in, when the bar no longer moves.
    const Vec2 centre = one->getBarBg()->convertToWorldSpace(
        Vec2(one->getBarBg()->getContentSize().width / 2, one->getBarBg()->getContentSize().height / 2));
    engine::testing::Gesture outside = tap({centre.x, centre.y + 200});
    EXPECT_FALSE(outside.claimedBy(one->getBarBg()));
    // What the strip lets through reaches the scenery below, which takes every touch for its drag.
    EXPECT_TRUE(outside.swallowedBy(layer.get()));
    engine::testing::Gesture first = tap(centre);
    EXPECT_TRUE(first.swallowedBy(one->getBarBg()));
    // No time is advanced between the two taps, so the strip is still on the scene for the second
    // one. It passes through because the first was taken, and the single tag below shows that the
    // end ran once.
    engine::testing::Gesture second = tap(centre);
    EXPECT_FALSE(second.claimedBy(one->getBarBg())) << "the second tap is not taken";
    EXPECT_TRUE(second.swallowedBy(layer.get()));
    advance(0.25);
    EXPECT_EQ(tags, std::vector<int>{1});
}

TEST_F(TaskProgressBarTest, IconByKind) {
    // Kind 7 is padded to two digits in the achievement icon's name, while kind 21 gets the common
    // task icon.
    EXPECT_EQ(strip(pro("Early bird", 40, 7, 0))->getIconName(), "ico_achieve_07.png");
    EXPECT_EQ(strip(pro("Find the baker", 40, 21, 0))->getIconName(), "btn_task.png");
}

// The owner takes each shown record off once, only while it is the head: the next record always stays.
TEST_F(TaskProgressBarTest, OwnerTakesTheShownRecordOffOnce) {
    struct Case {
        int value, proType;
        bool waits;
        const char* why;
    };
    const Case cases[] = {
        {100, 1, true, "achievement 1 levelling up"},
        {50, 2, false, "achievement 2 below its target"},
        {100, 21, true, "a finished main task"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        clearProgress();
        GameManager* game = GameManager::getInstance();
        // The arguments after the title are content, value, kind, show type and id. A second
        // record is queued behind so that taking off one too many would show.
        game->pushProData("Shown", "", c.value, c.proType, 0, 5, nullptr, 0);
        game->pushProData("Next", "", 30, 23, 0, 9, nullptr, 0);
        // A shared pointer of the test's own keeps the record readable after the queue has dropped
        // it, which the title check at the end of the pass needs.
        const std::shared_ptr<ProData> shown = game->getproDataQue().front();
        layer->taskProShow(shown, 0);
        TaskProgressBar* one = layer->getTaskProgressBar();
        ASSERT_NE(one, nullptr);
        // A strip that leaves by itself has its record taken off as soon as it is shown, leaving
        // 1. A waiting strip keeps its record at the head until the tap, leaving 2.
        EXPECT_EQ(queued().size(), c.waits ? 2u : 1u);
        advance(2.0);
        if (c.waits)
            tapNode(one->getBarBg());
        advance(0.3);
        EXPECT_EQ(layer->getTaskProgressBar(), nullptr) << "the strip is gone";
        // Had the end of a self-leaving strip taken the head off again, "Next" would be gone and
        // the queue empty.
        EXPECT_EQ(queued(), std::vector<std::string>{"Next|30|23|0|9"});
        EXPECT_EQ(shown->title, "Shown") << "the record outlived its place in the queue";
    }
    // The layer is kept across the passes, so its completions add up: the two waiting cases are
    // recorded and the achievement at 50 is not. Index 1 is the main task, kind 21 with id 5.
    ASSERT_EQ(layer->getStripCompletions().size(), 2u);
    EXPECT_EQ(layer->getStripCompletions()[1], std::make_pair(21, 5));
}

// A waiting strip registers itself as the finished task and offers the guide's finish steps: at main task 1,
// child 1, step 4 shows its hole over the strip's icon. Captured.
TEST_F(TaskProgressBarTest, CaptureOfAWaitingStripUnderItsGuideStep) {
    story(1, 1, 13);
    TaskProgressBar* one = strip(pro("Fold the clothes", 100, 21, 0));
    // The strip must be at rest before the first picture is read, or the two pictures could differ
    // because it moved.
    advance(0.25);
    EXPECT_EQ(guide->getReferNode_FinishTask(), one->getContainer());
    EXPECT_TRUE(one->getMark()->isVisible()) << "the exclamation mark plays while it waits";
    ASSERT_TRUE(guide->isPending());
    // Read while the guide step is pending but not yet shown, so it holds the strip without the
    // overlay and serves as the reference for both pixel checks.
    const engine::testing::CaptureReader before;
    advance(0.6);
    ASSERT_TRUE(shown());
    EXPECT_EQ(overlay->getStepId(), 4);

    const std::string path = GROVE_CAPTURE_DIR "/strip_guide.png";
    ASSERT_TRUE(engine::ScreenCapture::getInstance()->saveRunningScene(path));
    engine::testing::CaptureReader shot(path);
    ASSERT_TRUE(shot.loaded());
    const Vec2 hole = overlay->getHoleCentre();
    const Vec2 icon(hole.x - 10, hole.y + 30); // beside the hand
    EXPECT_EQ(shot.at(icon.x, icon.y), before.at(icon.x, icon.y)) << "the strip's icon through the hole";
    // Moving 250 points right leaves the hole but stays on the 400-point bar, so the same pixel
    // must now differ from the reference.
    const Vec2 bar(hole.x + 250, hole.y);
    EXPECT_NE(shot.at(bar.x, bar.y), before.at(bar.x, bar.y)) << "the rest of the strip is darkened";
}

} // namespace
