// The person store's readings of a record (name, outfit, gender, fans grade) for characters below 1000 and
// temporary persons from 1000, and the fallbacks, each logged, when there is no record.

#include "src/store/PeopleDB.h"

#include <gtest/gtest.h>

#include "engine/testing/EngineTest.h"
#include "proto/base.data.pb.h"
#include "src/store/LoginDB.h"
#include "src/task/TemporaryTaskManager.h"

namespace {

class PeopleDBTest : public engine::testing::EngineTest {
protected:
    // Sets just the fields that the person store reads, so that each row of the case table can be
    // traced to one record.
    static protodata::PlayerDataPro record(int uid, const char* name, const char* clothes, int sex, int fans) {
        protodata::PlayerDataPro person;
        person.set_uid(uid);
        person.set_playname(name);
        person.set_clothes(clothes);
        person.set_sex(sex);
        person.set_fans(fans);
        return person;
    }
};

TEST_F(PeopleDBTest, RecordsAndFallbacks) {
    protodata::PlayerDataPro ann = record(3, "Ann", "1001,2001", 0, 700);
    protodata::PlayerDataPro bare = record(4, "Bo", "", 1, 0);
    // The store is given the addresses of local records. They are declared in the test body and so
    // outlive every lookup below.
    LoginDB::getInstance()->setNPCDataProVec({&ann, &bare});
    // The id 1500 is not below 1000, so this person is looked up as a temporary one and not among
    // the characters.
    protodata::PlayerDataPro vic = record(1500, "Vic", "rex_suit", 0, 50);
    TemporaryTaskManager::getInstance()->setTemporaryPeople(&vic);
    // The two rules give the limits 100 and 1000. Ann's 700 fans are past the first limit but
    // under the second, so her grade is "C"; 0 and 50 fans stay under 100 and give "F".
    protodata::FansLevelRuleDataPro low;
    low.set_id(0);
    low.set_rule("F");
    low.set_fansdata(100);
    protodata::FansLevelRuleDataPro high;
    high.set_id(1);
    high.set_rule("C");
    high.set_fansdata(1000);
    LoginDB::getInstance()->setlevelRuleDataVec({&low, &high});

    // Bo has a record but no outfit, so only his outfit falls back, while his gender and grade are
    // his own. Ids 9 and 1600 have no record on either side of 1000 and get all three defaults:
    // the default outfit, gender 1 and grade "e".
    struct Case {
        int id;
        const char* outfit;
        int gender;
        const char* grade;
        const char* why;
    } cases[] = {
        {3, "1001,2001", 0, "C", "a character"},
        {4, PeopleDB::kDefaultDecoration, 1, "F", "a character without an outfit"},
        {1500, "rex_suit", 0, "F", "a temporary person"},
        {9, PeopleDB::kDefaultDecoration, 1, "e", "no character"},
        {1600, PeopleDB::kDefaultDecoration, 1, "e", "no temporary person"},
    };
    PeopleDB* people = PeopleDB::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Each of these three calls logs a line when the record is missing, so calling one of them
        // again for id 9 or 1600 would change the total checked at the end.
        EXPECT_EQ(people->getDecoration(c.id), c.outfit);
        EXPECT_EQ(people->getPeopleGender(c.id), c.gender);
        EXPECT_EQ(people->getPeopleLevel(c.id), c.grade);
    }
    EXPECT_EQ(people->getName(1500), "Vic");
    // One line for the empty outfit, three for each id without a record.
    EXPECT_EQ(log().count("PeopleDB----no find playData"), 7u);
}

} // namespace
