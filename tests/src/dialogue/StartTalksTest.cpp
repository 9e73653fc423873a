// The side-job start talk (9999): the dress test, praise and sarcasm with their payments and start lines,
// a rule that is missing; and the multi-point start talk (9888) of the main or a trigger task.

#include <cstdio>
#include <string>
#include <vector>

#include "src/app/GameManager.h"
#include "src/dialogue/ManagerTalkDB.h"
#include "src/res/SourceCtrl.h"
#include "src/store/MainTaskDB.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/store/TextDB.h"
#include "src/task/TriggerTaskVecManager.h"
#include "tests/src/dialogue/TalkFixture.h"

namespace {

using dialogue_test::TalkTest;

class StartTalksTest : public TalkTest {
protected:
    void SetUp() override {
        TalkTest::SetUp();
        taskTexts();
        database(
            "INSERT INTO location (id, name, scenery_type) VALUES (21, 'Shop', 2), (31, 'Bar', 3), (91, 'Studio', 9);");
        contentFile("xml/task_start_content.json",
                    {{2, {"Sarcasm2-0", "Sarcasm2-1"}},
                     {3, {"Praise3-0", "Praise3-1"}},
                     {4, {"Sarcasm4-0", "Sarcasm4-1"}},
                     {5, {"Praise5-0", "Praise5-1"}}},
                    "content");
        // Dress need: twice the level; payments 150 diamonds, coins without digits, 500 fans.
        protodata::PunishmentDataPro rule = punishment(4, 3600, 0);
        rule.set_fomula4d("a*2");
        rule.set_fomula4g("150");
        rule.set_fomula4c("many");
        rule.set_fomula4f("500");
        punishments({rule});
        UserData* player = UserDB::getInstance()->getUserData();
        player->setlevel(5);
        player->setFans(1000);
    }
    // The side job: hours 3600 at `place`, rule `rule`, start line `index`.
    static void sideJob(int place, int rule = 4, int index = 1) {
        ManagerUserDataDes::getInstance()->alterUserDataDes(DesData_Branch, "3600/" + std::to_string(place) + "/0/" +
                                                                                std::to_string(rule) + "/" +
                                                                                std::to_string(index) + "/0/Gig");
    }
    static void stars(int n) { UserDB::getInstance()->getUserData()->setstar(n); }
    static std::string startTalk() { return dump(ManagerTalkDB::getInstance()->getStartBranchTaskTalkStr().get()); }
};

TEST_F(StartTalksTest, DressTestChoosesPraiseOrSarcasm) {
    sideJob(31);
    stars(10); // the need is 10: not passed
    EXPECT_EQ(startTalk(), R"({"Sarcasm2-1":{"#102@T11~g150~t3600#":null,"#102@T12~c0~t3600#":null,)"
                           R"("#102@T13~v500~t3600#":null,"#103@T14#":null,"#101@T10#":null}})");
    stars(11);
    EXPECT_EQ(startTalk(), R"({"Praise3-1":{"#102@T9~t3600#":null,"#101@T10#":null}})");
    EXPECT_EQ(start(9999), "Praise3-1");
    EXPECT_EQ(operations(), (std::vector<int>{102, 101}));
}

// Start lines by the place's scenery type: 2 and 9 read items 5 and 4, the others items 3 and 2.
TEST_F(StartTalksTest, StartLineByPlace) {
    struct Case {
        int place;
        int stars;
        const char* line;
    };
    const Case cases[] = {{91, 11, "Praise5-1"},
                          {91, 0, "Sarcasm4-1"},
                          {21, 11, "Praise5-1"},
                          {31, 11, "Praise3-1"},
                          {31, 0, "Sarcasm2-1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        sideJob(c.place);
        stars(c.stars);
        EXPECT_EQ(start(9999), c.line);
    }
    sideJob(31, 4, 7); // no such start line
    EXPECT_EQ(start(9999), "not find XT_TaskStartContent content 02");
    stars(11);
    EXPECT_EQ(start(9999), "not find XT_TaskStartContent content 01");
    EXPECT_EQ(operations(), (std::vector<int>{102, 101}));
}

// The fans payment is offered from exactly the fans it takes.
TEST_F(StartTalksTest, FansPaymentNeedsTheFans) {
    sideJob(31);
    UserDB::getInstance()->getUserData()->setFans(499);
    start(9999);
    EXPECT_EQ(operations(), (std::vector<int>{102, 102, 103, 101}));
    UserDB::getInstance()->getUserData()->setFans(500);
    start(9999);
    EXPECT_EQ(labels(), (std::vector<std::string>{"T11", "T12", "T13", "T14", "T10"}));
    EXPECT_EQ(TalkDB::getInstance()->getCurButton()[2]->getPunishmentFansNum(), 500);
}

// A rule id that names no rule fails the dress test, and the payments cannot be read: the error talk.
TEST_F(StartTalksTest, MissingRuleGivesTheErrorTalk) {
    sideJob(31, 77);
    stars(1000);
    EXPECT_FALSE(ManagerTalkDB::getInstance()->meetCoefficientOfDress(77));
    EXPECT_EQ(start(9999), "not find punishmentData id 77");
    EXPECT_EQ(operations(), (std::vector<int>{1003}));
}

TEST_F(StartTalksTest, WithoutSideJobOrContent) {
    EXPECT_EQ(startTalk(), "no tree");
    sideJob(31);
    std::remove((resPath() + "xml/task_start_content.json").c_str());
    SourceCtrl::releaseInstance();
    EXPECT_EQ(startTalk(), "no tree"); // the bare message does not parse
    taskTexts({{14, ""}});
    TextDB::getInstance()->initData();
    EXPECT_EQ(start(9999), "not find textDb table task_text id 9 10 11 12 14");
}

class MultiPointStartTest : public TalkTest {
protected:
    void SetUp() override {
        TalkTest::SetUp();
        taskTexts({{15, "Ready for ~N?"}});
        // Task 5: a talk child, then a multi-point child of 1200 s; the title holds a quote and marks.
        MainTaskDB::getInstance()->addMainTaskData(task(5, "Shoot \"A\" #1~c9"));
        MainTaskDB::getInstance()->addTriggerTaskData(task(44, "Gala"));
    }
    static protodata::TaskDataPro task(int id, const std::string& title) {
        protodata::TaskDataPro record;
        record.set_taskid(id);
        record.set_title(title);
        for (int kind : {1, 3}) {
            protodata::ItemDataPro* item = record.add_itemdata();
            item->set_taskid(id);
            item->set_tasktype(kind);
            item->set_taskdata(kind == 3 ? "2;31;0;1200;5;0;0;0;0" : "7,1:1@1001");
        }
        return record;
    }
    static void mainTask(int id, int child) {
        UserData* player = UserDB::getInstance()->getUserData();
        player->setcur_main_task_id(id);
        player->setcur_child_task_id(child);
    }
};

TEST_F(MultiPointStartTest, MainTaskMultiPointChild) {
    GameManager::getInstance()->setpointerTaskType(PointerTaskType(0));
    mainTask(5, 1);
    EXPECT_EQ(dump(ManagerTalkDB::getInstance()->getMainStartPhotoTak(0).get()),
              std::string(R"({"Ready for Shoot \"A\" )") + dialogue_test::kSafeHash + "1" + dialogue_test::kSafeTilde +
                  R"(c9?":{"#102@T9~t1200#":null,"#101@T10#":null}})");
    EXPECT_EQ(start(9888), std::string("Ready for Shoot \"A\" ") + dialogue_test::kSafeHash + "1" +
                               dialogue_test::kSafeTilde + "c9?");
    EXPECT_EQ(TalkDB::getInstance()->getCurButton()[0]->getTime(), 1200);
}

// No tree for anything but a multi-point child that is there.
TEST_F(MultiPointStartTest, NoTreeWithoutAMultiPointChild) {
    struct Case {
        int mainTask;
        int child;
        const char* why;
    };
    const Case cases[] = {
        {5, 0, "a talk child"}, {5, 2, "past the children"}, {5, -1, "no child yet"}, {6, 1, "no task record"}};
    GameManager::getInstance()->setpointerTaskType(PointerTaskType(0));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        mainTask(c.mainTask, c.child);
        EXPECT_EQ(ManagerTalkDB::getInstance()->getMainStartPhotoTak(0), nullptr);
    }
}

TEST_F(MultiPointStartTest, TriggerTaskMultiPointChild) {
    GameManager::getInstance()->setpointerTaskType(PointerTaskType(1));
    EXPECT_EQ(ManagerTalkDB::getInstance()->getMainStartPhotoTak(44), nullptr); // not open: no pair
    TriggerTaskVecManager::getInstance()->insertNewTriggerIds(44);
    TriggerTaskVecManager::getInstance()->setTriggerIds(44, 1);
    EXPECT_EQ(start(9888, 44), "Ready for Gala?");
    EXPECT_EQ(TalkDB::getInstance()->getCurButton()[0]->getTime(), 1200);
    EXPECT_EQ(ManagerTalkDB::getInstance()->getMainStartPhotoTak(45), nullptr);
    TriggerTaskVecManager::getInstance()->insertNewTriggerIds(46); // open, with no task record
    TriggerTaskVecManager::getInstance()->setTriggerIds(46, 1);
    EXPECT_EQ(ManagerTalkDB::getInstance()->getMainStartPhotoTak(46), nullptr);
}

TEST_F(MultiPointStartTest, MissingTextsGiveTheErrorTalk) {
    taskTexts({{15, ""}});
    EXPECT_EQ(start(9888), "not find textDb table task_text id 9 10 15");
}

} // namespace
