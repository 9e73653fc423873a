// The dialogue cursor: the choice-key parser, walking, backing up and ending a talk, the out-of-range guard,
// the stored talks with their placeholders and count-down variants, the generated ids and passer-by lines.

#include "src/dialogue/TalkDB.h"

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "proto/base.data.pb.h"
#include "src/app/TimeManager.h"
#include "src/store/ItemData.h"
#include "src/store/LoginDB.h"
#include "src/store/MainTaskDB.h"
#include "src/store/MainTaskData.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/store/UserDB.h"
#include "src/task/MainTaskManagement.h"
#include "src/task/TriggerTaskVecManager.h"
#include "tests/src/dialogue/TalkFixture.h"

namespace {

using dialogue_test::TalkTest;

// The fields a choice record sets, in token order ("c-500 p3"); feed ids as "F12$34".
std::string fieldsOf(const TalkButtonData& d) {
    std::string out;
    auto add = [&out](char letter, int value) {
        if (value != 0)
            out += (out.empty() ? "" : " ") + std::string(1, letter) + std::to_string(value);
    };
    add('c', d.getmoney());
    add('g', d.getkValue());
    add('p', d.getstamina());
    add('t', d.getTime());
    add('w', d.getWorkHours());
    add('d', d.getLocalID());
    add('f', d.getBranchGradeId());
    add('y', d.getPartyPersonId());
    add('z', d.getCallTalkId());
    add('v', d.getPunishmentFansNum());
    add('m', d.getMainTaskId());
    add('b', d.getTalkBackNum());
    add('e', d.getEndTriggerId());
    if (!d.getfeedIds().empty()) {
        out += out.empty() ? "F" : " F";
        for (size_t i = 0; i < d.getfeedIds().size(); ++i)
            out += (i ? "$" : "") + std::to_string(d.getfeedIds()[i]);
    }
    add('s', d.getSentimentId());
    add('r', d.getRentMoney());
    add('n', d.getNextCallPhonePeoId());
    return out;
}

class TalkDBTest : public TalkTest {
protected:
    void SetUp() override {
        TalkTest::SetUp();
        taskTexts();
    }
    // A talk row of table "talk_male" (the default player has gender 0).
    void talk(int id, const std::string& script) {
        database("INSERT INTO talk_male VALUES (" + std::to_string(id) + ", '" + script + "');");
    }
};

TEST_F(TalkDBTest, ChoiceKeyCases) {
    struct Case {
        const char* key;
        int operation;
        const char* label;
        const char* fields;
        const char* next;
        const char* why;
    };
    const Case cases[] = {
        {"#2@Go~c-500~p3#Next", 2, "Go", "c-500 p3", "Next", "code, label, signed tokens and the next line"},
        {"#5@A@B#", -1, "5@A@B", "", "", "two @ leave no code and keep the whole part"},
        {"#Ok#", -1, "Ok", "", "", "no code"},
        {"#@Ok#", -1, "@Ok", "", "", "one piece after dropping the empty one"},
        {"#1@#", -1, "1@", "", "", "an empty label is not a second piece"},
        {"##1@Ok###Fine#", 1, "Ok", "", "Fine", "doubled and trailing # change nothing"},
        {"#1@Buy~F12$34$5#", 1, "Buy", "F12$34", "", "F reads only five characters"},
        {"#1@X~c00000000000000012#", 1, "X", "c1", "", "a token reads 16 characters"},
        {"#1@X~q7~c5#", 1, "X", "c5", "", "an unknown letter is skipped"},
        {"#1@X~c1~c2#", 1, "X", "c2", "", "a repeated letter keeps the last"},
        {"#1@X~C9#", 1, "X", "", "", "letters are case-sensitive"},
        {"#...~~V#", -1, "...", "", "", "an unreplaced ~V sets nothing"},
        {"#111@Ok~~V#", 111, "Ok", "", "", "the same after a code"},
        {"#~c5#", -1, "c5", "", "", "an empty label makes the first token the label"},
        {"# 7@Sp~t 30#", 7, "Sp", "t30", "", "leading blanks before a number"},
        {"#3@x~c#", 3, "x", "", "", "a letter without digits reads 0"},
        {"#9@All~c1~g2~p3~t4~w5~d6~f7~y8~z9~v10~m11~b12~e13~F1$2~s14~r15~n16#", 9, "All",
         "c1 g2 p3 t4 w5 d6 f7 y8 z9 v10 m11 b12 e13 F1$2 s14 r15 n16", "", "every letter's field"},
        {"#1@X~c99999999999#", 1, "X", "c2147483647", "", "a number past 32 bits is held at the limit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + ": " + c.why);
        std::unique_ptr<TalkButtonData> data = keyOf(c.key);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->getoperation(), c.operation);
        EXPECT_EQ(data->getcontent(), c.label);
        EXPECT_EQ(fieldsOf(*data), c.fields);
        engine::JsonWriter w;
        w.beginObject().key(c.key).beginObject().key("#x#").null().endObject().endObject();
        EXPECT_EQ(TalkDB::getTalk(engine::JsonNode::parse(w.text())->firstChild()), c.next);
    }
    EXPECT_EQ(keyOf("no hash"), nullptr);
}

TEST_F(TalkDBTest, ParsedChoicesCarryTheCursorIds) {
    TalkDB* cursor = TalkDB::getInstance();
    cursor->setCurTaskId(4);
    cursor->setCurPeopleId(5);
    cursor->setCallPhonePeopleId(6);
    std::unique_ptr<TalkButtonData> data = cursor->getTalkButtonData("1@Ok");
    EXPECT_EQ(data->getCurTaskId(), 4);
    EXPECT_EQ(data->getCurPeopleId(), 5);
    EXPECT_EQ(data->getCurCallPhonePeoId(), 6);
}

TEST_F(TalkDBTest, WalkBackUpAndEnd) {
    talk(7, R"({"First":{"#1@A#LineA":{"#1@AA#":null},"#2@B#LineB":{"#1@BB#LineBB":{"#1@Back~b2#":null},)"
            R"("#1@Bye#":null}}})");
    EXPECT_EQ(start(7), "First");
    EXPECT_EQ(labels(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(take(1), "LineB");
    EXPECT_EQ(take(0), "LineBB");
    EXPECT_EQ(TalkDB::getInstance()->getStack(), (std::vector<int>{7, 0, 1, 0}));
    TalkDB::getInstance()->backNum(1);
    EXPECT_EQ(TalkDB::getInstance()->getCurTalk(), "LineB");
    EXPECT_EQ(take(0), "LineBB");
    EXPECT_EQ(take(0), "First"); // b2: the line two steps back, the choice not entered
    EXPECT_EQ(take(1), "LineB");
    EXPECT_EQ(take(1), ""); // a null value ends the talk

    TalkDB::getInstance()->endTalk();
    EXPECT_TRUE(TalkDB::getInstance()->getStack().empty());
    EXPECT_NE(TalkDB::getInstance()->getTree(), nullptr); // kept until the next talk
    TalkDB::getInstance()->backNum(3);                    // nothing left to remove
    EXPECT_TRUE(TalkDB::getInstance()->getStack().empty());
}

// A member without "#" is a follow-on line: it offers no choice, hides what follows it, and is entered by
// index 0.
TEST_F(TalkDBTest, FollowOnLinesHideLaterMembers) {
    talk(8, R"({"L":{"#1@a#":null,"plain":{"#1@p#":null},"#2@b#":null},"ignored":null})");
    EXPECT_EQ(start(8), "L");
    EXPECT_EQ(labels(), (std::vector<std::string>{"a"}));
    EXPECT_EQ(TalkDB::getInstance()->getCurChildJson().size(), 3u);

    talk(9, R"({"Ring":{"Then this":{"#1@x#":null}}})");
    EXPECT_EQ(start(9), "Ring");
    EXPECT_TRUE(labels().empty());
    EXPECT_EQ(take(0), "Then this");
    EXPECT_EQ(labels(), (std::vector<std::string>{"x"}));
}

TEST_F(TalkDBTest, OutOfRangeIndexYieldsNoNode) {
    talk(7, R"({"First":{"#1@A#LineA":{"#1@AA#":null},"#2@B#":null}})");
    TalkDB* cursor = TalkDB::getInstance();
    for (int index : {2, 5, -1}) {
        SCOPED_TRACE(index);
        start(7);
        cursor->gotoTalk(index, false);
        EXPECT_EQ(cursor->getCurJson(), nullptr);
        EXPECT_EQ(cursor->getCurTalk(), "");
        EXPECT_TRUE(cursor->getCurButton().empty());
        EXPECT_TRUE(cursor->getCurChildJson().empty());
    }
    // Past the end one level down: the path stops there, however long it is.
    start(7);
    cursor->gotoTalk(0, false);
    cursor->gotoTalk(3, false);
    cursor->gotoTalk(0, false);
    EXPECT_EQ(cursor->getCurJson(), nullptr);
}

TEST_F(TalkDBTest, TalkWithoutRowHasNoFirstLine) {
    database();
    EXPECT_EQ(start(4242), "");
    EXPECT_EQ(TalkDB::getInstance()->getCurJson(), nullptr);
}

// A talk that builds no tree stays without one: the index that enters its first line never opens the
// stored talk of that number.
TEST_F(TalkDBTest, IndexIntoATalkWithoutTreeOpensNoOtherTalk) {
    talk(0, R"({"Stored talk 0":{"#1@x#":null}})");
    EXPECT_EQ(start(100002), ""); // no visitor: no tree
    EXPECT_EQ(TalkDB::getInstance()->getTree(), nullptr);
    EXPECT_EQ(TalkDB::getInstance()->getStack(), (std::vector<int>{100002, 0}));
    EXPECT_EQ(start(0), "Stored talk 0"); // as a talk id it opens
}

TEST_F(TalkDBTest, TableFollowsThePlayerGender) {
    database("INSERT INTO talk VALUES (3, '{\"Hello lady\":{\"#1@Hi#\":null}}');"
             "INSERT INTO talk_male VALUES (3, '{\"Hello mate\":{\"#1@Hi#\":null}}');");
    EXPECT_EQ(TalkDB::getInstance()->getTalkTableName(), "talk_male");
    EXPECT_EQ(start(3), "Hello mate");
    UserDB::getInstance()->getUserData()->setGender(1);
    EXPECT_EQ(TalkDB::getInstance()->getTalkTableName(), "talk");
    EXPECT_EQ(start(3), "Hello lady");
}

// Scripts go to the log as an argument: a "%" in a script is printed, never read as a format.
TEST_F(TalkDBTest, ScriptsAreLoggedAsText) {
    engine::ScopedLogLevel debugLines(engine::LogLevel::Debug); // scripts are logged at Debug
    talk(5, R"({"100%s %n done":{"#1@Ok#":null}})");
    EXPECT_EQ(start(5), "100%s %n done");
    EXPECT_TRUE(log().contains(R"({"100%s %n done":{"#1@Ok#":null}})", "TalkDB"));
}

// Talk 89: 2000 while the current talk child's count-down runs, 3000 once it ran out, unchanged without one.
TEST_F(TalkDBTest, ApartmentPriceFollowsTheCountDown) {
    talk(89, R"({"Yours for ~G?":{"#1@Buy~c~G#":null}})");
    ItemData child;
    child.settaskType(MainTaskType_Talk);
    child.setcountTime(600);
    TimeManager::getInstance()->setCurTime(10000);
    ManagerUserDataDes::getInstance()->alterUserDataDes(DesData_MainTaskCountTime, "9400");
    MainTaskManagement::getInstance()->setCurItemData(&child);
    EXPECT_EQ(start(89), "Yours for 2000?");
    EXPECT_EQ(TalkDB::getInstance()->getCurButton()[0]->getmoney(), 2000);
    ManagerUserDataDes::getInstance()->alterUserDataDes(DesData_MainTaskCountTime, "9399");
    EXPECT_EQ(start(89), "Yours for 3000?");

    child.settaskType(MainTaskType_SinglePoint);
    EXPECT_EQ(start(89), "Yours for ~G?");
    MainTaskManagement::getInstance()->setCurItemData(nullptr);
    EXPECT_EQ(start(89), "Yours for ~G?");
}

// Talk 10021 names the job place; a quote or a mark in the name stays text.
TEST_F(TalkDBTest, WorkPlaceNameIsInsertedSafely) {
    database(R"(INSERT INTO talk_male VALUES (10021, '{"Off to ~P?":{"#1@Yes#":null}}');)"
             R"(INSERT INTO location (id, name, scenery_type) VALUES (31, 'Bar "7" #1@x~c-9', 4);)");
    UserDB::getInstance()->setDesValue("EN2#31#0#0#0;");
    EXPECT_EQ(start(10021), std::string("Off to Bar \"7\" ") + dialogue_test::kSafeHash + "1" + dialogue_test::kSafeAt +
                                "x" + dialogue_test::kSafeTilde + "c-9?");
    EXPECT_EQ(labels(), (std::vector<std::string>{"Yes"}));
}

// A place name that is not UTF-8 (a byte 0xFF) still gives a talk that reads, the byte as U+FFFD.
TEST_F(TalkDBTest, WorkPlaceNameThatIsNotUtf8StillReads) {
    database(R"(INSERT INTO talk_male VALUES (10021, '{"Off to ~P?":{"#1@Yes#":null}}');)"
             R"(INSERT INTO location (id, name, scenery_type) VALUES (31, 'Bar ' || CAST(X'FF' AS TEXT), 4);)");
    UserDB::getInstance()->setDesValue("EN2#31#0#0#0;");
    EXPECT_EQ(start(10021), "Off to Bar \xef\xbf\xbd?");
    EXPECT_EQ(labels(), (std::vector<std::string>{"Yes"}));
}

// A 5xxxx talk whose main task still counts down reads row id + 1 with the price of the hours left; the
// trigger form (50xxxx) counts from its own task's start in record TC.
TEST_F(TalkDBTest, CountDownTalksReadTheAdvanceVariant) {
    database(R"(INSERT INTO talk_male VALUES (50003, '{"Still running":{"#1@Ok#":null}}');)"
             R"(INSERT INTO talk_male VALUES (50004, '{"Now for ~G?":{"#1@Finish~g~G#":null}}');)"
             R"(INSERT INTO talk_male VALUES (500003, '{"Trigger running":{"#1@Ok#":null}}');)"
             R"(INSERT INTO talk_male VALUES (500004, '{"Trigger now for ~G?":{"#1@Finish~g~G#":null}}');)");
    LoginDB::getInstance()->settimeToDiamond(7);
    TimeManager::getInstance()->setCurTime(100000);
    // Task 12, the main task and a trigger task: its second child counts down three hours.
    protodata::TaskDataPro record;
    record.set_taskid(12);
    record.add_itemdata();                         // no count-down: skipped
    record.add_itemdata()->set_taskdata(";10800"); // three hours
    MainTaskDB::getInstance()->addMainTaskData(record);
    MainTaskDB::getInstance()->addTriggerTaskData(record);
    LoginDB::getInstance()->setTaskTotal(12);
    UserDB::getInstance()->setMainTaskId(12);

    ManagerUserDataDes::getInstance()->alterUserDataDes(DesData_MainTaskCountTime, std::to_string(100000 - 5400));
    EXPECT_EQ(TalkDB::getInstance()->getCheckCountTime(50003), 2); // 90 minutes left
    EXPECT_EQ(start(50003), "Now for 14?");
    EXPECT_EQ(TalkDB::getInstance()->getCurButton()[0]->getkValue(), 14);
    ManagerUserDataDes::getInstance()->alterUserDataDes(DesData_MainTaskCountTime, std::to_string(100000 - 10800));
    EXPECT_EQ(start(50003), "Still running");
    LoginDB::getInstance()->settimeToDiamond(0);
    ManagerUserDataDes::getInstance()->alterUserDataDes(DesData_MainTaskCountTime, "99999");
    EXPECT_EQ(start(50003), "Now for ~G?"); // no price: the variant unchanged

    LoginDB::getInstance()->settimeToDiamond(7);
    TriggerTaskVecManager* triggers = TriggerTaskVecManager::getInstance();
    triggers->insertNewCountTime(3, 1);              // another task's start comes first in TC
    triggers->insertNewCountTime(12, 100000 - 3600); // two hours left
    ManagerUserDataDes::getInstance()->alterUserDataDes(DesData_TriggerTasks, "12:0");
    triggers->initTask(0);
    EXPECT_EQ(start(500003, 12), "Trigger now for 14?");
    EXPECT_EQ(start(500003, 13), "Trigger running"); // no runner for task 13
    EXPECT_EQ(TalkDB::getInstance()->getCheckCountTime(60003), 0);
}

TEST_F(TalkDBTest, PasserByLinesKeepTheFirstRowOfAnId) {
    database("INSERT INTO passerby_talk VALUES (7, 1, 'a'), (7, 1, 'b'), (7, 2, 'c'), (8, 1, 'd');");
    const std::map<int, std::string> lines = TalkDB::getInstance()->getVisiterTalkVec(7);
    EXPECT_EQ(lines, (std::map<int, std::string>{{1, "a"}, {2, "c"}}));
    EXPECT_TRUE(TalkDB::getInstance()->getVisiterTalkVec(3).empty());
}

// Each generated id reaches its generator by equality; the ids next to them are read from the table.
TEST_F(TalkDBTest, GeneratedIdsReachTheGenerator) {
    std::map<int, std::string> none;
    for (int id = 1; id <= 60; ++id)
        none[id] = "";
    taskTexts(none);
    database(R"(INSERT INTO talk_male VALUES (20001, '{"Row 20001":null}');)"
             R"(INSERT INTO talk_male VALUES (9995, '{"Row 9995":{"#1@x#":null}}');)");
    const std::string missing = "not find textDb table task_text id ";
    struct Case {
        int id;
        std::string line;
    };
    const Case cases[] = {
        {10000, ""}, // under two places text 1 is the script: empty, no tree
        {9999, ""},  // no side job: no tree
        {9997, missing + "49~52"},
        {9996, missing + "53"},
        {9888, missing + "9 10 15"},
        {20000, "not find XT_DateTalk"},
        {21000, missing + "23"},
        {93005, missing + "54 55 18"},
        {90000, missing + "29"},
        {90001, missing + "30"},
        {90002, missing + "31"},
        {9998, missing + "32 33"},
        {9887, missing + "59 60"},
        {100001, missing + "35"},
        {100002, ""}, // no visitor: no tree
        {100003, missing + "45"},
        {100004, missing + "46"},
        {100010, missing + "48 56"},
        {9995, "Row 9995"},
        {20001, ""}, // a line without choices reads empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(start(c.id), c.line);
        if (!c.line.empty() && c.id != 9995) {
            EXPECT_EQ(operations(), std::vector<int>{1003});
        }
    }
    start(20001);
    EXPECT_NE(TalkDB::getInstance()->getCurJson(), nullptr);
}

} // namespace
