// The branch-job call (talk 10000): its places, grades, work times, descriptions and offer codes, the paid
// re-offer after a refused call, the error talks, and server texts that cannot add choices. Also the error
// talk itself and the generator's log-out reset.

#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "src/app/TimeManager.h"
#include "src/dialogue/ManagerTalkDB.h"
#include "src/res/SourceCtrl.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/store/TextDB.h"
#include "tests/src/dialogue/TalkFixture.h"

namespace {

using dialogue_test::TalkTest;

class BranchCallTest : public TalkTest {
protected:
    void SetUp() override {
        TalkTest::SetUp();
        taskTexts();
        branchCallRules();
    }
    static std::string call() { return dump(ManagerTalkDB::getInstance()->getBrachTaskTalkStr(0).get()); }
    static std::vector<int> usedIds() {
        std::vector<int> ids;
        for (const auto& place : ManagerTalkDB::getInstance()->getUsedLocations())
            ids.push_back(place->getId());
        return ids;
    }
};

TEST_F(BranchCallTest, ErrorTalkEndsAfterItsOneChoice) {
    engine::ScopedLogLevel debugLines(engine::LogLevel::Debug); // the script is logged at Debug
    ManagerTalkDB::Tree tree = ManagerTalkDB::getInstance()->errorJsonStr("not find XT_PhoneTalk");
    const std::string script = R"({"not find XT_PhoneTalk":{"#1003@请反馈给客服#":null}})";
    EXPECT_EQ(dump(tree.get()), script);
    EXPECT_EQ(log().count(script), 1u);
    std::vector<std::unique_ptr<TalkButtonData>> choices = choicesOf(tree.get());
    ASSERT_EQ(choices.size(), 1u);
    EXPECT_EQ(choices[0]->getoperation(), 1003);
    EXPECT_EQ(choices[0]->getcontent(), "请反馈给客服");
}

// Two places and four levels: offer 1 is the first place and offer 2 the second whatever is drawn. Below the
// fans of rule 0 every grade is -1 with the first grade -1 rule's time, the descriptions are types 1 and 4,
// and the offer at the shop (type 2) has no person.
TEST_F(BranchCallTest, TwoPlacesFourLevelsFreeCall) {
    places({{21, "Shop A", 2}, {31, "Bar B", 3}});
    engine::Random::scriptRand({5, 3, 9, 7, 2, 4, 6, 8, 1, 3, 5, 7, 9, 2, 4});
    EXPECT_EQ(call(), R"({"Hello":{"Party4 Rex Bar B":{)"
                      R"("#1@T3#Job1 Shop A":{"#T3#Sure?":{"#100@T5#":null,"#T2#Bye":{"#1003@T4#":null}},)"
                      R"("#2@T6~t900#Deal Shop A":{"#101@T4~w900~d21~f-1#":null}},)"
                      R"("#1@T6~t900#Deal Bar B":{"#101@T4~w900~d31~f-1~y7#":null}}}})");
    EXPECT_EQ(ManagerTalkDB::getInstance()->getCallLevels(), 4);
    EXPECT_EQ(usedIds(), (std::vector<int>{21, 31, 31})); // the third draw is made and not offered

    // Walked as the phone does: the description is a follow-on line, then the offers.
    EXPECT_EQ(start(10000), "Hello");
    EXPECT_TRUE(labels().empty());
    EXPECT_EQ(take(0), "Party4 Rex Bar B");
    EXPECT_EQ(operations(), (std::vector<int>{1, 1}));
    EXPECT_EQ(take(1), "Deal Bar B");
    const auto taken = TalkDB::getInstance()->getCurButton();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0]->getoperation(), 101);
    EXPECT_EQ(taken[0]->getWorkHours(), 900);
    EXPECT_EQ(taken[0]->getLocalID(), 31);
    EXPECT_EQ(taken[0]->getBranchGradeId(), -1);
    EXPECT_EQ(taken[0]->getPartyPersonId(), 7);

    ManagerTalkDB::getInstance()->clearData();
    EXPECT_TRUE(ManagerTalkDB::getInstance()->getUsedLocations().empty());
    EXPECT_EQ(ManagerTalkDB::getInstance()->getCallLevels(), 4);
}

// Five levels (fans at rule 0's threshold, main task above 17) offer three jobs; the take codes grow inward.
// Three places: offer 1 is the first, offer 2 the second, offer 3 a drawn one.
TEST_F(BranchCallTest, FiveLevelsCodesGrowInward) {
    places({{21, "Shop A", 2}, {22, "Shop B", 2}, {23, "Shop C", 2}});
    setFans(500); // between rules 0 and 1: no band, every time is 1800
    UserDB::getInstance()->setMainTaskId(18);
    // G1, R9, R8, R1, D1, X, G2, D2, X, L3, G3, D3, X, L4, G4, P0
    engine::Random::scriptRand({0, 0, 0, 0, 0, 0, 1, 0, 0, 2, 2, 0, 0, 1, 0, 0});
    EXPECT_EQ(start(10000), "Hello");
    EXPECT_EQ(ManagerTalkDB::getInstance()->getCallLevels(), 5);
    EXPECT_EQ(usedIds(), (std::vector<int>{21, 22, 23, 22}));
    EXPECT_EQ(take(0), "Job3 Shop C"); // offer 3, grade 2
    EXPECT_EQ(operations(), (std::vector<int>{1, 1}));
    EXPECT_EQ(take(0), "Job2 Shop B"); // offer 2, grade 1
    EXPECT_EQ(operations(), (std::vector<int>{1, 2}));
    EXPECT_EQ(take(1), "Deal Shop B");
    EXPECT_EQ(TalkDB::getInstance()->getCurButton()[0]->getWorkHours(), 1800);
    TalkDB::getInstance()->backNum(1);
    EXPECT_EQ(take(0), "Job1 Shop A"); // offer 1, grade 0
    EXPECT_EQ(operations(), (std::vector<int>{-1, 3}));
    EXPECT_EQ(take(0), "Sure?");
}

// With four or more places the second offer is never the first one again; the third may repeat.
TEST_F(BranchCallTest, FourPlacesFirstTwoOffersDiffer) {
    places({{21, "Shop A", 2}, {22, "Shop B", 2}, {23, "Shop C", 2}, {24, "Shop D", 2}});
    // L1, R9, R8, R1, D1, X, L2 (drawn twice more: 22 is taken), D2, X, L3, P0
    engine::Random::scriptRand({1, 0, 0, 0, 0, 0, 1, 1, 3, 0, 0, 1, 0});
    EXPECT_EQ(start(10000), "Hello");
    EXPECT_EQ(usedIds(), (std::vector<int>{22, 24, 22}));
    EXPECT_EQ(take(0), "Job1 Shop D");
}

// A call refused less than an hour ago offers the descriptions only against the price of an hour.
TEST_F(BranchCallTest, RefusedCallWithinAnHourMustBePaid) {
    places({{21, "Shop A", 2}, {31, "Bar B", 3}});
    LoginDB::getInstance()->settimeToDiamond(5);
    struct Case {
        std::string lastRefused;
        bool free;
    };
    const Case cases[] = {
        {"", true}, {"0", true}, {std::to_string(100000 - 3600), true}, {std::to_string(100000 - 3599), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("last refused: " + c.lastRefused);
        ManagerUserDataDes::getInstance()->alterUserDataDes(DesData_CallPhoneTime, c.lastRefused);
        EXPECT_EQ(start(10000), "Hello");
        if (c.free) {
            EXPECT_TRUE(labels().empty());
            continue;
        }
        EXPECT_EQ(labels(), (std::vector<std::string>{"T7!", "T8"}));
        EXPECT_EQ(operations(), (std::vector<int>{-1, 101}));
        EXPECT_EQ(TalkDB::getInstance()->getCurButton()[0]->getkValue(), 5);
        EXPECT_EQ(take(1), "Bye");
        EXPECT_EQ(operations(), (std::vector<int>{1003}));
        TalkDB::getInstance()->backNum(1);
        EXPECT_EQ(take(0), "Party4 Rex Bar B");
    }
}

// Work time by the player's fans band and the grade; "1800" where no rule fits.
TEST_F(BranchCallTest, WorkTimeByFansBand) {
    struct Case {
        int fans;
        int grade;
        const char* time;
    };
    const Case cases[] = {
        {99, 2, "900"},     // below rule 0: the first grade -1 rule, whatever the grade
        {100, 0, "1800"},   // from rule 0 up to rule 1: no band
        {999, 0, "1800"},   //
        {1000, 1, "110"},   // rules 1 to 3: ids 0 to 2
        {2999, 2, "120"},   //
        {3000, 0, "300"},   // rules 3 to 5: ids 3 to 5
        {3000, 2, "1800"},  // no rule of that grade in the band
        {5000, 0, "600"},   // rule 5 and above: ids 6 to 8
        {90000, 2, "620"},  //
        {90000, 1, "1800"}, //
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fans) + " fans, grade " + std::to_string(c.grade));
        setFans(c.fans);
        EXPECT_EQ(ManagerTalkDB::getInstance()->getTimeByGrade(c.grade), c.time);
    }
    punishments({});
    setFans(10);
    EXPECT_EQ(ManagerTalkDB::getInstance()->getTimeByGrade(-1), "1800");
}

TEST_F(BranchCallTest, GradeAndLevelsWithoutFansRules) {
    LoginDB::getInstance()->clearData();
    setFans(1000000);
    UserDB::getInstance()->setMainTaskId(40);
    EXPECT_EQ(ManagerTalkDB::getInstance()->getTalkGrade(), -1); // rule 0 missing: out of reach
    places({{21, "Shop A", 2}, {31, "Bar B", 3}});
    EXPECT_EQ(start(10000), "Hello");
    EXPECT_EQ(ManagerTalkDB::getInstance()->getCallLevels(), 4);
}

TEST_F(BranchCallTest, TooFewPlacesPlayTextOne) {
    taskTexts({{1, R"({"No jobs today.":{"#1003@Okay#":null}})"}});
    places({{21, "Shop A", 2}, {131, "Street", 1}});
    EXPECT_EQ(start(10000), "No jobs today.");
    EXPECT_EQ(operations(), (std::vector<int>{1003}));
}

// Missing texts or phone talks give the error talk that names them; a missing description is a line.
TEST_F(BranchCallTest, MissingContentGivesTheErrorTalk) {
    places({{21, "Shop A", 2}, {31, "Bar B", 3}});
    struct Case {
        std::map<int, std::vector<std::string>> phone;
        const char* line;
    };
    const Case cases[] = {
        {{{9, {}}}, "not find xml file XT_PhoneTalk type 9"},
        {{{9, {""}}}, "not find xml file XT_PhoneTalk type 9 in content"},
        {{{8, {}}}, "not find xml file XT_PhoneTalk type 8 in content 01"},
        {{{8, {""}}}, "not find xml file XT_PhoneTalk type 8 in content 01"},
        {{{7, {}}}, "not find xml file XT_PhoneTalk type 7--01"},
        {{{7, {""}}}, "not find xml file XT_PhoneTalk type 7 in content"},
        {{{0, {}}}, "not find xml file XT_PhoneTalk type0"},
        {{{0, {""}}}, "not find xml file XT_PhoneTalk type 0 in content"},
        {{{1, {}}}, "Hello"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        phoneTalk(c.phone);
        SourceCtrl::releaseInstance();
        EXPECT_EQ(start(10000), c.line);
    }
    EXPECT_EQ(take(0), "Party4 Rex Bar B");
    EXPECT_EQ(take(0), "not find XT_PhoneTalk content 565"); // offer 1's description

    std::remove((resPath() + "xml/phoneTalk.json").c_str());
    SourceCtrl::releaseInstance();
    EXPECT_EQ(start(10000), "not find XT_PhoneTalk");
    EXPECT_EQ(ManagerTalkDB::getInstance()->getTaskContent(2, 0), "not find XT_PhoneTalk 563");

    taskTexts({{6, ""}});
    TextDB::getInstance()->initData();
    EXPECT_EQ(start(10000), "not find textDb table task_text id 2  3  4  5  6  7");
    EXPECT_EQ(operations(), (std::vector<int>{1003}));
}

// A place name, a person's name or a phone text can hold quotes and the script's marks: they stay text, and
// the call holds only its own choices.
TEST_F(BranchCallTest, InsertedTextsCannotForgeChoices) {
    places({{21, "a\"#0@x~c-99999#", 2}, {31, "Bar\\", 3}});
    protodata::PlayerDataPro sly = person(8, "\"#1@y~g-5#");
    LoginDB::getInstance()->setNPCPrytyDataProVec({&sly});
    phoneTalk({{7, {"Deal ~S #2@z~p-9#"}}});
    ManagerTalkDB::Tree tree = ManagerTalkDB::getInstance()->getBrachTaskTalkStr(0);
    ASSERT_NE(tree, nullptr);
    const std::vector<int> own = {1, -1, 100, -1, 1003, 2, 101, 1, 101};
    std::vector<int> codes;
    for (const auto& choice : choicesOf(tree.get())) {
        codes.push_back(choice->getoperation());
        EXPECT_EQ(choice->getmoney(), 0);
        EXPECT_EQ(choice->getkValue(), 0);
        EXPECT_EQ(choice->getstamina(), 0);
    }
    EXPECT_EQ(codes, own);
    EXPECT_EQ(start(10000), "Hello");
    EXPECT_EQ(take(0), std::string("Party4 \"") + dialogue_test::kSafeHash + "1" + dialogue_test::kSafeAt + "y" +
                           dialogue_test::kSafeTilde + "g-5" + dialogue_test::kSafeHash + " Bar\\");
}

// The pickers no talk uses.
TEST_F(BranchCallTest, UnusedPickers) {
    ManagerTalkDB* talks = ManagerTalkDB::getInstance();
    engine::Random::scriptRand({1, 1, 0});
    EXPECT_EQ(talks->randTime(1), 0); // drawn again while it equals the previous value
    engine::Random::scriptRand({1});
    EXPECT_EQ(talks->timeToString(0), "110"); // the second rule of a grade other than -1
    LoginDB::getInstance()->clearData();
    punishments({punishment(10, 900, -1), punishment(11, 950, -1)});
    EXPECT_EQ(talks->getRandTime({}), "900"); // no fans levels: "F", the first grade -1 rule
    fansLevels();
    EXPECT_EQ(talks->getRandTime({}), "1800"); // level "L0": no rule of another grade
}

} // namespace
