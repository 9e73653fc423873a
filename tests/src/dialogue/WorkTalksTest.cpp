// Work and party talks: the stored bartender, stewardess and waiter scripts, the party person's reply, the
// main-task work start around its number, and the party and photo-shoot talks without a side job.

#include <string>
#include <utility>
#include <vector>

#include "proto/base.data.pb.h"
#include "src/app/GameManager.h"
#include "src/dialogue/ManagerTalkDB.h"
#include "src/res/SourceCtrl.h"
#include "src/store/ItemData.h"
#include "src/store/LoginDB.h"
#include "src/store/MainTaskDB.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/store/UserDB.h"
#include "tests/src/dialogue/TalkFixture.h"

namespace {

using dialogue_test::TalkTest;

class WorkTalksTest : public TalkTest {
protected:
    void SetUp() override {
        TalkTest::SetUp();
        taskTexts({{29, R"({"What can I get you?":{"#1@Tea#":null}})"},
                   {30, R"({"Welcome aboard!":{"#1@Thanks#":null}})"},
                   {31, R"({"Table for one?":{"#1@Yes#":null}})"},
                   {59, R"({"Shift of )"},
                   {60, R"( s":{"#1@Go#":null}})"}});
        database();
    }
    // A side job whose party person is `person`.
    static void sideJob(int person) {
        ManagerUserDataDes::getInstance()->alterUserDataDes(DesData_Branch,
                                                            "3600/31/0/4/0/" + std::to_string(person) + "/Gig");
    }
    static void character(int uid, const std::string& result) {
        protodata::PlayerDataPro record = person(uid, "C");
        record.set_resulttalk(result);
        addCharacter(record);
    }
    // Makes main task `id` current, with children of the given kinds; a multi-point child runs `time` seconds.
    static void mainTask(int id, const std::vector<std::pair<_MainTaskType, int>>& children) {
        protodata::TaskDataPro record;
        record.set_taskid(id);
        for (const auto& child : children) {
            protodata::ItemDataPro* item = record.add_itemdata();
            item->set_tasktype(child.first);
            if (child.first == MainTaskType_ManyPoint)
                item->set_taskdata("1;31;0;" + std::to_string(child.second) + ";0;0;0;0;0");
        }
        MainTaskDB::getInstance()->addMainTaskData(record);
        LoginDB::getInstance()->setTaskTotal(10);
        UserDB::getInstance()->setMainTaskId(id);
    }
};

TEST_F(WorkTalksTest, WorkCharactersPlayTheirStoredScripts) {
    EXPECT_EQ(start(90000), "What can I get you?");
    EXPECT_EQ(start(90001), "Welcome aboard!");
    EXPECT_EQ(start(90002), "Table for one?");
    EXPECT_EQ(labels(), (std::vector<std::string>{"Yes"}));
}

TEST_F(WorkTalksTest, PartyPersonReply) {
    EXPECT_EQ(dump(ManagerTalkDB::getInstance()->getPartyTalk().get()),
              R"({"T32":{"#1@Hi...#T33":{"#1@...#":null}}})"); // no side job
    character(7, "Lovely \"night\" #9@x~c-1");
    sideJob(7);
    EXPECT_EQ(start(9998), "T32");
    EXPECT_EQ(take(0), std::string("Lovely \"night\" ") + dialogue_test::kSafeHash + "9" + dialogue_test::kSafeAt +
                           "x" + dialogue_test::kSafeTilde + "c-1");
    EXPECT_EQ(labels(), (std::vector<std::string>{"..."}));
    EXPECT_EQ(TalkDB::getInstance()->getCurButton()[0]->getmoney(), 0);
    EXPECT_EQ(take(0), "");

    const int others[] = {8, 0}; // no record; no party person
    for (int person : others) {
        SCOPED_TRACE(person);
        sideJob(person);
        start(9998);
        EXPECT_EQ(take(0), "I have nothing to say");
    }
    character(9, "");
    sideJob(9);
    start(9998);
    EXPECT_EQ(take(0), "I have nothing to say");
}

// The first multi-point child counts, whatever follows it.
TEST_F(WorkTalksTest, WorkStartAroundTheTime) {
    mainTask(1, {{MainTaskType_Talk, 0}, {MainTaskType_ManyPoint, 5}, {MainTaskType_ManyPoint, 9}});
    EXPECT_EQ(start(9887), "Shift of 5 s");
    mainTask(2, {{MainTaskType_Talk, 0}, {MainTaskType_None, 0}});
    EXPECT_EQ(start(9887), "not find pointerData 923");
    UserDB::getInstance()->setMainTaskId(3); // no record
    EXPECT_EQ(start(9887), "not find pointerData 923");
}

TEST_F(WorkTalksTest, PartyWithoutSideJob) {
    struct Case {
        int location;
        bool sideJob;
        const char* script;
    };
    const Case cases[] = {
        {300, false, R"({"T49":{"#101@T50#":null}})"},
        {301, false, R"({"T49":{"#1@T51#":null}})"},
        {300, true, R"({"T52":{"#1@T51#":null}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        GameManager::getInstance()->setcurLocationId(c.location);
        if (c.sideJob)
            sideJob(0);
        EXPECT_EQ(dump(ManagerTalkDB::getInstance()->getNoBranchPartyTalk().get()), c.script);
    }
}

// With a side job the shoot talk is the side-job start talk, its error talks and no-tree result included.
TEST_F(WorkTalksTest, ShootWithoutSideJob) {
    ManagerTalkDB* talks = ManagerTalkDB::getInstance();
    EXPECT_EQ(dump(talks->getNoBranchShootTalk().get()), R"({"T53":{"#1@...#":null}})");
    sideJob(0); // rule 4 is missing and the start contents are not there
    EXPECT_EQ(dump(talks->getNoBranchShootTalk().get()), "no tree");
    contentFile("xml/task_start_content.json", {{2, {"Mind your dress"}}}, "content");
    SourceCtrl::releaseInstance();
    EXPECT_EQ(dump(talks->getNoBranchShootTalk().get()), dump(talks->getStartBranchTaskTalkStr().get()));
    EXPECT_EQ(start(9996), "not find punishmentData id 4");
}

TEST_F(WorkTalksTest, MissingTextsGiveTheErrorTalk) {
    taskTexts({{29, ""}, {30, "not a script"}, {33, ""}, {51, ""}, {53, ""}, {60, ""}});
    EXPECT_EQ(start(90000), "not find textDb table task_text id 29");
    EXPECT_EQ(start(90001), ""); // a stored script that does not parse: no tree
    EXPECT_EQ(TalkDB::getInstance()->getTree(), nullptr);
    EXPECT_EQ(start(9998), "not find textDb table task_text id 32 33");
    EXPECT_EQ(start(9887), "not find textDb table task_text id 59 60");
    EXPECT_EQ(start(9997), "not find textDb table task_text id 49~52");
    EXPECT_EQ(start(9996), "not find textDb table task_text id 53");
}

} // namespace
