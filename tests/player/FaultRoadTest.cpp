// The fault road: the game road's start-up, the first story task and the wardrobe purchase, with a fault of the
// network injected at the game-server stand-in on the story task's completion (CompleteTask) and on the purchase
// (BuyClothes): the answer dropped, late, cut, doubled, behind a stray frame, or the session closed before or after
// the world applied the request. For each, a player who answers what the game shows ends on the home scene with the
// task and the purchase applied once, the world's record and the client's stores in agreement, every step within
// 30 s of virtual time and the log under a bound. The server going down past the client's silent resends ends on the
// network alert instead, with nothing applied; the server comes back, the player answers it and the game starts over at
// the login.

#include <algorithm>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/Director.h"
#include "engine/sched/Scheduler.h"
#include "engine/text/Label.h"
#include "player/GameRoad.h"
#include "player/RoadChapters.h"
#include "src/home/FallCollect.h"
#include "src/home/HomeScene.h"
#include "src/login/LoginScene.h"
#include "src/net/Connection.h"
#include "src/net/HandlerGame.h"
#include "src/shop/NewClothesScene.h"
#include "src/store/TextDB.h"
#include "src/store/UserDB.h"
#include "src/ui/AlertPop.h"
#include "src/util/Tools.h"
#include "standin/GameWorld.h"
#include "standin/LoginRoad.h"
#include "tests/player/RoadTest.h"

namespace {

using Kind = standin::Fault::Kind;

constexpr double kFaultCap = 30.0; // virtual seconds each step may take, the faulted ones included
constexpr size_t kLogBound = 1500; // captured log lines of a whole case (the road without a fault: about 550)
constexpr int kNetworkAlertTitle = 31;
constexpr int kCoin = 7; // a coin drop's value, told apart from the road's own drops

struct FaultCase {
    const char* name;
    bool inject; // false: the control, a road without a fault
    Kind fault;
    int errorCmdId = 0; // ErrorThenWhole: the error's command id (0: the request's own)

    standin::Fault made() const {
        standin::Fault out{fault};
        out.errorCmdId = errorCmdId;
        return out;
    }
};

const FaultCase kCases[] = {
    {"NoFault", false, Kind::Drop},
    {"ClosedBeforeTheWorldApplies", true, Kind::CloseBefore},
    {"ClosedAfterTheWorldApplies", true, Kind::CloseAfter},
    {"AnswerDropped", true, Kind::Drop},
    {"AnswerLaterThanTheTimeOut", true, Kind::Late},
    {"HalfAnEnvelopeAlone", true, Kind::Cut},
    {"HalfAnEnvelopeThenTheAnswer", true, Kind::CutThenWhole},
    {"NoEnvelopeThenTheAnswer", true, Kind::GarbageThenWhole},
    {"AnotherCommandsReplyFirst", true, Kind::OtherThenWhole},
    {"TheAnswerTwiceInOneGo", true, Kind::Twice},
    {"TheCopyInPlaceOfTheNextAnswer", true, Kind::CopyLater},
    {"AnUnaskedErrorFrameFirst", true, Kind::ErrorThenWhole, Connection::kPaymentStateCmdId},
    {"TheServerRestartsBeforeTheAnswer", true, Kind::Restart},
};

// The case's name in test listings.
void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

std::set<int> ids(const std::string& text) {
    std::set<int> out;
    for (const std::string& piece : Tools::getDelimitedVec(text, ","))
        if (!piece.empty())
            out.insert(std::atoi(piece.c_str()));
    return out;
}

class FaultRoadTest : public roadtest::RoadTest {
protected:
    player::RoadConfig config() const {
        player::RoadConfig made = RoadTest::config();
        made.stepCap = kFaultCap;
        return made;
    }
    // The start-up, the story up to the first task's completion and its reward at the café, then the wardrobe and
    // its purchase, whose first move notes what the world held before it.
    std::vector<player::RoadStep> steps() {
        std::vector<player::RoadStep> all = player::chapterSteps("start-up");
        for (player::RoadStep& step : player::chapterSteps("story")) {
            const bool last = step.name == "story task's reward";
            all.push_back(std::move(step));
            if (last)
                break;
        }
        for (player::RoadStep& step : player::chapterSteps("shops")) {
            if (step.name == "wardrobe" || step.name == "wardrobe purchase")
                all.push_back(std::move(step));
        }
        EXPECT_EQ(all.back().name, "wardrobe purchase");
        player::RoadStep& purchase = all.back();
        purchase.moves.insert(purchase.moves.begin(),
                              player::RoadMove{"a look at the world", [this](player::GameRoad& road, std::string&) {
                                                   before = road.peers().world().data().role;
                                                   return player::MoveResult::Done;
                                               }});
        return all;
    }
    // Where and why the road stopped.
    static std::string stopped(player::GameRoad& road) {
        const player::StepRecord* stop = road.failure();
        if (!stop)
            return "the road did not stop";
        return "stopped at step " + std::to_string(stop->number) + " (" + stop->name + "): " + stop->why + " after " +
               std::to_string(stop->engineSeconds) + " s";
    }
    // The network alert showing on the running scene, or null.
    static AlertPop* networkAlert(player::GameRoad& road) {
        const std::string title = TextDB::getInstance()->getStringById(kNetworkAlertTitle);
        return dynamic_cast<AlertPop*>(road.findInScene([&title](engine::Node* node) {
            auto* alert = dynamic_cast<AlertPop*>(node);
            return alert && alert->getTitleLabel() && alert->getTitleLabel()->getString() == title;
        }));
    }

    // The task completed and the top bought once, the world and the client agreeing on the coins, the premium
    // currency and the clothes owned, and nothing left in the connection.
    void expectAppliedOnce(player::GameRoad& road) {
        const standin::WorldData world = road.peers().world().data();
        EXPECT_EQ(world.completedTasks.size(), 1u) << "the task is completed once";
        EXPECT_EQ(world.role.cur_main_task_id(), 2);
        const std::set<int> had = ids(before.clothesowned());
        const std::set<int> has = ids(world.role.clothesowned());
        std::vector<int> bought;
        std::set_difference(has.begin(), has.end(), had.begin(), had.end(), std::back_inserter(bought));
        ASSERT_EQ(bought.size(), 1u) << "one top bought";
        ASSERT_EQ(world.clothesPrices.count(bought[0]), 1u);
        EXPECT_EQ(world.role.money(), before.money() - world.clothesPrices.at(bought[0])) << "charged once";

        UserData* record = UserDB::getInstance()->getUserData();
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->getmoney(), world.role.money()) << "the client's coins are the world's";
        EXPECT_EQ(record->getkValue(), world.role.kvalue());
        EXPECT_EQ(ids(record->getclothesOwned()), has) << "the client owns what the world says";
        EXPECT_EQ(Connection::getInstance()->getQueueSize(), 0u);
        EXPECT_FALSE(Connection::getInstance()->isOnHold());
        EXPECT_LT(log().lines().size(), kLogBound);
    }

    protodata::RoleData before; // the world's role when the purchase step began
};

class FaultRoadCases : public FaultRoadTest, public ::testing::WithParamInterface<FaultCase> {};

// The player picks up a coin while a request waits for its answer: in the first frame that each command heads the
// queue, a coin drop falls on the running scene (the café or the wardrobe) and is collected. It hears the command's
// answers after the screens that store them, and notes the client's coins, the answer's, and the coins of the road's
// own drops collected since the coin (the player goes on playing while the answer is awaited).
class CoinCatcher : public HandlerGame::Listener {
public:
    CoinCatcher(player::GameRoad& road, std::set<int> cmdIds) : road(road), waiting(std::move(cmdIds)) {}
    ~CoinCatcher() { stop(); }
    // From the road's first frames on (the director is the launched game's).
    void start() {
        engine::Director::getInstance()->getScheduler()->schedule([this](float) { frame(); }, this, 0.f, false,
                                                                  "coin catcher");
    }
    void stop() {
        if (engine::Director* director = engine::Director::getInstance())
            director->getScheduler()->unschedule("coin catcher", this);
        if (listening)
            HandlerGame::getInstance()->releaseListener(this);
        listening = false;
    }
    struct Answer {
        int cmdId;
        long long client;    // the client's coins once the answer is stored
        long long answer;    // the coins the answer carries
        long long collected; // the coins of the road's drops collected since the coin was picked up
    };
    const std::vector<int>& caught() const { return catches; }
    const std::vector<Answer>& answers() const { return heard; }

    void onCompleteTaskResp(protodata::CompleteTaskResponse* response) override {
        hear(HandlerGame::kCompleteTaskCmdId, response->roledata().money());
    }
    void onBuyClothesResp(protodata::BuyClothesResponse* response) override {
        hear(HandlerGame::kBuyClothesCmdId, response->money());
    }

private:
    void hear(int cmdId, long long answer) {
        if (catches.empty() || catches.back() != cmdId)
            return;
        countDrops();
        heard.push_back({cmdId, UserDB::getInstance()->getUserData()->getmoney(), answer, collected});
    }
    // The coin drops lying on the scene are watched; those collected since the last look are counted.
    void countDrops() {
        road.findInScene([this](engine::Node* node) {
            auto* drop = dynamic_cast<FallCollect*>(node);
            if (drop && drop->getfallType() == FallType_Money && !drop->getisShell() && !drop->isCollected() &&
                std::none_of(watched.begin(), watched.end(),
                             [drop](const engine::RefPtr<FallCollect>& seen) { return seen.get() == drop; }))
                watched.emplace_back(drop);
            return false;
        });
        for (auto it = watched.begin(); it != watched.end();) {
            if ((*it)->isCollected()) {
                collected += (*it)->getfallValue();
                it = watched.erase(it);
            } else {
                ++it;
            }
        }
    }
    void frame() {
        countDrops();
        // While the request is out: a synced one reads the role when it goes out.
        const std::vector<int> queued = Connection::getInstance()->getQueuedCommandIds();
        if (queued.empty() || !waiting.count(queued.front()) || !Connection::getInstance()->isHeadSent())
            return;
        if (auto* home = road.layerAs<HomeScene>())
            home->createFallCollect(FallType_Money, kCoin, engine::Vec2(480, 400));
        else if (auto* shop = road.layerAs<NewClothesScene>())
            shop->createFallCollect(FallType_Money, kCoin, shop);
        else
            return;
        auto* drop = dynamic_cast<FallCollect*>(road.findInScene([](engine::Node* node) {
            auto* coin = dynamic_cast<FallCollect*>(node);
            return coin && !coin->isCollected() && coin->getfallType() == FallType_Money &&
                   coin->getfallValue() == kCoin;
        }));
        if (!drop)
            return;
        drop->collect();
        // The answer the stand-in held for this moment goes out now that the coin is down.
        road.peers().game().release();
        player::RoadChange picked;
        picked.coins = kCoin;
        road.tally(picked); // paid by no step's declaration
        waiting.erase(queued.front());
        catches.push_back(queued.front());
        collected = 0;
        // Heard after the screen that stores the answer: registered anew behind it.
        HandlerGame* handler = HandlerGame::getInstance();
        if (listening)
            handler->releaseListener(this);
        handler->registerListener(this);
        listening = true;
    }

    player::GameRoad& road;
    std::set<int> waiting;
    std::vector<int> catches;
    std::vector<Answer> heard;
    std::vector<engine::RefPtr<FallCollect>> watched;
    long long collected = 0;
    bool listening = false;
};

class FaultRoadCoinCases : public FaultRoadTest, public ::testing::WithParamInterface<FaultCase> {};

// Every fault on both commands: home, with the task and the purchase applied once and both sides agreeing.
TEST_P(FaultRoadCases, AppliedOnceNothingLostNoHang) {
    const FaultCase& c = GetParam();
    player::GameRoad road(config());
    if (c.inject) {
        road.peers().game().injectFault(HandlerGame::kCompleteTaskCmdId, c.made());
        road.peers().game().injectFault(HandlerGame::kBuyClothesCmdId, c.made());
    }
    const bool played = road.play(steps());
    ASSERT_TRUE(played) << stopped(road);
    EXPECT_EQ(road.steps().back().scene, "HomeScene");
    for (const player::StepRecord& record : road.steps()) {
        SCOPED_TRACE(record.name);
        EXPECT_LT(record.engineSeconds, 2 * kFaultCap) << "a step and its settling within the caps";
        EXPECT_TRUE(record.alerts.empty() || record.name == "wardrobe purchase") << record.alerts.front();
    }

    expectAppliedOnce(road);
}

// A coin picked up while the story task's completion waits, and another while the purchase waits: neither answer
// takes it back, the next synced request takes each to the world, and at the end both sides agree on the coins the
// road keeps plus the two picked up, under the faults that answer late or answer a resend as well.
TEST_P(FaultRoadCoinCases, ACoinPickedUpWhileTheAnswerIsAwaitedIsKept) {
    const FaultCase& c = GetParam();
    player::GameRoad road(config());
    // The stand-in may answer (or close) before the next frame, so the coin would never be picked up while the answer
    // is awaited: the answer after the fault (the first one without a fault, the resend's after one) is held until the
    // coin is down. A coin picked up at the first send frees it before it is made.
    for (const int cmdId : {HandlerGame::kCompleteTaskCmdId, HandlerGame::kBuyClothesCmdId}) {
        if (c.inject)
            road.peers().game().injectFault(cmdId, standin::Fault{c.fault});
        road.peers().game().injectFault(cmdId, standin::Fault{Kind::Hold});
    }
    CoinCatcher catcher(road, {HandlerGame::kCompleteTaskCmdId, HandlerGame::kBuyClothesCmdId});
    std::vector<player::RoadStep> all = steps();
    // These two steps count the coins to the one; the coins picked up here are counted below instead.
    for (player::RoadStep& step : all) {
        if (step.name == "story task's reward" || step.name == "wardrobe purchase")
            step.keeps = nullptr;
        // The catcher's coin goes up with a later request than the one it was picked up under: the world is
        // compared at the end below.
        step.worldLags = true;
    }
    all.front().begin = [&catcher, first = all.front().begin](player::GameRoad& r) {
        if (first)
            first(r);
        catcher.start();
    };
    const bool played = road.play(all);
    catcher.stop();
    ASSERT_TRUE(played) << stopped(road);
    EXPECT_EQ(catcher.caught(), (std::vector<int>{HandlerGame::kCompleteTaskCmdId, HandlerGame::kBuyClothesCmdId}));
    ASSERT_EQ(catcher.answers().size(), 2u) << "each answer heard once";
    for (const CoinCatcher::Answer& answer : catcher.answers()) {
        SCOPED_TRACE(answer.cmdId);
        EXPECT_EQ(answer.client, answer.answer + kCoin + answer.collected)
            << "the answer's coins, the one picked up and the drops collected meanwhile";
    }
    // The purchase step began after a synced request had taken the first coin up; the second went up after it.
    const standin::WorldData world = road.peers().world().data();
    const std::set<int> had = ids(before.clothesowned());
    const std::set<int> has = ids(world.role.clothesowned());
    std::vector<int> bought;
    std::set_difference(has.begin(), has.end(), had.begin(), had.end(), std::back_inserter(bought));
    ASSERT_EQ(bought.size(), 1u) << "one top bought";
    EXPECT_EQ(world.role.money(), before.money() - world.clothesPrices.at(bought[0]) + kCoin);
    UserData* record = UserDB::getInstance()->getUserData();
    EXPECT_EQ(record->getmoney(), world.role.money()) << "the client's coins are the world's";
    EXPECT_EQ(record->getkValue(), world.role.kvalue());
    EXPECT_EQ(record->getlevel(), world.role.level());
    EXPECT_EQ(Connection::getInstance()->getQueueSize(), 0u);
}

// The server goes down as the purchase goes out and refuses every reconnection: after the silent resends the
// network alert shows, with nothing applied and both sides agreeing. The server comes back; the player reads the
// alert for half a second and answers it, and the game starts over at the login without a request left.
TEST_F(FaultRoadTest, ServerDownPastTheResendsEndsOnTheNetworkAlert) {
    player::GameRoad road(config());
    road.peers().game().injectFault(HandlerGame::kBuyClothesCmdId, standin::Fault{Kind::Down});
    std::vector<player::RoadStep> all = steps();
    player::RoadStep& purchase = all.back();
    purchase.name = "wardrobe purchase while the server is down";
    purchase.screen = "LoginScene";
    auto shownAt = std::make_shared<double>(-1);
    auto agreed = std::make_shared<bool>(false);
    purchase.moves.push_back(player::RoadMove{
        "read the network alert", [this, shownAt, agreed](player::GameRoad& road, std::string& how) {
            if (!networkAlert(road))
                return player::MoveResult::Wait;
            if (*shownAt < 0) {
                *shownAt = road.engineTime();
                const standin::WorldData world = road.peers().world().data();
                UserData* record = UserDB::getInstance()->getUserData();
                *agreed = record && world.role.money() == before.money() && record->getmoney() == world.role.money() &&
                          world.role.clothesowned() == before.clothesowned() &&
                          ids(record->getclothesOwned()) == ids(world.role.clothesowned());
                road.peers().game().up();
            }
            if (road.engineTime() - *shownAt < 0.5)
                return player::MoveResult::Wait;
            return road.answerAlert(1, how);
        }});
    purchase.reached = [](player::GameRoad& road) { return road.layerAs<LoginScene>() != nullptr; };
    purchase.keeps = nullptr;    // nothing is bought: checked by the move above
    purchase.loadsRecord = true; // the login it ends on empties the record
    const bool played = road.play(std::move(all));
    ASSERT_TRUE(played) << stopped(road);
    EXPECT_GE(*shownAt, 0);
    EXPECT_TRUE(*agreed) << "nothing applied, and the client's coins and clothes are the world's";
    const standin::WorldData world = road.peers().world().data();
    EXPECT_EQ(world.role.money(), before.money());
    EXPECT_EQ(world.completedTasks.size(), 1u);
    EXPECT_EQ(road.steps().back().scene, "LoginScene");
    EXPECT_EQ(Connection::getInstance()->getQueueSize(), 0u);
    EXPECT_FALSE(Connection::getInstance()->isOnHold());
    EXPECT_LT(log().lines().size(), kLogBound);
}

// The server refuses the story task's completion and the purchase (status 300) and then answers each all the same:
// the answer says the request was applied, so the player stays in the game. The error's alert closes by itself, the
// game never starts over at the login, and both sides hold the task and the purchase once.
TEST_F(FaultRoadTest, AnErrorThenTheGoodReplyKeepsThePlayerInTheGame) {
    player::GameRoad road(config());
    road.peers().game().injectFault(HandlerGame::kCompleteTaskCmdId, standin::Fault::errorThenWhole());
    road.peers().game().injectFault(HandlerGame::kBuyClothesCmdId, standin::Fault::errorThenWhole());
    std::vector<player::RoadStep> all = steps();
    for (player::RoadStep& step : all)
        step.alertLeftOpen = true; // the error's alert shows until the good reply lifts it; nobody answers it
    auto startedOver = std::make_shared<bool>(false);
    all.back().moves.push_back(player::RoadMove{"no alert left", [startedOver](player::GameRoad& r, std::string&) {
                                                    *startedOver = *startedOver || r.layerAs<LoginScene>() != nullptr;
                                                    return r.findFirst<AlertPop>() ? player::MoveResult::Wait
                                                                                   : player::MoveResult::Done;
                                                }});
    const bool played = road.play(std::move(all));
    ASSERT_TRUE(played) << stopped(road);
    EXPECT_EQ(road.steps().back().scene, "HomeScene");
    EXPECT_FALSE(*startedOver);
    size_t refusals = 0;
    for (const standin::SentReply& sent : road.peers().game().replies())
        refusals += sent.faulted ? 1 : 0;
    EXPECT_EQ(refusals, 2u) << "each request refused, then answered, once";
    const std::string errorText = TextDB::getInstance()->getStringById(34);
    size_t errorAlerts = 0;
    for (const player::StepRecord& record : road.steps())
        errorAlerts += static_cast<size_t>(std::count(record.alerts.begin(), record.alerts.end(), errorText));
    EXPECT_GE(errorAlerts, 1u) << "the error reached the scenes";
    EXPECT_EQ(road.findFirst<AlertPop>(), nullptr);
    expectAppliedOnce(road);
}

// A server that fills the reply number with a count of its own: the connection never learns that it echoes, so it
// takes every reply by its command id and the road is answered throughout, with the task and the purchase applied
// once on both sides.
TEST_F(FaultRoadTest, AServerNumberingRepliesItsOwnWayIsAnsweredThroughout) {
    player::GameRoad road(config());
    road.peers().game().numberOwnWay(true);
    const bool played = road.play(steps());
    ASSERT_TRUE(played) << stopped(road);
    EXPECT_EQ(road.steps().back().scene, "HomeScene");
    for (const player::StepRecord& record : road.steps()) {
        SCOPED_TRACE(record.name);
        EXPECT_LT(record.engineSeconds, kFaultCap) << "no time-out waited for";
    }
    EXPECT_FALSE(Connection::getInstance()->serverEchoesNumbers());
    EXPECT_FALSE(log().contains("answers no request in flight")) << "no reply dropped";
    expectAppliedOnce(road);
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultRoadCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

const FaultCase kCoinCases[] = {
    {"NoFault", false, Kind::Drop},
    {"AnswerLaterThanTheTimeOut", true, Kind::Late},
    {"ClosedAfterTheWorldApplies", true, Kind::CloseAfter},
    {"AnswerDropped", true, Kind::Drop},
};
INSTANTIATE_TEST_SUITE_P(Faults, FaultRoadCoinCases, ::testing::ValuesIn(kCoinCases),
                         [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

} // namespace
