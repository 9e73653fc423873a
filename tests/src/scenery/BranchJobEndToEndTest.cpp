// A branch job played end to end over loopback, on the real connection, command client and stores: the
// job's pointer task resumes on the square with its bar, the pointers are tapped until they have dropped
// enough stars, the bar ends and grades the job, the reward pop pays it and posts the job's two feeds, the
// finished strip is tapped, and CompleteTask reaches the game-server stand-in with the partner, the favour
// and the feeds.

#include <memory>
#include <string>
#include <vector>

#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/testing/Finders.h"
#include "proto/base.data.pb.h"
#include "proto/game.pb.h"
#include "src/app/GameManager.h"
#include "src/app/TimeManager.h"
#include "src/home/HomeScene.h"
#include "src/scenery/MPointerTaskManager.h"
#include "src/scenery/PointTask.h"
#include "src/scenery/ProgressBar.h"
#include "src/scenery/SceneryNode.h"
#include "src/scenery/SceneryTaskLayer.h"
#include "src/store/LocationDB.h"
#include "src/store/LoginDB.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/store/PointerRecordData.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"
#include "src/task/JobTaskData.h"
#include "src/task/TaskProgressBar.h"
#include "src/task/TemporaryTaskManager.h"
#include "src/ui/BaseButton.h"
#include "src/ui/GeneralPop.h"
#include "standin/GameWorld.h"
#include "tests/src/home/HomeFixture.h"
#include "tests/src/net/WorldTest.h"

namespace {

struct Spy : HandlerGame::Listener, HandlerGame::SysListener {
    void onCompleteTaskResp(protodata::CompleteTaskResponse*) override { ++completed; }
    void onErrorResp(protodata::ErrorResponse* error) override { errors.push_back(error->weberrortype()); }
    int completed = 0;
    std::vector<int> errors;
};

constexpr int kSquare = hometest::kSquare; // scenery type 2: the job's feeds go to the advertisers
constexpr int kPartner = 55;

class BranchJobEndToEndTest : public nettest::WorldTest<Spy> {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ASSERT_TRUE(hometest::installHomeContent(resPath(), writablePath()));
    }
    // The branch job at the square with partner 55 called to it, its grade rule and the running point task.
    static void takeTheJob() {
        UserDB* user = UserDB::getInstance();
        user->setMainTaskId(17);
        user->setStamina(200);
        // The taps' exp drops stay below a level-up, whose own reward record would come first.
        user->getUserData(0)->setmax_exp(1000000);
        ManagerUserDataDes::getInstance()->alterUserDataDes(DesData_Branch, "600/170/0/1/0/0/Ann");
        protodata::PlayerDataPro partner;
        partner.set_uid(kPartner);
        partner.set_playname("Ann");
        partner.set_friendtype(2);
        TemporaryTaskManager::getInstance()->setTemporaryPeople(&partner);
        TemporaryTaskManager::getInstance()->setGetJobSuccess(kSquare, kPartner, JobType_Call, JobStatue_None);
        protodata::PunishmentDataPro rule;
        rule.set_id(1);
        rule.set_fomula4d("999");
        rule.set_reward("100/50");
        rule.set_fansreward("10/20");
        rule.set_fanspunish("10/20");
        LoginDB::getInstance()->setpunishmentDataVec({&rule});
        std::vector<protodata::FansUpRuleDataPro> ups(12);
        std::vector<protodata::FansUpRuleDataPro*> list;
        for (size_t i = 0; i < ups.size(); ++i) {
            ups[i].set_id(static_cast<int>(i));
            ups[i].set_reward(100);
            list.push_back(&ups[i]);
        }
        LoginDB::getInstance()->setfansUpRuleDataVec(list);
        GameManager::getInstance()->setcurLocationId(kSquare);
        MPointerTaskManager::getInstance()->startPointTask(kSquare, 600, 5, 2);
    }
    HomeScene* enterTheSquare() {
        GameManager* game = GameManager::getInstance();
        game->setcurLocationId(kSquare);
        game->setcurSceneryId(hometest::kSampleScenery);
        game->setpointerTaskType(2);
        UserDB::getInstance()->setCurLocation(kSquare);
        HomeScene* home = HomeScene::createGameScene();
        home->setData(kSquare, 2);
        runScene(home->getScene());
        return home;
    }
    // Taps every pointer bubble once and lets its animations run.
    void tapThePointers(SceneryTaskLayer* layer) {
        for (const auto& marker : layer->getPointerMarkers()) {
            if (PointTask* bubble = marker.second->getPointTask())
                bubble->tap();
        }
        advance(0.5);
        GameManager::getInstance()->collectAll();
    }
};

TEST_F(BranchJobEndToEndTest, PlayTheJobToItsCompletion) {
    ASSERT_NO_FATAL_FAILURE(logIn());
    takeTheJob();
    ASSERT_NE(LocationDB::getInstance()->getRecord(kSquare, 2), nullptr);
    HomeScene* home = enterTheSquare();
    auto* layer = dynamic_cast<SceneryTaskLayer*>(home->getCurCity());
    ASSERT_NE(layer, nullptr);
    ProgressBar* bar = layer->getCurProgressBar();
    ASSERT_NE(bar, nullptr) << "the job's point task resumed with its bar";

    // Stars: taps until the bar has five and ends.
    for (int round = 0; round < 200 && layer->getCurProgressBar(); ++round)
        tapThePointers(layer);
    ASSERT_EQ(layer->getCurProgressBar(), nullptr) << "the bar ended";
    const int grade = layer->getCurManyPointTaskStarNum(2, 0);
    EXPECT_GE(grade, 5) << "five stars of five, no dress bonus";
    ASSERT_EQ(GameManager::getInstance()->getrewardQue().size(), 1u);
    EXPECT_EQ(GameManager::getInstance()->getrewardQue().front().money, 100);
    EXPECT_EQ(GameManager::getInstance()->getrewardQue().front().exp, 50);
    EXPECT_TRUE(ManagerUserDataDes::getInstance()->getBranchData()->isComplete);

    // The reward pop opens with the grade; its OK pays and finishes the job: two feeds, the finished strip.
    advance(0.5);
    GeneralPop* pop = layer->getGeneralPop();
    ASSERT_NE(pop, nullptr);
    const size_t feedsBefore = LoginDB::getInstance()->getFeedDataMap().size();
    const int money = UserDB::getInstance()->getUserData(0)->getmoney();
    std::vector<BaseButton*> buttons = engine::testing::findAll<BaseButton>(pop);
    ASSERT_FALSE(buttons.empty());
    tapNode(buttons.front()->getButtonSpriteBg());
    EXPECT_EQ(layer->getGeneralPop(), nullptr);
    EXPECT_EQ(UserDB::getInstance()->getUserData(0)->getmoney(), money + 100);
    EXPECT_EQ(LoginDB::getInstance()->getFeedDataMap().size(), feedsBefore + 2) << "the job's two feeds";
    EXPECT_EQ(LocationDB::getInstance()->getRecord(kSquare, 2), nullptr) << "the point task's record went";
    EXPECT_EQ(TemporaryTaskManager::getInstance()->getCurSceneJobTaskData(kSquare, JobType_Call)->addGoodOption, 5);

    // The strip of the finished job waits for its tap, which completes the job with the server.
    advance(0.5);
    TaskProgressBar* strip = layer->getTaskProgressBar();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->getM_proData()->proType, 22);
    advance(2.0);
    tapNode(strip->getBarBg());
    advance(0.3);
    EXPECT_EQ(layer->getTaskProgressBar(), nullptr);
    EXPECT_EQ(ManagerUserDataDes::getInstance()->getBranchData(), nullptr) << "the branch record is emptied";
    EXPECT_EQ(TemporaryTaskManager::getInstance()->getCurSceneJobTaskData(kSquare, JobType_Call), nullptr);
    ASSERT_TRUE(pumpUntil([this] { return spy.completed > 0; }));
    EXPECT_TRUE(spy.errors.empty());

    std::vector<standin::WorldData::CompletedTask> taken;
    world.edit([&taken](standin::WorldData& data) { taken = data.completedTasks; });
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].friendUid, kPartner);
    EXPECT_EQ(taken[0].addGoodOption, 5) << "the favour of the job's star total";
    int atThePlace = 0;
    int onTheMicroblog = 0;
    for (const protodata::FeedData& feed : taken[0].feeds) {
        if (feed.placeid() == kSquare && feed.fansnum() == 0)
            ++atThePlace;
        if (feed.placeid() == 1001 && feed.fansnum() >= 10 && feed.fansnum() < 20)
            ++onTheMicroblog;
    }
    EXPECT_EQ(atThePlace, 1) << "the feed at the job's place went up with the request";
    EXPECT_EQ(onTheMicroblog, 1) << "the advertisers' feed with the fans of the grade";
}

} // namespace
