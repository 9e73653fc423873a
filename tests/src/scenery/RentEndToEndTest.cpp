// Rent collected end to end over loopback, on the real connection, command client and stores: two relation
// persons stand on the sample square; the one whose rent choice was taken sends one ReceiveRant, and the
// world's rent arrives as one shell drop at that person and once in the reward buffer. A later rent reply
// that no person asked for drops nothing.

#include <string>
#include <vector>

#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "proto/game.pb.h"
#include "src/app/GameManager.h"
#include "src/dialogue/TalkButtonData.h"
#include "src/home/FallCollect.h"
#include "src/home/HomeScene.h"
#include "src/scenery/RelationPerson.h"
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
    void onReceiveRentResp(protodata::ReceiveRantResponse* reply) override { rents.push_back(reply->rentmoney()); }
    void onErrorResp(protodata::ErrorResponse* error) override { errors.push_back(error->weberrortype()); }
    std::vector<int> rents;
    std::vector<int> errors;
};

class RentEndToEndTest : public nettest::WorldTest<Spy> {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        ASSERT_TRUE(hometest::installHomeContent(resPath(), writablePath()));
        world.edit([](standin::WorldData& data) { data.rent = 150; });
    }
    // A work character on its own person node of the layer.
    RelationPerson* person(int id, float x) {
        SceneryNode* holder = SceneryNode::create();
        holder->setPosition(x, 100);
        layer->addChild(holder);
        RelationPerson* made = RelationPerson::create();
        made->setMsceneryLayer(layer);
        made->initPeople(id, DatePerson_Work, "1001,2001", DialogueFront_Left);
        holder->addChild(made);
        made->setHomeScene(home);
        return made;
    }
    HomeScene* home = nullptr;
    SceneryTaskLayer* layer = nullptr;
};

TEST_F(RentEndToEndTest, OnePersonAsksAndGetsTheRentOnce) {
    ASSERT_NO_FATAL_FAILURE(logIn());
    UserDB::getInstance()->setCurLocation(hometest::kSquare);
    GameManager::getInstance()->setcurLocationId(hometest::kSquare);
    home = HomeScene::createGameScene();
    home->setData(hometest::kSquare, 4);
    runScene(home->getScene());
    layer = dynamic_cast<SceneryTaskLayer*>(home->getCurCity());
    ASSERT_NE(layer, nullptr);
    RelationPerson* asker = person(21, 300);
    RelationPerson* other = person(22, 700);
    const size_t dropsBefore = layer->getCollectibles().size();
    const int money = UserDB::getInstance()->getUserData(0)->getmoney();

    TalkButtonData choice;
    choice.setoperation(800);
    BaseButton* button = BaseButton::create();
    button->setTalkBtnData(&choice);
    button->setPosition(600, 300);
    home->addChild(button, 7);
    asker->talkCallBack(button);
    ASSERT_TRUE(pumpUntil([this] { return !spy.rents.empty(); }));
    ASSERT_TRUE(spy.errors.empty());
    EXPECT_EQ(spy.rents, std::vector<int>{150}) << "one request, one reply";
    EXPECT_FALSE(other->getRentPending());
    ASSERT_EQ(layer->getCollectibles().size(), dropsBefore + 1);
    FallCollect* drop = layer->getCollectibles().back();
    EXPECT_TRUE(drop->getisShell());
    EXPECT_EQ(drop->getfallValue(), 150);
    EXPECT_EQ(RewardShellManager::getInstance()->getRewardShell(false)->money, 150);
    EXPECT_EQ(UserDB::getInstance()->getUserData(0)->getmoney(), money + 150) << "the server's role";
    EXPECT_EQ(UserDB::getInstance()->getIsRent(), 2);

    // Asked by no person (a request from elsewhere): no drop, nothing buffered.
    handler->requestReceiveRent();
    ASSERT_TRUE(pumpUntil([this] { return spy.rents.size() == 2; }));
    EXPECT_EQ(layer->getCollectibles().size(), dropsBefore + 1);
    EXPECT_EQ(RewardShellManager::getInstance()->getRewardShell(false)->money, 150);
}

} // namespace
