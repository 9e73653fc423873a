// An incoming call end to end over loopback, on the real connection, command client, stores and task
// scenery: the player, logged in to the game-server stand-in, stands on the sample square with side task 7
// open, whose current child is Ada's phone call with a two-hour count-down. The task's pop-up entry rings the
// call on the home scene; a tap on the phone answers it. The first choice (11001) leaves the count-down one
// hour to run, the second (93005) sends AddFriend for Ada with relation type 1 and affirm 3. Afterwards the
// world lists Ada as a friend of relation 1, the friend store holds the reply's record, the pending call-back
// is forgotten, the bar has slid out and the task scenery removed it, and the pop-up entry is gone.

#include <deque>
#include <string>
#include <vector>

#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/store/KeyValueStore.h"
#include "engine/testing/Finders.h"
#include "proto/game.pb.h"
#include "src/app/GameManager.h"
#include "src/app/TimeManager.h"
#include "src/dialogue/DialoguePhone.h"
#include "src/dialogue/IncomingTelegramBar.h"
#include "src/home/HomeScene.h"
#include "src/scenery/SceneryTaskLayer.h"
#include "src/store/BaseDB.h"
#include "src/store/FriendDB.h"
#include "src/store/LocationDB.h"
#include "src/store/MainTaskDB.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"
#include "src/task/TriggerTaskVecManager.h"
#include "src/ui/BaseButton.h"
#include "standin/GameWorld.h"
#include "tests/src/home/HomeFixture.h"
#include "tests/src/net/WorldTest.h"

namespace {

struct Spy : HandlerGame::Listener, HandlerGame::SysListener {
    void onAddFriendResp(protodata::AddFriendResponse*) override { ++friended; }
    void onErrorResp(protodata::ErrorResponse* error) override { errors.push_back(error->weberrortype()); }
    int friended = 0;
    std::vector<int> errors;
};

constexpr int kAda = 7; // a character of the world
constexpr int kSideTask = 7;
constexpr int kCallTalk = 301;
constexpr int kCountDown = 7200;

class IncomingCallEndToEndTest : public nettest::WorldTest<Spy> {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ASSERT_TRUE(hometest::installHomeContent(resPath(), writablePath()));
        // Ada's call: an hour's grace, then the offer of friendship that ends it.
        ASSERT_TRUE(BaseDB::executeSql(
            writablePath() + "data_1.db3",
            R"(INSERT OR REPLACE INTO talk VALUES (301, '{"Ada here":{"#11001@One more hour#Friends?":{"#93005@Yes#":null}}}');)"
            R"(INSERT OR REPLACE INTO talk_male VALUES (301, '{"Ada here":{"#11001@One more hour#Friends?":{"#93005@Yes#":null}}}');)",
            nullptr));
    }
    // The side task: its only child is Ada's call with its count-down; opened at that child.
    static void openSideTask() {
        protodata::TaskDataPro task;
        task.set_taskid(kSideTask);
        task.set_title("Ada calls");
        protodata::ItemDataPro* call = task.add_itemdata();
        call->set_taskid(71);
        call->set_tasktype(8); // a phone talk
        call->set_taskdata(std::to_string(kAda) + ":0@" + std::to_string(kCallTalk) + ";" + std::to_string(kCountDown));
        MainTaskDB::getInstance()->addTriggerTaskData(task);
        ManagerUserDataDes::getInstance()->alterUserDataDes(DesData_TriggerTasks, std::to_string(kSideTask) + ":0");
        TriggerTaskVecManager::getInstance()->initTask(0);
    }
    // The home scene on the sample square, running; its task scenery.
    SceneryTaskLayer* enterSquare() {
        GameManager* manager = GameManager::getInstance();
        manager->setcurLocationId(hometest::kSquare);
        manager->setcurSceneryId(hometest::kSampleScenery);
        UserDB::getInstance()->setCurLocation(hometest::kSquare);
        home = HomeScene::createGameScene();
        home->setData(hometest::kSquare, 4);
        runScene(home->getScene());
        return dynamic_cast<SceneryTaskLayer*>(home->getCurCity());
    }
    // Taps choice k of the open phone dialogue, then lets the next line (or the end) settle.
    void choose(DialoguePhone* phone, size_t k) {
        ASSERT_LT(k, phone->getListBtnVec().size());
        tapNode(phone->getListBtnVec()[k]->getBtnScaleSpriteBg());
        advance(0.8);
    }

    HomeScene* home = nullptr;
};

TEST_F(IncomingCallEndToEndTest, AdasCallGivesAnHourAndMakesFriends) {
    ASSERT_NO_FATAL_FAILURE(logIn());
    TimeManager::getInstance()->setCurTime(100000);
    openSideTask();
    SceneryTaskLayer* layer = enterSquare();
    ASSERT_NE(layer, nullptr);
    // Ada promised to call back (after the scenery was set up, which would ring a pending call-back itself).
    engine::KeyValueStore* keys = engine::KeyValueStore::getInstance();
    keys->setBool("callPhone", true);
    keys->setInt("phonePeopleId", kAda);
    keys->setString("callPhoneName", "Ada");

    std::deque<PopData>& queue = GameManager::getInstance()->getpopDataQue();
    queue.clear();
    GameManager::getInstance()->pushPopData(kSideTask, 2, 0, 4);
    advance(0.6); // the task scenery's pop-up schedule rings it
    IncomingTelegramBar* bar = layer->getTelegramBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getParent(), home);
    EXPECT_EQ(bar->getTalk_id(), kCallTalk);
    advance(0.8); // slid in
    tap(engine::testing::worldCenter(bar->getPhoneIcon()));
    advance(0.7 + 0.8); // the phone rises, then its choices settle
    ASSERT_NE(bar->getPhone(), nullptr);
    ASSERT_TRUE(bar->getPhone()->getIsOpen());

    // The game clock runs with the frames; the choice is applied at this second.
    const int chosenAt = TimeManager::getInstance()->getCurTime();
    choose(bar->getPhone(), 0);
    EXPECT_EQ(TriggerTaskVecManager::getInstance()->getCountTime(kSideTask),
              std::to_string(chosenAt - kCountDown + 3600))
        << "an hour left to run";
    const size_t sent = game->requests().size();
    choose(bar->getPhone(), 0);
    ASSERT_TRUE(pumpUntil([this] { return spy.friended == 1; }));
    ASSERT_TRUE(spy.errors.empty());

    protodata::AddFriendRequest request;
    ASSERT_TRUE(takenSince(sent, HandlerGame::kAddFriendCmdId, request));
    EXPECT_EQ(request.uid(), kAda);
    EXPECT_EQ(request.relationtype(), 1);
    EXPECT_EQ(request.affirmfriend(), 3);

    const standin::WorldData world = this->world.data();
    bool listed = false;
    for (const protodata::PlayerDataPro& f : world.friends)
        listed = listed || (f.uid() == kAda && f.friendtype() == 1);
    EXPECT_TRUE(listed) << "the server keeps the friendship";
    const FriendDB::Friend ada = FriendDB::getInstance()->getPlayerFriendDataById(kAda);
    ASSERT_NE(ada, nullptr) << "the client keeps the reply's record";
    EXPECT_EQ(ada->friendtype(), 1);
    EXPECT_FALSE(keys->getBool("callPhone"));
    EXPECT_EQ(keys->getInt("phonePeopleId"), 0);
    EXPECT_EQ(keys->getString("callPhoneName"), "");

    advance(0.8); // the bar slides out
    EXPECT_EQ(layer->getTelegramBar(), nullptr) << "the task scenery removed the bar";
    EXPECT_TRUE(queue.empty()) << "the call's pop-up entry is gone";
}

} // namespace
