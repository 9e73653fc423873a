// The task scenery on the sample square: what its set-up starts, the rewards of pointer and single-pointer
// taps (lrand48 seeded), rubbish cleaning with its reply, its refusal and its silence, the star hook of the
// collect callback and the registrations taken back when the layer or the home scene goes.

#include "src/scenery/SceneryTaskLayer.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Random.h"
#include "engine/scene/Scene.h"
#include "engine/store/KeyValueStore.h"
#include "proto/game.pb.h"
#include "src/app/GameManager.h"
#include "src/app/TimeManager.h"
#include "src/home/FallCollect.h"
#include "src/home/HomeScene.h"
#include "src/net/Connection.h"
#include "src/scenery/BranchTaskManager.h"
#include "src/scenery/PeoplePositionManager.h"
#include "src/scenery/ProgressBar.h"
#include "src/scenery/RewardShellManager.h"
#include "src/scenery/SceneryNode.h"
#include "src/store/LocationDB.h"
#include "src/store/PointerRecordData.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"
#include "src/task/MainTaskManagement.h"
#include "src/ui/BaseButton.h"
#include "tests/src/home/HomeFixture.h"

namespace {

// Runs a home scene on the sample square and drives its task layer by hand: taps go straight into
// nodeClick, replies straight into onCleanGarbageResp, and time moves with advance. Results are
// read back from the drops in the scenery, the length of the send queue and the singletons that
// the layer works with. That state outlives a single tap, so the tests collect old drops, empty
// the reward buffer or note the queue size first, and then look at the difference.
class SceneryTaskLayerTest : public hometest::HomeTest {
protected:
    // The rubbish id, the location and the pointer type are stored before the scene is built,
    // because setData makes the layer and the layer starts from them. A failed ASSERT here makes
    // gtest skip the test body, so the tests use `layer` without checking it again.
    void SetUp() override {
        HomeTest::SetUp();
        UserDB::getInstance()->setgarbageIds({7});
        GameManager::getInstance()->setcurLocationId(hometest::kSquare);
        GameManager::getInstance()->setcurSceneryId(hometest::kSampleScenery);
        GameManager::getInstance()->setpointerTaskType(4);
        home = HomeScene::createGameScene();
        home->setData(hometest::kSquare, 4);
        runScene(home->getScene());
        layer = dynamic_cast<SceneryTaskLayer*>(home->getCurCity());
        ASSERT_NE(layer, nullptr);
    }
    // The drops lying in the scenery, by kind.
    std::map<int, int> drops() const {
        // Kinds that did not drop have no entry; the tests read them with operator[], which gives
        // 0 for a missing kind.
        std::map<int, int> kinds;
        for (FallCollect* drop : layer->getCollectibles())
            ++kinds[drop->getfallType()];
        return kinds;
    }
    // Node 7 is the one whose id SetUp put into the garbage list. at() throws if the scenery has
    // no such node.
    SceneryNode* rubbish() const { return layer->getRubbishNodes().at(7); }
    // Hands a reply to the layer directly, without the connection, so a test decides when it
    // arrives, even after the wait has ended.
    void cleanReply(int success, const std::string& reward) {
        protodata::CleanGarbageResponse reply;
        reply.set_issuccess(success);
        reply.set_rewardstr(reward);
        layer->onCleanGarbageResp(&reply);
    }
    HomeScene* home = nullptr;
    SceneryTaskLayer* layer = nullptr;
};

TEST_F(SceneryTaskLayerTest, SetUpStartsTheTaskParts) {
    const SceneryTaskLayer::SetUpCalls& calls = layer->getSetUpCalls();
    EXPECT_EQ(calls.initMaintask, 1);
    EXPECT_EQ(calls.refreshFeedUpInfo, 1);
    EXPECT_EQ(calls.storyPeople, 1) << "free pointers (4) place the story people";
    EXPECT_EQ(calls.passersby, 1) << "170 is a city's own street";
    EXPECT_FALSE(GameManager::getInstance()->getGoToScene());
    EXPECT_EQ(layer->getCurLocationId(), hometest::kSquare);
    // At 0.5 s a tick, 1.05 s covers the ticks at 0.5 and 1.0; the next would come at 1.5. The
    // extra 0.05 keeps the second tick off the edge.
    advance(1.05);
    EXPECT_EQ(layer->getSetUpCalls().popQueueTicks, 2) << "the queue every 0.5 s";
}

// Passers-by on the city streets below 300 only; a pending call rings with talk 93005.
TEST_F(SceneryTaskLayerTest, PassersByAndThePendingCall) {
    // Stored once for the four layers below. Every one of them is expected to place the same call,
    // so setting up a layer must not use up the pending flag. The 12 comes back as the second
    // number of the call.
    engine::KeyValueStore::getInstance()->setBool("callPhone", true);
    engine::KeyValueStore::getInstance()->setInt("phonePeopleId", 12);
    // 300 checks the upper limit. 291 lies below it and still gets no passers-by, so the limit
    // alone does not decide; 290 and 0 are whole tens, like the square's 170.
    struct Case {
        int location;
        int passersby;
    } cases[] = {{290, 1}, {300, 0}, {291, 0}, {0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location);
        GameManager::getInstance()->setcurLocationId(c.location);
        // A bare layer without a home scene and with empty scenery data: the set-up must get
        // through with neither nodes nor a scene. The RefPtr keeps the layer until the end of the
        // row.
        engine::RefPtr<SceneryTaskLayer> other(SceneryTaskLayer::create());
        other->setScenery(0, {}, {});
        EXPECT_EQ(other->getSetUpCalls().passersby, c.passersby);
        EXPECT_EQ(other->getSetUpCalls().calls, (std::vector<std::vector<int>>{{93005, 12, 0}}));
    }
}

// A pointer tap pays 0-2 money and exp and rarely 1 stamina, never stars; the finished pointer of cost 1
// pays 0-2 money and exp and 1 or 2 stars, and its marker goes.
TEST_F(SceneryTaskLayerTest, PointerRewardsBySeed) {
    SceneryNode* pointer = layer->getPointerMarkers().at(1);
    // The rewards are random, so twelve fixed seeds are tried and the checks are bounds, not exact
    // amounts. A failing seed is named by the trace and fails again in the same way.
    for (long seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        engine::Random::srand48(seed);
        // The node shares this object, so the progress set to 100 further down is what the second
        // tap sees.
        auto point = std::make_shared<PData>();
        point->spending = 1;
        point->progress = 1;
        pointer->startPoint(point);
        // From the second seed on, the stars of the last finished pointer still lie there and
        // would break the check that a plain tap drops none.
        layer->collectAll();
        layer->nodeClick(pointer);
        std::map<int, int> plain = drops();
        EXPECT_EQ(plain[FallType_CoupleStar] + plain[FallType_Heart5], 0);
        EXPECT_LE(plain[FallType_Stamina], 1);
        // Money and exp share one limit: two money, two exp or one of each all pass, and so does
        // nothing.
        EXPECT_LE(plain[FallType_Money] + plain[FallType_Exp], 2);

        // Clears the first tap's drops. Without this, a stamina drop from the plain tap would
        // count against the finished one, which must have none.
        layer->collectAll();
        point->progress = 100;
        layer->nodeClick(pointer);
        std::map<int, int> finished = drops();
        // The lower limit matters as much as the upper one: a finished pointer of cost 1 may come
        // out without money or exp, but not without a star.
        EXPECT_GE(finished[FallType_CoupleStar], 1) << "at least one star";
        EXPECT_LE(finished[FallType_CoupleStar], 2);
        EXPECT_EQ(finished[FallType_Stamina], 0);
        // Comparing with the old address works because `point` still holds the old data, so a new
        // pointer's data cannot lie at the same address. A check for null would fail whenever the
        // marker is filled again at once.
        EXPECT_NE(pointer->getPData(), point.get()) << "the finished pointer went (a new one may take its marker)";
    }
}

// A single pointer of cost 1 finished completes the main task's child and drops no stars.
TEST_F(SceneryTaskLayerTest, FinishedSinglePointerCompletesTheChild) {
    SceneryNode* single = layer->getSinglePointerMarkers().at(3);
    auto point = std::make_shared<PData>();
    point->spending = 1;
    point->progress = 100;
    // Progress is already 100 when the data goes in, so a single tap finishes it.
    single->startPoint(point);
    layer->nodeClick(single);
    // Null is right here, unlike for the pointer markers: no new task takes this marker after the
    // finish.
    EXPECT_EQ(single->getPData(), nullptr);
    EXPECT_EQ(drops()[FallType_CoupleStar], 0);
}

// The second tap falls into the running cleaning and must send nothing.
TEST_F(SceneryTaskLayerTest, TwoRubbishTapsSendOneRequest) {
    ASSERT_TRUE(rubbish()->getRubbishButton()->isVisible());
    // The set-up may have queued requests of its own, so the size is compared with this one and
    // not with 0.
    const size_t before = Connection::getInstance()->getQueueSize();
    layer->nodeClick(rubbish());
    layer->nodeClick(rubbish());
    EXPECT_EQ(Connection::getInstance()->getQueueSize(), before + 1);
    EXPECT_TRUE(layer->getIsCleaning());
    EXPECT_NE(layer->getCleanArmature(), nullptr) << "the broom sweeps";
}

// The reward text is read as money, kValue, stamina, in that order: "1,2,3,4" gives money 1,
// kValue 2 and stamina 3, and the 4 is dropped. Every amount above zero makes one drop, whatever
// its size, so "30,0,2" makes two.
TEST_F(SceneryTaskLayerTest, CleanRewardsAreShellDropsOfTheBuffer) {
    struct Case {
        int success;
        const char* reward;
        int money, stamina, kValue, dropped;
        const char* why;
    } cases[] = {
        {1, "30,0,2", 30, 2, 0, 2, "money and stamina, two drops"},
        {1, "0,0,0", 0, 0, 0, 0, "three zeros drop nothing"},
        {1, "1,2,3,4", 1, 3, 2, 3, "a fourth field is ignored"},
        {0, "30,0,2", 0, 0, 0, 0, "refused: nothing, the rubbish still goes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The rows share one layer and one buffer. Old drops are collected and the buffer is
        // emptied before the tap, so the amounts and the drop count below belong to this row
        // alone.
        layer->collectAll();
        RewardData* buffer = RewardShellManager::getInstance()->getRewardShell(false);
        *buffer = RewardData();
        SceneryNode* node = rubbish();
        // The node was made anew at the end of the last row, so its button is shown by hand to
        // take the tap.
        node->getRubbishButton()->setVisible(true);
        layer->nodeClick(node);
        cleanReply(c.success, c.reward);
        EXPECT_FALSE(layer->getIsCleaning());
        EXPECT_EQ(layer->getCleanArmature(), nullptr);
        EXPECT_EQ(buffer->money, c.money);
        EXPECT_EQ(buffer->stamina, c.stamina);
        EXPECT_EQ(buffer->kValue, c.kValue);
        // The loop below passes on an empty list, so this count is what proves that the zero and
        // refused rows drop nothing.
        EXPECT_EQ(layer->getCollectibles().size(), static_cast<size_t>(c.dropped));
        for (FallCollect* drop : layer->getCollectibles())
            EXPECT_TRUE(drop->getisShell());
        // Just after the reply the picture must still be there; 0.12 s then takes the clock past
        // the delay of 0.1 s. The refused row goes the same way.
        EXPECT_FALSE(node->getChildren().empty());
        advance(0.12);
        EXPECT_TRUE(node->getChildren().empty()) << "the rubbish picture goes 0.1 s later";
        // The node keeps its place for the next case.
        node->initNode("rubbish", node->getPosition(), engine::Size(1, 1), engine::Vec2(0.5f, 0), "sample_rubbish.png",
                       "", "7", "");
    }
}

// A refused request never answers: after 15 s the cleaning ends, the rubbish stays and can be tapped again.
TEST_F(SceneryTaskLayerTest, SilentCleanEndsAfterFifteenSeconds) {
    layer->nodeClick(rubbish());
    // 14.9 s and then 0.2 s more make 15.1, so the two checks stand on either side of the 15 s
    // limit.
    advance(14.9);
    EXPECT_TRUE(layer->getIsCleaning());
    advance(0.2);
    EXPECT_FALSE(layer->getIsCleaning());
    EXPECT_EQ(layer->getCleanArmature(), nullptr);
    EXPECT_NE(rubbish()->getRubbishButton(), nullptr);
    EXPECT_EQ(rubbish()->getRubbishButton()->getParent(), rubbish()) << "the rubbish stays";
    // Even a reply that reports success pays nothing once the wait is over.
    cleanReply(1, "30,0,0");
    EXPECT_TRUE(layer->getCollectibles().empty()) << "a late reply is not the layer's";
    // One more request in the queue shows that the timeout really ended the cleaning; a tap during
    // a cleaning would send none.
    const size_t before = Connection::getInstance()->getQueueSize();
    layer->nodeClick(rubbish());
    EXPECT_EQ(Connection::getInstance()->getQueueSize(), before + 1);
}

// Stars collected while a count-down bar runs add to the record and the bar; without a bar nothing changes.
TEST_F(SceneryTaskLayerTest, StarsCountOnTheRunningBar) {
    // The layer takes the record over, so from here on it is read through getCurPointerRecord.
    auto record = std::make_unique<PointerRecordData>();
    record->locationId = hometest::kSquare;
    record->type = 0;
    layer->setCurPointerRecord(std::move(record));
    layer->createFallCollect(FallType_CoupleStar, 1, engine::Vec2(300, 300), false);
    layer->collectAll();
    // This star is lost for the count: the bar set later ends at 3, not 4.
    EXPECT_EQ(layer->getCurPointerRecord()->stars, 0) << "no bar: no record change";

    engine::RefPtr<ProgressBar> bar(ProgressBar::createProgressBar(ProgressType_Star, nullptr));
    bar->setData("", false, 5, 0, TimeManager::getInstance()->getCurTime(), 600);
    layer->setCurProgressBar(bar.get());
    for (const _FallType type : {FallType_CoupleStar, FallType_Heart5, FallType_Heart6, FallType_Money})
        layer->createFallCollect(type, 1, engine::Vec2(300, 300), false);
    layer->collectAll();
    // Four drops are collected but three count: the couple star and the two hearts add one each,
    // money adds nothing.
    EXPECT_EQ(bar->getCurStar(), 3);
    EXPECT_EQ(layer->getCurPointerRecord()->stars, 3);
    // Looked up under the record's own location and type 0: counting stars also writes the record
    // to the database.
    EXPECT_NE(LocationDB::getInstance()->getRecord(hometest::kSquare, 0), nullptr) << "stored";
    // The layer outlives the local `bar`, so it gives the bar up before the test does.
    layer->setCurProgressBar(nullptr);
}

// Replies during a change must not reach freed layers or scenes: each takes its registrations back.
TEST_F(SceneryTaskLayerTest, RegistrationsGoWithTheLayerAndTheScene) {
    UserDB::getInstance()->setMainTaskId(20);
    // A second scene beside the fixture's own, which keeps running. The set-up of `second` puts
    // the new pair into the managers.
    engine::RefPtr<HomeScene> other(HomeScene::create());
    {
        engine::RefPtr<SceneryTaskLayer> second(SceneryTaskLayer::create());
        second->setHomeScene(other.get());
        second->setScenery(0, {}, {});
        EXPECT_EQ(BranchTaskManager::getInstance()->getLayer(), second.get());
    }
    // Leaving the block drops the test's reference, but create() left the layer in the pool, so it
    // is freed at the next tick.
    tick(); // the pool lets the layer go
    EXPECT_EQ(BranchTaskManager::getInstance()->getLayer(), nullptr);
    EXPECT_EQ(MainTaskManagement::getInstance()->getSceneTaskLayer(), nullptr);
    // The layer takes back its own registration and leaves the scene's alone, since the scene
    // still lives.
    EXPECT_EQ(PeoplePositionManager::getInstance()->getHomeScene(), other.get());
    other = nullptr;
    tick();
    // Null, although the fixture's home scene is still there: a registration taken back does not
    // return to an earlier scene.
    EXPECT_EQ(PeoplePositionManager::getInstance()->getHomeScene(), nullptr);
    EXPECT_EQ(BranchTaskManager::getInstance()->getHomeScene(), nullptr);
    EXPECT_EQ(MainTaskManagement::getInstance()->getHomeScene(), nullptr);
}

} // namespace
