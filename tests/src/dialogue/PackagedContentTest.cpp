// The packaged sample content works with the talks: the whole scripts among the task texts parse, the
// stored talks open in both talk tables, and a branch call and the visitor talks build from it.

#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "src/app/GameManager.h"
#include "src/res/ResPathManager.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/store/TextDB.h"
#include "src/util/Tools.h"
#include "tests/src/dialogue/TalkFixture.h"
#include "tests/support/TestFolder.h"

namespace {

using dialogue_test::TalkTest;

// Copies the packaged databases and JSON files into the folders the program reads, then opens
// talks from them by id. Most checks ask only that a script parses or that a talk has a line, so
// the wording of the content can change without breaking them. The talk tests share the singletons
// UserDB, GameManager and TalkDB, so the values a talk depends on are set before start is called.
class PackagedContentTest : public TalkTest {
protected:
    void SetUp() override {
        TalkTest::SetUp();
        ASSERT_TRUE(testing_support::copyFile(GROVE_RES_DIR "/data_1.db3", writablePath() + "data_1.db3"));
        ASSERT_TRUE(testing_support::copyFile(GROVE_RES_DIR "/textDB.db3", writablePath() + "textDB.db3"));
        ResPathManager::getInstance()->setDBVersion("1");
        for (const char* file : {"xml/phoneTalk.json", "xml/date_talk.json", "xml/task_start_content.json"})
            ASSERT_TRUE(testing_support::copyFile(std::string(GROVE_RES_DIR "/") + file, resPath() + file));
        fansLevels();
        punishments({punishment(10, 1800, -1)});
    }
};

TEST_F(PackagedContentTest, WholeScriptsAmongTheTaskTextsParse) {
    TextDB* texts = TextDB::getInstance();
    for (int id : {1, 29, 30, 31, 35, 46, 47, 48, 56}) {
        SCOPED_TRACE(id);
        // Puts plain values in for the placeholders C and T. Only parsing is checked, so it does
        // no harm if a capital letter in an ordinary word is swapped too.
        const std::string script =
            Tools::replaceStr(Tools::replaceStr(texts->getTaskStringById(id), "C", "150"), "T", "x");
        EXPECT_NE(engine::JsonNode::parse(script), nullptr);
    }
    // Texts 59 and 60 are two halves of one script and parse only when joined around a value.
    EXPECT_NE(engine::JsonNode::parse(texts->getTaskStringById(59) + "5" + texts->getTaskStringById(60)), nullptr);
    for (int id : {37, 38})
        EXPECT_EQ(Tools::getDelimitedVec(texts->getTaskStringById(id), "#").size(), 2u) << id;
}

TEST_F(PackagedContentTest, StoredTalksOpenInBothTables) {
    for (int gender : {0, 1}) {
        SCOPED_TRACE(gender);
        UserDB::getInstance()->getUserData()->setGender(gender);
        for (int id : {89, 10021, 50003})
            EXPECT_FALSE(start(id).empty()) << id;
    }
}

TEST_F(PackagedContentTest, BranchCallAndVisitorsBuild) {
    ManagerUserDataDes::getInstance()->alterUserDataDes(DesData_CityUnlock, "131,132,133,134,");
    // Either opening line is accepted, so the test does not depend on which one is picked.
    EXPECT_THAT(start(10000), ::testing::AnyOf("Hi, it's Tobias from the agency!", "Hello! Got a minute?"));
    EXPECT_FALSE(take(0).empty()); // the description of the last offer
    EXPECT_FALSE(take(1).empty()); // its reply
    // Labels and operations belong to the step reached by the two takes above, so these checks
    // must follow them.
    EXPECT_EQ(labels(), (std::vector<std::string>{"Okay."}));
    EXPECT_EQ(operations(), (std::vector<int>{101}));

    GameManager::getInstance()->setcurLocationId(133);
    protodata::VisitorPeople visitor;
    *visitor.mutable_player() = person(12, "Wren", 50);
    for (int type : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE(type);
        visitor.set_playertype(type);
        // The record is stored again after each change of type, before start builds the talk from
        // it.
        UserDB::getInstance()->setvisitorPeople(&visitor);
        EXPECT_FALSE(start(100002).empty());
        EXPECT_FALSE(TalkDB::getInstance()->getCurButton().empty());
    }
}

} // namespace
