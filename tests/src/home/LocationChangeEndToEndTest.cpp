// A location change end to end over loopback, on the real connection, command client and stores: the
// world behind the gateway and game-server stand-ins answers ChangeScene with the garbage lying at home;
// the cover fades, the change scene preloads the square's two sheets and hands over to a home scene in a
// physics scene; the rubbish there is cleaned with CleanGarbage and its reward drops as a shell.

#include <string>
#include <vector>

#include "engine/armature/ArmatureDataManager.h"
#include "engine/gfx/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "proto/game.pb.h"
#include "src/app/GameManager.h"
#include "src/home/BottomBar.h"
#include "src/home/FallCollect.h"
#include "src/home/HomeScene.h"
#include "src/scenery/RewardShellManager.h"
#include "src/scenery/SceneryNode.h"
#include "src/scenery/SceneryTaskLayer.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"
#include "src/ui/BaseButton.h"
#include "standin/GameWorld.h"
#include "tests/src/home/HomeFixture.h"
#include "tests/src/net/WorldTest.h"

namespace {

struct Spy : HandlerGame::Listener, HandlerGame::SysListener {
    void onChangeSceneResp(protodata::ChangeSceneResponse*) override { ++changes; }
    void onCleanGarbageResp(protodata::CleanGarbageResponse* reply) override { cleaned.push_back(reply->issuccess()); }
    void onErrorResp(protodata::ErrorResponse* error) override { errors.push_back(error->weberrortype()); }
    int changes = 0;
    std::vector<int> cleaned;
    std::vector<int> errors;
};

class LocationChangeEndToEndTest : public nettest::WorldTest<Spy> {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ASSERT_TRUE(hometest::installHomeContent(resPath(), writablePath()));
        world.edit([](standin::WorldData& data) { data.ownGarbage = {7}; });
    }
    HomeScene* runningHome() const {
        engine::Scene* s = engine::Director::getInstance()->getRunningScene();
        return s && !s->getChildren().empty() ? dynamic_cast<HomeScene*>(s->getChildren().front()) : nullptr;
    }
    // Logged in on a plain screen at location 131, then changes to the square (animated or not).
    void changeToTheSquare(bool animated) {
        ASSERT_NO_FATAL_FAILURE(logIn());
        UserDB::getInstance()->setCurLocation(131);
        runLayer(engine::Layer::create());
        GameManager::getInstance()->gotoLocation(2, hometest::kSquare, 4, animated, 0, 0);
        ASSERT_TRUE(waitUntil([this] { return runningHome() != nullptr; }));
    }
};

TEST_F(LocationChangeEndToEndTest, TravelToTheSquareAndCleanItsRubbish) {
    ASSERT_NO_FATAL_FAILURE(changeToTheSquare(true));
    ASSERT_TRUE(spy.errors.empty());
    EXPECT_EQ(spy.changes, 1);
    HomeScene* home = runningHome();
    EXPECT_EQ(home->getLocationId(), hometest::kSquare);
    EXPECT_TRUE(home->getScene()->isPhysicsScene());
    EXPECT_EQ(UserDB::getInstance()->getCurLocation(), hometest::kSquare);
    EXPECT_EQ(UserDB::getInstance()->getgarbageIds(), std::vector<int>{7});
    auto* layer = dynamic_cast<SceneryTaskLayer*>(home->getCurCity());
    ASSERT_NE(layer, nullptr);
    SceneryNode* rubbish = layer->getRubbishNodes().at(7);
    ASSERT_TRUE(rubbish->getRubbishButton()->isVisible()) << "the garbage of the reply lies there";

    advance(1.1); // the cover is gone
    const int money = UserDB::getInstance()->getUserData(0)->getmoney();
    tapNode(rubbish->getRubbishButton()->getButtonSpriteBg());
    ASSERT_TRUE(waitUntil([this] { return !spy.cleaned.empty(); }));
    EXPECT_EQ(spy.cleaned, std::vector<int>{1});
    EXPECT_EQ(UserDB::getInstance()->getUserData(0)->getmoney(), money + 5) << "the server's role";
    ASSERT_EQ(layer->getCollectibles().size(), 1u);
    EXPECT_TRUE(layer->getCollectibles()[0]->getisShell());
    EXPECT_EQ(RewardShellManager::getInstance()->getRewardShell(false)->money, 5);
    GameManager::getInstance()->collectAll();
    EXPECT_EQ(RewardShellManager::getInstance()->getRewardShell(false)->money, 0);
    EXPECT_EQ(UserDB::getInstance()->getUserData(0)->getmoney(), money + 5) << "a shell credits nothing more";
    advance(0.2);
    EXPECT_TRUE(rubbish->getChildren().empty());
}

// From one home screen to the next, the bottom bar's armature file stays read: the screen that goes does not
// unload what the one that comes builds from, and the change leaves no reference of its own behind.
TEST_F(LocationChangeEndToEndTest, HomeToHomeKeepsTheBarsArmatureRead) {
    ASSERT_NO_FATAL_FAILURE(changeToTheSquare(false));
    HomeScene* first = runningHome();
    engine::ArmatureDataManager* armatures = engine::ArmatureDataManager::getInstance();
    const std::string mark = GameManager::getInstance()->getresPath() + BottomBar::kMarkArmatureFile;
    ASSERT_EQ(armatures->getFileReferenceCount(mark), 1);
    const std::shared_ptr<const engine::ArmatureData> read = armatures->getArmatureData("gantanhao");
    ASSERT_NE(read, nullptr);

    advance(1.1);
    GameManager::getInstance()->gotoLocation(2, hometest::kPub, 4, false, 0, 0);
    ASSERT_TRUE(waitUntil([this, first] { return runningHome() != nullptr && runningHome() != first; }));
    advance(0.1);
    EXPECT_EQ(runningHome()->getLocationId(), hometest::kPub);
    EXPECT_EQ(armatures->getArmatureData("gantanhao"), read) << "read once, not again for the second screen";
    EXPECT_EQ(armatures->getFileReferenceCount(mark), 1) << "only the new bar's";
}

} // namespace
