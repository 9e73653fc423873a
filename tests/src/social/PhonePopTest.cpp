// The phone book over the friend store: contacts and friends paged by 12, the filter, calls, stamina gifts (the
// reply marks the friend the gift went to) and visits (never to a friend without an apartment).

#include "src/social/PhonePop.h"

#include <string>
#include <vector>

#include "engine/base/Random.h"
#include "engine/testing/TableDriver.h"
#include "engine/text/Label.h"
#include "src/app/ChangeLocationIds.h"
#include "src/app/GameManager.h"
#include "src/scenery/AutoPeople.h"
#include "src/store/FriendDB.h"
#include "src/store/LoginDB.h"
#include "src/store/TextDB.h"
#include "src/store/UserDB.h"
#include "src/task/TemporaryTaskManager.h"
#include "src/ui/BaseButton.h"
#include "tests/src/social/EventsFixture.h"

namespace {

using engine::testing::findByName;
using engine::testing::labelText;
using social_test::person;

// tapNode is made public because expectCall(), a free function, taps through a pointer to the
// fixture.
class PhonePopTest : public social_test::EventsTest {
public:
    using EventsTest::tapNode;

protected:
    void SetUp() override {
        EventsTest::SetUp();
        // The player's place, which the call tests expect back both in the job text and as the
        // location to enter.
        UserDB::getInstance()->getUserData()->setcur_location(131);
    }
    // `count` player friends from uid 2000 (every third without an apartment) and two contacts of kinds 1 and 2.
    void makeFriends(int count, int friendType = 0) {
        std::vector<protodata::PlayerDataPro> players;
        for (int i = 0; i < count; ++i) {
            protodata::PlayerDataPro record = person(2000 + i, "f" + std::to_string(i), friendType);
            // Friends 0, 3, 6 and so on get no apartment; friend 1 gets 41 and friend 2 gets 42.
            if (i % 3 != 0)
                record.add_houseids(40 + i);
            players.push_back(record);
        }
        // The pointers are taken in a second loop, once the vector is full: a push_back that grows
        // it would move the records and leave earlier pointers dangling.
        std::vector<const protodata::PlayerDataPro*> list;
        for (const protodata::PlayerDataPro& record : players)
            list.push_back(&record);
        FriendDB::getInstance()->setPlayerFriendDataProVec(list);
        // The contacts keep their kinds 1 and 2 whatever friendType is, which applies to the
        // player friends alone.
        const protodata::PlayerDataPro ada = person(7, "Ada", 1);
        const protodata::PlayerDataPro ben = person(8, "Ben", 2);
        FriendDB::getInstance()->setNpcFriendDataProVec({&ada, &ben});
    }
    // The tests fill the friend store before they call this. The popup gets its home scene before
    // it is added to it, and two frames run so that it is ready for taps.
    PhonePop* open(int friendType) {
        PhonePop* pop = PhonePop::create(friendType);
        pop->setHomeScene(home);
        home->addChild(pop, 1001);
        runFrames(2);
        return pop;
    }
    // The popup opens on the contacts, so tests about player friends switch to tab 2 first. Tab 1
    // leads back.
    void showFriends(PhonePop* pop) { tapNode(pop->getListTab(2)); }
    // The reply names no friend, just success and a gift number, so the popup itself has to know
    // whom the gift went to.
    void answerGift(int success, int giftNum = 2) {
        protodata::GiftStaminaResponse reply;
        reply.set_issuccess(success);
        reply.set_giftnum(giftNum);
        answer(HandlerGame::kGiftStaminaCmdId, reply);
    }
    bool shown(engine::Node* node) { return engine::testing::isEffectivelyVisible(node); }
};

TEST_F(PhonePopTest, NoPlayerFriends) {
    makeFriends(0);
    PhonePop* pop = open(0);
    // Without friends both the page and the page count are 0, not 1 of 1.
    EXPECT_EQ(pop->getCurPage(), 0);
    EXPECT_EQ(pop->getPageCount(), 0);
    EXPECT_EQ(pop->getTableView()->getCellCount(), 2) << "the contacts";
    showFriends(pop);
    EXPECT_EQ(pop->getShownList(), PhonePop::List_Friends);
    EXPECT_EQ(pop->getTableView()->getCellCount(), 0);
    for (BaseButton* button : {pop->getSendVitButton(), pop->getVisitButton(), pop->getMedalsButton()})
        EXPECT_FALSE(button->isVisible());
    EXPECT_FALSE(pop->getPageNode()->isVisible());
    EXPECT_FALSE(pop->getFigure()->isVisible());
    // The buttons are hidden and can't be tapped, so the handlers are called directly to show that
    // they cope with no friend being selected.
    pop->onSendVitBtnClick(pop->getSendVitButton());
    pop->onSeeHouseAndMedal(pop->getVisitButton());
    EXPECT_TRUE(sentIds().empty()) << "nothing to gift or visit";
}

// 25 friends at 12 a page give 12, 12 and 1.
TEST_F(PhonePopTest, TwentyFiveFriendsMakeThreePages) {
    makeFriends(25);
    PhonePop* pop = open(0);
    showFriends(pop);
    EXPECT_EQ(labelText(pop->getPageLabel()), "1/3");
    EXPECT_EQ(pop->getTableView()->getCellCount(), 12);
    tapNode(pop->getPageButton(2));
    EXPECT_EQ(pop->getTableView()->getCellCount(), 12);
    tapNode(pop->getPageButton(2));
    EXPECT_EQ(labelText(pop->getPageLabel()), "3/3");
    EXPECT_EQ(pop->getTableView()->getCellCount(), 1);
    tapNode(pop->getPageButton(2));
    EXPECT_EQ(pop->getCurPage(), 3) << "no page after the last";
    engine::testing::TableDriver table(*this, pop->getTableView());
    // Row 0 of page 3 is friend (3 - 1) * 12 + 0 = 24, the last one.
    EXPECT_EQ(labelText(findByName<engine::Label>(table.cell(0), "name")), "f24");
    tapNode(pop->getListTab(1));
    EXPECT_EQ(pop->getCurPage(), 3) << "the page stays across tabs";
    EXPECT_EQ(pop->getTableView()->getCellCount(), 2) << "contacts are not paged";
}

TEST_F(PhonePopTest, TheFilterChoosesByKindAndShowsTheCall) {
    // All three player friends are of kind 1, like Ada; Ben is the only one of kind 2.
    makeFriends(3, 1);
    struct Case {
        int friendType;
        size_t contacts;
        size_t friends;
        bool call;
        const char* reason;
    };
    // Kind 1 finds Ada and the three friends, kind 2 just Ben. The call button needs both a filter
    // other than 0 and at least one person who matches, which is why kind 4 has none.
    const std::vector<Case> cases = {
        {0, 2, 3, false, "no filter: everyone, no call button"},
        {1, 1, 3, true, "kind 1"},
        {6, 1, 3, true, "6 filters as 1"},
        {2, 1, 0, true, "kind 2: Ben only"},
        {4, 0, 0, false, "nobody of kind 4: nothing to call"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        PhonePop* pop = open(c.friendType);
        EXPECT_EQ(pop->getContacts().size(), c.contacts);
        EXPECT_EQ(pop->getFriends().size(), c.friends);
        EXPECT_EQ(pop->getCallButton()->isVisible(), c.call);
        // Stays hidden in every case, though friends 1 and 2 have apartments.
        EXPECT_FALSE(pop->getVisitButton()->isVisible());
        // Takes the popup away so that the next case opens alone.
        pop->removeFromParent();
    }
}

// A call records the job at the player's place, then enters that place again with the pointer type it holds.
void expectCall(PhonePopTest* test, PhonePop* pop, const std::string& job) {
    // Set before the tap, because the call takes over the pointer type held at that moment; the
    // last check expects the same 2.
    GameManager::getInstance()->setpointerTaskType(2);
    test->tapNode(pop->getCallButton());
    EXPECT_EQ(TemporaryTaskManager::getInstance()->getTemporaryTaskData(), job);
    ChangeLocationIds* change = GameManager::getInstance()->getrecordChangeLocation();
    // Leaves this function on null, before the lines below would read through the pointer.
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->changeType, 2);
    EXPECT_EQ(change->toLocationId, 131);
    EXPECT_EQ(change->pointerType, 2);
}

TEST_F(PhonePopTest, AKindOneCallIsADate) {
    makeFriends(1, 1);
    // The job text begins with the place, 131, and the uid of the person called: 7 is Ada, the
    // first contact.
    expectCall(this, open(1), "131_7_1_1_0_0");
}

TEST_F(PhonePopTest, AKindSixCallIsAPlainCall) {
    makeFriends(1, 1);
    // Kind 6 filters as 1, so Ada is called again, but the third and fourth fields are 0 instead
    // of 1.
    expectCall(this, open(6), "131_7_0_0_0_0");
}

TEST_F(PhonePopTest, ACallWithoutAPersonSaysSo) {
    // Uid 0 stands for no person, yet the record is of kind 1 and passes the filter. The call
    // button therefore shows, and it is the call itself that has to refuse.
    const protodata::PlayerDataPro nobody = person(0, "nobody", 1);
    FriendDB::getInstance()->setNpcFriendDataProVec({&nobody});
    PhonePop* pop = open(1);
    tapNode(pop->getCallButton());
    EXPECT_NE(bubble(PhonePop::kNoCallText), nullptr);
    EXPECT_EQ(GameManager::getInstance()->getrecordChangeLocation(), nullptr);
}

// The row counts within the page, so row 3 of page 2 is friend (2 - 1) * 12 + 3 = 15, with uid
// 2000 + 15. Using the row alone would send the gift to friend 3.
TEST_F(PhonePopTest, AGiftOnPageTwoGoesToTwelvePlusTheRow) {
    makeFriends(25);
    PhonePop* pop = open(0);
    showFriends(pop);
    tapNode(pop->getPageButton(2));
    engine::testing::TableDriver table(*this, pop->getTableView());
    table.tapCell(3);
    EXPECT_EQ(pop->selectedFriendIndex(), 15);
    ASSERT_TRUE(pop->getSendVitButton()->isVisible());
    tapNode(pop->getSendVitButton());
    EXPECT_EQ(lastSent<protodata::GiftStaminaRequest>(HandlerGame::kGiftStaminaCmdId).uid(), 2015);
    answerGift(1, 2);
    // The mark has to reach the popup's list and the store alike.
    EXPECT_EQ(pop->getFriends()[15]->havegiftstamina(), 1);
    EXPECT_EQ(FriendDB::getInstance()->getPlayerFriendDataProVec()[15]->havegiftstamina(), 1) << "the store's record";
    EXPECT_FALSE(pop->getSendVitButton()->isVisible());
    EXPECT_EQ(LoginDB::getInstance()->getgiftNum(), 2);
    EXPECT_NE(bubble(TextDB::getInstance()->getStringById(PhonePop::kGiftDoneText)), nullptr);
    // The gift button follows the selected friend: it returns for 14, who has had no gift, and
    // goes again for 15.
    table.tapCell(2);
    EXPECT_EQ(pop->selectedFriendIndex(), 14);
    EXPECT_TRUE(pop->getSendVitButton()->isVisible());
    table.tapCell(3);
    EXPECT_FALSE(pop->getSendVitButton()->isVisible()) << "the gifted friend reselected";
}

// The reply marks the friend the gift was sent to, not the one selected when it arrives.
TEST_F(PhonePopTest, AGiftReplyAfterTheSelectionMoved) {
    makeFriends(5);
    PhonePop* pop = open(0);
    showFriends(pop);
    engine::testing::TableDriver table(*this, pop->getTableView());
    table.tapCell(1);
    tapNode(pop->getSendVitButton());
    // The wait layer takes taps while the gift is out: the selection moves from code here.
    pop->tableCellTouched(pop->getTableView(), table.cell(2));
    // Friend 2 is selected by now, but the gift went to friend 1, so a popup that marked the
    // current selection would fail here.
    answerGift(1);
    EXPECT_EQ(pop->getFriends()[1]->havegiftstamina(), 1);
    EXPECT_EQ(pop->getFriends()[2]->havegiftstamina(), 0);
    EXPECT_TRUE(pop->getSendVitButton()->isVisible()) << "friend 2 can still get one";
}

// No row is tapped: friend 0 is selected once the tab is shown. After a refusal the friend stays
// unmarked and the button stays, so the gift can be tried again.
TEST_F(PhonePopTest, AFailedGiftChangesNothing) {
    makeFriends(2);
    PhonePop* pop = open(0);
    showFriends(pop);
    tapNode(pop->getSendVitButton());
    answerGift(0);
    EXPECT_EQ(pop->getFriends()[0]->havegiftstamina(), 0);
    EXPECT_TRUE(pop->getSendVitButton()->isVisible());
}

// Friend 0 has no apartment: no visit button, and a visit from code does nothing; friend 1 has one.
TEST_F(PhonePopTest, VisitsGoOnlyToFriendsWithAnApartment) {
    makeFriends(2);
    PhonePop* pop = open(0);
    showFriends(pop);
    EXPECT_FALSE(pop->getVisitButton()->isVisible());
    EXPECT_TRUE(pop->getMedalsButton()->isVisible());
    // Called directly, because the hidden button can't be tapped; no change of place may be
    // recorded.
    pop->onSeeHouseAndMedal(pop->getVisitButton());
    EXPECT_EQ(GameManager::getInstance()->getrecordChangeLocation(), nullptr);

    engine::testing::TableDriver table(*this, pop->getTableView());
    table.tapCell(1);
    ASSERT_TRUE(pop->getVisitButton()->isVisible());
    tapNode(pop->getVisitButton());
    ChangeLocationIds* change = GameManager::getInstance()->getrecordChangeLocation();
    ASSERT_NE(change, nullptr);
    // Friend 1's apartment is 40 + 1 = 41. A visit uses change type 3, where a call uses 2, and
    // also carries the friend's uid.
    EXPECT_EQ(change->toLocationId, 41);
    EXPECT_EQ(change->changeType, 3);
    EXPECT_EQ(change->visitUid, 2001);
}

// The tab is not switched, so row 0 is Ada and row 1 is Ben. Neither record has a rank set, hence
// "#0".
TEST_F(PhonePopTest, RowsShowRankGradeAndFavour) {
    makeFriends(1);
    PhonePop* pop = open(0);
    engine::testing::TableDriver table(*this, pop->getTableView());
    EXPECT_EQ(labelText(findByName<engine::Label>(table.cell(0), "rank")), "#0");
    EXPECT_NE(findByName(table.cell(0), "rank_f.png"), nullptr) << "grade F without fan rules";
    EXPECT_NE(findByName(table.cell(0), "level"), nullptr);
    // The two rows differ in opacity: full for the first, 178 of 255 or about 70 percent for the
    // second.
    EXPECT_EQ(table.cell(0)->getChildByTag(0)->getChildByTag(0)->getOpacity(), 255);
    EXPECT_EQ(table.cell(1)->getChildByTag(0)->getChildByTag(0)->getOpacity(), 178);
}

} // namespace
