/*
 * Checks how posts are created, become due, are shown as a notice and pay out fans. A post stores
 * a short code split by '/' instead of its text; getFeedContent later turns the code into words
 * from the tables and the user's name. FeedDB puts its posts into LoginDB, where the tests read
 * them back, and fans gained land in UserDB. Due times are measured against TimeManager's clock,
 * which therefore has to be set before a post is added.
 */
#include "src/store/FeedDB.h"

#include <memory>

#include "engine/base/Random.h"
#include "proto/base.data.pb.h"
#include "src/app/TimeManager.h"
#include "src/store/LoginDB.h"
#include "src/store/UserDB.h"
#include "tests/src/store/StoreFixture.h"

namespace {

// A fixed clock lets due times be compared exactly.
constexpr int kNow = 1800000000;

class FeedDBTest : public store_test::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // Both post tables hold feed_id 1 with different fans and text, so a result shows which
        // table was read. The time column is a delay in seconds, and the letters after '~' are
        // placeholders filled in when the text is asked for.
        useDatabase("CREATE TABLE feed_base (feed_id INTEGER PRIMARY KEY, time INTEGER, fans_num INTEGER,"
                    " place_type INTEGER, place_id INTEGER, content TEXT);"
                    "INSERT INTO feed_base VALUES (1, 0, 20, 1, 12, 'Hi ~R');"
                    "INSERT INTO feed_base VALUES (2, -3600, 5, 3, 7, 'At ~T, ~R');"
                    "INSERT INTO feed_base VALUES (3, 600, -4, 1, 12, 'Later');"
                    "CREATE TABLE feed_base_male (feed_id INTEGER PRIMARY KEY, time INTEGER, fans_num INTEGER,"
                    " place_type INTEGER, place_id INTEGER, content TEXT);"
                    "INSERT INTO feed_base_male VALUES (1, 0, 9, 1, 12, 'Yo ~R');"
                    "CREATE TABLE branch_feed (type INTEGER, feedId INTEGER, content TEXT);"
                    "INSERT INTO branch_feed VALUES (9, 4, '~A and ~B at ~S for ~R');"
                    "INSERT INTO branch_feed VALUES (9, 6, 'Sponsored by ~A');"
                    "INSERT INTO branch_feed VALUES (5, 8, '~N in ~C, ~S');"
                    "CREATE TABLE ad_name (adID INTEGER PRIMARY KEY, adName TEXT);"
                    "INSERT INTO ad_name VALUES (3, 'Fizz Cola');"
                    "CREATE TABLE location (id INTEGER PRIMARY KEY, name TEXT);"
                    "INSERT INTO location VALUES (12, 'Maple Street');"
                    "INSERT INTO location VALUES (120, 'Old Town');"
                    "INSERT INTO location VALUES (125, 'Harbour');");
        TimeManager::getInstance()->setCurTime(kNow);
        UserData* user = UserDB::getInstance()->getUserData(0);
        user->setGender(1); // the female post table
        user->setname("Mira");
        feeds = FeedDB::getInstance();
    }

    // Takes the number given to the post when it was added, counting from 1, not the table's
    // feed_id: in the male table test the action for row 5 becomes post 2.
    protodata::FeedData* post(int id) { return LoginDB::getInstance()->getFeedDataById(id, false); }

    // Puts a post straight into LoginDB, past FeedDB, so the test chooses id and time freely. The
    // fans equal the id, so a gain of 3 can only come from post 3.
    void addPost(int id, int time, int placeType = 1) {
        auto feed = std::make_unique<protodata::FeedData>();
        feed->set_feedid(id);
        feed->set_time(time);
        feed->set_fansnum(id);
        feed->set_placetype(placeType);
        feed->set_placeid(12);
        LoginDB::getInstance()->setFeed(std::move(feed));
    }

    FeedDB* feeds = nullptr;
};

TEST_F(FeedDBTest, TablePostsByDelay) {
    feeds->addAFeedAction(1); // time 0: due at once
    feeds->addAFeedAction(2); // -3600: due at once, names a moment an hour ahead
    feeds->addAFeedAction(3); // 600: due later
    EXPECT_EQ(post(1)->feedtype(), 1);
    // The code is 0 for a table post, then the feed_id.
    EXPECT_EQ(post(1)->content(), "0/1");
    EXPECT_EQ(post(1)->time(), kNow);
    EXPECT_EQ(post(1)->fansnum(), 20);
    EXPECT_EQ(post(2)->feedtype(), 2);
    // The negative delay turns into a moment in the future, kNow + 3600, carried as a third part
    // of the code so that ~T can still be filled in later.
    EXPECT_EQ(post(2)->content(), "0/2/" + std::to_string(kNow + 3600));
    EXPECT_LE(post(2)->time(), kNow);
    EXPECT_EQ(post(3)->feedtype(), 2);
    EXPECT_EQ(post(3)->time(), kNow + 600);
    std::vector<int> changed;
    for (const protodata::FeedData* feed : LoginDB::getInstance()->getFeedUpdate())
        changed.push_back(feed->feedid());
    // Each added post is also queued as a change, in the order of adding.
    EXPECT_EQ(changed, (std::vector<int>{1, 2, 3}));

    EXPECT_EQ(feeds->getFeedContent("0/1"), "Hi Mira");
    EXPECT_EQ(feeds->getFeedContent("0/2/" + std::to_string(kNow + 3600)),
              "At " + TimeManager::getInstance()->getDateTimeByT(kNow + 3600) + ", Mira");
    EXPECT_EQ(feeds->getFeedContent(""), "");
}

TEST_F(FeedDBTest, MalePlayersReadTheMaleTable) {
    UserDB::getInstance()->getUserData(0)->setGender(0);
    feeds->addAFeedAction(1);
    EXPECT_EQ(post(1)->fansnum(), 9);
    EXPECT_EQ(feeds->getFeedContent("0/1"), "Yo Mira");
    feeds->addAFeedAction(5); // no such row: due at once, nothing gained
    EXPECT_EQ(post(2)->fansnum(), 0);
    EXPECT_EQ(post(2)->feedtype(), 1);
}

TEST_F(FeedDBTest, NoticeShowsTheOldestDueUnreadPost) {
    // Post 5 has the earlier time, yet post 3 is picked first: the time decides whether a post is
    // due, not its rank. Post 7 has to wait for the clock.
    addPost(3, kNow);
    addPost(5, kNow - 10);
    addPost(7, kNow + 600);
    EXPECT_EQ(feeds->refreshFeedStates(), 3);
    const NoticeData* notice = feeds->getFeedNoticeData();
    EXPECT_EQ(notice->getMName(), "Maple Street");
    EXPECT_EQ(notice->getMWeiboName(), "@Maple Street");
    // The picture name is built from the place type, 1, and the place id, 12.
    EXPECT_EQ(notice->getMPicName(), "logo_1_12.png");
    // Returns the fans gained and credits them to the user. The post then counts as read, which is
    // why the next refresh moves on to post 5.
    EXPECT_EQ(feeds->upDateFeedData("3"), 3);
    EXPECT_EQ(UserDB::getInstance()->getFans(), 3);
    EXPECT_EQ(feeds->refreshFeedStates(), 5);
    feeds->upDateFeedData("5");
    // With nothing due and unread the answer is -1, and the notice data is not cleared, so a
    // caller has to look at the return value first.
    EXPECT_EQ(feeds->refreshFeedStates(), -1);
    EXPECT_EQ(notice->getMID(), 5); // left as it was
    EXPECT_EQ(feeds->upDateFeedData("404"), 0);
    TimeManager::getInstance()->setCurTime(kNow + 600);
    EXPECT_EQ(feeds->refreshFeedStates(), 7);
}

TEST_F(FeedDBTest, GivenPostsAtThePlaces1000And1001NameALocation) {
    // Both calls ask for a person, but place 1001 turns the first into a location while 7 stays as
    // asked. The last argument is the delay in seconds: 0 gives feed type 1, due now, and 60 gives
    // type 2, due later.
    feeds->addAFeedAction(1001, PlaceType_Person, "5/host/8", 3, 0);
    feeds->addAFeedAction(7, PlaceType_Person, "5/host/8", 3, 60);
    EXPECT_EQ(post(1)->placetype(), PlaceType_Location);
    EXPECT_EQ(post(1)->feedtype(), 1);
    EXPECT_EQ(post(2)->placetype(), PlaceType_Person);
    EXPECT_EQ(post(2)->feedtype(), 2);
    EXPECT_EQ(post(2)->time(), kNow + 60);
}

TEST_F(FeedDBTest, BranchCodesFillTheirPlaceholders) {
    // The first part is the branch type and the last the feedId of the text. Between them, 12
    // names the place for ~S and x fills both ~A and ~B.
    EXPECT_EQ(feeds->getFeedContent("9/12/x/0/4"), "x and x at Maple Street for Mira");
    EXPECT_EQ(feeds->getFeedContent("9/3/6"), "Sponsored by Fizz Cola");
    // ~C is the place at the start of the ten, 125 to 120, Old Town; ~S is 125 itself, Harbour.
    EXPECT_EQ(feeds->getFeedContent("5/125/host/0/8"), "host in Old Town, Harbour");
    // The short code carries no place, so ~C and ~S stay in the text unfilled.
    EXPECT_EQ(feeds->getFeedContent("5/host/8"), "host in ~C, ~S");
    EXPECT_EQ(feeds->getBranchFeedContent(""), "not find branch feed content");
    EXPECT_EQ(feeds->getBranchFeedById(99), "ADNAME");
    const int branchId = feeds->getRandBranchFeedId(9);
    EXPECT_TRUE(branchId == 4 || branchId == 6);
    // A type without rows gives 1 and a log line, so the result alone does not prove that the
    // branch exists.
    EXPECT_EQ(feeds->getRandBranchFeedId(77), 1);
    EXPECT_TRUE(log().contains("not find branch feed data"));
}

// The random picks draw from the engine's one generator, so a scripted draw decides them.
TEST_F(FeedDBTest, RandomPicksDrawFromTheEngineGenerator) {
    // Together with the fixture's id 3 the ids now run from 1 to 3 without a gap, so a remainder
    // plus 1 always names a row.
    BaseDB::getInstance()->insert("ad_name", {{"adID", "1"}, {"adName", "Bolt Shoes"}});
    BaseDB::getInstance()->insert("ad_name", {{"adID", "2"}, {"adName", "Nova Tea"}});
    // The numbers are used up in call order, one for each pick. Adding or moving a call shifts the
    // results of those after it.
    engine::Random::scriptRand({0, 1, 4, 2, 5});
    EXPECT_EQ(feeds->getRandBranchFeedId(9), 4);          // row 0 of the two of type 9
    EXPECT_EQ(feeds->getRandBranchFeedId(9), 6);          // row 1
    EXPECT_EQ(feeds->getRandBranchAdName(), "Nova Tea");  // 4 mod 3 + 1
    EXPECT_EQ(feeds->getRandBranchAdName(), "Fizz Cola"); // 2 mod 3 + 1
    EXPECT_EQ(feeds->getRandBranchAdID(), 3);             // 5 mod 3 + 1
}

TEST_F(FeedDBTest, EmptyAdvertiserTableGivesADNAME) {
    // A remainder by a row count of 0 is undefined, so the empty table needs its own answer.
    BaseDB::getInstance()->del("ad_name", {{"adID", "3"}}, {});
    EXPECT_EQ(feeds->getRandBranchAdName(), "ADNAME");
    EXPECT_EQ(feeds->getAdNameByID(3), "ADNAME");
    EXPECT_EQ(feeds->getFeedContent("9/3/6"), "Sponsored by ADNAME");
    EXPECT_TRUE(log().contains("not find table adname"));
}

} // namespace
