// The mail box, the rankings and the sign-in end to end over loopback, on the real connection and command client,
// against the world's game server with its social sample (mails of every type, 25 friends, two ranking pages,
// 28 sign-in days): mail listed, one reward received and a whole tab taken with the player record and furniture
// updated; both world pages paged through; the calendar claimed and the game entered.

#include <algorithm>
#include <string>
#include <vector>

#include "engine/testing/Finders.h"
#include "engine/testing/TableDriver.h"
#include "engine/testing/TextReaders.h"
#include "engine/text/Label.h"
#include "proto/daySign.pb.h"
#include "proto/game.pb.h"
#include "src/app/ChangeLocationIds.h"
#include "src/app/GameManager.h"
#include "src/home/HomeScene.h"
#include "src/net/Connection.h"
#include "src/social/EmailPop.h"
#include "src/social/PhonePop.h"
#include "src/social/RankPop.h"
#include "src/social/SignInScene.h"
#include "src/store/FriendDB.h"
#include "src/store/TextDB.h"
#include "src/store/UserDB.h"
#include "src/ui/BaseButton.h"
#include "tests/src/net/WorldTest.h"
#include "tests/src/social/EventsFixture.h"

namespace {

using engine::testing::labelText;

// The replies of these screens, counted, and the errors.
struct EventsSpy : HandlerGame::Listener, HandlerGame::SysListener {
    // Each handler only counts its reply. The tests wait on these counts to learn that a reply has
    // come in, then look at the screens and stores for its effect.
    void onMailsResp(protodata::MailsResponse*) override { ++mails; }
    void onMailGiftResp(protodata::MailGiftResponse*) override { ++mailGifts; }
    void onRankResp(protodata::RankResponse*) override { ++pages; }
    void onUerInfoResp(protodata::UerInfoResponse*) override { ++profiles; }
    void onReductionDaySiginListDataResp(protodata::DaySignListResponse*) override { ++signLists; }
    void onReductionSignRewardData(protodata::DaySignRewarResponse*) override { ++claims; }
    void onFriendListResp(protodata::FriendListResponse*) override { ++friendLists; }
    // Errors are kept by type and not just counted, so a failing test can show which one came.
    // Each test ends by checking that this list is empty.
    void onErrorResp(protodata::ErrorResponse* error) override { errors.push_back(error->weberrortype()); }
    int mails = 0, mailGifts = 0, pages = 0, profiles = 0, signLists = 0, claims = 0, friendLists = 0;
    std::vector<int> errors;
};

// The base class brings the loopback world, the command handler and the spy; this class adds the
// social sample and the helpers for the screens.
class EventsEndToEndTest : public nettest::WorldTest<EventsSpy> {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // A fatal failure inside a called function ends only that function. The wrapper makes
        // SetUp stop as well, so no test logs in without its content.
        ASSERT_NO_FATAL_FAILURE(social_test::installContent(*this));
        social_test::installEventImages();
        // The sample goes into the world before the login, so the player's session starts with the
        // mails, friends and rankings already there.
        world.addSocialSample();
        ASSERT_NO_FATAL_FAILURE(logIn());
    }
    // Nothing waits for the server, and the wait layer is gone.
    bool settled() {
        // The frames run only if the wait succeeded. The comma expression then gives true, so a
        // timeout is the one way to get false.
        return waitUntil([] { return Connection::getInstance()->getWaitWebNum() == 0; }) && (runFrames(3), true);
    }
    HomeScene* runHome() {
        HomeScene* home = HomeScene::createGameScene();
        // The layer is returned, but the scene that holds it is what has to be run.
        runScene(home->getScene());
        return home;
    }
    std::vector<int> ids(const EmailPop* box, int tab) {
        std::vector<int> out;
        for (const protodata::MailDataPro& m : box->getMails(tab))
            out.push_back(m.mailid());
        return out;
    }
};

TEST_F(EventsEndToEndTest, MailListedOneRewardReceivedAndATabTaken) {
    HomeScene* home = runHome();
    EmailPop* box = EmailPop::create();
    box->setHomeScene(home);
    box->show(home, PopAction_Scale);
    // The count shows that the reply came; the settled check after it also waits until no request
    // is open and lets a few frames pass, so that taps reach the buttons.
    ASSERT_TRUE(waitUntil([&] { return spy.mails == 1; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(ids(box, EmailPop::Tab_Notices), (std::vector<int>{1, 2, 7}));
    EXPECT_EQ(ids(box, EmailPop::Tab_Relations), (std::vector<int>{3, 6}));
    EXPECT_EQ(ids(box, EmailPop::Tab_Rewards), (std::vector<int>{4, 5})) << "type 6 (mail 8) nowhere";

    UserData* user = UserDB::getInstance()->getUserData();
    // Money and furniture are noted beforehand and compared as differences, so the test does not
    // depend on what the sample player owns.
    const int money = user->getmoney();
    const std::vector<int> furnitureBefore = UserDB::getInstance()->getFurnitureHave();
    tapNode(box->getTabButton(EmailPop::Tab_Rewards));
    engine::testing::TableDriver table(*this, box->getTableView());
    tapNode(engine::testing::findFirst<BaseButton>(table.cell(1))); // mail 5: 50 coins, furniture 301 and 302
    ASSERT_TRUE(waitUntil([&] { return spy.mailGifts == 1; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(ids(box, EmailPop::Tab_Rewards), std::vector<int>{4});
    EXPECT_EQ(user->getmoney(), money + 50);
    std::vector<int> furniture = furnitureBefore;
    // The new pieces are expected at the end, in the order of the reward; the comparison covers
    // the order too.
    furniture.insert(furniture.end(), {301, 302});
    EXPECT_EQ(UserDB::getInstance()->getFurnitureHave(), furniture);

    tapNode(box->getAllButton(EmailPop::Tab_Rewards));
    ASSERT_TRUE(waitUntil([&] { return spy.mailGifts == 2; }));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(box->getMails(EmailPop::Tab_Rewards).empty());
    // The sum is counted from the start of the test: 50 from mail 5 and 30 from mail 4 make 80.
    EXPECT_EQ(user->getmoney(), money + 80) << "mail 4's 30 coins";
    EXPECT_NE(engine::testing::findLabel(TextDB::getInstance()->getStringById(EmailPop::kDoneText), home), nullptr);

    // The relation batch refreshes the friends.
    tapNode(box->getTabButton(EmailPop::Tab_Relations));
    tapNode(box->getAllButton(EmailPop::Tab_Relations));
    // Waiting for the friend list covers the batch as well, since that list is asked for as a
    // result of it.
    ASSERT_TRUE(waitUntil([&] { return spy.friendLists == 1; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(FriendDB::getInstance()->getPlayerFriendDataProVec().size(), 25u);
    EXPECT_TRUE(spy.errors.empty());
}

TEST_F(EventsEndToEndTest, BothWorldPagesPagedThrough) {
    HomeScene* home = runHome();
    RankPop* pop = RankPop::create();
    home->addChild(pop, 1001);
    // Opening the rankings takes two replies: the first page and the profile of the selected
    // player. Waiting for the page alone could check the screen too early.
    ASSERT_TRUE(waitUntil([&] { return spy.pages == 1 && spy.profiles == 1; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(labelText(pop->getPageLabel()), "1/2");
    EXPECT_EQ(pop->getTableView()->getCellCount(), 2);
    EXPECT_EQ(pop->getSelectedUid(), "1400");
    // Button 2 turns to the next page and button 1 back to the previous one. Each turn also
    // selects a player and fetches that profile.
    tapNode(pop->getPageButton(2));
    ASSERT_TRUE(waitUntil([&] { return spy.pages == 2 && spy.profiles == 2; }));
    ASSERT_TRUE(settled());
    EXPECT_EQ(labelText(pop->getPageLabel()), "2/2");
    EXPECT_EQ(pop->getTableView()->getCellCount(), 1);
    EXPECT_EQ(pop->getSelectedUid(), "1300");
    tapNode(pop->getPageButton(1));
    // Only a third profile is waited for. Going back sends no page request, so waiting for a third
    // page would time out.
    ASSERT_TRUE(waitUntil([&] { return spy.profiles == 3; }));
    EXPECT_EQ(spy.pages, 2) << "page 1 is held";
    // The list keeps both pages together, 2 entries and 1, while the table shows just the current
    // page.
    EXPECT_EQ(pop->getWorldList().size(), 3u);
    EXPECT_TRUE(spy.errors.empty());
}

TEST_F(EventsEndToEndTest, TheCalendarClaimedAndTheGameEntered) {
    SignInScene* scene = SignInScene::createGameScene();
    runScene(scene->getScene());
    ASSERT_TRUE(waitUntil([&] { return spy.signLists == 1; }));
    ASSERT_TRUE(settled());
    // Cells count from 0, so 27 is the last of the 28 days and 3 is day 4, the one marked as
    // today.
    ASSERT_NE(scene->getDayCell(27), nullptr);
    EXPECT_EQ(scene->getDayCell(3)->getName(), "signin_today.png");
    const int money = UserDB::getInstance()->getUserData()->getmoney();
    tapNode(scene->getReceiveButton());
    ASSERT_TRUE(waitUntil([&] { return spy.claims == 1; }));
    EXPECT_EQ(UserDB::getInstance()->getUserData()->getmoney(), money + 400) << "day 4's coins";
    ChangeLocationIds* change = GameManager::getInstance()->getrecordChangeLocation();
    // A fatal check, because the next line reads through the pointer. The record of the scene
    // change is how the test sees that the claim led into the game.
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->changeType, 0);
    // The claim is checked on the server's side too, not only by the coins the client shows.
    EXPECT_TRUE(world.data().signedToday);
    EXPECT_TRUE(spy.errors.empty());
}

// The phone book over the world's 25 friends: pages of 12, 12 and 1, and a stamina gift the world accepts.
TEST_F(EventsEndToEndTest, ThePhoneBookPagesTheWorldsFriendsAndGifts) {
    HomeScene* home = runHome();
    // The friends are fetched before the book is created, so it finds them in the store when it
    // opens.
    handler->requestFriendList();
    ASSERT_TRUE(waitUntil([&] { return spy.friendLists == 1; }));
    PhonePop* book = PhonePop::create(0);
    book->setHomeScene(home);
    home->addChild(book, 1001);
    runFrames(2);
    tapNode(book->getListTab(2));
    // 25 friends at 12 a page need three pages, the last with a single friend.
    EXPECT_EQ(labelText(book->getPageLabel()), "1/3");
    tapNode(book->getSendVitButton());
    ASSERT_TRUE(settled());
    // The gift goes to the first friend in the list. It is checked twice, as the mark on the
    // client's own record and as that friend's uid in the world's set of gifted players.
    EXPECT_EQ(book->getFriends()[0]->havegiftstamina(), 1);
    EXPECT_EQ(world.data().gifted.count(book->getFriends()[0]->uid()), 1u);
    // The button disappears once this friend has had the gift, so it cannot be tapped again for
    // the same friend.
    EXPECT_FALSE(book->getSendVitButton()->isVisible());
    EXPECT_TRUE(spy.errors.empty());
}

} // namespace
