// Visitor talks (100002 by the visitor's player type, 100001 for a new character): separation, the
// befriended player's and character's choice sets, the stranger talks with their tolls, the gift, and
// server texts that cannot add choices.

#include <string>
#include <vector>

#include "engine/base/Random.h"
#include "src/app/GameManager.h"
#include "src/dialogue/ManagerTalkDB.h"
#include "src/store/TextDB.h"
#include "src/task/TemporaryTaskManager.h"
#include "tests/src/dialogue/TalkFixture.h"

namespace {

using dialogue_test::TalkTest;

// Sets a visitor, the place and the player's standing, then checks the talk built from them in one
// of two ways. `visitorTalk` compares the generator's whole tree as JSON text, so the order of
// choices counts, while `start` and `take` walk the same talk through the cursor as a player
// would. Each test changes the visitor, fans, hearts or table rows between checks and expects the
// next talk to show it, so the order of the calls inside a test matters.
class VisitorTalksTest : public TalkTest {
protected:
    void SetUp() override {
        TalkTest::SetUp();
        // Text 35 is a whole script, because talk 100001 parses it as one. Texts 37 and 38 carry a
        // "#" that splits them into a choice label and the line that follows it.
        taskTexts({{35, R"({"Newcomer":{"#1@Hello#":null}})"}, {37, "Friends?#Sure"}, {38, "Hang out?#Maybe"}});
        // Each passer-by type has a single row with its own wording, so the line shown tells which
        // type was read. The four places differ in scenery type, which decides whether a date can
        // be offered.
        database("INSERT INTO passerby_talk VALUES (1, 1, 'Hi ~S'), (2, 1, 'Type2'), (4, 1, 'L4'), (5, 1, 'L5'),"
                 " (6, 1, 'L6'), (9, 1, 'Sep'), (10, 1, 'Stay'), (11, 1, 'NpcFriend'), (12, 1, 'Friend');"
                 "INSERT INTO location (id, name, scenery_type) VALUES (20, 'Street', 1), (33, 'Bar', 3),"
                 " (44, 'Office', 4), (35, 'Shop', 2);");
        fansLevels(); // levels 0 to 5 up to 100, 1000, 2000, 3000, 4000, 5000 fans
        at(33);
    }
    static void at(int location) { GameManager::getInstance()->setcurLocationId(location); }
    // The visitor of the last change of scene.
    static void visitor(int playerType, const protodata::PlayerDataPro& player, int isSeparate = 0,
                        const std::string& talkContent = "") {
        // Every call fills a fresh record, so a later call without `talkContent` also clears the
        // script of an earlier visitor.
        protodata::VisitorPeople record;
        *record.mutable_player() = player;
        record.set_playertype(playerType);
        record.set_isseparate(isSeparate);
        record.set_consumediamond(30);
        record.set_talkcontent(talkContent);
        UserDB::getInstance()->setvisitorPeople(&record);
    }
    // The houses only need to exist: one or more adds choice 93004 to the befriended player's
    // talk, none leaves it out.
    static protodata::PlayerDataPro friendOf(int friendType, int houses, int fans = 0) {
        protodata::PlayerDataPro player = person(1500, "Pat", fans);
        player.set_friendtype(friendType);
        for (int i = 0; i < houses; ++i)
            player.add_houseids(200 + i);
        return player;
    }
    // The login cache entry is found by uid, so a visitor gets this occupation and result text
    // only if its own uid matches.
    static void character(int uid, const std::string& occupation, const std::string& result) {
        protodata::PlayerDataPro record = person(uid, "C");
        record.set_occupation(occupation);
        record.set_resulttalk(result);
        addCharacter(record);
    }
    static void playerFans(int fans) { UserDB::getInstance()->getUserData()->setFans(fans); }
    // The temporary tree lives until the end of the full expression, so `dump` can read it through
    // the bare pointer.
    static std::string visitorTalk() { return dump(ManagerTalkDB::getInstance()->getVisterTalk().get()); }
};

TEST_F(VisitorTalksTest, SeparationEvenInABar) {
    visitor(1, friendOf(1, 0), 1);
    EXPECT_EQ(visitorTalk(), R"({"Sep":{"#302@T28~g30#Stay":{"#1@T44#":null},"#301@T43#":null}})");
    // Type 10 only supplies the line after paying to stay. Without a row, text 42 takes its place
    // and the talk still works, whereas an empty type 9 gives the error talk.
    database("DELETE FROM passerby_talk WHERE talk_type = 10;");
    EXPECT_EQ(start(100002), "Sep");
    EXPECT_EQ(take(0), "T42");
    visitor(1, friendOf(1, 0), 0);
    EXPECT_EQ(start(100002), "Friend");
}

TEST_F(VisitorTalksTest, FriendPlayerChoiceSets) {
    struct Case {
        int location;
        int friendType;
        int houses;
        bool dateRunning;
        std::vector<int> codes;
        const char* why;
    };
    // Codes 93003, 301 and 30 close every set. Code 101 comes first and needs friend type 1, a bar
    // or work place and no running date.
    const Case cases[] = {
        {20, 1, 2, false, {93004, 93003, 301, 30}, "street: no date"},
        {33, 1, 0, false, {101, 93003, 301, 30}, "bar, no house to visit"},
        {33, 1, 1, false, {101, 93004, 93003, 301, 30}, "bar with a house"},
        {44, 1, 0, false, {101, 93003, 301, 30}, "work place"},
        {33, 2, 1, false, {93004, 93003, 301, 30}, "a partner is not asked out"},
        {33, 1, 0, true, {93003, 301, 30}, "a date already runs: the street choices"},
        {35, 1, 0, false, {93003, 301, 30}, "neither street nor bar: the street choices"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        at(c.location);
        if (c.dateRunning)
            TemporaryTaskManager::getInstance()->setGetJobSuccess(33, 5, JobType_Date, JobStatue_Agreed);
        visitor(1, friendOf(c.friendType, c.houses));
        EXPECT_EQ(start(100002), "Friend");
        EXPECT_EQ(operations(), c.codes);
        // Jobs outlast a case. If the date stayed, the last case would expect the same codes for
        // the wrong reason.
        TemporaryTaskManager::getInstance()->removeCompleteJob(33, JobType_Date);
    }
}

TEST_F(VisitorTalksTest, StrangerPlayerAsksWithTextsThirtySevenAndEight) {
    visitor(2, person(1600, "Sam"));
    // Text 37 is put into the key as it stands: "#1@Friends?#Sure#" reads as code 1, label
    // "Friends?" and next line "Sure".
    EXPECT_EQ(visitorTalk(), R"({"L4":{"#1@T19#L5":{"#1@Friends?#Sure#":{"#93001@...#":null}},)"
                             R"("#2@T20#L6":{"#2@Hang out?#Maybe#":{"#93002@...#":null}},)"
                             R"("#93003@T36#":null,"#30@T18#":null}})");
    EXPECT_EQ(start(100002), "L4");
    EXPECT_EQ(take(0), "L5");
    EXPECT_EQ(labels(), (std::vector<std::string>{"Friends?"}));
    EXPECT_EQ(take(0), "Sure");
    EXPECT_EQ(operations(), (std::vector<int>{93001}));
}

// Favour 30 is level 3 (t = 10800); the rule of fans level 3 needs 2 x 3 = 6 hearts.
TEST_F(VisitorTalksTest, FriendCharacterDatesByHearts) {
    // Fans 2500 lie above 2000 and within 3000, so level 3 picks this rule by its id. Favour 30
    // lies above 20 and within 40, the third step. With a = 3 the formulas give 6 hearts, 30 for g
    // and 300 for c.
    protodata::DateLoveDataPro rule;
    rule.set_id(3);
    rule.set_level1(10);
    rule.set_level2(20);
    rule.set_level3(40);
    rule.set_fomula4d("a*2");
    rule.set_fomula4g("a*10");
    rule.set_fomula4c("a*100");
    addDateLove(rule);
    protodata::PlayerDataPro npc = friendOf(1, 0, 2500);
    npc.set_goodoptional(30);
    TemporaryTaskManager::getInstance()->setTemporaryPeople(&npc);
    visitor(3, npc);
    // Six hearts are exactly enough, so the date is one choice, 101. One heart fewer replaces it
    // with two paid choices of code 100.
    UserDB::getInstance()->getUserData()->setheart(6);
    EXPECT_EQ(visitorTalk(), R"({"NpcFriend":{"#101@T39~t10800#":null,"#301@T25#":null,"#30@T18#":null}})");
    UserDB::getInstance()->getUserData()->setheart(5);
    EXPECT_EQ(visitorTalk(), R"({"NpcFriend":{"#100@T41~g30~t10800#":null,"#100@T28~c300~t10800#":null,)"
                             R"("#301@T25#":null,"#30@T18#":null}})");
    at(20);
    EXPECT_EQ(visitorTalk(), R"({"NpcFriend":{"#301@T25#":null,"#30@T18#":null}})");

    at(33);
    npc.set_fans(3500); // level 4 has no date-love rule
    visitor(3, npc);
    EXPECT_EQ(start(100002), "not find dateLoveData id 4");
}

TEST_F(VisitorTalksTest, StrangerCharacterToll) {
    character(12, "chef", "Later");
    // The toll branch shows the character's result text first and puts the passer-by line behind a
    // payment. Here it costs (5 - 2) x 5 + 5 = 20, the ~g20 in both branches.
    visitor(4, person(12, "Chef", 6000)); // level 5
    playerFans(1500);                     // level 2: a toll of (5 - 2) x 5 + 5
    EXPECT_EQ(visitorTalk(), R"({"Hi chef":{)"
                             R"("#1@T19#Later":{"#0@T21~g20#Type2":{"#93001@T22#":null},"#30@T18#":null},)"
                             R"("#2@T20#Later":{"#0@T21~g20#Type2":{"#93002@T22#":null},"#30@T18#":null},)"
                             R"("#30@T18#":null}})");
    // At equal levels there is no toll, so the passer-by line follows the first choice directly
    // and the result text drops out.
    playerFans(6000);
    EXPECT_EQ(visitorTalk(), R"({"Hi chef":{"#1@T19#Type2":{"#93001@T22#":null},)"
                             R"("#2@T20#Type2":{"#93002@T22#":null},"#30@T18#":null}})");

    visitor(4, person(13, "Nobody", 6000)); // not in the login cache
    playerFans(1500);
    // Without a cache entry, text 16 stands in for the occupation and text 17 for the result text.
    EXPECT_EQ(start(100002), "Hi T16");
    EXPECT_EQ(take(1), "T17");
}

// A server text that looks like a choice stays text: the tree holds only the generator's choices.
TEST_F(VisitorTalksTest, ForgedOccupationAddsNoChoice) {
    // Each text holds a quote that could close the JSON string and marks that could form a choice
    // key costing -99.
    character(12, "a\"#0@x~c-99#", "b\"#0@y~c-99#");
    visitor(4, person(12, "Chef", 50));
    ManagerTalkDB::Tree tree = ManagerTalkDB::getInstance()->getVisterTalk();
    ASSERT_NE(tree, nullptr);
    std::vector<int> codes;
    for (const auto& choice : choicesOf(tree.get())) {
        codes.push_back(choice->getoperation());
        EXPECT_EQ(choice->getmoney(), 0);
    }
    // Depth first, both branches and the closing choice appear without a toll; a forged choice
    // would add a code 0 here.
    EXPECT_EQ(codes, (std::vector<int>{1, 93001, 2, 93002, 30}));
    EXPECT_EQ(start(100002), std::string("Hi a\"") + dialogue_test::kSafeHash + "0" + dialogue_test::kSafeAt + "x" +
                                 dialogue_test::kSafeTilde + "c-99" + dialogue_test::kSafeHash);
}

TEST_F(VisitorTalksTest, GiftIsStaminaOrCoins) {
    struct Case {
        int kind;
        int amount;
        const char* key;
    };
    const Case cases[] = {
        {1, 1, "#111@Ok~p-2#"}, {3, 0, "#111@Ok~p-1#"}, {0, 10, "#111@Ok~c-20#"}, {2, 0, "#111@Ok~c-10#"}};
    visitor(5, person(900, "Helper"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The first draw picks the kind, odd for stamina and even for coins, and the second sets
        // the size. In these cases stamina is 1 + amount and coins are 10 + amount, so {0, 10}
        // gives c-20. The script is set anew for each talk, as building it uses up the draws.
        engine::Random::scriptRand({c.kind, c.amount});
        EXPECT_EQ(visitorTalk(), std::string(R"({"Tip":{")") + c.key + R"(":null}})");
    }
}

TEST_F(VisitorTalksTest, OtherTypesAndNoVisitor) {
    EXPECT_EQ(visitorTalk(), "no tree");
    visitor(6, person(1, "X"));
    EXPECT_EQ(visitorTalk(), "no tree");
    visitor(0, person(1, "X"));
    EXPECT_EQ(visitorTalk(), "no tree");
}

// Talk 100001 is the visitor's own script, parsed like any other, or text 35.
TEST_F(VisitorTalksTest, NewCharacterTalk) {
    EXPECT_EQ(start(100001), "Newcomer");
    // Unlike an occupation, this text is read as a script, so its marks work and ~c-5 sets the
    // money to -5.
    visitor(4, person(12, "Chef"), 0, R"({"Hi, I am new":{"#2@Welcome~c-5#":null}})");
    EXPECT_EQ(start(100001), "Hi, I am new");
    EXPECT_EQ(TalkDB::getInstance()->getCurButton()[0]->getmoney(), -5);
    visitor(4, person(12, "Chef"));
    EXPECT_EQ(start(100001), "Newcomer");
}

TEST_F(VisitorTalksTest, EmptyPasserByTypesAndMissingTexts) {
    struct Case {
        int playerType;
        int emptyType;
        const char* line;
    };
    const Case cases[] = {{1, 12, "not find passerby_talk type 12"},
                          {2, 5, "not find passerby_talk type 5"},
                          {3, 11, "not find passerby_talk type 11"},
                          {4, 2, "not find passerby_talk type 2"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Deletions add up from case to case, which works because each case empties a type that
        // the later ones don't read.
        database("DELETE FROM passerby_talk WHERE talk_type = " + std::to_string(c.emptyType) + ";");
        visitor(c.playerType, friendOf(2, 0));
        EXPECT_EQ(start(100002), c.line);
    }
    visitor(1, friendOf(1, 0), 1);
    database("DELETE FROM passerby_talk WHERE talk_type = 9;");
    EXPECT_EQ(start(100002), "not find passerby_talk type 9");
}

TEST_F(VisitorTalksTest, MissingTextsGiveTheErrorTalk) {
    // One gap is enough for the error talk, whose line lists the whole set of texts that the talk
    // needs, not the missing one: without text 43, separation names 28 and 42~44.
    taskTexts({{40, ""}, {43, ""}, {37, ""}, {21, ""}});
    struct Case {
        int playerType;
        int isSeparate;
        const char* line;
    };
    const Case cases[] = {{1, 1, "not find textDb table task_text id 28 42~44"},
                          {1, 0, "not find textDb table task_text id 39 25 40 36 18"},
                          {2, 0, "not find textDb table task_text id 18 19 20 36 37"},
                          {3, 0, "not find textDb table task_text id 39 25 40 28 18"},
                          {4, 0, "not find textDb table task_text id 16~22"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        visitor(c.playerType, friendOf(1, 0), c.isSeparate);
        EXPECT_EQ(start(100002), c.line);
    }
    taskTexts({{35, ""}});
    // The texts were loaded by the talks above, so the rewritten table is only seen after loading
    // them again.
    TextDB::getInstance()->initData();
    EXPECT_EQ(start(100001), "not find textDb table task_text id 35");
}

} // namespace
