// The date talk (20000): offers by fans level, the kValue price, the character's own texts and the gaps
// (no record, no character); the dating talk (21000): praise or sarcasm by the hearts the favour level needs,
// the prices, and a fans level without a date-love rule.

#include <cstdio>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "src/dialogue/ManagerTalkDB.h"
#include "src/res/SourceCtrl.h"
#include "src/task/TemporaryTaskManager.h"
#include "tests/src/dialogue/TalkFixture.h"

namespace {

using dialogue_test::TalkTest;
using ::testing::StartsWith;

class DateTalksTest : public TalkTest {
protected:
    void SetUp() override {
        TalkTest::SetUp();
        taskTexts();
        database("INSERT INTO passerby_talk VALUES (7, 1, 'Praise'), (8, 1, 'Mock');");
        contentFile("xml/date_talk.json", {{0, {"Open ~S"}}, {1, {"Reply1"}}, {2, {"Reply2"}}}, "talk_str");
        fansLevels(); // levels 0 to 5 up to 100, 1000, 2000, 3000, 4000, 5000 fans
    }
    static void temporary(int uid, int fans, int favour = 0) {
        protodata::PlayerDataPro record = person(uid, "P" + std::to_string(uid), fans);
        record.set_goodoptional(favour);
        TemporaryTaskManager::getInstance()->setTemporaryPeople(&record);
    }
    static void character(int uid, const std::string& occupation, const std::string& result) {
        protodata::PlayerDataPro record = person(uid, "C" + std::to_string(uid));
        record.set_occupation(occupation);
        record.set_resulttalk(result);
        addCharacter(record);
    }
    static void playerFans(int fans) { UserDB::getInstance()->getUserData()->setFans(fans); }
    static std::string dateTalk(int uid) { return dump(ManagerTalkDB::getInstance()->getDateTalk(uid).get()); }
    // Favour thresholds 10, 20, 40, 80, 160, 320, 640 for fans level `id`, hearts "a+2.9", prices by level.
    static void dateLove(int id) {
        protodata::DateLoveDataPro rule;
        rule.set_id(id);
        const int thresholds[] = {10, 20, 40, 80, 160, 320, 640};
        rule.set_level1(thresholds[0]);
        rule.set_level2(thresholds[1]);
        rule.set_level3(thresholds[2]);
        rule.set_level4(thresholds[3]);
        rule.set_level5(thresholds[4]);
        rule.set_level6(thresholds[5]);
        rule.set_level7(thresholds[6]);
        rule.set_fomula4d("a+2.9");
        rule.set_fomula4g("a*10");
        rule.set_fomula4c("a*100");
        rule.set_fomula4f("500");
        addDateLove(rule);
    }
    static void hearts(int n) { UserDB::getInstance()->getUserData()->setheart(n); }
};

TEST_F(DateTalksTest, EqualLevelsOfferTheDateDirectly) {
    temporary(1200, 2500); // level 3
    playerFans(2500);
    EXPECT_EQ(dateTalk(1200), R"({"Open T16":{"#1@T19#Reply1":{"#93001@T22#":null},)"
                              R"("#2@T20#Reply2":{"#93002@T22#":null},"#30@T18#":null}})");
}

// Player at level 1, person at level 3: both asks lead to the reply text and a kValue price of 15.
TEST_F(DateTalksTest, LowerPlayerLevelPaysKValue) {
    temporary(1200, 2500);
    playerFans(500);
    EXPECT_EQ(dateTalk(1200), R"({"Open T16":{)"
                              R"("#1@T19#T17":{"#0@T21~g15#Reply1":{"#93001@T22#":null},"#30@T18#":null},)"
                              R"("#2@T20#T17":{"#0@T21~g15#Reply2":{"#93002@T22#":null},"#30@T18#":null},)"
                              R"("#30@T18#":null}})");
}

// A character below id 1000 brings its occupation and reply; without a record (or at 1000 and above) texts 16
// and 17 stand; without a temporary record the person is at fans level 0.
TEST_F(DateTalksTest, CharacterTextsAndGaps) {
    character(12, "chef", "Busy \"now\"");
    temporary(12, 2500);
    playerFans(50);
    EXPECT_THAT(dateTalk(12), StartsWith(R"({"Open chef":{"#1@T19#Busy \"now)"));
    character(1200, "pilot", "Later");
    temporary(1200, 2500);
    EXPECT_THAT(dateTalk(1200), StartsWith(R"({"Open T16":{"#1@T19#T17":)"));
    temporary(13, 2500); // no character record
    EXPECT_THAT(dateTalk(13), StartsWith(R"({"Open T16":{"#1@T19#T17":)"));
    // No temporary record: level 0, so the date is offered directly; the cursor always asks for uid 0.
    EXPECT_THAT(dateTalk(77), StartsWith(R"({"Open T16":{"#1@T19#Reply1":)"));
    EXPECT_EQ(start(20000), "Open T16");
    EXPECT_EQ(operations(), (std::vector<int>{1, 2, 30}));
    EXPECT_EQ(take(0), "Reply1");
    EXPECT_EQ(operations(), (std::vector<int>{93001}));
}

TEST_F(DateTalksTest, MissingDateContent) {
    struct Case {
        std::map<int, std::vector<std::string>> items;
        const char* line;
    };
    const Case cases[] = {
        {{{0, {}}, {1, {"R1"}}, {2, {"R2"}}}, "not find XT_DateTalk and num is 0"}, // the message is the line
        {{{0, {""}}, {1, {"R1"}}, {2, {"R2"}}}, "not find XT_DateTalk in talk_str"},
        {{{0, {"Open"}}, {1, {}}, {2, {"R2"}}}, "not find XT_DateTalk item 1"},
        {{{0, {"Open"}}, {1, {"R1"}}, {2, {}}}, "not find XT_DateTalk item 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        contentFile("xml/date_talk.json", c.items, "talk_str");
        SourceCtrl::releaseInstance();
        EXPECT_EQ(start(20000), c.line);
    }
    std::remove((resPath() + "xml/date_talk.json").c_str());
    SourceCtrl::releaseInstance();
    EXPECT_EQ(start(20000), "not find XT_DateTalk");
}

// Favour 50 is level 4; "a+2.9" needs 6 hearts (6.9 cut): 6 hearts praise, 5 mock.
TEST_F(DateTalksTest, DatingTalkByHearts) {
    dateLove(3);
    temporary(1300, 2500, 50);
    hearts(6);
    EXPECT_EQ(dump(ManagerTalkDB::getInstance()->getDatingtalk(1300).get()),
              R"({"Praise":{"#100@T57~t14400#":null,"#200@T24#":null,"#300@T25#":null,"#400@T10#":null}})");
    hearts(5);
    playerFans(500);
    EXPECT_EQ(dump(ManagerTalkDB::getInstance()->getDatingtalk(1300).get()),
              R"({"Mock":{"#100@T11~g40~t14400#":null,"#100@T26~v500~t14400#":null,"#106@T27#":null,)"
              R"("#200@T24#":null}})");
    playerFans(499);
    EXPECT_EQ(start(21000, 0, 1300), "Mock");
    EXPECT_EQ(labels(), (std::vector<std::string>{"T11", "T28", "T27", "T24"}));
    EXPECT_EQ(TalkDB::getInstance()->getCurButton()[1]->getmoney(), 400);
}

TEST_F(DateTalksTest, DatingTalkGaps) {
    EXPECT_EQ(dump(ManagerTalkDB::getInstance()->getDatingtalk(1300).get()), R"({"T23":{"#...~~V#":null}})");
    temporary(1300, 2500, 50);
    EXPECT_EQ(start(21000, 0, 1300), "not find dateLoveData id 3"); // no rule for fans level 3
    EXPECT_EQ(operations(), (std::vector<int>{1003}));
    dateLove(3);
    database("DELETE FROM passerby_talk;");
    EXPECT_EQ(start(21000, 0, 1300), "not find passerby_talk type 8");
    hearts(100);
    EXPECT_EQ(start(21000, 0, 1300), "not find passerby_talk type 7");
}

// The key builder of the date and visitor talks: a quoted key, or a quoted follow-on line without a code.
TEST_F(DateTalksTest, ChoiceKeyBuilder) {
    EXPECT_EQ(ManagerTalkDB::getTalkStr("93001", "T22~g5", "Next"), R"("#93001@T22~g5#Next")");
    EXPECT_EQ(ManagerTalkDB::getTalkStr("", "ignored", "Say \"hi\""), R"("Say \"hi\"")");
    EXPECT_EQ(keyOf("#93001@T22~g5#Next")->getkValue(), 5);
}

TEST_F(DateTalksTest, MissingTextsGiveTheErrorTalk) {
    taskTexts({{17, ""}, {23, ""}, {25, ""}, {27, ""}});
    EXPECT_EQ(start(20000), "not find textDb table task_text id 16 17 18 19 20 21 22");
    EXPECT_EQ(start(21000), "not find textDb table task_text id 23");
    EXPECT_THAT(dump(ManagerTalkDB::getInstance()->getDatePraiseTalk(3, 50).get()),
                StartsWith(R"({"not find textDb table task_text id 10 24 25":)"));
    EXPECT_THAT(dump(ManagerTalkDB::getInstance()->getDateSarcasmTalk(3, 50).get()),
                StartsWith(R"({"not find textDb table task_text id 24 26 27 28":)"));
}

} // namespace
