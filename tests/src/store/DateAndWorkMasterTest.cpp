/*
 * Exercises the lookups and edits of dates and jobs, which live as one text record in
 * ManagerUserDataDes. A test writes that text, calls DateAndWorkMaster, and checks either the
 * answers or the text left behind. Entries are joined by '+', and the fields of an entry by '#':
 * kind, place, a value, a person id and a completion flag. Person names come from relation_person,
 * so the table has to be in place before a date's name is asked for.
 */
#include "src/store/DateAndWorkMaster.h"

#include "src/store/ManagerUserDataDes.h"
#include "tests/src/store/StoreFixture.h"

namespace {

class DateAndWorkMasterTest : public store_test::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        useDatabase("CREATE TABLE relation_person (id INTEGER PRIMARY KEY, name TEXT, sex INTEGER, profession TEXT,"
                    " refusal_talk TEXT, clothse TEXT, relation_type INTEGER);"
                    "INSERT INTO relation_person VALUES (5, 'Pia', 1, 'baker', 'No.', '1,2,', 1);");
        master = DateAndWorkMaster::getInstance();
    }
    void setRecord(const std::string& record) {
        ManagerUserDataDes::getInstance()->alterUserDataDes(DesData_Engagement, record);
    }
    std::string record() const { return ManagerUserDataDes::getInstance()->getEngagementData(); }

    DateAndWorkMaster* master = nullptr;
};

TEST_F(DateAndWorkMasterTest, LookupsOfADateAndAJob) {
    // Kind 1 at place 13 with person 5 is the date, kind 2 at place 21 the job. Each place is
    // asked for the other kind too, so a match on the place alone would fail.
    setRecord("1#13#0#5#0+2#21#0#0#0");
    EXPECT_TRUE(master->getCurSceneHasWorkDate(13));
    EXPECT_FALSE(master->getCurSceneHasWorkDate(21));
    EXPECT_TRUE(master->getCurSceneIsWorking(21));
    EXPECT_EQ(master->getCurWorkSceneId(), 21);
    EXPECT_TRUE(master->getHaveDate());
    EXPECT_TRUE(master->getHaveWork());
    EXPECT_EQ(master->getCurDatePersonName(13), "Pia");
    EXPECT_EQ(master->getM_PersonID(), 5);
    EXPECT_EQ(master->getCurSceneIsHaveCoupleWork(13), -1);
    EXPECT_EQ(master->getDateOrWorkData(13, PlayerDoing_Date), "1#13#0#5#0");
    EXPECT_EQ(master->getM_LocationID(), 13);
    EXPECT_FALSE(master->getM_Complete());
}

TEST_F(DateAndWorkMasterTest, CoupleWorkTriesKindThreeFirst) {
    // Place 13 has two couple entries, and the kind 4 one stands first in the text. Kind 3 with
    // person 8 still wins, so the order of kinds decides, not the order of entries.
    setRecord("4#13#0#7#0+3#13#0#8#0+0#14#0#2");
    EXPECT_EQ(master->getCurSceneIsHaveCoupleWork(13), 3);
    EXPECT_EQ(master->getCurCoupleWorkPersonID(13), 8);
    // Kind 0 is a real answer here; -1 is what means no couple work.
    EXPECT_EQ(master->getCurSceneIsHaveCoupleWork(14), 0);
    EXPECT_EQ(master->getCurCoupleWorkPersonID(14), -1);          // four fields: no person
    EXPECT_TRUE(master->getHaveCallPerson(14, PlayerDoing_Work)); // a job is looked up as kind 0
}

TEST_F(DateAndWorkMasterTest, ChangesKeepTheOtherEntriesInOrder) {
    setRecord("2#21#0#0#0");
    // Kind and place together identify an entry, so this rewrites the third field where the entry
    // stands instead of adding a second one.
    master->setDateOrWorkData(true, PlayerDoing_Work, 21, 1, 0);
    EXPECT_EQ(record(), "2#21#1#0#0");
    master->setDateOrWorkData(true, PlayerDoing_Date, 13, 0, 5);
    EXPECT_EQ(record(), "2#21#1#0#0+1#13#0#5#0"); // a new pair goes last
    master->setDateOrWorkData(true, PlayerDoing_CoupleWork3, 40, 2, 6);
    // With false the pair is removed and its neighbours close up, with no '+' left over.
    master->setDateOrWorkData(false, PlayerDoing_Date, 13, 0, 0);
    EXPECT_EQ(record(), "2#21#1#0#0+3#40#2#6#0");
    // Completing sets the last field to 1, keeps the entry, and returns its person, 6. A pair that
    // is not in the record returns 0.
    EXPECT_EQ(master->completeDateOrWorkTask(PlayerDoing_CoupleWork3, 40), 6);
    EXPECT_EQ(record(), "2#21#1#0#0+3#40#2#6#1");
    EXPECT_EQ(master->completeDateOrWorkTask(PlayerDoing_Date, 99), 0);
    master->setDateOrWorkData(false, PlayerDoing_Work, 21, 0, 0);
    master->setDateOrWorkData(false, PlayerDoing_CoupleWork3, 40, 0, 0);
    EXPECT_EQ(record(), "");
}

// Once the task engine has rewritten the record into its own form, nothing here finds an entry.
TEST_F(DateAndWorkMasterTest, TaskEngineFormAnswersNone) {
    // The first form holds the same date and job, split by '_' and '@' instead of '#' and '+'.
    for (const char* form : {"1_13_0_5_0@2_21_0_0_0", ""}) {
        setRecord(form);
        EXPECT_FALSE(master->getCurSceneHasWorkDate(13)) << form;
        EXPECT_FALSE(master->getCurSceneIsWorking(21));
        EXPECT_FALSE(master->getHaveDate());
        EXPECT_FALSE(master->getHaveWork());
        EXPECT_EQ(master->getCurWorkSceneId(), -1);
        EXPECT_EQ(master->getCurSceneIsHaveCoupleWork(13), -1);
        EXPECT_EQ(master->getCurCoupleWorkPersonID(13), -1);
        EXPECT_EQ(master->getCurDatePersonName(13), "");
        EXPECT_EQ(master->getCurSceneTask(13), nullptr);
    }
}

} // namespace
