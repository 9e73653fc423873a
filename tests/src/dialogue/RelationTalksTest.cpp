// Relation talks: break-up, keep, the relation update call, and the rent talk by the rent state that the
// last change of scene sent (amount and rent time put into the stored scripts).

#include <string>
#include <vector>

#include "src/dialogue/ManagerTalkDB.h"
#include "tests/src/dialogue/TalkFixture.h"

namespace {

using dialogue_test::TalkTest;

// Compares relation and rent talks with the exact script expected, either as a dump of the tree
// the manager builds or as the line that start opens. The rent talk takes no arguments: it reads
// state, amount and time from UserDB, so rent must run before it.
class RelationTalksTest : public TalkTest {
protected:
    void SetUp() override {
        TalkTest::SetUp();
        // Ids not listed here read as T plus their number, as T45 and T54 show below.
        taskTexts({{46, R"({"Glad you stayed":{"#1@Me too#":null}})"},
                   {47, R"({"Rent of ~C":{"#800@Take~r~C#":null}})"},
                   {48, R"({"Due ~T":{"#1@Ok#":null}})"},
                   {56, R"({"Already collected":{"#1@Right#":null}})"}});
    }
    static void rent(int state, int amount, const std::string& time) {
        UserDB* store = UserDB::getInstance();
        store->setIsRent(state);
        store->setRentValue(amount);
        store->setRentTime(time);
    }
    static std::string rentTalk() { return dump(ManagerTalkDB::getInstance()->getRentTalk().get()); }
};

TEST_F(RelationTalksTest, BreakUpKeepAndUpdate) {
    EXPECT_EQ(dump(ManagerTalkDB::getInstance()->getBreakUpRelationTalk().get()), R"({"T45":{"#1@...#":null}})");
    EXPECT_EQ(start(100004), "Glad you stayed");
    // Text 54 gives the line, and texts 55 and 18 label its two buttons.
    EXPECT_EQ(dump(ManagerTalkDB::getInstance()->getUpdateRelation(0).get()),
              R"({"T54":{"#93005@T55#":null,"#93006@T18#":null}})");
    EXPECT_EQ(start(93005, 0, 7), "T54");
}

TEST_F(RelationTalksTest, RentByState) {
    struct Case {
        int state;
        int amount;
        std::string time;
        std::string script;
        const char* why;
    };
    // State 1 picks text 47, state 2 text 56, and other states text 48. With amount 150,
    // "Take~r~C" becomes "Take~r150": the ~r mark stays for the button to read. In the last case
    // quotes and the backslash are escaped for JSON, while #, @ and ~ turn into substitutes so
    // that they are not read as script marks.
    const Case cases[] = {
        {1, 150, "Friday", R"({"Rent of 150":{"#800@Take~r150#":null}})", "waiting: the amount"},
        {2, 0, "Friday", R"({"Already collected":{"#1@Right#":null}})", "collected, whatever the time"},
        {0, 150, "Friday", R"({"Due Friday":{"#1@Ok#":null}})", "none waiting: the rent time"},
        {7, 0, "Friday", R"({"Due Friday":{"#1@Ok#":null}})", "any other state reads as none waiting"},
        {0, 0, "", R"({"Due ":{"#1@Ok#":null}})", "an empty time removes the placeholder"},
        {0, 0, "5 \"pm\" \\ #1@x~c-9",
         std::string(R"({"Due 5 \"pm\" \\ )") + dialogue_test::kSafeHash + "1" + dialogue_test::kSafeAt + "x" +
             dialogue_test::kSafeTilde + R"(c-9":{"#1@Ok#":null}})",
         "the server's time stays text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        rent(c.state, c.amount, c.time);
        EXPECT_EQ(rentTalk(), c.script);
    }
    rent(1, 150, "");
    EXPECT_EQ(start(100010), "Rent of 150");
    // The amount comes back from the button's ~r150 mark, so start has to build the buttons first.
    EXPECT_EQ(TalkDB::getInstance()->getCurButton()[0]->getRentMoney(), 150);
}

TEST_F(RelationTalksTest, MissingTextsGiveTheErrorTalk) {
    taskTexts({{45, ""}, {46, ""}, {47, ""}, {48, ""}, {55, ""}});
    EXPECT_EQ(start(100003), "not find textDb table task_text id 45");
    EXPECT_EQ(start(100004), "not find textDb table task_text id 46");
    rent(1, 150, "");
    EXPECT_EQ(start(100010), "not find textDb table task_text id 47");
    rent(2, 0, ""); // text 56 is there, but text 48 must be too
    EXPECT_EQ(start(100010), "not find textDb table task_text id 48 56");
    // The message names the whole set of texts the talk needs, the line first and then the
    // buttons, though of these three only 55 is emptied above.
    EXPECT_EQ(start(93005), "not find textDb table task_text id 54 55 18");
}

} // namespace
