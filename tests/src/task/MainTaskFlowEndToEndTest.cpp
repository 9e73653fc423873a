// The main story end to end over loopback, on the real connection, command client and task store: the world
// behind the gateway and game-server stand-ins hands out two main tasks with the first load; task 1 is played
// through its start talk, its talk child and its go-to child and completed; the completion goes up as 13015
// with the new ids and the progress text; the reply's records are stored and task 2 is already set up.

#include <string>
#include <vector>

#include "proto/base.data.pb.h"
#include "proto/game.pb.h"
#include "src/app/GameManager.h"
#include "src/home/HomeScene.h"
#include "src/net/HandlerGame.h"
#include "src/res/ResPathManager.h"
#include "src/scenery/SceneryTaskLayer.h"
#include "src/store/GameStoryDB.h"
#include "src/store/ItemData.h"
#include "src/store/MainTaskDB.h"
#include "src/store/MainTaskData.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/store/TalkDirectData.h"
#include "src/store/TextDB.h"
#include "src/store/UserDB.h"
#include "src/task/MainTaskManagement.h"
#include "src/task/TriggerTaskVecManager.h"
#include "standin/GameWorld.h"
#include "tests/src/net/WorldTest.h"
#include "tests/src/task/TaskRunnerFixture.h"
#include "tests/support/TestFolder.h"

using standin::ReceivedRequest;

namespace {

// Counts the replies on the way.
struct Spy : HandlerGame::Listener, HandlerGame::SysListener {
    void onFirstLoadDataResp(protodata::FirstLoadDataResponse* reply) override {
        firstLoadTasks = reply->maintaskdata_size();
    }
    void onCompleteTaskResp(protodata::CompleteTaskResponse* reply) override {
        ++completed;
        triggersInReply = reply->triggertaskdata_size();
    }
    void onErrorResp(protodata::ErrorResponse* error) override { errors.push_back(error->weberrortype()); }
    int firstLoadTasks = 0, completed = 0, triggersInReply = 0;
    std::vector<int> errors;
};

class MainTaskFlowEndToEndTest : public nettest::WorldTest<Spy> {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ASSERT_TRUE(testing_support::copyFile(GROVE_RES_DIR "/textDB.db3", writablePath() + "textDB.db3"));
        ASSERT_TRUE(testing_support::copyFile(GROVE_RES_DIR "/data_1.db3", writablePath() + "data_1.db3"));
        ResPathManager::getInstance()->setDBVersion("1");
        world.edit([](standin::WorldData& data) { data.tasksAhead = 1; });
    }
    void TearDown() override {
        layer.reset();
        home.reset();
        WorldTest::TearDown();
    }
    // The player stands at `location` on a scene entered for the main task; the scene's layer and home scene.
    void enterScene(int location) {
        GameManager::getInstance()->setcurLocationId(location);
        GameManager::getInstance()->setpointerTaskType(0);
        UserDB::getInstance()->setCurLocation(location);
        layer = SceneryTaskLayer::create();
        home = HomeScene::create();
    }
    // The last talk handed to the scene's layer: [task id, talk id].
    std::vector<int> lastTalk() const {
        const std::vector<SceneryTaskLayer::RunnerCalls::Talk>& talks = layer->getRunnerCalls().talks;
        if (talks.empty())
            return {};
        return {talks.back().taskId, talks.back().talk->gettalkId()};
    }

    engine::RefPtr<SceneryTaskLayer> layer;
    engine::RefPtr<HomeScene> home;
};

TEST_F(MainTaskFlowEndToEndTest, PlaysTaskOneAndSetsTaskTwoUp) {
    UserDB* user = UserDB::getInstance();
    MainTaskManagement* main = MainTaskManagement::getInstance();
    ManagerUserDataDes* des = ManagerUserDataDes::getInstance();
    ASSERT_NO_FATAL_FAILURE(logIn("101,202"));
    ASSERT_TRUE(spy.errors.empty());
    EXPECT_EQ(spy.firstLoadTasks, 2);
    ASSERT_NE(MainTaskDB::getInstance()->getItem(1), nullptr);
    ASSERT_NE(MainTaskDB::getInstance()->getItem(2), nullptr);
    EXPECT_EQ(user->getMainTaskId(), 1);
    EXPECT_EQ(user->getChildTaskId(), -1);

    // Maple Street: the scene sets the task up and the start talk goes to person 1.
    enterScene(10);
    main->initDataTask();
    EXPECT_EQ(lastTalk(), (std::vector<int>{1, 1}));
    // The start talk ends (the dialogue moves the start index on): the first child, a talk with person 2.
    des->setMainInfoData(MainInfo_StartTalkIndex, "1");
    main->initDataTask();
    EXPECT_EQ(user->getChildTaskId(), 0);
    EXPECT_EQ(main->getCurTalkData()->getpersonId(), 2);
    // The talk ends: the go-to child waits for the Harbour Cafe.
    main->completeChildTask();
    EXPECT_EQ(user->getChildTaskId(), 1);
    // At the cafe the new scene sets the task up again: the child completes, the full entry waits for a tap.
    enterScene(13);
    main->initDataTask();
    EXPECT_EQ(user->getChildTaskId(), 2);
    ASSERT_FALSE(GameManager::getInstance()->getproDataQue().empty());
    EXPECT_EQ(tasktest::entry(*GameManager::getInstance()->getproDataQue().back()), "First day|100|21|0|0");

    // The tap completes the task: local state first, then the report to the server.
    main->completeTask();
    EXPECT_EQ(user->getMainTaskId(), 2);
    EXPECT_EQ(main->getTaskData(), MainTaskDB::getInstance()->getItem(2));
    EXPECT_EQ(lastTalk(), (std::vector<int>{2, 1})) << "task 2's start talk is placed before the reply";
    ASSERT_TRUE(pumpUntil([&] { return spy.completed == 1; }));
    ASSERT_TRUE(spy.errors.empty());

    // What went up: the new ids and the progress text with the reset task record, the opened trigger task and
    // the unlocked city.
    const std::vector<ReceivedRequest> requests = game->requests();
    ASSERT_FALSE(requests.empty());
    ASSERT_EQ(requests.back().cmdId, HandlerGame::kCompleteTaskCmdId);
    protodata::CompleteTaskRequest sent;
    ASSERT_TRUE(sent.ParseFromString(requests.back().body));
    const protodata::RoleData& role = sent.sdata().roledata();
    EXPECT_EQ(role.cur_main_task_id(), 2);
    EXPECT_EQ(role.cur_child_task_id(), -1);
    EXPECT_NE(role.des().find("MI0:0:-1:0;"), std::string::npos) << role.des();
    // The trigger task's record came with the first load: opened, it starts at its first child.
    EXPECT_NE(role.des().find("TT5:0;"), std::string::npos) << role.des();
    EXPECT_NE(role.des().find("CN"), std::string::npos) << role.des();
    EXPECT_EQ(role.des().find("CT"), std::string::npos) << "no count-down runs";
    EXPECT_EQ(world.data().role.cur_main_task_id(), 2) << "the world took the role";

    // The reply's records are stored; the role it carries is the one that went up.
    EXPECT_EQ(spy.triggersInReply, 1);
    ASSERT_NE(MainTaskDB::getInstance()->getTriggerItem(5), nullptr);
    EXPECT_EQ(MainTaskDB::getInstance()->getTriggerItem(5)->gettaskTitle(), "Lost cat");
    EXPECT_EQ(user->getMainTaskId(), 2);
    EXPECT_EQ(user->getChildTaskId(), -1);
    EXPECT_TRUE(GameStoryDB::getInstance()->isUnlockCity(130));
    EXPECT_EQ(main->getTaskData()->getitemId(), 2);
    EXPECT_EQ(main->getCurTalkData()->gettalkId(), 1);
    EXPECT_EQ(main->getCurTalkData()->getpersonId(), 3);

    // The next scene builds the trigger runners: side task 5 now has its record and is received.
    TriggerTaskVecManager::getInstance()->initTask(0);
    EXPECT_EQ(TriggerTaskVecManager::getInstance()->getTriggerTaskMainId(5), (std::vector<int>{5, 0}));
    EXPECT_EQ(tasktest::entry(*GameManager::getInstance()->getproDataQue().back()), "A side task came up.|0|23|1|0");

    gateway->stop();
    game->stop();
    EXPECT_EQ(game->server().openSessions(), 0u);
}

} // namespace
