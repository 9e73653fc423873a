// The bottom bar: the unlock rules at their story boundaries, a locked press (click and text 69 only), the
// touch lock of an open talk, the pops its buttons open, and the wardrobe mark's rules. Two bars overlapping
// in a scene change keep the mark's armature for the newer one.

#include "src/home/BottomBar.h"

#include <string>
#include <vector>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/store/KeyValueStore.h"
#include "engine/text/Label.h"
#include "src/app/ChangeLocationIds.h"
#include "src/app/GameManager.h"
#include "src/social/PhonePop.h"
#include "src/social/RankPop.h"
#include "src/store/TextDB.h"
#include "src/task/TaskPop.h"
#include "src/ui/BaseButton.h"
#include "tests/src/home/HudFixture.h"

namespace {

// The tests build a home scene from stored progress and check what its bar allows, shows and
// opens. Progress is set through story(), and through numbers() and levelSeenByWardrobe() where
// the wardrobe mark matters, before home() creates the scene, so the new bar starts from those
// values. Presses go either through tapNode() or straight into btnClick(), and their effects are
// read back from recorded sounds, nodes found in the scene and GameManager's recorded location
// change. The overlap test needs no scene and creates its bars directly.
class BottomBarTest : public hudtest::HudTest {
protected:
    BottomBar* bar(HomeScene* scene) { return scene->getM_BottomBar(); }
    // Counts the effects played since the last clearCalls(), so a test clears the record after
    // building the scene and just before the press it measures.
    static int clicks() {
        int n = 0;
        for (const engine::AudioCall& call :
             engine::AudioEngine::getInstance()->callsOf(engine::AudioCallKind::PlayEffect))
            n += call.path.find("dianji") != std::string::npos ? 1 : 0;
        return n;
    }
    // Texts shown as transient bubbles on `scene`.
    std::vector<std::string> bubbles(HomeScene* scene) {
        std::vector<std::string> texts;
        for (engine::Label* label : all<engine::Label>(scene)) {
            // Only the direct parent's z order is compared, so a label nested deeper inside a
            // dialog is not counted; a label without a parent is skipped.
            if (label->getParent() && label->getParent()->getLocalZOrder() == GameScene::kDialogZOrder)
                texts.push_back(label->getString());
        }
        return texts;
    }
    static void levelSeenByWardrobe(int level) {
        engine::KeyValueStore::getInstance()->setInt(GameManager::useKey(6), level);
    }
};

// Rows sit on both sides of each threshold: 6/0 against 6/1 for wardrobe and goals, 8 against 9
// for the phone book, 16 against 17 for the rankings. The child number decides only at main 6,
// which the row 7/-1 confirms.
TEST_F(BottomBarTest, UnlockRulesAtTheirBoundaries) {
    struct Case {
        int main, child;
        bool rank, phone, clothes;
        const char* why;
    } cases[] = {
        {6, 0, false, false, false, "main 6 child 0: the wardrobe and the goals still locked"},
        {6, 1, false, false, true, "main 6 child 1: wardrobe and goals open"},
        {7, -1, false, false, true, "main 7 opens them whatever the child"},
        {8, 0, false, false, true, "main 8: the phone book still locked"},
        {9, 0, false, true, true, "main 9 opens the phone book"},
        {16, 0, false, true, true, "main 16: the rankings still locked"},
        {17, 0, true, true, true, "main 17 opens the rankings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        story(c.main, c.child);
        BottomBar* b = bar(home());
        EXPECT_EQ(b->getRankButton()->getBtnEnabled(), c.rank);
        EXPECT_EQ(b->getPhoneButton()->getBtnEnabled(), c.phone);
        EXPECT_EQ(b->getClothesButton()->getBtnEnabled(), c.clothes);
        EXPECT_EQ(b->getTaskButton()->getBtnEnabled(), c.clothes) << "the goals follow the wardrobe";
    }
    // The home scene asks for the rules again when the story moved.
    story(6, 0);
    // The same scene is kept across the story change, so the button has to open through
    // refreshBottomBar() and not through a newly built bar.
    HomeScene* scene = home();
    EXPECT_FALSE(bar(scene)->getClothesButton()->getBtnEnabled());
    story(6, 1);
    scene->refreshBottomBar();
    EXPECT_TRUE(bar(scene)->getClothesButton()->getBtnEnabled());
}

TEST_F(BottomBarTest, LockedPressGivesTheClickAndText69Only) {
    story(6, 0);
    HomeScene* scene = home();
    BottomBar* b = bar(scene);
    engine::AudioEngine::getInstance()->clearCalls();
    b->btnClick(b->getTaskButton());
    EXPECT_EQ(clicks(), 1);
    const std::vector<std::string> shown = bubbles(scene);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], TextDB::getInstance()->getStringById(69));
    // Without this check the comparison above would also pass if text 69 were missing and both
    // sides were empty.
    EXPECT_FALSE(shown[0].empty());
    EXPECT_EQ(b->getTaskPop(), nullptr) << "nothing opens";
    // The locked press stops before the task bar is folded; an unlocked phone press counts one
    // close.
    EXPECT_EQ(scene->getMenuCloses(), 0);
}

// While a talk is open presses do nothing, not even the click.
TEST_F(BottomBarTest, NoTouchNoClick) {
    // Main 20 is past every unlock boundary, so only the touch lock can explain why nothing
    // happens.
    story(20, 0);
    HomeScene* scene = home();
    BottomBar* b = bar(scene);
    b->setCanTouch(false);
    engine::AudioEngine::getInstance()->clearCalls();
    for (BaseButton* button : {b->getRankButton(), b->getPhoneButton(), b->getClothesButton(), b->getTaskButton()})
        b->btnClick(button);
    EXPECT_EQ(clicks(), 0);
    EXPECT_TRUE(bubbles(scene).empty());
    EXPECT_EQ(b->getTaskPop(), nullptr);
    EXPECT_TRUE(all<RankPop>(scene).empty());
    EXPECT_TRUE(all<PhonePop>(scene).empty());
    // The wardrobe button adds no pop but records a location change, so its silence is checked
    // here.
    EXPECT_EQ(GameManager::getInstance()->getrecordChangeLocation(), nullptr);
}

TEST_F(BottomBarTest, UnlockedButtonsOpenTheirPops) {
    story(20, 0);
    HomeScene* scene = home();
    BottomBar* b = bar(scene);
    b->setM_RelationType(RelationData_All);
    tapNode(b->getPhoneButton());
    std::vector<PhonePop*> books = all<PhonePop>(scene);
    ASSERT_EQ(books.size(), 1u);
    EXPECT_EQ(books[0]->getFriendType(), 0) << "the phone button always opens with type 0";
    EXPECT_EQ(books[0]->getLocalZOrder(), 1001);
    EXPECT_EQ(scene->getMenuCloses(), 1) << "the task bar folds first";

    b->setM_RelationType(RelationData_Work);
    // The argument 0 does not reset the relation type: the pop opens with type 2, taken from the
    // value set just before. The first book is still in the scene, so the new one is at index 1.
    b->createPhonePop(0);
    books = all<PhonePop>(scene);
    ASSERT_EQ(books.size(), 2u);
    EXPECT_EQ(books[1]->getFriendType(), 2) << "a caller that sets the type keeps it";

    b->btnClick(b->getRankButton());
    ASSERT_EQ(all<RankPop>(scene).size(), 1u);
    EXPECT_EQ(all<RankPop>(scene)[0]->getParent(), scene);

    b->btnClick(b->getTaskButton());
    ASSERT_NE(b->getTaskPop(), nullptr);
    EXPECT_EQ(b->getTaskPop()->getParent(), scene);

    // The wardrobe press asks for a change of location, so the result is read from GameManager's
    // record and not from the scene's children.
    b->btnClick(b->getClothesButton());
    const ChangeLocationIds* change = GameManager::getInstance()->getrecordChangeLocation();
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->toLocationId, GameManager::kWardrobe);
    EXPECT_EQ(change->changeType, 2);
}

TEST_F(BottomBarTest, WardrobeMarkRules) {
    struct Case {
        int level, seen, main;
        bool mark;
        const char* why;
    } cases[] = {
        {5, 5, 7, false, "the wardrobe has seen this level"},
        {6, 5, 7, true, "a new level since, story past 6"},
        {6, 5, 6, false, "a new level, but the wardrobe is not part of the story yet"},
    };
    // The mark needs both conditions: level 6 against seen 5 shows it at main 7, but the same
    // levels at main 6 do not, and equal levels hide it even at main 7.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        numbers(c.level, 0, 100, 10, 20, 0, 0);
        levelSeenByWardrobe(c.seen);
        story(c.main, 0);
        BottomBar* b = bar(home());
        // The mark node exists even when it is not shown; the rules only switch its visibility.
        ASSERT_NE(b->getClothesMark(), nullptr);
        EXPECT_EQ(b->getClothesMark()->isVisible(), c.mark);
    }
}

// The mark is shown on request only while the wardrobe is open to the player, and never hidden again.
TEST_F(BottomBarTest, MarkOnRequestNeverOnALockedWardrobe) {
    numbers(5, 0, 100, 10, 20, 0, 0);
    // Level and seen level are both 5, so the new-level rule cannot show the mark and only the
    // request can.
    levelSeenByWardrobe(5);
    story(6, 0);
    HomeScene* scene = home();
    scene->setExclamatoryMarkClothVisible(true);
    EXPECT_FALSE(bar(scene)->getClothesMark()->isVisible()) << "locked wardrobe: no mark";
    story(6, 1);
    scene->setExclamatoryMarkClothVisible(true);
    EXPECT_TRUE(bar(scene)->getClothesMark()->isVisible());
    scene->setExclamatoryMarkClothVisible(false);
    EXPECT_TRUE(bar(scene)->getClothesMark()->isVisible()) << "the bar never hides it";
}

// Two bars overlap in a scene change: the older one's going keeps the mark's file for the newer one.
TEST_F(BottomBarTest, OverlappingBarsShareTheMarkFile) {
    engine::ArmatureDataManager* armatures = engine::ArmatureDataManager::getInstance();
    const std::string file = BottomBar::kMarkArmatureFile;
    engine::RefPtr<BottomBar> older(BottomBar::create());
    engine::RefPtr<BottomBar> newer(BottomBar::create());
    // Dropping this reference is not enough, because create() leaves the bar in the autorelease
    // pool until the frame ends; the count is therefore read only after a frame has run.
    older.reset();
    runFrames(1); // the autorelease pool lets go of it
    EXPECT_EQ(armatures->getFileReferenceCount(file), 1);
    EXPECT_NE(engine::Armature::create("gantanhao"), nullptr) << "the newer bar can still make its mark";
    newer.reset();
    runFrames(1);
    // Once the second bar is gone too, the count must reach zero, which shows that each bar gives
    // back the reference it took.
    EXPECT_EQ(armatures->getFileReferenceCount(file), 0);
}

TEST_F(BottomBarTest, TellsAClothesChildTask) {
    // Only the story position is set here, so the query has to answer false when there is no main
    // task to look into.
    story(20, 0);
    BottomBar* b = bar(home());
    EXPECT_FALSE(b->checkCurTaskHaveCloth()) << "no main task data: false";
}

} // namespace
