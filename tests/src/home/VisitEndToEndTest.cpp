// A visit end to end over loopback, on the real connection, command client and stores: the player travels to
// a friend's apartment (the sample square as Kit's house, garbage 7 lying there); the enter-house reply of the
// world behind the stand-ins fills the visit store and the home scene shows the visit scenery with Kit's
// garbage; the rubbish is cleaned with CleanGarbage for Kit's house, which the world pays once.

#include <string>
#include <vector>

#include "engine/gfx/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "proto/base.data.pb.h"
#include "proto/game.pb.h"
#include "src/app/GameManager.h"
#include "src/home/FallCollect.h"
#include "src/home/HomeScene.h"
#include "src/scenery/RewardShellManager.h"
#include "src/scenery/SceneryNode.h"
#include "src/scenery/VisitApartmentLayer.h"
#include "src/store/UserDB.h"
#include "src/store/VisitUserDB.h"
#include "src/ui/BaseButton.h"
#include "standin/GameWorld.h"
#include "tests/src/home/HomeFixture.h"
#include "tests/src/net/WorldTest.h"

namespace {

struct Spy : HandlerGame::Listener, HandlerGame::SysListener {
    void onEnterHouseResp(protodata::EnterHouseResponse*) override { ++entered; }
    void onCleanGarbageResp(protodata::CleanGarbageResponse* reply) override { cleaned.push_back(reply->issuccess()); }
    void onErrorResp(protodata::ErrorResponse* error) override { errors.push_back(error->weberrortype()); }
    int entered = 0;
    std::vector<int> cleaned;
    std::vector<int> errors;
};

constexpr int kKit = 1200;

class VisitEndToEndTest : public nettest::WorldTest<Spy> {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ASSERT_TRUE(hometest::installHomeContent(resPath(), writablePath()));
        world.edit([](standin::WorldData& data) {
            standin::WorldData::House& house = data.houses.at(kKit);
            house.houseId = hometest::kSquare;
            house.garbage = {7};
        });
    }
    HomeScene* runningHome() const {
        engine::Scene* s = engine::Director::getInstance()->getRunningScene();
        return s && !s->getChildren().empty() ? dynamic_cast<HomeScene*>(s->getChildren().front()) : nullptr;
    }
};

TEST_F(VisitEndToEndTest, VisitAFriendAndCleanTheirRubbish) {
    ASSERT_NO_FATAL_FAILURE(logIn());
    UserDB::getInstance()->setCurLocation(131);
    runLayer(engine::Layer::create());
    GameManager::getInstance()->gotoLocation(3, hometest::kSquare, 4, true, 0, kKit);
    ASSERT_TRUE(waitUntil([this] { return runningHome() != nullptr; }));
    ASSERT_TRUE(spy.errors.empty());
    EXPECT_EQ(spy.entered, 1);
    ASSERT_NE(VisitUserDB::getInstance()->getPlayerData(), nullptr);
    EXPECT_EQ(VisitUserDB::getInstance()->getPlayerData()->uid(), kKit);
    auto* layer = dynamic_cast<VisitApartmentLayer*>(runningHome()->getCurCity());
    ASSERT_NE(layer, nullptr) << "a visit shows the visit scenery";
    EXPECT_EQ(layer->getVisitedPlayer()->playname(), "Kit");
    SceneryNode* rubbish = layer->getRubbishNodes().at(7);
    ASSERT_TRUE(rubbish->getRubbishButton()->isVisible()) << "Kit's garbage lies there";

    advance(1.1); // the cover is gone
    tapNode(rubbish->getRubbishButton()->getButtonSpriteBg());
    ASSERT_TRUE(waitUntil([this] { return !spy.cleaned.empty(); }));
    EXPECT_EQ(spy.cleaned, std::vector<int>{1}) << "the world found garbage 7 in the house of the uid sent";
    ASSERT_EQ(layer->getCollectibles().size(), 1u);
    EXPECT_TRUE(layer->getCollectibles()[0]->getisShell());
    EXPECT_EQ(RewardShellManager::getInstance()->getRewardShell(false)->money, 5);
    advance(0.2);
    EXPECT_TRUE(rubbish->getChildren().empty());
    world.edit([](standin::WorldData& data) { EXPECT_TRUE(data.houses.at(kKit).garbage.empty()); });
}

} // namespace
