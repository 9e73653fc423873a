// The packed progress text: parsing and rebuilding the tagged records, the table following the player
// record's text, and the field operations of BR, CA, MI, TI, TT and OD.

#include "src/store/ManagerUserDataDes.h"

#include <memory>
#include <string>
#include <vector>

#include "src/store/UserDB.h"
#include "tests/src/store/StoreFixture.h"

namespace {

// The tests act on both ends of the packed text: they replace it as the server does, work through
// the table of ManagerUserDataDes, and then compare the player record's text or the values read
// back.
class ManagerUserDataDesTest : public store_test::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        des = ManagerUserDataDes::getInstance();
    }
    // What new role data from the server does to the text.
    static void serverSends(const std::string& text) { UserDB::getInstance()->setDesValue(text); }
    // Reads the player record directly and not the table, so a change that has reached only the
    // table does not show here.
    static std::string text() { return UserDB::getInstance()->getDesValue(); }

    ManagerUserDataDes* des = nullptr;
};

TEST_F(ManagerUserDataDesTest, TextsParseAndRebuildInTypeOrder) {
    struct Case {
        const char* text;
        const char* rebuilt; // after setting PC to 1001
        const char* why;
    };
    // In the first row OD comes first in the text but last in the result, since records are
    // rebuilt in type order. "CN13," has no ';' at the end and still gets one, because every
    // rebuilt record is closed by it. The comma belongs to the value and is kept.
    const Case cases[] = {
        {"OD4;BRx/13/0/2/1/0/n;ZZ9;;CN13,", "BRx/13/0/2/1/0/n;CN13,;PC1001;OD4;",
         "type order, unknown tag and empty piece dropped"},
        {"CN13,;CN20,;", "CN13,;PC1001;", "the first of a repeated tag wins, the second goes"},
        {"PC;MA1;", "PC1001;MA1;", "a bare tag is an empty record"},
        {"FA?;AC!;LR1;RP2;FU3;AI4;NT5;", "FA?;AC!;PC1001;LR1;RP2;FU3;AI4;NT5;", "unused records carried unchanged"},
        {"X;;CN", "PC1001;", "pieces under three characters hold no value"},
        {"", "PC1001;", "empty text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Empties the table so that no record of the previous case can get into this one.
        des->clearData();
        serverSends(c.text);
        // Sending a text does not tidy it. The write loads it, sets this one record and rebuilds
        // the whole text, which is what makes the parsing visible.
        des->alterUserDataDes(DesData_PrivateCar, "1001");
        EXPECT_EQ(text(), c.rebuilt);
    }
}

TEST_F(ManagerUserDataDesTest, EmptyRecordsLeaveTheText) {
    serverSends("CN13,;PC5;");
    // An empty value removes the tag as well, so no bare "PC;" is left behind. Removing the last
    // record in the same way leaves an empty text.
    des->alterUserDataDes(DesData_PrivateCar, "");
    EXPECT_EQ(text(), "CN13,;");
    des->alterUserDataDes(DesData_CityUnlock, "");
    EXPECT_EQ(text(), "");
}

TEST_F(ManagerUserDataDesTest, RecordReadersAndTheirDefaults) {
    // Reading must have no side effect: the missing record reads as empty and nothing is written
    // to the player record.
    EXPECT_EQ(des->getPrivateCarData(), ""); // an empty text stays empty
    EXPECT_EQ(text(), "");
    EXPECT_EQ(des->getCountTimeCallPhone(), 0);
    EXPECT_EQ(des->getNextMainTaskId(), 0);
    // The pointer type falls back to 4 when there is no OD record, unlike the other numeric
    // readers here, which fall back to 0.
    EXPECT_EQ(des->getCurScenePointerType(), 4);
    // Each value starts right after its two-letter tag, so "EN1_2" reads "1_2" and "CP12" reads
    // the number 12. Some readers return the raw text and others a number, as the expected types
    // below show.
    serverSends("BT90;EN1_2;AF3,1001;AA12,;AK77;CT5;CP12;LC6;TT5:1;TC5:9;NT8;MA1;OD2;");
    EXPECT_EQ(des->getCallPhoneResidueTime(), "90");
    EXPECT_EQ(des->getEngagementData(), "1_2");
    EXPECT_EQ(des->getAlreadyFitmentData(), "3,1001");
    EXPECT_EQ(des->getAlreadyApartmentData(), "12,");
    EXPECT_EQ(des->getApartmentInfoData(), "77");
    EXPECT_EQ(des->getMainTaskCountTime(), "5");
    EXPECT_EQ(des->getCountTimeCallPhone(), 12);
    EXPECT_EQ(des->getMainLimitTaskCountTime(), "6");
    EXPECT_EQ(des->getTriggerTaskId(), "5:1");
    EXPECT_EQ(des->getTriggerTaskCountTime(), "5:9");
    EXPECT_EQ(des->getNextMainTaskId(), 8);
    EXPECT_EQ(des->getCompleteMainAsignTaskNum(), 1);
    EXPECT_EQ(des->getCurScenePointerType(), 2);
    // The fans number comes from the player's user data and not from the packed text, which has no
    // record holding 31.
    UserDB::getInstance()->getUserData(0)->setFans(31);
    EXPECT_EQ(des->getFransNumData(), "31");
}

// New role data replaces the text: reads see it at once and writes never put the old records back.
TEST_F(ManagerUserDataDesTest, TableFollowsTheTextItWasLoadedFrom) {
    serverSends("OD3;CN13,;");
    // This read loads the table from the first text, so the next text arrives while older records
    // are in memory.
    EXPECT_EQ(des->getCurScenePointerType(), 3);
    serverSends("OD6;CN20,;");
    EXPECT_EQ(des->getCurScenePointerType(), 6);
    EXPECT_EQ(des->getCityUnlockIds(), "20,");

    serverSends("CN30,;"); // and written to before anything is read
    // The table still holds OD6 and CN20 at this point. The write has to reload from the new text
    // before it changes OD; otherwise CN20 would come back in place of CN30.
    des->alterUserDataDes(DesData_PointerType, "2");
    EXPECT_EQ(text(), "CN30,;OD2;");

    serverSends(""); // the server emptied it
    // An empty text counts as new data too. Without that, the CN30 loaded earlier would still be
    // returned here and written back by the next call.
    EXPECT_EQ(des->getCityUnlockIds(), "");
    des->alterUserDataDes(DesData_PrivateCar, "7");
    EXPECT_EQ(text(), "PC7;");
}

// Nothing has been read before the write. If the write started from an empty table, the EN and TT
// records sent by the server would be lost.
TEST_F(ManagerUserDataDesTest, FirstWriteOfTheRunLoadsTheText) {
    serverSends("EN1_2;TT5:1;");
    des->alterUserDataDes(DesData_PointerType, "4");
    EXPECT_EQ(text(), "EN1_2;TT5:1;OD4;");
}

TEST_F(ManagerUserDataDesTest, TableOnlySettersReachTheTextWithTheNextWrite) {
    // alterUserDataDes changes the table and rebuilds the text in the same call.
    des->alterUserDataDes(DesData_TriggerTasks, "5:-1");
    EXPECT_EQ(text(), "TT5:-1;");
    // These two setters change only the table, so the text keeps "5:-1" for now.
    des->setTriggerTaskIdDes("5:0");
    des->setTriggerCountTime("5:100");
    EXPECT_EQ(text(), "TT5:-1;");
    // Writing an unrelated record rebuilds the text from the whole table, and so carries along the
    // waiting TT and TC values.
    des->alterUserDataDes(DesData_PointerType, "4");
    EXPECT_EQ(text(), "TT5:0;TC5:100;OD4;");
}

// A value never splits the text: ";" and the zero byte are dropped and logged.
TEST_F(ManagerUserDataDesTest, SeparatorsInAValueAreDropped) {
    // If the ';' were kept, the next parse would see a second record "PC9" and set a private car.
    // Without it the characters stay part of the branch name.
    des->alterUserDataDes(DesData_Branch, "3/13/0/2/1/0/a;PC9");
    EXPECT_EQ(text(), "BR3/13/0/2/1/0/aPC9;");
    EXPECT_TRUE(log().contains("record BR: dropped 1 reserved characters"));
    // The length 8 is needed because the value has a zero byte after "1_2"; built from the bare
    // literal, the string would end there. Both the zero byte and the ';' are dropped, which
    // leaves "1_2CN5".
    des->alterUserDataDes(DesData_Engagement, std::string("1_2\0;CN5", 8));
    EXPECT_EQ(text(), "BR3/13/0/2/1/0/aPC9;EN1_2CN5;");
    // Emptying the table makes the next reads parse the stored text again, which shows that no PC
    // record was created.
    des->clearData();
    EXPECT_EQ(des->getPrivateCarData(), "");
    EXPECT_EQ(des->getEngagementData(), "1_2CN5");
}

// ---- branch task -----------------------------------------------------------------------------

TEST_F(ManagerUserDataDesTest, BranchRecordReadings) {
    // The record has seven fields split at '/': hours, location, complete flag, fans rule, talk
    // index, person and name. "3/13/0/2/1/0/" still has seven, the last one empty, while the same
    // text without the final '/' has six and gives no branch.
    struct Case {
        const char* record;
        bool present;
        int hours, location, fansRule;
        bool complete;
        const char* name;
        const char* why;
    };
    const Case cases[] = {
        {"3/13/0/2/1/0/x", true, 3, 13, 2, false, "x", "as offered"},
        {"3/13/1/2/1/0/x", true, 3, 13, 2, true, "x", "completed"},
        {"3/13/true/2/1/0/x", true, 3, 13, 2, false, "x", "only \"1\" is complete"},
        {"3/13/0/-1/1/0/x", true, 3, 13, -1, false, "x", "no fans rule, as written now"},
        {"3/13/0//1/0/x", true, 3, 13, -1, false, "x", "no fans rule, the old empty field"},
        {"3/13/0/2/1/0/", true, 3, 13, 2, false, "", "an empty name"},
        {"3/13/0/2/1/0", false, 0, 0, 0, false, "", "six fields: no branch task"},
        {"3", false, 0, 0, 0, false, "", "one field"},
        {"", false, 0, 0, 0, false, "", "none offered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        des->alterUserDataDes(DesData_Branch, c.record);
        // The caller owns the returned branch. A null pointer means that there is no usable
        // record.
        const std::unique_ptr<BranchData> branch = des->getBranchData();
        ASSERT_EQ(branch != nullptr, c.present);
        // Rows without a branch have no fields to compare; their zeros in the table are only
        // fillers.
        if (!branch)
            continue;
        EXPECT_EQ(branch->hours, c.hours);
        EXPECT_EQ(branch->locationId, c.location);
        EXPECT_EQ(branch->fansRuleId, c.fansRule);
        EXPECT_EQ(branch->isComplete, c.complete);
        // Every row that yields a branch has 1 and 0 in these two places, so the expected values
        // are written here instead of in the table.
        EXPECT_EQ(branch->talkIndex, 1);
        EXPECT_EQ(branch->personId, 0);
        EXPECT_EQ(branch->name, c.name);
    }
}

TEST_F(ManagerUserDataDesTest, CompletingTheBranchSetsItsThirdField) {
    // Only the third field changes, from 0 to 1; the other six are written back as they were.
    des->alterUserDataDes(DesData_Branch, "3/13/0/2/1/0/x");
    des->completeBranch();
    EXPECT_EQ(text(), "BR3/13/1/2/1/0/x;");

    des->alterUserDataDes(DesData_Branch, "3/13/0/2/1/0"); // short: left alone
    des->completeBranch();
    EXPECT_EQ(text(), "BR3/13/0/2/1/0;");
    des->alterUserDataDes(DesData_Branch, "");
    // With no record there is nothing to complete, and the call must not create one.
    des->completeBranch();
    EXPECT_EQ(text(), "");
}

// Two conditions must hold: the asked location is the branch's own, and its scenery type is
// neither 2 nor 9. A branch at 13 is not found when 14 is asked, and a branch at 14 is refused at
// 14 itself because of type 2. Location 16 with type 7 passes.
TEST_F(ManagerUserDataDesTest, BranchTaskCountsAtItsLocationUnlessTypeTwoOrNine) {
    useDatabase("CREATE TABLE location (id INTEGER PRIMARY KEY, name TEXT, scenery_type INTEGER);"
                "INSERT INTO location VALUES (13, 'Street', 3), (14, 'Cafe', 2), (15, 'Bar', 9), (16, 'Park', 7);");
    struct Case {
        const char* record;
        int asked;
        bool want;
    };
    const Case cases[] = {
        {"3/13/0/2/1/0/x", 13, true},  {"3/13/0/2/1/0/x", 14, false}, {"3/14/0/2/1/0/x", 14, false},
        {"3/15/0/2/1/0/x", 15, false}, {"3/16/0/2/1/0/x", 16, true},  {"", 13, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.record) + " at " + std::to_string(c.asked));
        des->alterUserDataDes(DesData_Branch, c.record);
        EXPECT_EQ(des->getCurSceneHasBranchTask(c.asked), c.want);
    }
}

// ---- counts, main info, trigger info ---------------------------------------------------------

TEST_F(ManagerUserDataDesTest, CompletedCountsStepByStep) {
    // Each step works on the record left by the one before, so the order of the rows matters.
    struct Step {
        int id, count; // count -1: remove the task
        const char* record;
    };
    // A new id is added at the end with a '~' in front, so the first record is "~5:1". Setting 5
    // to 2 rewrites its entry, and the leading '~' goes. Setting 7 to 0 adds a second entry after
    // "7:1" instead of replacing it, and removing 7 takes out both.
    const Step steps[] = {
        {5, 1, "~5:1"}, {7, 1, "~5:1~7:1"}, {5, 2, "5:2~7:1"}, {7, 0, "5:2~7:1~7:0"}, {7, -1, "5:2"}, {5, -1, ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.record);
        if (s.count < 0)
            des->removeAsignTask(s.id);
        else
            des->setCompleteAsignTask(s.id, s.count);
        EXPECT_EQ(des->getCompleteAsignTaskNumData(), s.record);
    }
    EXPECT_EQ(text(), ""); // the last removal took the record out

    // Here 7 appears twice, as the steps above can leave it. The reader has to return the later 0
    // and not the earlier 1.
    des->alterUserDataDes(DesData_AssignedTasks, "5:2~7:1~7:0");
    EXPECT_EQ(des->getCompleteAsignTaskNum(5), 2);
    EXPECT_EQ(des->getCompleteAsignTaskNum(7), 0); // the last entry wins
    EXPECT_EQ(des->getCompleteAsignTaskNum(9), 0);
    des->alterUserDataDes(DesData_AssignedTasks, "5~5:3~6:~x"); // entries without a count are skipped
    EXPECT_EQ(des->getCompleteAsignTaskNum(5), 3);
    EXPECT_EQ(des->getCompleteAsignTaskNum(6), 0);
}

TEST_F(ManagerUserDataDesTest, MainInfoFieldsAndDefaults) {
    // With no record, the child description reads as empty and the talk index as "0".
    EXPECT_EQ(des->getMainInfoStatue(MainInfo_ChildTaskDes), "");
    EXPECT_EQ(des->getMainInfoStatue(MainInfo_StartTalkIndex), "0");
    // Writing one field creates the whole record: start talk 0, story talk 0, child description -1
    // and child item talk 4. The -1 stands for an empty description.
    des->setMainInfoData(MainInfo_ChildItemTalkIndex, "4");
    EXPECT_EQ(text(), "MI0:0:-1:4:;");
    // An empty description is stored as -1, so the text does not change. A real one such as
    // "_prepare" is stored and read back as it is.
    des->setMainInfoData(MainInfo_ChildTaskDes, "");
    EXPECT_EQ(text(), "MI0:0:-1:4:;");
    des->setMainInfoData(MainInfo_ChildTaskDes, "_prepare");
    EXPECT_EQ(des->getMainInfoStatue(MainInfo_ChildTaskDes), "_prepare");
}

// Writing one field keeps the server's other fields, also without a read first.
TEST_F(ManagerUserDataDesTest, MainInfoWriteStartsFromTheCurrentRecord) {
    serverSends("MI1:2:abc:3:;");
    // The record is loaded from the server's text before the first field is replaced, so 2, abc
    // and 3 survive.
    des->setMainInfoData(MainInfo_StartTalkIndex, "5");
    EXPECT_EQ(text(), "MI5:2:abc:3:;");
    // The table still holds 5:2:abc:3 from the first half. The result must be built from this
    // newer record, with only its second field changed.
    serverSends("MI7:8:-1:9:;");
    des->setMainInfoData(MainInfo_StoryTalkIndex, "0");
    EXPECT_EQ(text(), "MI7:0:-1:9:;");
}

TEST_F(ManagerUserDataDesTest, TriggerInfoFieldsAndDefaults) {
    for (TriggerInfoType field : {TriggerInfo_StartTalk, TriggerInfo_StoryTalk, TriggerInfo_ChildDes})
        EXPECT_EQ(des->getTriggerStatue(field), "");
    // Fields are closed by '@' because the values themselves contain ':', as "3:2" does. A new
    // record starts with four fields of -1, and the story talk replaces the second.
    des->setTriggerInfoData(TriggerInfo_StoryTalk, "3:2");
    EXPECT_EQ(text(), "TI-1@3:2@-1@-1@;");
    EXPECT_EQ(des->getTriggerStatue(TriggerInfo_StoryTalk), "3:2");
    serverSends("TI1:1@-1@-1@4:0@;"); // new role data, written before any read
    // An empty description leaves the record as it was sent: both "1:1" and "4:0" must still be
    // there afterwards.
    des->setTriggerInfoData(TriggerInfo_ChildDes, "");
    EXPECT_EQ(text(), "TI1:1@-1@-1@4:0@;");
}

TEST_F(ManagerUserDataDesTest, FirstTriggerEntry) {
    struct Case {
        const char* record;
        std::vector<int> want;
    };
    // The result is the id and value of the first complete entry. In "7~9:1" the piece "7" has no
    // value and is passed over, which gives 9 and 1. With no complete entry the vector is empty,
    // so a caller has to check its size before indexing.
    const Case cases[] = {
        {"5:-1~7:2", {5, -1}},
        {"7~9:1", {9, 1}},
        {"7", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        // Every case arrives as new server text, so the table is loaded again each time. The last
        // row becomes a bare "TT;".
        serverSends(std::string("TT") + c.record + ";");
        EXPECT_EQ(des->getTriggerTaskMainIdVec(), c.want);
    }
}

} // namespace
