/*
 * Covers the friend lists, the intimacy and date levels, and the view of a person joined from
 * several sources. Friends arrive as replies through HandlerGame, and FriendDB splits them by uid:
 * below 1000 is a non-player, 1000 and up a player. Persons and date-love rules live in LoginDB,
 * which the tests fill through a login reply, while names and clothes come from the database.
 * getPersonDataByID brings these together, so a person needs both a cached record and a table row
 * for a full view.
 */
#include "src/store/FriendDB.h"

#include <cstdlib>
#include <vector>

#include "engine/base/Random.h"
#include "engine/base/WallClock.h"
#include "engine/store/KeyValueStore.h"
#include "proto/base.data.pb.h"
#include "proto/game.pb.h"
#include "src/app/TimeManager.h"
#include "src/net/HandlerGame.h"
#include "src/store/LoginDB.h"
#include "tests/src/store/StoreFixture.h"

namespace {

using store_test::StoreTest;

// Without a name the record is called "p" plus its uid, so a test can tell from the name whose
// record it got.
protodata::PlayerDataPro player(int uid, const std::string& name = "") {
    protodata::PlayerDataPro record;
    record.set_uid(uid);
    record.set_playname(name.empty() ? "p" + std::to_string(uid) : name);
    return record;
}

std::vector<int> uids(const FriendDB::FriendList& list) {
    std::vector<int> out;
    for (const auto& record : list)
        out.push_back(record->uid());
    return out;
}

class FriendDBTest : public StoreTest {
protected:
    // Juno has a row in both tables, as person 6 and as star 1, while Pia has only a person row;
    // this lets the view test compare a star with someone who is not one. The ranking day and the
    // level file have to be written before a test asks FriendDB for stars or levels.
    void SetUp() override {
        StoreTest::SetUp();
        useDatabase("CREATE TABLE relation_person (id INTEGER PRIMARY KEY, name TEXT, sex INTEGER, profession TEXT,"
                    " refusal_talk TEXT, clothse TEXT, relation_type INTEGER);"
                    "INSERT INTO relation_person VALUES (5, 'Pia', 1, 'baker', 'No.', '1,2,', 1);"
                    "INSERT INTO relation_person VALUES (6, 'Juno', 1, 'singer', 'Later.', '3,4,', 2);"
                    "CREATE TABLE top_stars (id INTEGER, name TEXT, fans INTEGER, pre_rank INTEGER, sex INTEGER,"
                    " clouthes TEXT, relation_id TEXT);"
                    "INSERT INTO top_stars VALUES (1, 'Juno', 9000, 4, 1, '7,8,', '0');");
        // The ranking drifted today already, so the star's row stays as written here.
        engine::KeyValueStore::getInstance()->setInt(
            "usekey2",
            std::atoi(engine::WallClock::format("%Y%m%d", TimeManager::getInstance()->getCurTime()).c_str()));
        // Fans-level id 1: thresholds 100, 300, 600; id 2: a single sub-item.
        writeWritable("xml/date_data.json", R"({"root": {"item": [
            {"id": "1", "item": [{"id": "0", "intimacy_num": "100"}, {"id": "1", "intimacy_num": "300"},
                                 {"id": "2", "intimacy_num": "600"}]},
            {"id": "2", "item": [{"id": "0", "intimacy_num": "10"}]}]}})");
    }

    // Takes the path of a real reply instead of calling a setter, so the split by uid is tested
    // too. The body is local and gone once this returns.
    void friendListReply(const std::vector<int>& list) {
        protodata::FriendListResponse body;
        for (int uid : list)
            *body.add_friends() = player(uid);
        HandlerGame::getInstance()->responseFriendList(reply(HandlerGame::kFriendListCmdId, body));
    }

    // The cache takes its persons from a login reply: one holding the persons so far (as they stand), the new
    // one and the date-love rules so far.
    void addRelationPerson(int id, int intimacy, int relationType = 1) {
        LoginDB* cache = LoginDB::getInstance();
        protodata::LoginClientResponse login;
        // The persons held so far are read with type 3 and copied into the reply, because the
        // tests mix relation types 0, 1 and 2 and later rely on all of them still being there.
        for (const protodata::RelationPersonData* held : cache->getPersonMapByType(3))
            *login.add_relationpersondata() = *held;
        for (const protodata::DateLoveDataPro* rule : cache->getdateLoveDataVec())
            *login.add_datelovedata() = *rule;
        protodata::RelationPersonData* person = login.add_relationpersondata();
        person->set_rid(id);
        person->set_intimacy(intimacy);
        person->set_relationtype(relationType);
        cache->initData(&login);
    }
};

// Counts the list replies that get through to a listener, to show that the store's own handling
// does not keep them from others.
struct ListSpy : HandlerGame::Listener {
    int replies = 0;
    void onFriendListResp(protodata::FriendListResponse*) override { ++replies; }
};

TEST_F(FriendDBTest, FriendListReplySplitsAtUid1000AndOutlivesTheReply) {
    ListSpy spy;
    HandlerGame::getInstance()->registerListener(&spy);
    // 999 and 1000 sit on either side of the boundary. Within each list the order of the reply is
    // kept, so 1500 stays ahead of 1000.
    friendListReply({5, 1500, 999, 1000});
    FriendDB* friends = FriendDB::getInstance();
    EXPECT_EQ(uids(friends->getNpcFriendDataProVec()), (std::vector<int>{5, 999}));
    EXPECT_EQ(uids(friends->getPlayerFriendDataProVec()), (std::vector<int>{1500, 1000}));
    // The reply is gone; the records are the store's own.
    EXPECT_EQ(friends->getPlayerFriendDataById(1000)->playname(), "p1000");
    EXPECT_EQ(spy.replies, 1);
    // The spy lives on the stack, so it must be released before the test ends; otherwise the
    // handler would be left with a pointer to a dead object.
    HandlerGame::getInstance()->releaseListener(&spy);
}

TEST_F(FriendDBTest, AddFriendCopiesNewNonPlayersOnly) {
    FriendDB* friends = FriendDB::getInstance();
    friends->setNpcFriendDataProVec({});
    protodata::PlayerDataPro npc = player(7, "Nia");
    // The plain number is carried over, but the repeated fields are not: the stored friend has
    // goodoptional 4 and no medals or houses.
    npc.set_goodoptional(4);
    npc.add_medals(3);
    npc.add_houseids(211);
    friends->addFriend(&npc);
    protodata::PlayerDataPro firstPlayer = player(1000);
    friends->addFriend(&firstPlayer); // a player: not a non-player friend
    protodata::PlayerDataPro again = player(7, "Other");
    friends->addFriend(&again); // already present
    friends->addFriend(nullptr);

    const FriendDB::FriendList list = friends->getNpcFriendDataProVec();
    ASSERT_EQ(uids(list), std::vector<int>{7});
    EXPECT_EQ(list[0]->playname(), "Nia");
    EXPECT_EQ(list[0]->goodoptional(), 4);
    EXPECT_EQ(list[0]->medals_size(), 0);
    EXPECT_EQ(list[0]->houseids_size(), 0);
    npc.set_playname("changed");
    EXPECT_EQ(list[0]->playname(), "Nia"); // a copy, not the caller's record
}

TEST_F(FriendDBTest, AddFriendReplyAddsTheNonPlayer) {
    protodata::AddFriendResponse body;
    *body.mutable_friends() = player(12, "Rue");
    HandlerGame::getInstance()->responseAddFriend(reply(HandlerGame::kAddFriendCmdId, body));
    ASSERT_EQ(uids(FriendDB::getInstance()->getNpcFriendDataProVec()), std::vector<int>{12});
    // Despite its name this lookup finds non-players as well; uid 12 is below 1000.
    EXPECT_EQ(FriendDB::getInstance()->getPlayerFriendDataById(12)->playname(), "Rue");
}

TEST_F(FriendDBTest, RemoveAndFavourUseTheUidBoundary) {
    // Player 1000 is listed twice on purpose: one removal has to take out both records and leave
    // 1500.
    friendListReply({999, 1000, 1500, 1000});
    FriendDB* friends = FriendDB::getInstance();
    // The call has no effect on uid 999, which stays in the non-player list.
    friends->removeFriendById(999); // non-players are not in the player list
    EXPECT_EQ(uids(friends->getNpcFriendDataProVec()), std::vector<int>{999});
    friends->removeFriendById(1000);
    EXPECT_EQ(uids(friends->getPlayerFriendDataProVec()), std::vector<int>{1500});

    friendListReply({999, 1000});
    // The uid decides which list is searched, so the boundary value 1000 must go to the players.
    // An unknown uid such as 42 changes nothing and creates no record.
    friends->addFriendGoodPtion(1000, 5); // player 1000 is a player
    friends->addFriendGoodPtion(999, 2);
    friends->addFriendGoodPtion(42, 9); // nobody
    EXPECT_EQ(friends->getPlayerFriendDataById(1000)->goodoptional(), 5);
    EXPECT_EQ(friends->getPlayerFriendDataById(999)->goodoptional(), 2);
    EXPECT_EQ(friends->getPlayerFriendDataById(42), nullptr);

    friends->clearData();
    // clearData does not empty the player list.
    EXPECT_EQ(uids(friends->getPlayerFriendDataProVec()), std::vector<int>{1000});
}

TEST_F(FriendDBTest, IntimacyLevelCountsTheThresholdsReached) {
    FriendDB* friends = FriendDB::getInstance();
    // The level is the number of thresholds reached, capped at the last index. For id 1, 299
    // reaches only 100 and gives 1, while 5000 passes all three and still gives 2. A level with a
    // single sub-item stays at 0, and so does id 9, which is not in the file.
    const struct {
        int levelId, intimacy, level;
    } cases[] = {{1, 50, 0}, {1, 100, 1}, {1, 299, 1}, {1, 300, 2}, {1, 5000, 2}, {2, 0, 0}, {2, 999, 0}, {9, 500, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(friends->getIntimacyLevel(c.levelId, c.intimacy), c.level) << c.levelId << "/" << c.intimacy;
}

TEST_F(FriendDBTest, DateLoveLevelFromTheBounds) {
    FriendDB* friends = FriendDB::getInstance();
    RelationshiipData person;
    person.setIntimacy(10);
    EXPECT_EQ(friends->getDateLoveDataTime(person), 1); // no rule yet
    protodata::DateLoveDataPro rule;
    rule.set_id(0); // the fans level of a person without fans
    rule.set_level1(10), rule.set_level2(20), rule.set_level3(30), rule.set_level4(40);
    rule.set_level5(50), rule.set_level6(60), rule.set_level7(70);
    rule.set_fomula4h("a*3");
    LoginDB::getInstance()->setdateLoveDataVec({&rule});
    // A bound belongs to the level it closes: 10 is still level 1 and 11 is level 2. Seven bounds
    // make eight levels, so 71, above the last one, gives 8.
    for (const auto& [intimacy, level] : std::vector<std::pair<int, int>>{{10, 1}, {11, 2}, {70, 7}, {71, 8}}) {
        person.setIntimacy(intimacy);
        EXPECT_EQ(friends->getDateLoveDataTime(person), level) << intimacy;
    }
    // Intimacy 25 lies above 20 and not above 30, hence level 3, and "a*3" with a = 3 gives 9. The
    // helper carries the rule over into the new login reply; without it there would be no bounds
    // to compare with.
    addRelationPerson(5, 25);
    EXPECT_EQ(friends->getDateAddNum(5), 9); // level 3
}

TEST_F(FriendDBTest, PersonViewJoinsRowRecordAndStarRanking) {
    addRelationPerson(5, 120);
    addRelationPerson(6, 0, 2);
    FriendDB* friends = FriendDB::getInstance();
    const RelationshiipData pia = friends->getPersonDataByID(5);
    EXPECT_EQ(pia.getName(), "Pia");
    // The leading tab is part of the returned text, so a plain comparison with "E" fails.
    EXPECT_EQ(pia.getFansLevel(), "\tE");
    EXPECT_EQ(pia.getClothes(), "1,2,");
    EXPECT_EQ(pia.getIntimacy(), 120);
    const RelationshiipData juno = friends->getPersonDataByID(6);
    // Her person row says "3,4,", but the clothes of the star row win; fans and previous rank come
    // from there too.
    EXPECT_EQ(juno.getClothes(), "7,8,");
    EXPECT_EQ(juno.getFans(), 9000);
    EXPECT_EQ(juno.getPreRank(), 4);
    EXPECT_EQ(friends->getPerponName(6), "Juno");
    // An unknown person's name is the word "null", whereas the view for id -1 has an empty name.
    // Callers cannot test both in the same way.
    EXPECT_EQ(friends->getPerponName(77), "null");
    EXPECT_EQ(friends->getPersonDataByID(-1).getName(), "");
    // Just one of the two persons qualifies: Pia has relation type 1, Juno type 2.
    EXPECT_EQ(friends->getAllWorkshipData().size(), 1u);
}

// Two different strangers, drawn from the engine's generator: a draw of a taken index is drawn again.
TEST_F(FriendDBTest, StrangerPickDrawsTwoDifferentPersons) {
    // The three persons of type 0 take the indexes 0 to 2 in id order. If person 8 were counted
    // too, the first draw would be 4 mod 4 = 0 and pick person 5, so the expected result also
    // proves the filter.
    addRelationPerson(5, 0, 0);
    addRelationPerson(6, 0, 0);
    addRelationPerson(7, 0, 0);
    addRelationPerson(8, 0, 1); // a friend: never a stranger
    engine::Random::scriptRand({4, 1, 2});
    std::vector<int> picked;
    for (const RelationshiipData& view : FriendDB::getInstance()->getTwoOfNoRelationshipData())
        picked.push_back(view.getPersonId());
    EXPECT_EQ(picked, (std::vector<int>{6, 7})); // 4 mod 3 = 1, then 1 again (taken), then 2
}

// The persisted record can name a person the cache no longer holds: skipped, never dereferenced.
TEST_F(FriendDBTest, IntimacyOfAnUnknownPersonIsSkippedWithALogLine) {
    addRelationPerson(5, 7);
    FriendDB* friends = FriendDB::getInstance();
    friends->addIntimacyNum(5, 1);
    friends->addIntimacyNum(404, 1);
    friends->updateRelationTypeWithID(404, 2);
    EXPECT_EQ(LoginDB::getInstance()->getRelationPersonDataById(5, false)->intimacy(), 8);
    // Only the person really changed is queued, with intimacy 7 + 1 = 8; the two calls for 404
    // leave no entry.
    const auto changes = LoginDB::getInstance()->getRelationUpdate();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0]->rid(), 5);
    EXPECT_TRUE(log().contains("no relation person 404"));
    // The view of an unknown person is a default one, recognisable by id 0.
    EXPECT_EQ(friends->getPersonDataByID(404).getPersonId(), 0);
}

} // namespace
