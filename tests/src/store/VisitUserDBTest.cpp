// The visited apartment from the enter-house reply, and the visited player as a temporary person.

#include "src/store/VisitUserDB.h"

#include <map>
#include <memory>
#include <vector>

#include "proto/base.data.pb.h"
#include "proto/game.pb.h"
#include "src/task/TemporaryTaskManager.h"
#include "tests/src/store/StoreFixture.h"

namespace {

// Builds enter-house replies and looks into the temporary-task manager, because a visit leaves
// traces in both places: the visit store and the map of temporary people.
class VisitUserDBTest : public store_test::StoreTest {
protected:
    // The parameters are the parts the tests vary. The name is "Ada" for every uid, so a test that
    // needs to tell two replies apart by name has to change it afterwards.
    static protodata::EnterHouseResponse visit(int uid, std::vector<int> garbage, int praise) {
        protodata::EnterHouseResponse reply;
        reply.set_furnitureowned("1,2");
        reply.mutable_player()->set_uid(uid);
        reply.mutable_player()->set_playname("Ada");
        reply.set_houseid(12);
        for (int id : garbage)
            reply.add_garbageids(id);
        reply.add_showfurnitureids(2);
        reply.set_curpraisevalue(praise);
        reply.set_curmockvalue(1);
        return reply;
    }
    // Returns the manager's live map, not a copy.
    static const std::map<int, std::shared_ptr<protodata::PlayerDataPro>>& temporaryPeople() {
        return TemporaryTaskManager::getInstance()->getTemporaryAllPeople();
    }
};

TEST_F(VisitUserDBTest, EachReplyOverwritesTheVisit) {
    VisitUserDB* visits = VisitUserDB::getInstance();
    // Null until the first reply, so callers have to check before they use the player.
    EXPECT_EQ(visits->getPlayerData(), nullptr);
    const protodata::EnterHouseResponse first = visit(2001, {4, 5}, 3);
    visits->onEnterHouseResp(&first);
    EXPECT_EQ(visits->getFurnitureOwned(), "1,2");
    ASSERT_NE(visits->getPlayerData(), nullptr);
    EXPECT_EQ(visits->getPlayerData()->playname(), "Ada");
    EXPECT_EQ(visits->getCurHouseId(), 12);
    EXPECT_EQ(visits->getGarbageIdVec(), (std::vector<int>{4, 5}));
    EXPECT_EQ(visits->getFurnitureIdVec(), std::vector<int>{2});
    EXPECT_EQ(visits->getCurPraiseValue(), 3);
    EXPECT_EQ(visits->getCurMockValue(), 1);

    // Changes the value locally, so the 9 read later shows that a new reply wins over it.
    visits->setCurPraiseValue(4); // a praise reply
    // No garbage this time: the list must be replaced, as appending would leave 4 and 5 from the
    // first visit.
    const protodata::EnterHouseResponse second = visit(2002, {}, 9);
    visits->onEnterHouseResp(&second);
    EXPECT_TRUE(visits->getGarbageIdVec().empty());
    EXPECT_EQ(visits->getCurPraiseValue(), 9);
    EXPECT_EQ(visits->getPlayerData()->uid(), 2002);

    protodata::EnterHouseResponse houses;
    houses.mutable_player()->add_houseids(12);
    houses.mutable_player()->add_houseids(31);
    // A static helper that copies a repeated field into a vector in the same order; it needs no
    // visit.
    EXPECT_EQ(VisitUserDB::getHouseIdVec(houses.player().houseids()), (std::vector<int>{12, 31}));
}

// The temporary-task manager keeps the first person under a uid; the record it shares with the visit store
// follows the latest visit.
TEST_F(VisitUserDBTest, VisitedPlayersBecomeTemporaryPeople) {
    VisitUserDB* visits = VisitUserDB::getInstance();
    const protodata::EnterHouseResponse first = visit(2001, {}, 0);
    visits->onEnterHouseResp(&first);
    protodata::EnterHouseResponse again = visit(2001, {}, 0);
    again.mutable_player()->set_playname("Ada B.");
    visits->onEnterHouseResp(&again);
    const protodata::EnterHouseResponse nobody = visit(0, {}, 0);
    visits->onEnterHouseResp(&nobody);

    // Copies the map, but the pointers in it still lead to the shared records.
    const auto people = temporaryPeople();
    ASSERT_EQ(people.size(), 1u);
    // The second reply reached the record registered by the first. The third one carries the name
    // "Ada", so "Ada B." also shows that it did not write into the record kept under 2001.
    EXPECT_EQ(people.at(2001)->playname(), "Ada B.");
    EXPECT_EQ(visits->getPlayerData()->uid(), 0); // still the visited player, just not registered
}

TEST_F(VisitUserDBTest, TemporaryPeopleIgnoreNullAndUidsBelowOne) {
    TemporaryTaskManager* manager = TemporaryTaskManager::getInstance();
    // `zero` never gets a uid, so it stands for a message in which the field is unset.
    protodata::PlayerDataPro first, second, zero, negative;
    first.set_uid(7);
    first.set_playname("first");
    second.set_uid(7);
    second.set_playname("second");
    negative.set_uid(-3);
    manager->setTemporaryPeople(nullptr);
    manager->setTemporaryPeople(&zero);
    manager->setTemporaryPeople(&negative);
    manager->setTemporaryPeople(&first);
    // The uid is taken already, so this person is dropped and the name under 7 stays "first".
    manager->setTemporaryPeople(&second);
    const auto& people = temporaryPeople();
    // Stops the test here if the count is wrong, as at(7) throws when the key is absent.
    ASSERT_EQ(people.size(), 1u);
    EXPECT_EQ(people.at(7)->playname(), "first");
}

} // namespace
