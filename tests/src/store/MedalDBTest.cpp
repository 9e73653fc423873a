/*
 * Checks how medals are defined, awarded and announced. The definitions come from a small medal
 * table that is written before each test. An award call takes a kind and a value, looks for the
 * lowest matching id the player does not hold yet, adds it to the player's medal list and queues
 * one card in GameManager. The tests read that list and that queue, and clear the queue between
 * calls so that each count belongs to a single award.
 */
#include "src/store/MedalDB.h"

#include <vector>

#include "src/app/GameManager.h"
#include "src/store/MedalGetManage.h"
#include "src/store/UserDB.h"
#include "tests/src/store/StoreFixture.h"

namespace {

using store_test::StoreTest;

class MedalDBTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // Ids 7 and 9 share kind 4 and value 1; the rows are stored out of id order.
        useDatabase("CREATE TABLE medal (id INTEGER PRIMARY KEY, medal_type INTEGER, medal_id INTEGER, lv INTEGER,"
                    " name TEXT, content TEXT);"
                    "INSERT INTO medal VALUES (9, 4, 1, 2, 'Friendly II', 'Two friends.');"
                    "INSERT INTO medal VALUES (7, 4, 1, 1, 'Friendly I', 'A friend.');"
                    "INSERT INTO medal VALUES (3, 5, 2, 1, 'Achiever', 'A level.');");
    }

    // Returns a copy, so a later award does not change a list that is already being compared.
    std::vector<int> medals() { return *UserDB::getInstance()->getMedals(); }
    // Returns a reference, so that clear() in a test empties the real queue.
    std::deque<std::shared_ptr<ProData>>& announcements() { return GameManager::getInstance()->getproDataQue(); }
};

// The rows go in as 9, 7, 3 and must come out as 3, 7, 9. The awarder's choice of the lowest id
// rests on this order.
TEST_F(MedalDBTest, DefinitionsLoadInIdOrder) {
    const std::vector<MedalData> all = MedalDB::getInstance()->getMedalDataAll();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].id, 3);
    EXPECT_EQ(all[1].id, 7);
    EXPECT_EQ(all[2].id, 9);
    EXPECT_EQ(all[2].medal_type, 4);
    EXPECT_EQ(all[2].medal_id, 1);
    EXPECT_EQ(all[2].lv, 2);
    EXPECT_EQ(all[2].name, "Friendly II");
    EXPECT_EQ(all[2].content, "Two friends.");
    EXPECT_TRUE(log().contains("init data", "MedalDB"));
}

TEST_F(MedalDBTest, OneMedalPerCallLowestIdFirst) {
    MedalGetManage* awarder = MedalGetManage::getInstance();
    // Ids 7 and 9 both match this kind and value, but one call awards only the first of them.
    awarder->getMedal(MedalType_AddFriend, 1);
    EXPECT_EQ(medals(), (std::vector<int>{7}));
    ASSERT_EQ(announcements().size(), 1u);
    const ProData& card = *announcements().front();
    EXPECT_EQ(card.title, "MedalTile");
    EXPECT_EQ(card.content, "MedalContent");
    EXPECT_EQ(card.progress, 100);
    EXPECT_EQ(card.proType, 20);
    EXPECT_EQ(card.showType, 2);
    EXPECT_EQ(card.medalId, 7); // the definition's id, not its value
    announcements().clear();

    // The same call moves on to 9 because 7 is already held.
    awarder->getMedal(MedalType_AddFriend, 1);
    EXPECT_EQ(medals(), (std::vector<int>{7, 9}));
    ASSERT_EQ(announcements().size(), 1u);
    EXPECT_EQ(announcements().front()->medalId, 9);
    announcements().clear();

    // With both held, the call changes nothing: no duplicate in the list and no card.
    awarder->getMedal(MedalType_AddFriend, 1);
    EXPECT_EQ(medals(), (std::vector<int>{7, 9}));
    EXPECT_TRUE(announcements().empty());
}

TEST_F(MedalDBTest, NothingWithoutAMatchingDefinition) {
    // The table has only the pairs kind 4 with value 1 and kind 5 with value 2. Each row here
    // matches at most half of a pair, so both conditions must be tested together.
    const struct {
        _MedalType kind;
        int value;
        const char* why;
    } cases[] = {
        {MedalType_AddFriend, 2, "the kind matches, the value does not"},
        {MedalType_Furniture, 1, "the value matches, the kind does not"},
        {MedalType_Achievement, 1, "a value of another kind's medal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        MedalGetManage::getInstance()->getMedal(c.kind, c.value);
        EXPECT_TRUE(medals().empty());
        EXPECT_TRUE(announcements().empty());
    }
}

TEST_F(MedalDBTest, AMedalHeldFromTheServerIsSkipped) {
    // Adding a medal directly queues no card, so the one announcement counted below is that of
    // medal 9.
    UserDB::getInstance()->addMedals(7);
    MedalGetManage::getInstance()->getMedal(MedalType_AddFriend, 1);
    EXPECT_EQ(medals(), (std::vector<int>{7, 9}));
    ASSERT_EQ(announcements().size(), 1u);
    EXPECT_EQ(announcements().front()->medalId, 9);
}

TEST_F(MedalDBTest, TheAwarderIsALayerOutsideAnyScene) {
    MedalGetManage* awarder = MedalGetManage::getInstance();
    EXPECT_EQ(awarder, MedalGetManage::getInstance());
    // No parent node keeps the layer alive, so the awarder's own hold on it has to last beyond the
    // frames run below.
    EXPECT_EQ(awarder->getParent(), nullptr);
    // It outlives the autorelease pool of the frame that made it.
    runFrames(2);
    // Using the awarder after those frames shows that it is still a live object: it finds medal 3
    // by kind 5 and value 2.
    awarder->getMedal(MedalType_Achievement, 2);
    EXPECT_EQ(medals(), (std::vector<int>{3}));
}

} // namespace
