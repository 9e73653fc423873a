// The rankings pop over a fake game server: the world pages kept by page number, paging, the profile panel, the
// visit and the card; the star tab over the packaged star rows (Juno 9000, Kai 12000) and the player's entry; the
// fan-grade and change-of-place rules. The wall clock stands at 2026-01-01.

#include "src/social/RankPop.h"

#include <string>
#include <vector>

#include "engine/base/Random.h"
#include "engine/base/WallClock.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/testing/TableDriver.h"
#include "engine/text/Label.h"
#include "src/app/ChangeLocationIds.h"
#include "src/app/GameManager.h"
#include "src/scenery/AutoPeople.h"
#include "src/social/BadgePop.h"
#include "src/store/IdentityDB.h"
#include "src/store/LoginDB.h"
#include "src/store/TopStarsDB.h"
#include "src/store/UserDB.h"
#include "src/task/GuideManager.h"
#include "src/ui/BaseButton.h"
#include "tests/src/social/EventsFixture.h"

namespace {

using engine::testing::findByName;
using engine::testing::labelText;
using social_test::person;

// A test opens the pop, then plays the server's part: a world page answers the rank request, and a
// user-info reply answers the profile request that follows when a row becomes selected. Tests that
// go on to page, tap or switch tabs give both replies in that order, so that no profile request is
// left open when the next step starts.
class RankPopTest : public social_test::EventsTest {
protected:
    // The request for page 1 goes out during opening, so it can be read or answered as soon as
    // this returns.
    RankPop* open() {
        RankPop* pop = RankPop::create();
        home->addChild(pop, 1001);
        runFrames(2);
        return pop;
    }
    // A world page of `rows` players numbered from `firstUid`.
    void answerPage(int page, int total, int firstUid, int rows) {
        // Uid and name share one number, so a label such as "p2004" tells which record a row
        // shows. With 0 rows the reply is an empty page and firstUid has no effect.
        protodata::RankResponse reply;
        reply.set_pagenum(page);
        reply.set_pagetotal(total);
        for (int i = 0; i < rows; ++i)
            *reply.add_rankdatas() = person(firstUid + i, "p" + std::to_string(firstUid + i));
        answer(HandlerGame::kRankCmdId, reply);
    }
    void answerPage(const protodata::RankResponse& reply) { answer(HandlerGame::kRankCmdId, reply); }
    // The user-info reply the pop waits for, empty.
    void answerProfile(const protodata::UerInfoResponse& reply = protodata::UerInfoResponse()) {
        answer(HandlerGame::kUserInfoCmdId, reply);
    }
    int rankRequests() {
        int n = 0;
        for (int id : sentIds())
            n += id == HandlerGame::kRankCmdId;
        return n;
    }
    // Reads only the rows in view, so it suits pages short enough to need no scrolling.
    std::vector<std::string> names(RankPop* pop) {
        std::vector<std::string> out;
        engine::testing::TableDriver table(*this, pop->getTableView());
        for (ssize_t i : table.visibleIndexes())
            out.push_back(labelText(findByName<engine::Label>(table.cell(i), "name")));
        return out;
    }
    // Walks the cell by child tags 0, 2 and 3, and so depends on how the pop builds a row. A row
    // the table has not built gives an empty text instead of a crash.
    std::string placeOfRow(RankPop* pop, ssize_t row) {
        engine::Node* cell = pop->getTableView()->cellAtIndex(row);
        return cell ? labelText(cell->getChildByTag(0)->getChildByTag(2)->getChildByTag<engine::Label>(3)) : "";
    }
    void useRules() {
        std::vector<protodata::FansLevelRuleDataPro> records;
        // The numbers act as upper limits: 7000 lies above B's 1000 and within SS's 10000, so it
        // grades SS. 30000 is past every limit and falls to Z, the entry with 0.
        const std::vector<std::pair<const char*, int>> rules = {{"F", 100}, {"B", 1000}, {"SS", 10000}, {"Z", 0}};
        int id = 0;
        for (const auto& rule : rules) {
            protodata::FansLevelRuleDataPro record;
            record.set_id(++id);
            record.set_rule(rule.first);
            record.set_fansdata(rule.second);
            records.push_back(record);
        }
        // Addresses are taken in a second loop, once all records are in place: a push_back can
        // move the vector's elements and would leave earlier pointers dangling.
        std::vector<protodata::FansLevelRuleDataPro*> list;
        for (protodata::FansLevelRuleDataPro& record : records)
            list.push_back(&record);
        LoginDB::getInstance()->setlevelRuleDataVec(list);
    }
};

TEST_F(RankPopTest, FanGradeAndChangeOfPlaceRules) {
    struct Grade {
        const char* grade;
        const char* lower;
        const char* reason;
    };
    // "SS" and "SSS" guard against matching on a first letter or a part of the text. A text that
    // is no known grade, the empty one included, comes back as it was.
    const std::vector<Grade> grades = {{"A", "a", "a known grade"},           {"SSS", "sss", "the longest one"},
                                       {"SS", "ss", "whole-text comparison"}, {"Z", "Z", "unknown: unchanged"},
                                       {"ss", "ss", "already lower"},         {"", "", "empty"}};
    for (const Grade& g : grades) {
        SCOPED_TRACE(g.reason);
        EXPECT_EQ(RankPop::fansLvToLower(g.grade), g.lower);
    }
    // The image name is built from the grade found in these rules, so they must be set before
    // fansGradeImage is called.
    useRules();
    EXPECT_EQ(RankPop::fansGradeImage(7000), "rank_ss.png");
    EXPECT_EQ(RankPop::fansGradeImage(30000), "rank_Z.png") << "an unknown grade keeps its case";

    struct Change {
        int preRank;
        const char* image;
        const char* text;
    };
    // Zero counts as a rise for the image but gets no plus sign; a negative number brings its own
    // minus.
    for (const Change& c :
         std::vector<Change>{{3, "rank_up.png", "+3"}, {0, "rank_up.png", "0"}, {-2, "rank_down.png", "-2"}}) {
        SCOPED_TRACE(c.preRank);
        EXPECT_EQ(RankPop::changeOfPlace(c.preRank).image, c.image);
        EXPECT_EQ(RankPop::changeOfPlace(c.preRank).text, c.text);
    }
}

TEST_F(RankPopTest, OpensOnTheWorldTabAndAsksForTheFirstPage) {
    RankPop* pop = open();
    // Nothing has been tapped yet, so the pop must have sent this by itself.
    const auto request = lastSent<protodata::RankRequest>(HandlerGame::kRankCmdId);
    EXPECT_EQ(request.pagenum(), 1);
    EXPECT_EQ(request.isarea(), 0);
    EXPECT_EQ(labelText(pop->getPageLabel()), "0/0");
    EXPECT_TRUE(pop->getEmptyLabel()->isVisible());
    EXPECT_FALSE(pop->getVisitButton()->isVisible());
    EXPECT_FALSE(pop->getMedalsButton()->isVisible());

    answerPage(1, 2, 2001, 3);
    EXPECT_EQ(labelText(pop->getPageLabel()), "1/2");
    EXPECT_FALSE(pop->getEmptyLabel()->isVisible());
    EXPECT_EQ(names(pop), (std::vector<std::string>{"p2001", "p2002", "p2003"}));
    // Taking the page selects its first row and asks for that player's profile. No user-info reply
    // is given in this test, so the name and level below come from the rank record alone.
    EXPECT_EQ(lastSent<protodata::UserInfoRequest>(HandlerGame::kUserInfoCmdId).uid(), 2001);
    EXPECT_EQ(labelText(pop->getNameLabel()), "p2001");
    EXPECT_EQ(labelText(pop->getLevelLabel()), "LV. 0");
    EXPECT_TRUE(pop->getFigure()->isVisible());
    // Must stop the test when it fails, since back() on an empty list is undefined.
    ASSERT_FALSE(GuideManager::getInstance()->getOpenedSteps().empty());
    EXPECT_EQ(GuideManager::getInstance()->getOpenedSteps().back().step, 42);
    EXPECT_EQ(GuideManager::getInstance()->getOpenedSteps().back().parent, pop);
}

TEST_F(RankPopTest, AnEmptyWorldRankingShowsText104) {
    RankPop* pop = open();
    // A page number of 1 with a total of 0 still leaves the current page at 0: a ranking without
    // pages has no first page.
    answerPage(1, 0, 0, 0);
    EXPECT_TRUE(pop->getEmptyLabel()->isVisible());
    EXPECT_EQ(pop->getCurPage(), 0);
    EXPECT_FALSE(pop->getVisitButton()->isVisible());
    EXPECT_FALSE(pop->getFigure()->isVisible());
}

// Pages are fetched once; going back reads from memory; the ends of the ranking do nothing.
TEST_F(RankPopTest, PagingFetchesEachPageOnce) {
    RankPop* pop = open();
    answerPage(1, 2, 2001, 3);
    answerProfile();
    // Page button 1 goes up and 2 goes down. At either end the tap must leave the current page
    // alone and send nothing, which the request counts below confirm.
    tapNode(pop->getPageButton(1));
    EXPECT_EQ(pop->getCurPage(), 1) << "page up on page 1";
    tapNode(pop->getPageButton(2));
    // One request from opening and one from this tap; the refused page up added none.
    EXPECT_EQ(rankRequests(), 2);
    EXPECT_EQ(lastSent<protodata::RankRequest>(HandlerGame::kRankCmdId).pagenum(), 2);
    EXPECT_EQ(labelText(pop->getPageLabel()), "1/2") << "the old numbers while the page is out";
    answerPage(2, 2, 2004, 2);
    answerProfile();
    EXPECT_EQ(labelText(pop->getPageLabel()), "2/2");
    EXPECT_EQ(names(pop), (std::vector<std::string>{"p2004", "p2005"}));
    // Places run on across pages: three rows on page 1, then the first row here, gives 3 + 1 = 4.
    EXPECT_EQ(placeOfRow(pop, 0), "4") << "after the three rows of page 1";
    tapNode(pop->getPageButton(2));
    EXPECT_EQ(pop->getCurPage(), 2) << "page down on the last page";
    // Goes back to page 1 and down again with both pages held. Each move still asks for a profile,
    // hence the replies in between, but the rank count stays at 2.
    tapNode(pop->getPageButton(1));
    answerProfile();
    tapNode(pop->getPageButton(2));
    answerProfile();
    EXPECT_EQ(pop->getCurPage(), 2);
    EXPECT_EQ(rankRequests(), 2) << "held pages are not asked for again";
}

// A repeated page is not taken again, a page of no number is dropped, and a page asked for and not yet held shows
// no rows.
TEST_F(RankPopTest, PagesAreKeptByTheirNumber) {
    RankPop* pop = open();
    answerPage(1, 3, 2001, 2);
    answerProfile();
    tapNode(pop->getPageButton(2)); // page 2 goes out
    // The stray player has a uid found nowhere else, so a second copy of page 1 would show as a
    // third entry in the world list, or as 1 row instead of 2 if it replaced the first.
    protodata::RankResponse again;
    again.set_pagenum(1);
    again.set_pagetotal(3);
    *again.add_rankdatas() = person(9999, "stray");
    answerPage(again); // the answer to page 2 repeats page 1
    EXPECT_EQ(pop->getWorldList().size(), 2u);
    EXPECT_EQ(pop->getPageRowCount(1), 2);
    // The pop stands on page 2 although it holds no rows for it. Current page and held pages are
    // separate, so code that reads the rows of the current page must cope with none.
    EXPECT_EQ(pop->getCurPage(), 2);
    EXPECT_EQ(pop->getPageRowCount(2), 0);

    // A refresh must clear what page 1 left on screen: rows, figure and visit button would
    // otherwise belong to a page no longer shown.
    pop->onChangeTypeBtnClick(pop->getWorldTab()); // a refresh while page 2 is missing
    EXPECT_EQ(pop->getTableView()->getCellCount(), 0);
    EXPECT_FALSE(pop->getFigure()->isVisible());
    EXPECT_FALSE(pop->getVisitButton()->isVisible());

    protodata::RankResponse none;
    // Page numbers start at 1, so a reply numbered 0 has no place in the list and its row must not
    // be added.
    none.set_pagenum(0);
    *none.add_rankdatas() = person(8888, "nowhere");
    // Handed straight to the pop's handler instead of through the fake server, as is page 3 below.
    pop->onRankResp(&none);
    EXPECT_EQ(pop->getWorldList().size(), 2u);

    protodata::RankResponse third;
    third.set_pagenum(3);
    third.set_pagetotal(3);
    *third.add_rankdatas() = person(3001, "third");
    // Page 3 arrives while page 2 is still missing, so pages may be filled with gaps, and the pop
    // moves to the one that came.
    pop->onRankResp(&third);
    EXPECT_EQ(pop->getCurPage(), 3);
    EXPECT_EQ(names(pop), std::vector<std::string>{"third"});
    // Two rows on page 1, none for page 2, then this one: 2 + 0 + 1 = 3.
    EXPECT_EQ(placeOfRow(pop, 0), "3") << "page 2 counts as no rows";
}

TEST_F(RankPopTest, RowMedalsShowTheFirstFourKnownOnes) {
    RankPop* pop = open();
    protodata::RankResponse page;
    page.set_pagenum(1);
    page.set_pagetotal(1);
    protodata::PlayerDataPro record = person(2001, "medals");
    // The first four ids claim the slots: 3, 777, 5 and 6. The unknown 777 uses up the second slot
    // without a picture, so 7 does not move up into it and stays out along with 8.
    for (int id : {3, 777, 5, 6, 7, 8})
        record.add_medals(id);
    *page.add_rankdatas() = record;
    answerPage(page);
    engine::Node* cell = pop->getTableView()->cellAtIndex(0);
    ASSERT_NE(cell, nullptr);
    EXPECT_NE(findByName(cell, "medal_3.png"), nullptr);
    EXPECT_NE(findByName(cell, "medal_5.png"), nullptr);
    EXPECT_NE(findByName(cell, "medal_6.png"), nullptr);
    EXPECT_EQ(findByName(cell, "medal_7.png"), nullptr) << "the fifth medal";
    EXPECT_EQ(findByName(cell, "medal_777.png"), nullptr) << "an unknown id leaves its slot empty";
}

TEST_F(RankPopTest, TheVisitPicksOneHouseAtRandom) {
    RankPop* pop = open();
    protodata::RankResponse page;
    page.set_pagenum(1);
    page.set_pagetotal(1);
    *page.add_rankdatas() = person(2001, "homeless");
    protodata::PlayerDataPro owner = person(2002, "owner");
    for (int id : {31, 32, 33})
        owner.add_houseids(id);
    *page.add_rankdatas() = owner;
    answerPage(page);
    answerProfile();
    EXPECT_FALSE(pop->getVisitButton()->isVisible()) << "no house ids";
    EXPECT_TRUE(pop->getMedalsButton()->isVisible());
    // The handler is called directly because the button is hidden. It must itself refuse a player
    // without houses, since picking one of none would mean a remainder by zero.
    pop->onSeeHouseAndMedal(pop->getVisitButton());
    EXPECT_EQ(GameManager::getInstance()->getrecordChangeLocation(), nullptr);

    engine::testing::TableDriver table(*this, pop->getTableView());
    table.tapCell(1);
    answerProfile();
    EXPECT_TRUE(pop->getVisitButton()->isVisible());
    EXPECT_EQ(pop->getSelectedUid(), "2002");
    // The scripted number gives 4 mod 3 = 1, the second of 31, 32 and 33, so house 32. It is set
    // right before the tap, so no earlier random draw can use it up.
    engine::Random::scriptLrand48({4}); // 4 mod 3
    tapNode(pop->getVisitButton());
    ChangeLocationIds* change = GameManager::getInstance()->getrecordChangeLocation();
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->toLocationId, 32);
    EXPECT_EQ(change->changeType, 3);
    EXPECT_EQ(change->pointerType, 4);
    EXPECT_EQ(change->visitUid, 2002);
}

TEST_F(RankPopTest, TheMedalsButtonOpensThePlayersCard) {
    RankPop* pop = open();
    answerPage(1, 1, 2001, 2);
    answerProfile();
    // Selects the second row, since the first is selected by default: uid 2002 on the card then
    // proves that it follows the selection.
    engine::testing::TableDriver(*this, pop->getTableView()).tapCell(1);
    answerProfile();
    tapNode(pop->getMedalsButton());
    runFrames(2);
    BadgePop* card = engine::testing::findFirst<BadgePop>();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->getType(), BadgePopType_Other);
    EXPECT_EQ(card->getUidText(), "2002");
}

TEST_F(RankPopTest, ProfileReplies) {
    RankPop* pop = open();
    // All cases run on one pop, one after another, so each also checks that a reply replaces the
    // texts of the one before. An expected birth text is the age part given here, followed by the
    // horoscope's name unless the horoscope is 0.
    struct Case {
        int year;
        int horoscope;
        int province;
        int city;
        const char* birth;
        const char* reason;
    };
    // Taken from the packaged data instead of being written out here. An empty name would make the
    // cases with and without a horoscope look alike, hence the check that follows.
    const std::string aries = IdentityDB::getInstance()->getHoroscopeDataByID(1).name;
    ASSERT_FALSE(aries.empty());
    // With the clock in 2026, the year 2000 gives 2026 - 2000 = 26. A year missing from the
    // options shows no age at all, not 57 for 1969.
    const std::vector<Case> cases = {
        {2000, 1, 11, 1101, "26 ", "age, a space, the horoscope"},
        {2000, 0, 0, 1101, "26 ", "horoscope 0: the age and the space"},
        {0, 1, 0, 0, "", "year 0: the horoscope only"},
        {1969, 0, 0, 0, "", "a year the options lack"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        protodata::UerInfoResponse reply;
        reply.set_year(c.year);
        reply.set_horoscope(c.horoscope);
        reply.set_province(c.province);
        reply.set_city(c.city);
        reply.set_sign("hi there");
        pop->onUerInfoResp(&reply);
        EXPECT_EQ(labelText(pop->getBirthLabel()), std::string(c.birth) + (c.horoscope ? aries : ""));
        EXPECT_EQ(labelText(pop->getPlaceLabel()), BadgePop::placeText(c.province, c.city));
        if (c.province == 0) {
            EXPECT_EQ(labelText(pop->getPlaceLabel()), "") << "province 0: no place, whatever the city";
        }
    }
    // Moves the clock so that the age is 2015 - 2015 = 0. This keeps two zeros apart: an age of 0
    // is shown, while a year of 0 means no age.
    engine::WallClock::setFixed(1420070400000LL); // 2015-01-01
    protodata::UerInfoResponse born;
    born.set_year(2015);
    pop->onUerInfoResp(&born);
    EXPECT_EQ(labelText(pop->getBirthLabel()), "0 ") << "born this year";
}

TEST_F(RankPopTest, TheStarTab) {
    UserDB::getInstance()->getUserData()->setname("Me");
    RankPop* pop = open();
    answerPage(1, 1, 2001, 2);
    answerProfile();
    // Brings up the profile panel first, so that the star tab has something to switch away from.
    tapNode(pop->getDataTab(1));
    EXPECT_TRUE(pop->getProfilePanel()->isVisible());

    tapNode(pop->getStarTab());
    EXPECT_EQ(pop->getRankType(), RankPop::Rank_Stars);
    EXPECT_FALSE(pop->getProfilePanel()->isVisible()) << "the figure panel comes up";
    EXPECT_TRUE(pop->getFigurePanel()->isVisible());
    EXPECT_FALSE(pop->getVisitButton()->isVisible());
    EXPECT_FALSE(pop->getMedalsButton()->isVisible());
    EXPECT_FALSE(pop->getPageNode()->isVisible());
    // Read from the store after the tab is shown and compared with the table, so the test does not
    // depend on how many star rows are packaged; only the minimum of three is fixed.
    const size_t stars = TopStarsDB::getInstance()->getTopstarsData().size();
    EXPECT_EQ(pop->getTableView()->getCellCount(), static_cast<ssize_t>(stars));
    EXPECT_GE(stars, 3u) << "two star rows and the player";
    tapNode(pop->getDataTab(1));
    EXPECT_FALSE(pop->getProfilePanel()->isVisible()) << "data tab A does nothing on the star tab";

    engine::testing::TableDriver table(*this, pop->getTableView());
    table.tapCell(1);
    EXPECT_EQ(pop->getSelectedStar(), 1);
    // The selected row is drawn in full and the others at 178 of 255, about 70 percent. Both rows
    // are checked, because a selection has to dim the old row as well as light the new one.
    EXPECT_EQ(table.cell(1)->getChildByTag(0)->getChildByTag(0)->getOpacity(), 255);
    EXPECT_EQ(table.cell(0)->getChildByTag(0)->getChildByTag(0)->getOpacity(), 178);

    tapNode(pop->getWorldTab());
    answerProfile();
    EXPECT_EQ(pop->getRankType(), RankPop::Rank_World);
    // Coming back does not restore the profile panel opened at the start: the star tab changed the
    // data tab to the figure, and that change stays.
    EXPECT_FALSE(pop->getProfilePanel()->isVisible()) << "the world tab keeps the data tab shown";
    // Counted after the previous profile was answered, so the one extra request can only come from
    // tapping the tab again. As page 1 is held, that tap asks for no rank page.
    const size_t asked = sentIds().size();
    tapNode(pop->getWorldTab());
    EXPECT_EQ(sentIds().size(), asked + 1) << "the shown tab again asks for the first row's profile";
    EXPECT_EQ(pop->getSelectedStar(), 1) << "kept across tabs";
}

TEST_F(RankPopTest, TheCloseButtonShrinksThePopAway) {
    RankPop* pop = open();
    answerPage(1, 1, 2001, 1);
    answerProfile();
    tapNode(pop->getCloseButton());
    // The pop leaves the scene only once its shrinking is over, so the time must run on before the
    // search.
    advance(0.5);
    EXPECT_EQ(engine::testing::findFirst<RankPop>(), nullptr);
}

} // namespace
