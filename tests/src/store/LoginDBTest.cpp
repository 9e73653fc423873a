// The login cache: what the two login replies leave in it, the lookups that mark records, the change lists
// through upload and confirmation, the non-player lists across logins, and the product lists.

#include "src/store/LoginDB.h"

#include <vector>

#include "engine/testing/EngineTest.h"
#include "proto/base.data.pb.h"
#include "proto/game.pb.h"
#include "src/store/PriceData.h"

namespace {

// Fixture that feeds the LoginDB singleton with replies built in memory, so no server or database
// takes part. The helpers turn cached records into plain int vectors that can be compared in one
// step.
class LoginDBTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        cache = LoginDB::getInstance();
    }
    // A login-client reply with achievements 7 and 8 (progress as given), relation persons 21 and 22.
    static protodata::LoginClientResponse login(int progress = 0) {
        protodata::LoginClientResponse reply;
        for (int id : {7, 8}) {
            protodata::AchieveData* a = reply.add_achievedata();
            a->set_achieveid(id);
            a->set_progress(progress);
        }
        for (int id : {21, 22}) {
            protodata::RelationPersonData* p = reply.add_relationpersondata();
            p->set_rid(id);
            // Person 21 gets relation type 1 and person 22 type 2.
            p->set_relationtype(id - 20);
        }
        return reply;
    }
    // Builds a reply with one NPC per pair, where the first number is the uid and the second the
    // friend status. Uids may repeat, and an empty argument gives a reply without NPCs.
    static protodata::LoginClientResponse npcs(std::vector<std::pair<int, int>> uidAndFriend) {
        protodata::LoginClientResponse reply;
        for (const auto& entry : uidAndFriend) {
            protodata::PlayerDataPro* npc = reply.add_npcdata();
            npc->set_uid(entry.first);
            npc->set_friendstatue(entry.second);
        }
        return reply;
    }
    // The achievements a request built now would carry.
    std::vector<int> upload() {
        protodata::SynchronousDataPro block;
        // This is more than a read: the entries now count as sent, and the next clearUpdateData
        // drops them. A test that calls upload() in a check therefore also moves the cache on.
        cache->upLoadData(&block);
        std::vector<int> ids;
        // Packs id and progress into one number: achievement 7 with progress 1 becomes 701. This
        // stays unambiguous while progress is below 100.
        for (const protodata::AchieveData& a : block.achievedata())
            ids.push_back(a.achieveid() * 100 + a.progress());
        return ids;
    }
    template <class T> static std::vector<int> uids(const std::vector<T*>& records) {
        std::vector<int> out;
        for (const T* r : records)
            out.push_back(r->uid());
        return out;
    }

    LoginDB* cache = nullptr;
};

TEST_F(LoginDBTest, MarkingLookupsPutARecordOnItsListOnce) {
    const protodata::LoginClientResponse reply = login();
    cache->initData(&reply);
    ASSERT_NE(cache->getAchieveById(7, true), nullptr);
    // A second marking look-up of 7 must not list it again, a look-up with false must not list 8,
    // and an unknown id gives null without an entry.
    cache->getAchieveById(7, true);
    cache->getAchieveById(8, false);
    EXPECT_EQ(cache->getAchieveById(404, true), nullptr);
    ASSERT_EQ(cache->getAchieveUpdate().size(), 1u);
    EXPECT_EQ(cache->getAchieveUpdate()[0]->achieveid(), 7);
    // What the caller changes in place is what goes up.
    cache->getRelationPersonDataById(22, true)->set_intimacy(9);
    protodata::SynchronousDataPro block;
    cache->upLoadData(&block);
    ASSERT_EQ(block.relationpersondata_size(), 1);
    EXPECT_EQ(block.relationpersondata(0).intimacy(), 9);
    // The whole record goes up and not just the changed field: type 2 is still the value from
    // login(). A field that was never set, such as the date below, stays unset.
    EXPECT_EQ(block.relationpersondata(0).relationtype(), 2);
    EXPECT_FALSE(block.relationpersondata(0).has_datetime());
}

// A confirming reply drops what went up with the request, not what was marked again while it flew.
TEST_F(LoginDBTest, ClearKeepsEntriesMarkedSinceTheirUpload) {
    const protodata::LoginClientResponse reply = login();
    cache->initData(&reply);
    cache->getAchieveById(7, true)->set_progress(1);
    EXPECT_EQ(upload(), std::vector<int>{701});
    EXPECT_EQ(upload(), std::vector<int>{701}) << "an upload does not empty the list";
    cache->getAchieveById(8, true)->set_progress(2); // while the request flies
    cache->clearUpdateData();
    // The confirmation drops 7, which was sent, and keeps 8, which was marked later. This check is
    // itself an upload, so 8 now counts as sent and the next clearing removes it.
    EXPECT_EQ(upload(), std::vector<int>{802});
    cache->clearUpdateData();
    EXPECT_TRUE(upload().empty());
    // Marked and never sent: a confirmation of an earlier request keeps it.
    cache->getAchieveById(7, true);
    cache->clearUpdateData();
    // Clearing removes marks and not records, so achievement 7 still has the progress 1 set at the
    // start.
    EXPECT_EQ(upload(), std::vector<int>{701});
}

// The lists name records by id: after a new login the upload reads the new records, and drops ids no
// longer held.
TEST_F(LoginDBTest, ChangeListsFollowANewLogin) {
    // The two logins differ in progress, 1 and then 5, which shows whose record is uploaded: 705
    // means the new one, 701 would mean a leftover of the first.
    const protodata::LoginClientResponse first = login(1);
    cache->initData(&first);
    cache->getAchieveById(7, true);
    cache->getAchieveById(8, true);
    protodata::LoginClientResponse second = login(5);
    second.mutable_achievedata()->RemoveLast(); // achievement 8 is gone
    // Both marks are still pending when the new login arrives. The one for 7 finds a new record,
    // the one for 8 finds none.
    cache->initData(&second);
    EXPECT_EQ(upload(), std::vector<int>{705});
}

TEST_F(LoginDBTest, LookupsByIdTakeTheFirstMatch) {
    protodata::LoginClientResponse reply;
    for (int id : {0, 2, 2}) {
        protodata::FansUpRuleDataPro* rule = reply.add_fansupruledatas();
        rule->set_id(id);
        // The reward is the position in the reply, so the rules get 1, 2 and 3. It tells the two
        // rules of id 2 apart: the first has reward 2.
        rule->set_reward(reply.fansupruledatas_size());
    }
    reply.add_punishmentdatas()->set_id(4);
    reply.add_fanslevelruledatas()->set_id(1);
    for (int id : {3, 1, 3}) {
        protodata::AchieveData* a = reply.add_achievedata();
        a->set_achieveid(id);
        // The same numbering by level: the two records of id 3 get levels 1 and 3.
        a->set_level(reply.achievedata_size());
    }
    cache->initData(&reply);
    // The id -3 is answered with the rule of id 0 rather than with null.
    EXPECT_EQ(cache->getFansUpRuleDataById(-3)->id(), 0);
    EXPECT_EQ(cache->getFansUpRuleDataById(2)->reward(), 2);
    EXPECT_EQ(cache->getPunishmentDataById(4)->id(), 4);
    EXPECT_EQ(cache->getPunishmentDataById(5), nullptr);
    EXPECT_EQ(cache->getFansLevelRuleDataById(1)->id(), 1);
    EXPECT_EQ(cache->getAchieveById(3, false)->level(), 1) << "the first record of a repeated id";
}

TEST_F(LoginDBTest, FeedsWithoutContentAreSkippedAndTheNextIdFollowsTheLargest) {
    // With no feeds held, the next id is 1.
    EXPECT_EQ(cache->getFeedMaxId(), 1);
    protodata::LoginClientResponse reply;
    reply.add_feeddata()->set_feedid(9); // no content
    protodata::FeedData* kept = reply.add_feeddata();
    kept->set_feedid(4);
    kept->set_content("0/1");
    cache->initData(&reply);
    EXPECT_EQ(cache->getFeedDataMap().size(), 1u);
    // Feed 9 was skipped and does not count, so the next id is 4 + 1 = 5 and not 10.
    EXPECT_EQ(cache->getFeedMaxId(), 5);
    auto post = std::make_unique<protodata::FeedData>();
    post->set_feedid(12);
    // The cache takes ownership of the feed, raises the next id to 12 + 1 = 13 and puts the feed
    // on the change list, with no separate marking call.
    cache->setFeed(std::move(post));
    EXPECT_EQ(cache->getFeedMaxId(), 13);
    ASSERT_EQ(cache->getFeedUpdate().size(), 1u);
    EXPECT_EQ(cache->getFeedUpdate()[0]->feedid(), 12);

    protodata::LoginClientResponse negative;
    protodata::FeedData* odd = negative.add_feeddata();
    odd->set_feedid(-4);
    odd->set_content("x");
    cache->initData(&negative);
    // The feeds 4 and 12 of earlier steps no longer count after this login, and the id -4 does not
    // pull the next id below 1.
    EXPECT_EQ(cache->getFeedMaxId(), 1);
}

// The NPC friends are rebuilt with the NPC list, so a second login does not list them twice.
TEST_F(LoginDBTest, NonPlayerListsAreReplacedNotAppended) {
    const protodata::LoginClientResponse first = npcs({{7, 1}, {8, 0}, {7, 0}});
    cache->setNpcData(&first);
    // The repeated call is the point of the test: appending would give six NPCs and two friends.
    cache->setNpcData(&first);
    EXPECT_EQ(uids(cache->getNPCDataProVec()), (std::vector<int>{7, 8, 7}));
    // The full list keeps repeated uids, but the friends list takes just the records with friend
    // status 1, which here is the first one of uid 7.
    EXPECT_EQ(uids(cache->getNPCPrytyDataProVec()), std::vector<int>{7});
    EXPECT_EQ(cache->getNpcDataByUID(7)->friendstatue(), 1) << "the first record of the uid";
    EXPECT_EQ(cache->getNpcDataByUID(9), nullptr);

    const protodata::LoginClientResponse none = npcs({});
    cache->setNpcData(&none);
    EXPECT_EQ(cache->getNPCDataProVec().size(), 3u) << "an empty list keeps the earlier one";
    EXPECT_EQ(cache->getNPCPrytyDataProVec().size(), 1u);

    const protodata::LoginClientResponse second = npcs({{9, 1}});
    cache->setNpcData(&second);
    EXPECT_EQ(uids(cache->getNPCPrytyDataProVec()), std::vector<int>{9});
    // The look-up by uid follows the new list as well.
    EXPECT_EQ(cache->getNpcDataByUID(7), nullptr);
}

TEST_F(LoginDBTest, LoginRepliesFillTheirPropertiesAndTheResetKeepsMost) {
    protodata::LoginResponse user;
    user.set_uid("u7");
    user.set_version(12);
    user.set_resverson(5);
    user.set_timetofans(30);
    user.add_fanslevelruledatas()->set_id(1);
    cache->initData(&user);
    EXPECT_EQ(cache->getuId(), "u7");
    EXPECT_EQ(cache->getversion(), 12);
    EXPECT_EQ(cache->getresVersion(), 5);

    protodata::LoginClientResponse client = login();
    client.set_expfunc("a*10");
    client.set_tasktotal(40);
    client.add_maskword("bad");
    client.add_likepersondata()->set_id(3);
    client.add_houseaddspeeddata()->set_locationid(11);
    client.add_fanslevelruledatas()->set_id(2);
    cache->initData(&client);
    EXPECT_EQ(cache->getexpFunc(), "a*10");
    EXPECT_EQ(cache->getTaskTotal(), 40);
    EXPECT_EQ(cache->getMaskWordVec(), std::vector<std::string>{"bad"});
    EXPECT_EQ(cache->getElemDataVec().size(), 1u);
    // The client reply never sets this field, so its default of 0 replaces the 30 of the first
    // reply.
    EXPECT_EQ(cache->gettimeToFans(), 0) << "the later reply wins";
    // Asking for 3 returns both persons, although their own types are 1 and 2. Asking for 2
    // returns person 22 alone.
    EXPECT_EQ(cache->getPersonMapByType(3).size(), 2u);
    EXPECT_EQ(cache->getPersonMapByType(2).size(), 1u);

    // Puts an entry on the change list, so that finding it empty after the reset means something.
    cache->getAchieveById(7, true);
    cache->clearData();
    EXPECT_EQ(cache->getAchieveById(7, false), nullptr);
    EXPECT_TRUE(cache->getAchieveUpdate().empty());
    EXPECT_TRUE(cache->getlevelRuleDataVec().empty());
    EXPECT_TRUE(cache->getPersonMapByType(3).empty());
    // What the reset leaves alone: the formula, the house speed data and the user id outlive the
    // records dropped above.
    EXPECT_EQ(cache->getexpFunc(), "a*10");
    EXPECT_EQ(cache->gethouseAddSpeedData().size(), 1u);
    EXPECT_EQ(cache->getuId(), "u7");
}

TEST_F(LoginDBTest, SettersCopyWhatTheyAreGiven) {
    protodata::ClientInfo info;
    info.set_username("mira");
    cache->setclientInfo(&info);
    // Changing the source afterwards shows whether the cache kept a copy or just the pointer.
    info.set_username("changed");
    EXPECT_EQ(cache->getclientInfo()->username(), "mira");
    // Null is allowed and clears the stored value.
    cache->setclientInfo(nullptr);
    EXPECT_EQ(cache->getclientInfo(), nullptr);
    protodata::DateLoveDataPro rule;
    rule.set_id(4);
    // The vector holds the address of a local record. Its id is changed next, so a cache that kept
    // the pointer would show 5.
    cache->setdateLoveDataVec({&rule});
    rule.set_id(5);
    EXPECT_EQ(cache->getdateLoveDataVec()[0]->id(), 4);
}

TEST_F(LoginDBTest, ProductListsComeFromTheLoginClientReply) {
    PriceData* prices = PriceData::getInstance();
    EXPECT_TRUE(prices->getDiamondProducts().empty());
    EXPECT_TRUE(prices->getCoinProducts().empty());
    EXPECT_TRUE(prices->getStaminaProducts().empty());
    protodata::LoginClientResponse reply;
    // The indices are out of numeric order, so finding 3 first shows that the list keeps the order
    // of the reply.
    for (int index : {3, 1})
        reply.add_diamondproducts()->set_productindex(index);
    reply.add_coinproducts()->set_productindex(2);
    // The lists are filled by this direct call, without going through LoginDB.
    prices->setPriceData(&reply);
    ASSERT_EQ(prices->getDiamondProducts().size(), 2u);
    EXPECT_EQ(prices->getDiamondProducts()[0]->productindex(), 3);
    EXPECT_EQ(prices->getCoinProducts().size(), 1u);
    EXPECT_TRUE(prices->getStaminaProducts().empty());
}

} // namespace
