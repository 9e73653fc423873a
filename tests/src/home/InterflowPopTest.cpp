// The social panel through a derived pop of the test's own: the goals tab sequence, arming of the ranking
// and contacts layouts, the ranking buttons, page buttons that cannot move, touches inside and outside,
// closing with and without a callback, the empty table, the info card's slide-out, the person and player
// cards and the uid lookup.

#include "src/home/InterflowPop.h"

#include <string>
#include <vector>

#include "engine/gfx/Scale9Sprite.h"
#include "engine/scene/LayerColor.h"
#include "engine/text/Label.h"
#include "engine/ui/ClippingNode.h"
#include "engine/ui/ScrollView.h"
#include "proto/base.data.pb.h"
#include "src/net/Connection.h"
#include "src/scenery/AutoPeople.h"
#include "src/store/LoginDB.h"
#include "src/ui/BaseButton.h"
#include "src/ui/TabButtonGroup.h"
#include "tests/src/home/HudFixture.h"

namespace {

using engine::Size;
using engine::Vec2;

// A point on the panel outside its table and tabs (the panel's lower right corner is at (1086, 80)).
const Vec2 kOnThePanel(600, 420);

// A panel of a kind, size and pass-through of the test's choosing, with no rows of its own.
class Panel : public InterflowPop {
public:
    // Everything is set before initView, which builds the panel from it. The callback must be in
    // place too, since it already hears the tab selected during building. With a null list the
    // panel gets no callback at all.
    static Panel* make(tableDataType kind, bool penetrate, std::vector<std::string>* heard) {
        auto* pop = engine::createWithInit(new Panel());
        pop->setCurTableDataType(kind);
        pop->setCurBgSize(Size(528, 350));
        pop->setIsPenetrate(penetrate);
        if (heard) {
            // The lambda keeps only the pointer, so the list must live as long as the panel can
            // still report a change.
            pop->setInterflowTabCallback([heard](engine::Ref* sender) {
                auto* node = dynamic_cast<engine::Node*>(sender);
                // A sender without a name is noted by its tag, so the second tab gives 1; a named
                // one is noted by its name, as on closing.
                heard->push_back(node->getName().empty() ? std::to_string(node->getTag()) : node->getName());
            });
        }
        pop->initView();
        return pop;
    }
    using InterflowPop::keepInfoCard;
};

class InterflowPopTest : public hudtest::HudTest {
protected:
    // Each call runs a new layer, so a test that opens panels in a loop has one panel per layer.
    // The heard list is not cleared here and goes on collecting.
    Panel* open(tableDataType kind, bool penetrate = true, bool withCallback = true) {
        home = engine::RefPtr<engine::Layer>(engine::Layer::create());
        runLayer(home.get());
        Panel* pop = Panel::make(kind, penetrate, withCallback ? &heard : nullptr);
        // The position is the panel's lower right corner: 50 in from the right edge, which is x
        // 1086 in a window 1136 wide.
        pop->setPosition(winSize().width - 50, 80);
        home->addChild(pop, 1001);
        advance(0.25); // grown in
        return pop;
    }
    void click(Panel* pop, int tab) { tapNode(pop->getTab(tab)); }
    engine::RefPtr<engine::Layer> home;
    std::vector<std::string> heard;
};

// The goals page and the table take turns on the same panel. Going back to tab 0 changes only
// which one is visible, so the kind alone does not tell which of them is in front.
TEST_F(InterflowPopTest, GoalsTabSequence) {
    Panel* pop = open(TableData_Goals);
    EXPECT_TRUE(pop->getGoalsView()->isVisible());
    EXPECT_FALSE(pop->getTableView()->isVisible());
    EXPECT_EQ(pop->getCurTableDataType(), TableData_Goals);

    click(pop, 1);
    EXPECT_FALSE(pop->getGoalsView()->isVisible());
    EXPECT_TRUE(pop->getTableView()->isVisible());
    EXPECT_EQ(pop->getCurTableDataType(), TableData_Achieve);

    click(pop, 0);
    EXPECT_TRUE(pop->getGoalsView()->isVisible());
    EXPECT_FALSE(pop->getTableView()->isVisible());
    EXPECT_EQ(pop->getCurTableDataType(), TableData_Achieve) << "the kind stays after returning to the goals";
    // The first 0 was heard while the panel was being built; the 1 and the last 0 are the two
    // clicks.
    EXPECT_EQ(heard, (std::vector<std::string>{"0", "1", "0"})) << "the owner hears every tab change first";
}

TEST_F(InterflowPopTest, AchievementsFirstHasNoScrollList) {
    Panel* pop = open(TableData_Achieve);
    // On this path the goals view is never built, so its getter returns null and not a hidden
    // node.
    EXPECT_EQ(pop->getGoalsView(), nullptr);
    EXPECT_TRUE(pop->getTableView()->isVisible());
    EXPECT_EQ(pop->getTabGroup()->getTabIndex(), 1) << "kind 7 starts on its second tab";
}

// Ranking and contacts panels only arm on their first selection; later ones switch the list.
TEST_F(InterflowPopTest, FirstSelectionOnlyArms) {
    struct Case {
        tableDataType kind;
        int tab;
        tableDataType after;
        const char* why;
    } cases[] = {
        {TableData_StarRank, 1, TableData_WorldRank, "star ranking to world ranking"},
        {TableData_Contacts, 1, TableData_Friends, "contacts to friends"},
        {TableData_Friends, 0, TableData_Contacts, "friends (starts on tab 1) to contacts"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Panel* pop = open(c.kind);
        // The first selection was already made by open(), when the panel chose its starting tab,
        // so a single click is enough to switch the list.
        EXPECT_TRUE(pop->getTabSwitchArmed());
        EXPECT_EQ(pop->getCurTableDataType(), c.kind) << "the first selection switched nothing";
        click(pop, c.tab);
        EXPECT_EQ(pop->getCurTableDataType(), c.after);
    }
}

TEST_F(InterflowPopTest, RankingButtonsShowOnTheWorldRanking) {
    Panel* pop = open(TableData_StarRank);
    // Collected once and used after each click: the five nodes stay the same and only their
    // visibility changes with the tab.
    std::vector<engine::Node*> controls = {pop->getVisitButton(), pop->getMedalButton(), pop->getPageUpButton(),
                                           pop->getPageDownButton(), pop->getPageBg()};
    for (engine::Node* one : controls)
        EXPECT_FALSE(one->isVisible());
    click(pop, 1);
    for (engine::Node* one : controls)
        EXPECT_TRUE(one->isVisible());
    click(pop, 0);
    for (engine::Node* one : controls)
        EXPECT_FALSE(one->isVisible()) << "back on the star ranking";
    EXPECT_EQ(pop->getPageLabel()->getString(), "1/1");

    Panel* feeds = open(TableData_Rank);
    EXPECT_EQ(feeds->getVisitButton(), nullptr) << "kind 0 builds no ranking buttons";
}

// With one page neither page button moves or asks the server for anything.
TEST_F(InterflowPopTest, PageButtonsWithOnePageSendNothing) {
    Panel* pop = open(TableData_StarRank);
    click(pop, 1);
    // Measured after the click on the tab, so that a request caused by the switch itself would not
    // be counted against the page buttons.
    const size_t queued = Connection::getInstance()->getQueueSize();
    // From page 1 of 1, down would lead to page 2 and up to page 0, both outside the range from 1
    // to the page count.
    pop->closeBtnCallback(pop->getPageDownButton());
    pop->closeBtnCallback(pop->getPageUpButton());
    EXPECT_EQ(pop->getCurPage(), 1);
    EXPECT_EQ(pop->getPageCount(), 1);
    EXPECT_EQ(pop->getPageLabel()->getString(), "1/1");
    EXPECT_EQ(Connection::getInstance()->getQueueSize(), queued);
}

TEST_F(InterflowPopTest, TouchesInsideAndOutside) {
    // The panel is 528 by 350 with its lower right corner at (1086, 80), so it covers x from 558
    // to 1086 and y from 80 to 430. The point (100, 500) is therefore outside, and (600, 420) is
    // just inside. Outside, the pass-through flag alone decides whether the touch is swallowed.
    struct Case {
        bool penetrate;
        Vec2 at;
        bool swallowed;
        const char* why;
    } cases[] = {
        {true, Vec2(100, 500), false, "outside a penetrating panel: passes through"},
        {false, Vec2(100, 500), true, "outside the goals pop's panel: swallowed"},
        {true, kOnThePanel, true, "inside: claimed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Panel* pop = open(TableData_StarRank, c.penetrate);
        EXPECT_EQ(tap(c.at).swallowedBy(pop->getPanel()), c.swallowed);
    }
}

TEST_F(InterflowPopTest, ClosingNamesThePanelRemove) {
    Panel* pop = open(TableData_Goals);
    // Building the panel has already left a tab entry in the list, which would stand before the
    // entry for closing.
    heard.clear();
    tapNode(pop->getCloseButton());
    advance(0.25);
    EXPECT_EQ(heard, (std::vector<std::string>{"remove"}));
    // Closing renames the panel, and this name is what lets the owner's one callback tell closing
    // from a change of tab.
    EXPECT_EQ(pop->getPanel()->getName(), "remove");
}

TEST_F(InterflowPopTest, ClosingWithoutACallbackLeavesTheShrunkenPanel) {
    Panel* pop = open(TableData_Goals, false, false);
    pop->closeCurPop();
    advance(0.25);
    // Taking the pop off its layer is left to the owner's callback. With none, the pop remains a
    // child of the layer and its panel stays shrunk to a hundredth.
    EXPECT_EQ(pop->getParent(), home.get());
    EXPECT_NEAR(pop->getPanel()->getScale(), 0.01f, 1e-6);
}

TEST_F(InterflowPopTest, AnEmptyTable) {
    Panel* pop = open(TableData_Contacts);
    EXPECT_EQ(pop->numberOfCellsInTableView(pop->getTableView()), 0);
    // The row size does not depend on there being a row: it is the panel's width of 528 by a
    // height of 105, even for index 0 of an empty table.
    EXPECT_EQ(pop->tableCellSizeForIndex(pop->getTableView(), 0), Size(528, 105));
    EXPECT_EQ(pop->getTableView()->getCellCount(), 0);
}

// A touch that begins on the panel slides an open card out when it ends; the row tap that opened it keeps it.
TEST_F(InterflowPopTest, InfoCardSlidesOutAfterAPanelTouch) {
    Panel* pop = open(TableData_Contacts);
    engine::Node* card = engine::Node::create();
    pop->getTableView()->getContainer()->addChild(card);
    // Opening the card also sets keepInfoCard. The tap that opens a card still has its own touch
    // end to come, and without the flag that end would slide the card out again at once.
    pop->openInfoCard(card, Vec2(600, 0));
    EXPECT_TRUE(pop->keepInfoCard);
    // Called by hand without a touch or an event, so onTouchEnded must not depend on either. It
    // leaves the card in place this once, and the next touch closes it.
    pop->onTouchEnded(nullptr, nullptr); // the opening row tap's own end
    advance(0.3);
    EXPECT_EQ(pop->getInfoCard(), card) << "kept through its own touch";

    tap(kOnThePanel);
    // The two waits lie on either side of the slide's end: after 0.1 s the card must still be
    // held, after 0.3 s in all it must be gone, the open flag cleared and the table taking
    // touches.
    advance(0.1);
    EXPECT_EQ(pop->getInfoCard(), card) << "still sliding";
    advance(0.2);
    EXPECT_EQ(pop->getInfoCard(), nullptr);
    EXPECT_FALSE(pop->getInfoCardOpen());
    EXPECT_TRUE(pop->getTableView()->isTouchEnabled());
}

TEST_F(InterflowPopTest, PersonCardStandsOnTheBottomEdge) {
    struct Case {
        tableDataType kind;
        // The card's place within the panel. For the contacts x is 528 * 2 / 3 = 352, and the
        // negative y puts it 98 below the panel's lower edge.
        Vec2 card;
        const char* why;
    } cases[] = {
        {TableData_StarRank, Vec2(0, -98), "ranking: at the panel's left with the stand"},
        {TableData_Contacts, Vec2(528 * 2 / 3.f, -98), "other kinds: two thirds along"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Panel* pop = open(c.kind);
        PopPersonData star;
        star.clothes = "1,2";
        star.rank = 3;
        pop->setPersonNode(star);
        engine::ClippingNode* clip = pop->getPersonNode();
        ASSERT_NE(clip, nullptr);
        EXPECT_TRUE(clip->isInverted()) << "everything but the strip below the panel";
        EXPECT_EQ(clip->getParent(), pop->getPanel());
        EXPECT_EQ(clip->getPosition(), c.card);
        ASSERT_NE(pop->getPersonFigure(), nullptr);
        EXPECT_EQ(pop->getPersonFigure()->getGender(), UserSkeletonModel::Lady);
        // A second call, even for the same star, must take the earlier figure away; otherwise two
        // would stand in the panel.
        pop->setPersonNode(star);
        EXPECT_EQ(all<AutoPeople>(pop).size(), 1u) << "a new star replaces the figure";
    }
}

TEST_F(InterflowPopTest, PlayerCardButtons) {
    struct Case {
        // Each of the last three rows hides the send button for a different reason: a gift already
        // sent to this friend, ten gifts today, or the social buttons hidden. The visit button
        // follows only the number of houses, so it stays in the last row with two houses, while
        // the medal button follows only hideSocial.
        int giftSent, giftsToday, houses, hideSocial;
        bool send, visit, medal;
        const char* why;
    } cases[] = {
        {0, 0, 1, 0, true, true, true, "a friend with an apartment"},
        {1, 0, 1, 0, false, true, true, "stamina already sent to this one"},
        {0, 10, 0, 0, false, false, true, "ten gifts today, no apartment"},
        {0, 0, 2, 1, false, true, false, "social buttons hidden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The day's count belongs to LoginDB and not to the player record, so it is set anew for
        // each row; otherwise the 10 of the third row would carry over to the fourth.
        LoginDB::getInstance()->setgiftNum(c.giftsToday);
        protodata::PlayerDataPro player;
        player.set_uid(1200);
        player.set_havegiftstamina(c.giftSent);
        for (int i = 0; i < c.houses; ++i)
            player.add_houseids(31 + i);
        Panel* pop = open(TableData_Friends);
        pop->setPlayerNode(&player, c.hideSocial);
        EXPECT_EQ(pop->getCardSendButton()->isVisible(), c.send);
        EXPECT_EQ(pop->getCardVisitButton()->isVisible(), c.visit);
        EXPECT_EQ(pop->getCardMedalButton()->isVisible(), c.medal);
        EXPECT_EQ(pop->getCardSendButton()->getParent()->getTag(), 1200) << "the holder carries the uid";
        pop->setPersonNodeNull();
        EXPECT_EQ(pop->getPersonNode(), nullptr);
    }
}

TEST_F(InterflowPopTest, TheCardsGiftAsksTheServer) {
    protodata::PlayerDataPro player;
    // The gift field is left unset and reads as 0, so this friend can still be sent stamina.
    player.set_uid(1200);
    Panel* pop = open(TableData_Friends);
    pop->setPlayerNode(&player, 0);
    // Measured once the card stands, so the one added request can only come from the button.
    const size_t queued = Connection::getInstance()->getQueueSize();
    pop->playNodeCall(pop->getCardSendButton());
    EXPECT_EQ(Connection::getInstance()->getQueueSize(), queued + 1);
}

TEST_F(InterflowPopTest, UidLookupBySide) {
    // The lists hold pointers to these records and the lookup hands the same pointers back, so the
    // records must stay alive while the panel uses them.
    protodata::PlayerDataPro npc, player, late;
    npc.set_uid(1000);
    player.set_uid(1001);
    late.set_uid(1000); // a player record numbered like a person: never found on the players' side
    Panel* pop = open(TableData_Friends);
    pop->setNPCFriendVec({&npc});
    // The late record shares uid 1000 with the npc. A lookup of 1000 must still return the npc,
    // because the uid alone decides which list is searched.
    pop->setPlayerFriendVec({&player, &late});
    struct Case {
        int uid;
        const protodata::PlayerDataPro* found;
        const char* why;
    } cases[] = {
        {1000, &npc, "up to 1000: the non-player people"},
        {1001, &player, "above 1000: the players"},
        {999, nullptr, "nobody with that uid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(pop->getPlayerDataByUid(c.uid), c.found);
    }
}

} // namespace
