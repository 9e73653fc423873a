// The newbie-guide steps: offer and show gates, delays, one step pending at a time, the finished flag across
// a new role in the same process, targets with their fallbacks, and registered nodes or parents that die.

#include "src/task/GuideManager.h"

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/store/KeyValueStore.h"
#include "src/scenery/ListButton.h"
#include "src/scenery/SceneryNode.h"
#include "src/ui/BaseButton.h"
#include "tests/src/task/GuideFixture.h"

namespace {

using engine::Vec2;

class GuideManagerTest : public tasktest::GuideTestBase {
protected:
    // A node of the home scene at `position` (a child, so it lives while the scene runs).
    template <class T> T* placed(T* node, const Vec2& position) {
        node->setPosition(position);
        home->addChild(node);
        return node;
    }
    BaseButton* button() { return BaseButton::createButton(ButtonType_Scale, "guidebreak.png", "", nullptr); }
};

TEST_F(GuideManagerTest, FinishedGuideOpensNothing) {
    engine::KeyValueStore::getInstance()->setBool("passGuide", true);
    story(1, -1, 13);
    guide->setReferNode_TalkBtn(placed(SceneryNode::create(), {300, 200}));
    offer(1);
    EXPECT_FALSE(guide->isPending());
    advance(1.0);
    EXPECT_FALSE(shown());
}

// One call site offers every step that can apply; the first whose gate holds waits, the rest are ignored.
TEST_F(GuideManagerTest, OneOfferWaitsAtATime) {
    story(2, 0, 13);
    guide->setReferNode_PointerTask(placed(SceneryNode::create(), {400, 300}));
    for (int step : {3, 6, 8, 18})
        offer(step);
    EXPECT_TRUE(guide->isPending());
    EXPECT_EQ(guide->getStep(), 6);
    offer(7); // its gate holds too, but a step is pending
    EXPECT_EQ(guide->getStep(), 6);
    advance(0.45);
    EXPECT_FALSE(shown()) << "0.5 s delay";
    advance(0.1);
    EXPECT_TRUE(shown());
    EXPECT_EQ(overlay->getStepId(), 6);
    EXPECT_FALSE(guide->isPending());
    offer(7);
    EXPECT_TRUE(guide->isPending()) << "idle again after the show";
}

TEST_F(GuideManagerTest, OfferGates) {
    struct Case {
        int step, mainId, child, location;
        bool accepted;
        const char* why;
    };
    const Case cases[] = {
        {1, 1, -1, 13, true, "the talk step at its start talks"},
        {1, 1, 0, 13, false, "the child moved on"},
        {1, 1, -1, 10, false, "another location"},
        {13, 3, 1, 10, true, "main 3 child 1 at 10"},
        {41, 17, 0, 99, true, "steps 41 to 43 ignore the location"},
        {43, 17, 0, 5, true, "the take-photo step anywhere"},
        {0, 1, -1, 13, false, "step 0 does not exist"},
        {44, 17, 0, 13, false, "step 44 does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        story(c.mainId, c.child, c.location);
        offer(c.step);
        EXPECT_EQ(guide->isPending(), c.accepted);
        advance(0.6); // the show finds no target and clears pending
    }
}

// Steps 11, 26, 30 and 39 are shown one story point later than offered: the task advances during the delay.
TEST_F(GuideManagerTest, DelayedGatesOfTheSwipesAfterATask) {
    struct Case {
        int step;
        int offerMain, offerChild, location;
        int showMain, showChild;
        float delay;
    };
    const Case cases[] = {
        {11, 2, 2, 13, 3, 0, 0.5f},
        {26, 7, 0, 20, 7, 1, 0.5f},
        {30, 7, 2, 21, 8, -1, 0.1f},
        {39, 7, -1, 12, 7, 0, 0.5f},
    };
    for (const Case& c : cases) {
        for (bool advanced : {false, true}) {
            SCOPED_TRACE(std::to_string(c.step) + (advanced ? " advanced" : " not advanced"));
            overlay->closeGuide();
            story(c.offerMain, c.offerChild, c.location);
            offer(c.step);
            ASSERT_TRUE(guide->isPending());
            if (advanced)
                story(c.showMain, c.showChild, c.location);
            advance(c.delay + 0.05f);
            EXPECT_FALSE(guide->isPending());
            EXPECT_EQ(shown(), advanced);
        }
    }
}

// For the other steps the show gate equals the offer gate: a task that moves on during the delay shows
// nothing, and the next offer is taken.
TEST_F(GuideManagerTest, TaskMovingDuringTheDelayShowsNothing) {
    story(1, 0, 13);
    guide->setReferNode_PointerTask(placed(SceneryNode::create(), {400, 300}));
    offer(3);
    story(1, 1, 13);
    advance(0.6);
    EXPECT_FALSE(shown());
    EXPECT_FALSE(guide->isPending());
    guide->setReferNode_FinishTask(placed(engine::Node::create(), {700, 100}));
    offer(4);
    EXPECT_TRUE(guide->isPending());
}

// Step 42 is taken without looking at the visit button, and shown only when it is visible by then.
TEST_F(GuideManagerTest, VisitStepNeedsItsButtonVisibleAtTheShow) {
    story(17, 0, 10);
    BaseButton* visit = placed(button(), {500, 300});
    guide->setReferNode_SeeHouseBtn(visit);
    visit->setVisible(false);
    offer(42);
    EXPECT_TRUE(guide->isPending());
    advance(0.6);
    EXPECT_FALSE(shown());

    offer(42);
    advance(0.3);
    visit->setVisible(true);
    advance(0.3);
    EXPECT_TRUE(shown());
}

TEST_F(GuideManagerTest, RankStepOpensOncePerProcess) {
    story(17, 0, 10);
    guide->setReferNode_RankBtn(placed(button(), {100, 60}));
    offer(41);
    advance(0.6);
    EXPECT_TRUE(shown());
    overlay->closeGuide();
    offer(41);
    EXPECT_FALSE(guide->isPending());
}

// Where each kind of target points: the node's world origin, the fixed points and the fallbacks of nodes
// that were never registered, plus the record's offsets (clickrect x, y).
TEST_F(GuideManagerTest, TargetsAndFallbacks) {
    const float s = GameManager::getInstance()->getWinScale();
    struct Case {
        int step, mainId, child, location;
        bool registerNode;
        Vec2 centre;
        const char* why;
    };
    const Case cases[] = {
        {2, 1, -1, 13, false, {470, 316}, "no dialogue button: (470, 316)"},
        {2, 1, -1, 13, true, {600, 200}, "the dialogue button's origin"},
        {25, 7, 0, 10, false, {435 * s + 200, 490 + 150}, "no travel list: (435 s, 490)"},
        {25, 7, 0, 10, true, {600 + 200, 200 + 150}, "the travel list menu's origin"},
        {28, 7, 2, 21, false, {480 - 10 * s, 370}, "no dialogue button: (480 - 10 s, 370)"},
        {29, 7, 2, 21, false, {win().width - 175 + 20, 45}, "no strip: (W - 175, 45)"},
        {20, 6, 1, 12, false, {win().width - 183 * s, 45}, "the wardrobe button's fixed point"},
        {6, 2, 0, 13, false, {win().width / 2 + 50, win().height / 2 + 50}, "a swipe at the centre"},
        {12, 3, 0, 13, false, {60, 60}, "a named button not registered here: (0, 0)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        overlay->closeGuide();
        std::vector<engine::Node*> nodes;
        if (c.registerNode) {
            BaseButton* choice = placed(button(), {600, 200});
            guide->setReferNode_TalkBtn(choice);
            ListButton* menu = placed(ListButton::create({}, nullptr), {600, 200});
            guide->setReferNode_ListBtn(menu);
            nodes = {choice, menu};
        }
        story(c.mainId, c.child, c.location);
        offer(c.step);
        advance(1.6f);
        ASSERT_TRUE(shown());
        EXPECT_EQ(overlay->getHoleCentre(), c.centre);
        for (engine::Node* node : nodes)
            node->removeFromParent();
        advance(0.1f); // the removed nodes die: the next case finds none
    }
}

// A registered node that died is as good as never registered: a step with a fallback uses it, a step
// without one is skipped, and pending is cleared either way.
TEST_F(GuideManagerTest, RegisteredNodeThatDied) {
    {
        engine::RefPtr<SceneryNode> marker(SceneryNode::create());
        guide->setReferNode_PointerTask(marker.get());
        engine::RefPtr<BaseButton> choice(button());
        guide->setReferNode_TalkBtn(choice.get());
    }
    advance(0.1);
    EXPECT_EQ(guide->getReferNode_PointerTask(), nullptr);
    EXPECT_EQ(guide->getReferNode_TalkBtn(), nullptr);

    story(1, 0, 13);
    offer(3);
    advance(0.6);
    EXPECT_FALSE(shown());
    EXPECT_FALSE(guide->isPending());

    story(1, -1, 13);
    offer(2);
    advance(0.9);
    ASSERT_TRUE(shown());
    EXPECT_EQ(overlay->getHoleCentre(), Vec2(470, 316));
}

TEST_F(GuideManagerTest, ParentOfTheShow) {
    story(2, 0, 13);
    engine::Node* screen = placed(engine::Node::create(), {0, 0});
    guide->setReferNode_PointerTask(placed(SceneryNode::create(), {400, 300}));

    // A null parent takes the one of the previous offer.
    offer(6, screen);
    advance(0.6);
    ASSERT_TRUE(shown());
    story(2, 0, 13);
    guide->openGuide(nullptr, 13, 37);
    advance(0.6);
    EXPECT_EQ(overlay->getParent(), screen);

    // The parent leaves during the delay: nothing is shown, pending is cleared, the next step opens.
    overlay->closeGuide();
    offer(7, screen);
    screen->removeFromParent();
    advance(0.6);
    EXPECT_FALSE(shown());
    EXPECT_FALSE(guide->isPending());
    offer(7);
    advance(0.6);
    EXPECT_EQ(overlay->getParent(), home.get());
}

TEST_F(GuideManagerTest, NullParentBeforeAnyParentShowsNothing) {
    story(2, 1, 13);
    guide->setReferNode_PointerTask(placed(SceneryNode::create(), {400, 300}));
    guide->openGuide(nullptr, 13, 38);
    advance(0.2);
    EXPECT_FALSE(shown());
    EXPECT_FALSE(guide->isPending());
}

// The server choice writes "passGuide" false for a new role after the game state was reset: the guide runs.
TEST_F(GuideManagerTest, NewRoleInTheSameProcessGetsTheGuide) {
    engine::KeyValueStore* settings = engine::KeyValueStore::getInstance();
    settings->setBool("passGuide", true);
    story(1, -1, 13);
    guide->setReferNode_TalkBtn(placed(SceneryNode::create(), {300, 200}));
    offer(1);
    ASSERT_FALSE(guide->isPending()) << "the first role finished the guide";

    GameManager::getInstance()->resetGameData();
    settings->setBool("passGuide", false);
    story(1, -1, 13);
    offer(1);
    EXPECT_TRUE(guide->isPending());
}

TEST_F(GuideManagerTest, NamedButtons) {
    engine::Node* first = placed(engine::Node::create(), {200, 100});
    engine::Node* second = placed(engine::Node::create(), {500, 100});
    guide->setReferNode_VecBtn(first, "back");
    guide->setReferNode_VecBtn(second, "back");
    EXPECT_EQ(guide->getReferBtnPos("back"), Vec2(200, 100)) << "the first registered";
    EXPECT_EQ(guide->getReferBtnPos("13"), Vec2::ZERO);
    first->removeFromParent();
    advance(0.05);
    EXPECT_EQ(guide->getReferBtnPos("back"), Vec2::ZERO) << "the first one died";
    guide->clearData();
    EXPECT_TRUE(guide->getReferBtns().empty());
}

} // namespace
