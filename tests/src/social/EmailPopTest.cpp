// The mail box over a fake game server: sorting into tabs, the reward strings and gift icons, one mail and a whole
// tab taken, and which list a reply to one mail changes.

#include "src/social/EmailPop.h"

#include <string>
#include <vector>

#include "engine/gfx/Sprite.h"
#include "engine/testing/TableDriver.h"
#include "engine/text/Label.h"
#include "src/app/GameManager.h"
#include "src/store/TextDB.h"
#include "src/store/UserDB.h"
#include "src/ui/BaseButton.h"
#include "tests/src/social/EventsFixture.h"

namespace {

using engine::testing::findAllIf;
using engine::testing::findByName;
using engine::testing::isEffectivelyVisible;

// Fields not set here keep their protobuf defaults. The content is built from the id so that a row
// can be told apart by its text. The empty default reward string matters for type 3, whose tab
// depends on whether a reward string is present.
protodata::MailDataPro mail(int id, int type, const std::string& rewardStr = "") {
    protodata::MailDataPro out;
    out.set_mailid(id);
    out.set_mailtype(type);
    out.set_content("mail " + std::to_string(id));
    out.set_rewardstr(rewardStr);
    return out;
}

class EmailPopTest : public social_test::EventsTest {
protected:
    // A mail box on the home scene that got `mails` as its list.
    EmailPop* open(const std::vector<protodata::MailDataPro>& mails) {
        // The home scene is handed over before the box is shown. The reply is given only after
        // that, because by then the box has sent its own request for the mails, which the
        // empty-list test checks.
        EmailPop* box = EmailPop::create();
        box->setHomeScene(home);
        box->show(home, PopAction_Scale);
        protodata::MailsResponse reply;
        for (const protodata::MailDataPro& m : mails)
            *reply.add_mails() = m;
        answer(HandlerGame::kMailsCmdId, reply);
        // Half a second passes before the box is handed back, so a test starts with the list in
        // place and the opening action given time to run.
        advance(0.5);
        return box;
    }
    // The ids come out in list order, so comparing them checks the order within a tab as well as
    // its contents.
    std::vector<int> ids(const EmailPop* box, int tab) {
        std::vector<int> out;
        for (const protodata::MailDataPro& m : box->getMails(tab))
            out.push_back(m.mailid());
        return out;
    }
    // The reply names only the mail, not its type or tab, so the box has to work out from the id
    // which list to change. A batch is answered the same way, with its constant in place of a mail
    // id.
    void answerGift(int mailId) {
        protodata::MailGiftResponse reply;
        reply.set_mailid(mailId);
        answer(HandlerGame::kMailGiftCmdId, reply);
    }
    // Expected texts are read from the text store, so a change of wording does not break a test.
    std::string text(int id) { return TextDB::getInstance()->getStringById(id); }
};

// The reward string's five fields, as a table.
TEST_F(EmailPopTest, RewardStrings) {
    // A Reward is written as kind, id, count. Counted kinds have id 0, as in 120 money; clothes
    // and furniture carry their id and a count of 1.
    struct Case {
        const char* reason;
        std::string rewardStr;
        std::vector<Reward> rewards;
    };
    // The fields are money, premium currency, stamina, clothes and furniture, in that order; the
    // last two are lists split by semicolons. In "0,,5" the empty field drops out and leaves "0"
    // and "5", so the 5 is read in second place as premium currency and not as stamina.
    const std::vector<Case> cases = {
        {"the example: money, premium currency, two clothes",
         "120,5,0,1201;1202,null",
         {{RewardKind_Money, 0, 120},
          {RewardKind_KValue, 0, 5},
          {RewardKind_Clothes, 1201, 1},
          {RewardKind_Clothes, 1202, 1}}},
        {"stamina 50 alone", "0,0,50,null,null", {{RewardKind_Stamina, 0, 50}}},
        {"two furniture ids", "0,0,0,0,301;302", {{RewardKind_Furniture, 301, 1}, {RewardKind_Furniture, 302, 1}}},
        {"\"null\" and \"0\" both mean none", "0,0,0,null,0", {}},
        {"the string may end after any field", "30", {{RewardKind_Money, 0, 30}}},
        {"text that is no number reads as 0", "abc,7", {{RewardKind_KValue, 0, 7}}},
        {"an empty text names nothing", "", {}},
        {"empty fields are dropped, later ones move up (as the format warns)", "0,,5", {{RewardKind_KValue, 0, 5}}},
    };
    for (const Case& c : cases) {
        // The reason is attached to a failure inside the loop, and EXPECT lets the remaining cases
        // run after one fails.
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(EmailPop::getRewardsVec(c.rewardStr), c.rewards);
    }
}

TEST_F(EmailPopTest, AnEmptyListShowsTheEmptyLabelOnTheNoticesTab) {
    EmailPop* box = open({});
    // Comparing the whole list of sent ids proves that opening the box sends one request and
    // nothing else.
    EXPECT_EQ(sentIds(), std::vector<int>{HandlerGame::kMailsCmdId});
    EXPECT_EQ(box->getSelectedTab(), EmailPop::Tab_Notices);
    EXPECT_TRUE(box->getEmptyLabel()->isVisible());
    // The button for taking a whole tab has to be hidden on the other tabs too, not just on the
    // selected one.
    for (int tab = 0; tab < EmailPop::kTabCount; ++tab)
        EXPECT_FALSE(box->getAllButton(tab)->isVisible()) << tab;
    EXPECT_EQ(box->getTableView()->getCellCount(), 0);
}

TEST_F(EmailPopTest, MailsGoToTheirTabs) {
    // Nine mails go in and seven are listed. Type 0 goes to the rewards, 1 and 2 to the relations,
    // 4 and 5 to the notices. Type 3 goes either way: mail 4 has no reward string and is a notice,
    // mail 5 has "0,5" and is a reward.
    EmailPop* box = open({mail(1, 0, "10"), mail(2, 1), mail(3, 2), mail(4, 3), mail(5, 3, "0,5"), mail(6, 4),
                          mail(7, 5), mail(8, 6), mail(9, -1)});
    EXPECT_EQ(ids(box, EmailPop::Tab_Notices), (std::vector<int>{4, 6, 7})) << "type 3 without a reward string";
    EXPECT_EQ(ids(box, EmailPop::Tab_Relations), (std::vector<int>{2, 3}));
    EXPECT_EQ(ids(box, EmailPop::Tab_Rewards), (std::vector<int>{1, 5})) << "types 6 and -1 nowhere";
    EXPECT_EQ(box->getSelectedTab(), EmailPop::Tab_Notices);
    EXPECT_TRUE(box->getAllButton(EmailPop::Tab_Notices)->isVisible());
    EXPECT_FALSE(box->getEmptyLabel()->isVisible());
    // The table holds only the selected tab's mails, so the count is 3 and not 7.
    EXPECT_EQ(box->getTableView()->getCellCount(), 3);
}

TEST_F(EmailPopTest, TheFirstNonEmptyTabOpens) {
    // The reward mail arrives first, yet the relations tab opens: the choice follows the order of
    // the tabs, not the order of the mails.
    EmailPop* box = open({mail(1, 0, "10"), mail(2, 2)});
    EXPECT_EQ(box->getSelectedTab(), EmailPop::Tab_Relations);
    EXPECT_EQ(engine::testing::labelColor(box->getTabCaption(1)), engine::Color3B(255, 69, 123));
    EXPECT_EQ(engine::testing::labelColor(box->getTabCaption(0)), engine::Color3B(0, 0, 0));
    EXPECT_TRUE(box->getAllButton(1)->isVisible());
}

// Twelve gifts draw nine; furniture shows its one icon and a count of 1; a clothing shows the catalogue's icon
// for the player's gender, and one the catalogue lacks leaves its place empty.
TEST_F(EmailPopTest, RewardRowsDrawAtMostNineGifts) {
    // The gender is set before the box opens because the rows pick clothing icons by it when they
    // are built.
    UserDB::getInstance()->getUserData()->setGender(1);
    // The first mail holds money, premium currency and stamina plus nine furniture ids, twelve
    // gifts in all. The nine drawn are those three and furniture 301 to 306, so index 8 is still
    // furniture. The second mail starts with a clothing id the catalogue lacks.
    EmailPop* box =
        open({mail(1, 0, "5,6,7,null,301;302;303;304;305;306;307;308;309"), mail(2, 0, "0,0,0,999999;3001,301")});
    engine::testing::TableDriver table(*this, box->getTableView());
    auto gifts = [](engine::Node* cell) {
        return findAllIf(cell, [](engine::Node* n) { return n->getName() == "gift"; });
    };
    const std::vector<engine::Node*> first = gifts(table.cell(0));
    // A fatal check, since the lines below index into the list up to 8.
    ASSERT_EQ(first.size(), 9u);
    EXPECT_NE(findByName(first[0], "ico_money.png"), nullptr);
    EXPECT_NE(engine::testing::findLabel("x 5", first[0]), nullptr);
    EXPECT_NE(findByName(first[2], "ico_stamina.png"), nullptr);
    EXPECT_NE(findByName(first[8], "ico_furniture.png"), nullptr);
    EXPECT_NE(engine::testing::findLabel("x 1", first[8]), nullptr);

    const std::vector<engine::Node*> second = gifts(table.cell(1));
    ASSERT_EQ(second.size(), 2u) << "the unknown clothing draws nothing";
    // The tag is the gift's place in the reward list. Clothing 3001 stands second there, so it
    // keeps tag 1 although it is the first node drawn.
    EXPECT_EQ(second[0]->getTag(), 1) << "and its place stays empty";
    EXPECT_NE(findByName(second[0], "icon_g_pants_3001.png"), nullptr);
    EXPECT_NE(findByName(second[1], "ico_furniture.png"), nullptr);
}

TEST_F(EmailPopTest, ReceivingTheLastMailClearsTheUnreadFlag) {
    // The flag is raised first, so that finding it down at the end shows the box cleared it.
    UserDB::getInstance()->setisUnreadMail(true);
    EmailPop* box = open({mail(1, 0, "10")});
    engine::testing::TableDriver table(*this, box->getTableView());
    tapNode(engine::testing::findFirst<BaseButton>(table.cell(0)));
    const auto request = lastSent<protodata::MailGiftRequest>(HandlerGame::kMailGiftCmdId);
    EXPECT_EQ(request.mailid(), 1);
    EXPECT_EQ(request.isaccept(), 1);
    // The fake server answers only when told to, which leaves room to check the request before its
    // reply arrives.
    answerGift(1);
    EXPECT_TRUE(box->getMails(EmailPop::Tab_Rewards).empty());
    EXPECT_NE(bubble(text(EmailPop::kReceivedText)), nullptr);
    EXPECT_FALSE(UserDB::getInstance()->getisUnreadMail());
    EXPECT_TRUE(box->getEmptyLabel()->isVisible());
}

TEST_F(EmailPopTest, TheRewardsBatchEmptiesTheTabAndShowsText90) {
    UserDB::getInstance()->setisUnreadMail(true);
    EmailPop* box = open({mail(1, 0, "10"), mail(2, 0, "20"), mail(3, 4)});
    // Mail 3 is a notice, so the box opens on that tab and the rewards tab has to be chosen by
    // hand.
    tapNode(box->getTabButton(EmailPop::Tab_Rewards));
    ASSERT_EQ(box->getSelectedTab(), EmailPop::Tab_Rewards);
    tapNode(box->getAllButton(EmailPop::Tab_Rewards));
    EXPECT_EQ(box->getAllMarker(), 3);
    // A batch uses the same command as a single mail, with a reserved constant as the mail id.
    EXPECT_EQ(lastSent<protodata::MailGiftRequest>(HandlerGame::kMailGiftCmdId).mailid(), EmailPop::kAllRewardsId);
    answerGift(EmailPop::kAllRewardsId);
    EXPECT_TRUE(box->getMails(EmailPop::Tab_Rewards).empty());
    // A batch reports with the done text, a single reward with the received text, so both presence
    // and absence are checked.
    EXPECT_NE(bubble(text(EmailPop::kDoneText)), nullptr);
    EXPECT_EQ(bubble(text(EmailPop::kReceivedText)), nullptr);
    EXPECT_TRUE(UserDB::getInstance()->getisUnreadMail()) << "a notice is left";
    EXPECT_EQ(sentIds().back(), HandlerGame::kMailGiftCmdId) << "no friend list after the rewards batch";
}

// A reply to one mail removes it from the list that holds it, though another tab is shown by then.
TEST_F(EmailPopTest, AMailHandledBeforeATabSwitchLeavesItsOwnList) {
    EmailPop* box = open({mail(1, 0, "10"), mail(2, 0, "20"), mail(3, 4)});
    tapNode(box->getTabButton(EmailPop::Tab_Rewards));
    engine::testing::TableDriver table(*this, box->getTableView());
    // Row 1 of the rewards tab is mail 2; the row index starts at 0.
    tapNode(engine::testing::findFirst<BaseButton>(table.cell(1)));
    EXPECT_EQ(lastSent<protodata::MailGiftRequest>(HandlerGame::kMailGiftCmdId).mailid(), 2);
    // The wait layer takes taps while the mail is out: the switch comes from code here.
    box->onSelectBtnClick(box->getTabButton(EmailPop::Tab_Notices));
    ASSERT_EQ(box->getSelectedTab(), EmailPop::Tab_Notices);
    answerGift(2);
    // Mail 2 is gone from the rewards and mail 3 stays among the notices. Removing from the shown
    // tab instead would leave mail 2 in its list.
    EXPECT_EQ(ids(box, EmailPop::Tab_Rewards), std::vector<int>{1});
    EXPECT_EQ(ids(box, EmailPop::Tab_Notices), std::vector<int>{3});
    EXPECT_NE(bubble(text(EmailPop::kReceivedText)), nullptr) << "the rewards list's text";
    EXPECT_EQ(box->getSelectedTab(), EmailPop::Tab_Notices);
}

TEST_F(EmailPopTest, RefusingARequestRefreshesTheFriends) {
    EmailPop* box = open({mail(4, 1), mail(5, 2)});
    engine::testing::TableDriver table(*this, box->getTableView());
    // The refusing button is looked up by name, where the other tests take the first button in the
    // row.
    tapNode(findByName(table.cell(0), "NO"));
    const auto refusal = lastSent<protodata::MailGiftRequest>(HandlerGame::kMailGiftCmdId);
    EXPECT_EQ(refusal.mailid(), 4);
    EXPECT_EQ(refusal.isaccept(), 0);
    answerGift(4);
    // The friend list request comes last, after the refusal has been answered.
    EXPECT_EQ(sentIds().back(), HandlerGame::kFriendListCmdId);
    EXPECT_EQ(ids(box, EmailPop::Tab_Relations), std::vector<int>{5});
    EXPECT_NE(bubble(text(EmailPop::kDoneText)), nullptr);
}

// Reading a friend notice (type 4) also asks for the friends, at once; another notice does not.
TEST_F(EmailPopTest, ReadingAFriendNoticeAsksForTheFriends) {
    EmailPop* box = open({mail(6, 4), mail(7, 5)});
    engine::testing::TableDriver table(*this, box->getTableView());
    // The type 5 notice in row 1 is handled first, which leaves mail 6 in row 0 for the second
    // half.
    tapNode(engine::testing::findFirst<BaseButton>(table.cell(1)));
    answerGift(7);
    EXPECT_EQ(sentIds().back(), HandlerGame::kMailGiftCmdId) << "type 5: the mail only";
    tapNode(engine::testing::findFirst<BaseButton>(table.cell(0)));
    // The lookup goes by command, so the friend request made by the same tap does not get in the
    // way.
    EXPECT_EQ(lastSent<protodata::MailGiftRequest>(HandlerGame::kMailGiftCmdId).mailid(), 6);
    answerGift(6);
    EXPECT_EQ(sentIds().back(), HandlerGame::kFriendListCmdId) << "queued behind the mail";
    EXPECT_TRUE(box->getMails(EmailPop::Tab_Notices).empty());
}

TEST_F(EmailPopTest, CloseClearsThePopFlag) {
    GameManager::getInstance()->setCurShowPop(true);
    EmailPop* box = open({});
    tapNode(box->getCloseButton());
    runFrames(2);
    EXPECT_FALSE(GameManager::getInstance()->getCurShowPop());
    // The box is searched for by type and not reached through the old pointer, which may be
    // dangling once the box has been closed.
    EXPECT_EQ(engine::testing::findFirst<EmailPop>(), nullptr);
}

} // namespace
