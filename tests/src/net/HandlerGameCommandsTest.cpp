// The social, house, mail, purchase, sign-in, activity and account commands of the command client: what each
// request carries, and what each reply does to the stores before its listeners run.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/net/FakeWebSocket.h"
#include "engine/testing/EngineTest.h"
#include "proto/base.data.pb.h"
#include "proto/daySign.pb.h"
#include "proto/game.pb.h"
#include "src/app/GameManager.h"
#include "src/app/TimeManager.h"
#include "src/net/HandlerGame.h"
#include "src/scenery/RewardShellManager.h"
#include "src/store/ActivityDB.h"
#include "src/store/FriendDB.h"
#include "src/store/LoginDB.h"
#include "src/store/MainTaskDB.h"
#include "src/store/UserDB.h"
#include "src/store/VisitUserDB.h"
#include "src/task/TemporaryTaskManager.h"
#include "tests/src/net/NetTestSupport.h"

using nettest::replyOf;

namespace {

using Reply = void (HandlerGame::*)(const protodata::CommandResponse&);

// Counts the listener calls of every reply these commands have.
struct Calls : HandlerGame::Listener {
    // The payload is ignored here and in the other plain overrides: a test reads only how many
    // replies reached the listeners. The fixture's one Calls object is registered for the whole
    // test, so the count adds up over several replies unless a test sets it back to 0.
    void onRankResp(protodata::RankResponse*) override { ++count; }
    void onReceiveMedalResp(protodata::ReceiveMedalResponse*) override { ++count; }
    void onFriendListResp(protodata::FriendListResponse*) override { ++count; }
    void onAddFriendResp(protodata::AddFriendResponse*) override { ++count; }
    void onEnterHouseResp(protodata::EnterHouseResponse*) override { ++count; }
    void onCleanGarbageResp(protodata::CleanGarbageResponse*) override { ++count; }
    void onGiftStaminaResp(protodata::GiftStaminaResponse*) override { ++count; }
    void onMailsResp(protodata::MailsResponse*) override { ++count; }
    void onMailGiftResp(protodata::MailGiftResponse*) override { ++count; }
    void onChangeNameResp(protodata::ChangeNameResponse*) override { ++count; }
    void onAddPraiseResp(protodata::LikePersonResponse*) override { ++count; }
    void onBuyDiamondResp(protodata::BuyDiamondResponse*) override { ++count; }
    // Samples the pending-payment flag while the listeners are being run. Reading it after the
    // handler has returned could not tell a flag cleared before the listeners from one cleared
    // after them.
    void onBuyDiamondStateResp(protodata::BuyDiamondStateResponse* reply) override {
        ++count;
        payKeyDuringFanOut = GameManager::getInstance()->getPayKey();
        (void)reply;
    }
    void onBuyCoinResp(protodata::BuyCoinResponse*) override { ++count; }
    void onBuyStaminaResp(protodata::BuyStaminaResponse*) override { ++count; }
    void onBuyFurnitureResp(protodata::BuyFurnitureResponse*) override { ++count; }
    void onReceivePackageResp(protodata::ReceivePackageResponse*) override { ++count; }
    void onBuyClothesResp(protodata::BuyClothesResponse*) override { ++count; }
    void onReductionDaySiginListDataResp(protodata::DaySignListResponse*) override { ++count; }
    void onReductionSignRewardData(protodata::DaySignRewarResponse*) override { ++count; }
    void onDailyActivitiesDataPro(protodata::ActivitiesResponse*) override { ++count; }
    void onJoinActivitiesDataPro(protodata::JoinActivitiesResponse* reply) override {
        ++count;
        // The store is written before any listener runs.
        const auto stored = ActivityDB::getInstance()->getActiviesDataVec();
        // Records the state of the first stored activity, or -1 when the store is empty. A test
        // that uses this value therefore has to put the activity it asks about at index 0.
        storedStateDuringFanOut = stored.empty() ? -1 : stored[0].actstate();
        (void)reply;
    }
    void onServerListResp(protodata::ServerListResponse*) override { ++count; }
    void onLoginGatewayResp(protodata::LoginGatewayResponse*) override { ++count; }
    void onUserLoginResp(protodata::LoginResponse*) override { ++count; }
    void onUserDataResp(protodata::UserDataResponse*) override { ++count; }
    void onGostUserDataResp(protodata::GostUserDataResponse*) override { ++count; }
    void onGostUserData2Resp(protodata::GostUserData2Response*) override { ++count; }
    void onReductionGostUserDataResp(protodata::ReductionGostUserDataResponse*) override { ++count; }
    void onBindAccountResp(protodata::BindAccountResponse*) override { ++count; }
    int count = 0;
    // Starts as true, the value that fails the check, so a payment reply that reaches no listener
    // cannot pass as one that cleared the flag in time.
    bool payKeyDuringFanOut = true;
    // Starts at 0, which is neither the -1 of an empty store nor a state the join test stores. A
    // join reply that skipped the listeners would thus show up as a wrong value.
    int storedStateDuringFanOut = 0;
};

// Reduces a friend list to its uids in list order, keeping duplicates, so one vector comparison
// checks membership, order and repeated records together.
std::vector<int> uids(const FriendDB::FriendList& list) {
    std::vector<int> out;
    for (const auto& record : list)
        out.push_back(record->uid());
    return out;
}

// Builds a role whose amounts all derive from one number, so that a handler mixing up two fields
// gives a wrong value: role(50, 1000) has money 50, kvalue 51, stamina 52, level 3 and time 1000.
// The level is fixed at 3, so a test that looks for a level change has to start the user on
// another one.
protodata::RoleData role(int money, int time) {
    protodata::RoleData r;
    r.set_money(money);
    r.set_kvalue(money + 1);
    r.set_stamina(money + 2);
    r.set_level(3);
    r.set_time(time);
    return r;
}

// Builds an activity from its id, state and title. The title serves as a marker: two records with
// the same id can still be told apart by it after a store has been rewritten.
protodata::ActivitiesDataPro activity(int id, int state, const std::string& title = "") {
    protodata::ActivitiesDataPro a;
    a.set_id(id);
    a.set_actstate(state);
    a.set_title(title);
    return a;
}

// Holds the command client, the current user record and one counting listener. Tests either hand a
// reply straight to its handler with answer(), or let a request travel through the connection and
// a fake socket with sendQueued().
class HandlerGameCommandsTest : public engine::testing::EngineTest {
protected:
    // The base class is set up first, and the handler and the user record are looked up after it.
    // Both pointers are fetched again on each call, which matters to the test that runs TearDown
    // and SetUp by hand between its cases.
    void SetUp() override {
        EngineTest::SetUp();
        handler = HandlerGame::getInstance();
        handler->registerListener(&calls);
        user = UserDB::getInstance()->getUserData(0);
    }
    // The listener is taken off before the base class tears down, while the handler pointer is
    // still the one it was registered with. The Calls object is a member of the fixture, so a
    // registration left behind would point to a destroyed object once the fixture is gone.
    void TearDown() override {
        handler->releaseListener(&calls);
        EngineTest::TearDown();
    }

    // Wraps the body in a command envelope and calls the handler's member function directly. Queue
    // and socket play no part, so the stores and listeners can be checked as soon as this returns.
    template <class Message> void answer(Reply operation, int cmdId, const Message& body) {
        (handler->*operation)(replyOf(cmdId, body));
    }

    // Sends what is queued, one request at a time (each answered with an empty success), and returns them.
    std::vector<protodata::CommandRequest> sendQueued() {
        std::vector<protodata::CommandRequest> out;
        Connection* connection = Connection::getInstance();
        // The limit of 50 passes ends the loop when a request never leaves the queue. Passes that
        // send nothing count too, so a stuck connection gives a short result and a failed size
        // check instead of a test that hangs.
        for (int guard = 0; guard < 50 && connection->getQueueSize() > 0; ++guard) {
            drainQueue();
            connection->updateMe(0.02f);
            engine::FakeWebSocket* socket = engine::FakeWebSocketHub::last();
            // A frame is new only if the socket holds more of them than were already collected
            // from it. Without this check a pass that sends nothing would decode the previous
            // frame again and report the same request twice. No socket at all simply means another
            // pass.
            if (!socket || socket->sentFrames().size() <= sentBefore(socket))
                continue;
            const protodata::CommandRequest request = nettest::decode(socket->sentFrames().back());
            out.push_back(request);
            ++sentCount[socket];
            // The answer is delivered through the socket, so the reply handler of that command
            // really runs. Requests can therefore have the side effects of their replies: an
            // answered gateway login turns the login-URL flag off. A test that needs the state
            // from before the reply has to look at it before calling sendQueued().
            socket->receiveBinary(nettest::reply(request.cmdid()));
            drainQueue();
            connection->updateMe(0.02f);
        }
        return out;
    }
    // Looking up a socket that is not in the map inserts it with a count of 0, so the first frame
    // of a newly opened connection counts as new. The counts are kept per socket because the
    // connection may open another one, for instance when the destination changes.
    size_t sentBefore(engine::FakeWebSocket* socket) { return sentCount[socket]; }

    // Takes the list of updated achievements as the sign that changes are still waiting. It sees
    // achievement changes only, so a test has to mark one first for the answer to mean anything.
    static bool changesPending() { return !LoginDB::getInstance()->getAchieveUpdate().empty(); }

    HandlerGame* handler = nullptr;
    UserData* user = nullptr;
    Calls calls;
    // Frames already collected from each socket. It lives in the fixture and not in sendQueued(),
    // because a later call may meet the same socket with its old frames still listed.
    std::map<engine::FakeWebSocket*, size_t> sentCount;
};

// ---- requests ----------------------------------------------------------------------------------------------

TEST_F(HandlerGameCommandsTest, RequestsCarryTheirFields) {
    engine::FakeWebSocketHub::install();
    handler->setServerUrl("game.test", 9100);
    // A recognisable amount: the sync block check at the end of the loop expects this 42 in the
    // role of each request that carries one.
    user->setmoney(42);
    struct Case {
        const char* name;
        std::function<void(HandlerGame*)> send;
        int cmdId;
        // True for the requests that must also carry the player's current record. The loop then
        // picks the message type by command id, so a new command with this flag needs its own
        // label in the switch below.
        bool syncBlock;
        // Parses and checks the body; null when only the command id matters. An ASSERT in here
        // leaves just this function, not the test: the failure is recorded and the loop goes on
        // with the sync block check and the next case.
        std::function<void(const std::string& body)> check;
    };
    const Case cases[] = {
        {"rank: page and area", [](HandlerGame* h) { h->requestRank(2, 0); }, HandlerGame::kRankCmdId, false,
         [](const std::string& b) {
             protodata::RankRequest r;
             ASSERT_TRUE(r.ParseFromString(b));
             EXPECT_EQ(r.pagenum(), 2);
             // The area argument was 0, and the field must be written all the same. Checking
             // presence instead of the value tells an explicit 0 from a field that was left out.
             EXPECT_TRUE(r.has_isarea());
         }},
        {"friend list leaves the page unset", [](HandlerGame* h) { h->requestFriendList(); },
         HandlerGame::kFriendListCmdId, false,
         [](const std::string& b) {
             protodata::FriendListRequest r;
             ASSERT_TRUE(r.ParseFromString(b));
             // An unset page reads as its default, so comparing values could not show that it was
             // left out; only the presence check can.
             EXPECT_FALSE(r.has_pagenum());
         }},
        {"add friend", [](HandlerGame* h) { h->requestAddFriend(1005, 1, 3); }, HandlerGame::kAddFriendCmdId, false,
         [](const std::string& b) {
             // The three arguments are all different, 1005, 1 and 3, so two swapped fields would
             // fail.
             protodata::AddFriendRequest r;
             ASSERT_TRUE(r.ParseFromString(b));
             EXPECT_EQ(r.uid(), 1005);
             EXPECT_EQ(r.relationtype(), 1);
             EXPECT_EQ(r.affirmfriend(), 3);
         }},
        {"enter house: the owner as 64 bits", [](HandlerGame* h) { h->requestEnterHouse(70001, 31); },
         HandlerGame::kEnterHouseCmdId, true,
         [](const std::string& b) {
             protodata::EnterHouseRequest r;
             ASSERT_TRUE(r.ParseFromString(b));
             EXPECT_EQ(r.uid(), int64_t{70001});
             EXPECT_EQ(r.houseid(), 31);
         }},
        {"enter house: a negative uid stays negative", [](HandlerGame* h) { h->requestEnterHouse(-5, 0); },
         HandlerGame::kEnterHouseCmdId, true,
         [](const std::string& b) {
             protodata::EnterHouseRequest r;
             ASSERT_TRUE(r.ParseFromString(b));
             // The uid has to be widened with its sign. Going through an unsigned 32-bit value
             // would turn -5 into 4294967291, which still fits the 64-bit field and would name
             // another owner.
             EXPECT_EQ(r.uid(), int64_t{-5});
         }},
        {"clean garbage", [](HandlerGame* h) { h->requestCleanGarbage(1200, 31, 2); }, HandlerGame::kCleanGarbageCmdId,
         true,
         [](const std::string& b) {
             protodata::CleanGarbageRequest r;
             ASSERT_TRUE(r.ParseFromString(b));
             EXPECT_EQ(r.uid(), int64_t{1200});
             EXPECT_EQ(r.houseid(), 31);
             EXPECT_EQ(r.garbageid(), 2);
         }},
        {"gift stamina", [](HandlerGame* h) { h->requestGiftStamina(1200); }, HandlerGame::kGiftStaminaCmdId, false,
         [](const std::string& b) {
             protodata::GiftStaminaRequest r;
             ASSERT_TRUE(r.ParseFromString(b));
             EXPECT_EQ(r.uid(), 1200);
         }},
        {"mails", [](HandlerGame* h) { h->requestMails(); }, HandlerGame::kMailsCmdId, false, nullptr},
        {"receive-all on the second tab", [](HandlerGame* h) { h->requestMailGift(-3, 1); },
         HandlerGame::kMailGiftCmdId, true,
         [](const std::string& b) {
             protodata::MailGiftRequest r;
             ASSERT_TRUE(r.ParseFromString(b));
             // The negative mail id has to reach the server unchanged, as it stands for a request
             // to receive all and not for a single mail. The tab travels in the other field.
             EXPECT_EQ(r.mailid(), -3);
             EXPECT_EQ(r.isaccept(), 1);
         }},
        {"praise: 64-bit fields", [](HandlerGame* h) { h->requestAddPraise(-1200, 1, 31); },
         HandlerGame::kLikePersonCmdId, false,
         [](const std::string& b) {
             protodata::LikePersonRequest r;
             ASSERT_TRUE(r.ParseFromString(b));
             // Same widening rule as for the house owner: -1200 must not arrive as 4294966096.
             EXPECT_EQ(r.uid(), int64_t{-1200});
             EXPECT_EQ(r.type(), 1);
             EXPECT_EQ(r.houseid(), 31);
         }},
        {"receive medal: no sync block", [](HandlerGame* h) { h->requestReceiveMedal(9); },
         HandlerGame::kReceiveMedalCmdId, false,
         [](const std::string& b) {
             protodata::ReceiveMedalRequest r;
             ASSERT_TRUE(r.ParseFromString(b));
             EXPECT_EQ(r.medal(), 9);
         }},
        {"change name", [](HandlerGame* h) { h->requestChangeName("Nova"); }, HandlerGame::kChangeNameCmdId, false,
         [](const std::string& b) {
             protodata::ChangeNameRequest r;
             ASSERT_TRUE(r.ParseFromString(b));
             EXPECT_EQ(r.newname(), "Nova");
         }},
        {"buy diamond: index only", [](HandlerGame* h) { h->requestBuyDiamond(1); }, HandlerGame::kBuyDiamondCmdId,
         false,
         [](const std::string& b) {
             protodata::BuyDiamondRequest r;
             ASSERT_TRUE(r.ParseFromString(b));
             EXPECT_EQ(r.productindex(), int64_t{1});
             // The purchase names the product only. Unlike the furniture purchase it sends no copy
             // of the player's record, neither as a role nor as a sync block.
             EXPECT_FALSE(r.has_roledata());
         }},
        {"buy coin", [](HandlerGame* h) { h->requestBuyCoin(2); }, HandlerGame::kBuyCoinCmdId, false,
         [](const std::string& b) {
             protodata::BuyCoinRequest r;
             ASSERT_TRUE(r.ParseFromString(b));
             EXPECT_EQ(r.productindex(), int64_t{2});
             EXPECT_FALSE(r.has_roledata());
         }},
        {"buy stamina: the index sign-extended", [](HandlerGame* h) { h->requestBuyStamina(-1); },
         HandlerGame::kBuyStaminaCmdId, false,
         [](const std::string& b) {
             protodata::BuyStaminaRequest r;
             ASSERT_TRUE(r.ParseFromString(b));
             // An index of -1 must stay -1 in the 64-bit field; widened without its sign it would
             // arrive as 4294967295.
             EXPECT_EQ(r.productindex(), int64_t{-1});
         }},
        {"buy furniture with two empty lists still syncs", [](HandlerGame* h) { h->requestBuyFurniture({}, {}); },
         HandlerGame::kBuyFurnitureCmdId, true,
         [](const std::string& b) {
             protodata::BuyFurnitureRequest r;
             ASSERT_TRUE(r.ParseFromString(b));
             // Two empty lists do not suppress the request. It still goes out, and because this
             // case has the sync flag set, the loop also checks that the player's record travels
             // with it.
             EXPECT_EQ(r.furnitureids_size(), 0);
             EXPECT_EQ(r.showfurnitureids_size(), 0);
         }},
        {"buy furniture: bought, then shown",
         [](HandlerGame* h) {
             // Id 5 is in both lists on purpose: each list has to arrive complete and in its own
             // order, with nothing removed from one because it is in the other.
             h->requestBuyFurniture({4, 5}, {5});
         },
         HandlerGame::kBuyFurnitureCmdId, true,
         [](const std::string& b) {
             protodata::BuyFurnitureRequest r;
             ASSERT_TRUE(r.ParseFromString(b));
             EXPECT_EQ(std::vector<int>(r.furnitureids().begin(), r.furnitureids().end()), (std::vector<int>{4, 5}));
             EXPECT_EQ(std::vector<int>(r.showfurnitureids().begin(), r.showfurnitureids().end()),
                       (std::vector<int>{5}));
         }},
        {"gift code", [](HandlerGame* h) { h->requestReceivePackage("GROVE-1"); }, HandlerGame::kReceivePackageCmdId,
         false,
         [](const std::string& b) {
             protodata::ReceivePackageRequest r;
             ASSERT_TRUE(r.ParseFromString(b));
             EXPECT_EQ(r.code(), "GROVE-1");
         }},
        {"buy clothes with no ids", [](HandlerGame* h) { h->requestBuyClothes({}); }, HandlerGame::kBuyClothesCmdId,
         false,
         [](const std::string& b) {
             protodata::BuyClothesRequest r;
             ASSERT_TRUE(r.ParseFromString(b));
             // Even without an id the request is sent: the loop expects exactly one frame for this
             // case as for the others.
             EXPECT_EQ(r.clothesids_size(), 0);
         }},
        {"buy clothes as 64-bit ids",
         [](HandlerGame* h) {
             h->requestBuyClothes({501, 502});
         },
         HandlerGame::kBuyClothesCmdId, false,
         [](const std::string& b) {
             protodata::BuyClothesRequest r;
             ASSERT_TRUE(r.ParseFromString(b));
             // The size is asserted before the element is read, since index 1 is only valid when
             // both ids have arrived.
             ASSERT_EQ(r.clothesids_size(), 2);
             EXPECT_EQ(r.clothesids(1), int64_t{502});
         }},
        {"sign-in list", [](HandlerGame* h) { h->requestDaySiginListData(); }, HandlerGame::kDaySignListCmdId, false,
         nullptr},
        {"sign-in reward", [](HandlerGame* h) { h->requestSignRewardData(); }, HandlerGame::kSignRewardCmdId, false,
         nullptr},
        {"daily activities", [](HandlerGame* h) { h->requestDailyActivitesDataPro(); },
         HandlerGame::kDailyActivitiesCmdId, false, nullptr},
        {"join an activity", [](HandlerGame* h) { h->requestJoinActivities(7, 2); }, HandlerGame::kJoinActivitiesCmdId,
         true,
         [](const std::string& b) {
             protodata::JoinActivitiesRequest r;
             ASSERT_TRUE(r.ParseFromString(b));
             // The id 7 and the action 2 differ, so a swap of the two arguments shows here. The
             // sync block of the same message is checked in the loop.
             EXPECT_EQ(r.actid(), 7);
             EXPECT_EQ(r.taskaction(), 2);
         }},
        {"guest data", [](HandlerGame* h) { h->requestGostUserData("g1"); }, HandlerGame::kGostUserDataCmdId, false,
         [](const std::string& b) {
             protodata::GostUserDataRequest r;
             ASSERT_TRUE(r.ParseFromString(b));
             EXPECT_EQ(r.rolegost(), "g1");
         }},
        {"guest data, second form", [](HandlerGame* h) { h->requestGostUserData2("g2"); },
         HandlerGame::kGostUserData2CmdId, false,
         [](const std::string& b) {
             protodata::GostUserData2Request r;
             ASSERT_TRUE(r.ParseFromString(b));
             EXPECT_EQ(r.rolegost(), "g2");
         }},
        {"guest data back", [](HandlerGame* h) { h->requestReductionGostUserData(); },
         HandlerGame::kReductionGostUserDataCmdId, false, nullptr},
        {"bind account", [](HandlerGame* h) { h->requestBindAccount("old", "new"); }, HandlerGame::kBindAccountCmdId,
         false,
         [](const std::string& b) {
             protodata::BindAccountRequest r;
             ASSERT_TRUE(r.ParseFromString(b));
             EXPECT_EQ(r.otherid(), "old");
             EXPECT_EQ(r.newotherid(), "new");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.send(handler);
        // Each case empties the queue before the next one starts, so the single request found here
        // belongs to this case. A command that queued a second request would fail the size check.
        const std::vector<protodata::CommandRequest> sent = sendQueued();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].cmdid(), c.cmdId);
        // The address is put together from the host and port given to setServerUrl. These commands
        // all go to the game server, none to the login gateway.
        EXPECT_EQ(engine::FakeWebSocketHub::last()->record().url, "ws://game.test:9100");
        if (c.check)
            c.check(sent[0].serializedstring());
        // Every sync block's role is the player's; the field number of sData differs per message, so read it
        // from a parse of the body as each message with the block.
        if (c.syncBlock) {
            // Collects the block from whichever message type matches, so that the check on its
            // contents is written once. Each branch asserts that the block is present first,
            // because reading an absent one would just give an empty default.
            protodata::SynchronousDataPro block;
            protodata::EnterHouseRequest house;
            protodata::CleanGarbageRequest garbage;
            protodata::MailGiftRequest mail;
            protodata::BuyFurnitureRequest furniture;
            protodata::JoinActivitiesRequest join;
            const std::string& body = sent[0].serializedstring();
            switch (c.cmdId) {
            case HandlerGame::kEnterHouseCmdId:
                ASSERT_TRUE(house.ParseFromString(body) && house.has_sdata());
                block = house.sdata();
                break;
            case HandlerGame::kCleanGarbageCmdId:
                ASSERT_TRUE(garbage.ParseFromString(body) && garbage.has_sdata());
                block = garbage.sdata();
                break;
            case HandlerGame::kMailGiftCmdId:
                ASSERT_TRUE(mail.ParseFromString(body) && mail.has_sdata());
                block = mail.sdata();
                break;
            case HandlerGame::kBuyFurnitureCmdId:
                ASSERT_TRUE(furniture.ParseFromString(body) && furniture.has_sdata());
                block = furniture.sdata();
                break;
            // Joining an activity is the one sync command left at this point. Another command that
            // falls through to here would have its body read as a join request, so give it a label
            // of its own.
            default:
                ASSERT_TRUE(join.ParseFromString(body) && join.has_sdata());
                block = join.sdata();
                break;
            }
            EXPECT_EQ(block.roledata().money(), 42);
        }
    }
    EXPECT_TRUE(log().contains("request enter house"));
    EXPECT_EQ(log().count("request daily activites data pro"), 2u); // the list and the join
}

TEST_F(HandlerGameCommandsTest, RequestUserDataSendsNothing) {
    engine::FakeWebSocketHub::install();
    handler->setServerUrl("game.test", 9100);
    // The queue is inspected straight after the call and before any update of the connection, so a
    // request that had merely been queued would already be seen.
    handler->requestUserData(true, UserDataRequestType{});
    EXPECT_EQ(Connection::getInstance()->getQueueSize(), 0u);
    EXPECT_TRUE(sendQueued().empty());
}

// The account layer's destinations: the gateway for the server list and the gateway login, the gateway for the
// user login while the login-URL flag is on and the game server once it is off.
TEST_F(HandlerGameCommandsTest, AccountRequestsGoToTheirDestinations) {
    engine::FakeWebSocketHub::install();
    handler->setLoginUrl("ws://gw.test:9000");
    handler->setServerUrl("game.test", 9100);
    LoginDB* cache = LoginDB::getInstance();
    // Two different channel ids are cached so that the later checks can tell them apart: the
    // requests must carry "chan", while the client info kept in the cache gets "um-chan".
    cache->setchannelId("chan");
    cache->setumChannelId("um-chan");
    cache->setclientIP("10.0.0.8");

    handler->requestServerList(2, "chan", "17x");
    std::vector<protodata::CommandRequest> sent = sendQueued();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(engine::FakeWebSocketHub::last()->record().url, "ws://gw.test:9000");
    protodata::ServerListRequest list;
    ASSERT_TRUE(list.ParseFromString(sent[0].serializedstring()));
    EXPECT_EQ(list.osid(), 2);
    EXPECT_EQ(list.channelid(), "chan");
    EXPECT_EQ(list.platid(), 17); // read the way atoi reads it
    EXPECT_TRUE(log().contains("request server list=========="));

    protodata::ClientInfo given;
    given.set_username("mira");
    given.set_password("s3cret");
    given.set_otherid("o1");
    given.set_othersession("sess-1");
    // The caller's channel must lose against the cached one. The handler takes the account fields
    // from the given client info but fills in channel, platform id and version itself, so the
    // request is expected to say "chan".
    given.set_channelid("ignored");
    handler->requestLoginGateway(given, 2);
    sent = sendQueued();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(engine::FakeWebSocketHub::last()->record().url, "ws://gw.test:9000");
    protodata::LoginGatewayRequest gateway;
    ASSERT_TRUE(gateway.ParseFromString(sent[0].serializedstring()));
    EXPECT_EQ(gateway.serverid(), 2);
    EXPECT_EQ(gateway.clientinfo().username(), "mira");
    EXPECT_EQ(gateway.clientinfo().othersession(), "sess-1");
    EXPECT_EQ(gateway.clientinfo().channelid(), "chan");
    EXPECT_EQ(gateway.clientinfo().platid(), handler->getPlatId());
    EXPECT_EQ(gateway.clientinfo().version(), handler->getVersion());

    // The gateway login's answer cleared the flag; on again, as after a log-out.
    EXPECT_FALSE(handler->getisLoginUrl());
    // The flag decides where the user login goes, so it has to be set before the request is made.
    // The same call is repeated below with the flag off to see the other destination.
    handler->setisLoginUrl(true);
    handler->requestUserLogin("mira", "s3cret", "o1", "secret-session", 1);
    sent = sendQueued();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(engine::FakeWebSocketHub::last()->record().url, "ws://gw.test:9000");
    protodata::LoginRequest login;
    ASSERT_TRUE(login.ParseFromString(sent[0].serializedstring()));
    EXPECT_EQ(login.clientinfo().isgost(), 1);
    EXPECT_EQ(login.clientinfo().ip(), "10.0.0.8");
    EXPECT_EQ(login.clientinfo().channelid(), "chan");
    // Asking for the user login also stores the client info in the login cache. The stored copy
    // differs from the one that was sent: its channel is the um channel id.
    ASSERT_NE(cache->getclientInfo(), nullptr);
    EXPECT_EQ(cache->getclientInfo()->channelid(), "um-chan");
    EXPECT_EQ(cache->getclientInfo()->username(), "mira");
    // The session string must not appear in the log. It is chosen to be unlike anything else in
    // this test, so one search of the log is enough.
    EXPECT_FALSE(log().contains("secret-session"));

    handler->setisLoginUrl(false);
    handler->requestUserLogin("mira", "s3cret", "o1", "secret-session", 0);
    // The returned requests are not looked at. The call is needed because the socket, and with it
    // the address checked next, only appears once the request is really being sent.
    sendQueued();
    EXPECT_EQ(engine::FakeWebSocketHub::last()->record().url, "ws://game.test:9100");
}

// The share command in the user-data form: the record field by field, action 5, the pending changes (left
// pending).
TEST_F(HandlerGameCommandsTest, ShareInTheUserDataForm) {
    engine::FakeWebSocketHub::install();
    handler->setServerUrl("game.test", 9100);
    user->setname("Mira");
    user->setmoney(42);
    user->setcur_location(23);
    user->setdes("MI1:0:-1:0;");
    user->setfurnitureOwned("301");
    protodata::LoginClientResponse login;
    // An achievement has to exist in the login data before it can be changed. Fetching it with
    // true below makes it a pending change, and its progress of 3 is what the request must carry.
    login.add_achievedata()->set_achieveid(7);
    LoginDB::getInstance()->initData(&login);
    LoginDB::getInstance()->getAchieveById(7, true)->set_progress(3);
    handler->requestShareData(2);
    // Checked between building the request and sending it, so it speaks for the request alone:
    // copying the pending changes into the message must not empty the list.
    EXPECT_TRUE(changesPending());
    const std::vector<protodata::CommandRequest> sent = sendQueued();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].cmdid(), HandlerGame::kShareCmdId);
    protodata::UserDataRequest request;
    ASSERT_TRUE(request.ParseFromString(sent[0].serializedstring()));
    EXPECT_EQ(request.roledata().rolename(), "Mira");
    EXPECT_EQ(request.roledata().money(), 42);
    EXPECT_EQ(request.roledata().cur_scene_id(), 23);
    EXPECT_EQ(request.roledata().des(), "MI1:0:-1:0;");
    EXPECT_EQ(request.roledata().furnitureowned(), "301");
    EXPECT_EQ(request.actionid(), 5);
    EXPECT_EQ(request.sharetype(), 2);
    ASSERT_EQ(request.achievedata_size(), 1);
    EXPECT_EQ(request.achievedata(0).progress(), 3);
}

// ---- replies -----------------------------------------------------------------------------------------------

// The replies that carry a role take it only when it is there; none but UserData empties the change lists.
TEST_F(HandlerGameCommandsTest, RoleCarryingRepliesApplyAPresentRoleOnly) {
    struct Case {
        const char* name;
        // Runs one reply handler; a null role means the message is sent without one.
        std::function<void(HandlerGame*, const protodata::RoleData*)> reply;
        // Whether the reply empties the list of pending changes. This is expected with and without
        // a role alike.
        bool clears;
    };
    // Works for any message type with a role field. The null check comes first because
    // mutable_roledata() creates the field by itself: calling it without a role would send an
    // empty role that counts as present, and the case without a role would test nothing.
    auto withRole = [](auto message, const protodata::RoleData* r) {
        if (r)
            *message.mutable_roledata() = *r;
        return message;
    };
    const Case cases[] = {
        {"enter house",
         [&](HandlerGame* h, const protodata::RoleData* r) {
             h->responseEnterHouse(replyOf(13008, withRole(protodata::EnterHouseResponse(), r)));
         },
         false},
        {"clean garbage",
         [&](HandlerGame* h, const protodata::RoleData* r) {
             h->responseCleanGarbage(replyOf(13009, withRole(protodata::CleanGarbageResponse(), r)));
         },
         false},
        {"mail gift",
         [&](HandlerGame* h, const protodata::RoleData* r) {
             h->responseMailGift(replyOf(13012, withRole(protodata::MailGiftResponse(), r)));
         },
         false},
        {"change name",
         [&](HandlerGame* h, const protodata::RoleData* r) {
             h->responseChangeName(replyOf(13013, withRole(protodata::ChangeNameResponse(), r)));
         },
         false},
        {"payment state 1",
         [&](HandlerGame* h, const protodata::RoleData* r) {
             protodata::BuyDiamondStateResponse body = withRole(protodata::BuyDiamondStateResponse(), r);
             // The state has to be a success here, since a payment with state 0 leaves the record
             // alone even when a role is there. The payment test below covers that side.
             body.set_issuccess(1);
             h->responseBuyDiamondState(replyOf(13025, body));
         },
         false},
        {"buy furniture",
         [&](HandlerGame* h, const protodata::RoleData* r) {
             h->responseBuyFurniture(replyOf(13027, withRole(protodata::BuyFurnitureResponse(), r)));
         },
         false},
        {"sign-in reward with state 0",
         [&](HandlerGame* h, const protodata::RoleData* r) {
             protodata::DaySignRewarResponse body = withRole(protodata::DaySignRewarResponse(), r);
             // A reward state of 0 does not hold the role back: unlike the payment reply, this one
             // applies a present role regardless.
             body.set_daysignrewardstate(0);
             h->responseSignRewardData(replyOf(10009, body));
         },
         false},
        {"user data",
         [&](HandlerGame* h, const protodata::RoleData* r) {
             h->responseUserData(replyOf(10001, withRole(protodata::UserDataResponse(), r)));
         },
         true},
    };
    // Gives money 50, level 3 and time 1000, all different from the 7, 9 and 100 that each round
    // starts with, so both a role taken and a role ignored can be seen.
    const protodata::RoleData sent = role(50, 1000);
    for (const Case& c : cases) {
        for (bool present : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (present ? " with a role" : " without a role"));
            // Each combination gets a fresh fixture. Calling the pair by hand keeps the calls
            // balanced: the test framework ran the first SetUp and will run the last TearDown. The
            // counter is a plain member that neither of them resets, hence the line after.
            TearDown();
            SetUp();
            calls.count = 0;
            TimeManager::getInstance()->setCurTime(100);
            user->setmoney(7);
            user->setlevel(9);
            // Leaves a change pending, so the last check of the round can see whether the reply
            // emptied the list. Without it the list would be empty from the start and the cases
            // that must keep it would fail.
            nettest::markAndSend(9);
            c.reply(handler, present ? &sent : nullptr);
            EXPECT_EQ(calls.count, 1);
            if (present) {
                EXPECT_EQ(user->getmoney(), 50);
                EXPECT_EQ(user->getlevel(), 3);
                EXPECT_EQ(TimeManager::getInstance()->getCurTime(), 1000);
            } else {
                EXPECT_EQ(user->getmoney(), 7);
                EXPECT_EQ(user->getlevel(), 9);
                EXPECT_EQ(TimeManager::getInstance()->getCurTime(), 100);
            }
            // Written as an equality so that both directions are tested: the user data reply must
            // empty the list, and the others must leave the pending change where it is.
            EXPECT_EQ(changesPending(), !c.clears);
        }
    }
}

// BuyCoin and BuyStamina take two values of a present role and nothing else.
TEST_F(HandlerGameCommandsTest, CoinAndStaminaRepliesTakeTwoValues) {
    const protodata::RoleData sent = role(900, 1000); // kvalue 901, stamina 902, level 3
    struct Case {
        const char* name;
        bool coin;
        bool present;
        int money, kvalue, stamina;
    };
    // Both replies take kvalue, 901. The coin reply adds money, 900, and leaves stamina at 20; the
    // stamina reply adds stamina, 902, and leaves money at 5. Without a role the starting values
    // 5, 6 and 20 stay.
    const Case cases[] = {
        {"coins: premium currency and coins", true, true, 900, 901, 20},
        {"coins without a role", true, false, 5, 6, 20},
        {"stamina: premium currency and stamina", false, true, 5, 901, 902},
        {"stamina without a role", false, false, 5, 6, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one user record, so each starts by putting all values back. Otherwise
        // the 900 coins of the first case would still be there in the second, which expects 5.
        user->setmoney(5);
        user->setkValue(6);
        user->setstamina(20);
        user->setlevel(9);
        user->setexp(4);
        TimeManager::getInstance()->setCurTime(100);
        if (c.coin) {
            protodata::BuyCoinResponse body;
            if (c.present)
                *body.mutable_roledata() = sent;
            answer(&HandlerGame::responseBuyCoin, HandlerGame::kBuyCoinCmdId, body);
        } else {
            protodata::BuyStaminaResponse body;
            if (c.present)
                *body.mutable_roledata() = sent;
            answer(&HandlerGame::responseBuyStamina, HandlerGame::kBuyStaminaCmdId, body);
        }
        EXPECT_EQ(user->getmoney(), c.money);
        EXPECT_EQ(user->getkValue(), c.kvalue);
        EXPECT_EQ(user->getstamina(), c.stamina);
        // The role that was sent has level 3 and time 1000. Level, experience and the clock
        // staying at 9, 4 and 100 shows that the reply was not applied as a whole role.
        EXPECT_EQ(user->getlevel(), 9);
        EXPECT_EQ(user->getexp(), 4);
        EXPECT_EQ(TimeManager::getInstance()->getCurTime(), 100);
    }
    EXPECT_EQ(calls.count, 4);
}

// The payment push clears the pending payment before the listeners, success or not; only a success writes the role.
TEST_F(HandlerGameCommandsTest, PaymentPushClearsThePendingPayment) {
    const struct {
        int isSuccess;
        bool present;
        int money;
        const char* why;
    } cases[] = {
        {0, true, 7, "a failed payment keeps the record"},
        {2, true, 50, "any state but 0 is a success"},
        {1, false, 7, "a success without a role keeps the record"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // The flag is raised again for each case, as the previous reply has cleared it. The
        // listener's sample is set to true as well, so that a false left over from an earlier case
        // cannot pass for a new one.
        GameManager::getInstance()->setPayKey(true);
        user->setmoney(7);
        calls.payKeyDuringFanOut = true;
        protodata::BuyDiamondStateResponse body;
        body.set_issuccess(c.isSuccess);
        if (c.present)
            *body.mutable_roledata() = role(50, 1000);
        answer(&HandlerGame::responseBuyDiamondState, HandlerGame::kBuyDiamondStateCmdId, body);
        EXPECT_FALSE(GameManager::getInstance()->getPayKey());
        EXPECT_FALSE(calls.payKeyDuringFanOut);
        // In the first case the role with money 50 is present but the payment failed, so 7 must
        // remain. In the last one the payment succeeded but brought no role, so there is nothing
        // to write.
        EXPECT_EQ(user->getmoney(), c.money);
    }
    EXPECT_EQ(calls.count, 3);
}

TEST_F(HandlerGameCommandsTest, FriendListRegistersEveryEntryAndSplitsAt1000) {
    protodata::FriendListResponse body;
    // The uids sit on both sides of the limit: 999 is the last one to count as a character and
    // 1000 the first to count as a player. Uid 0 is below the limit too, so it goes to the
    // characters.
    for (int uid : {5, 1200, 999, 1000, 0}) {
        protodata::PlayerDataPro* record = body.add_friends();
        record->set_uid(uid);
        record->set_playname("p" + std::to_string(uid));
    }
    body.add_friends()->set_uid(5); // a second record of 5
    // The five records from the loop have the indexes 0 to 4, so index 5 is the record added last.
    // Its different name shows later which of the two records with uid 5 was registered.
    body.mutable_friends(5)->set_playname("second five");
    answer(&HandlerGame::responseFriendList, HandlerGame::kFriendListCmdId, body);
    FriendDB* friends = FriendDB::getInstance();
    // The list keeps the order of the reply and also both records of uid 5; nothing is merged at
    // this level.
    EXPECT_EQ(uids(friends->getNpcFriendDataProVec()), (std::vector<int>{5, 999, 0, 5}));
    EXPECT_EQ(uids(friends->getPlayerFriendDataProVec()), (std::vector<int>{1200, 1000}));
    const auto people = TemporaryTaskManager::getInstance()->getTemporaryAllPeople();
    EXPECT_EQ(people.size(), 4u); // not uid 0
    // The people are held by uid, so only one record of 5 can stay, and it is the first: a later
    // duplicate does not replace the name "p5" with "second five".
    EXPECT_EQ(people.at(5)->playname(), "p5");
    EXPECT_EQ(people.at(1000)->playname(), "p1000");
    EXPECT_EQ(calls.count, 1);

    // An empty list empties both.
    answer(&HandlerGame::responseFriendList, HandlerGame::kFriendListCmdId, protodata::FriendListResponse());
    EXPECT_TRUE(friends->getNpcFriendDataProVec().empty());
    EXPECT_TRUE(friends->getPlayerFriendDataProVec().empty());
}

TEST_F(HandlerGameCommandsTest, AddFriendAddsOnlyANewCharacter) {
    // The cases build on each other in one store, so their order matters. The first adds uid 5,
    // and the other three must leave the list at exactly that one entry.
    const struct {
        int uid;
        bool hasFriend;
        std::vector<int> npcs;
        const char* why;
    } cases[] = {
        {5, true, {5}, "a new character"},
        {5, true, {5}, "one already listed"},
        {1000, true, {5}, "a player"},
        {0, false, {5}, "a reply without a friend"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        protodata::AddFriendResponse body;
        // Without this call the reply has no friend at all. Reading it anyway would give a default
        // record with uid 0, which is below 1000 and would be listed as a character, so the
        // handler has to check presence.
        if (c.hasFriend)
            body.mutable_friends()->set_uid(c.uid);
        answer(&HandlerGame::responseAddFriend, HandlerGame::kAddFriendCmdId, body);
        EXPECT_EQ(uids(FriendDB::getInstance()->getNpcFriendDataProVec()), c.npcs);
        // A uid of 1000 or more is not added to the player list either: this reply leaves that
        // list empty in all four cases.
        EXPECT_TRUE(FriendDB::getInstance()->getPlayerFriendDataProVec().empty());
    }
    EXPECT_EQ(calls.count, 4);
}

TEST_F(HandlerGameCommandsTest, EnterHouseFillsTheVisitedApartment) {
    protodata::EnterHouseResponse body;
    body.mutable_player()->set_uid(1200);
    body.mutable_player()->set_playname("Kit");
    body.set_houseid(31);
    body.add_garbageids(1);
    body.add_garbageids(2);
    body.set_furnitureowned("301,302");
    body.add_showfurnitureids(301);
    body.set_curpraisevalue(4);
    body.set_curmockvalue(1);
    answer(&HandlerGame::responseEnterHouse, HandlerGame::kEnterHouseCmdId, body);
    VisitUserDB* visit = VisitUserDB::getInstance();
    // The player record is asserted first because the next line dereferences it.
    ASSERT_NE(visit->getPlayerData(), nullptr);
    EXPECT_EQ(visit->getPlayerData()->playname(), "Kit");
    EXPECT_EQ(visit->getCurHouseId(), 31);
    EXPECT_EQ(visit->getGarbageIdVec(), (std::vector<int>{1, 2}));
    EXPECT_EQ(visit->getFurnitureOwned(), "301,302");
    EXPECT_EQ(visit->getCurPraiseValue(), 4);
    // Besides filling the visit store, the reply registers the owner with the task manager, so
    // this player can afterwards be found by uid there as well.
    EXPECT_NE(TemporaryTaskManager::getInstance()->getPlayerDataByUid(1200), nullptr);
    EXPECT_TRUE(log().contains("respone enter house================="));
}

TEST_F(HandlerGameCommandsTest, MailGiftAppendsEveryFurnitureId) {
    // Starts with one owned id to show that the reply appends instead of replacing. The two 7s are
    // both kept, giving 3, 7, 7: owning the same piece twice is allowed.
    UserDB::getInstance()->setFurnitureHave({3});
    protodata::MailGiftResponse body;
    body.set_mailid(2);
    body.add_furnitureids(7);
    body.add_furnitureids(7);
    answer(&HandlerGame::responseMailGift, HandlerGame::kMailGiftCmdId, body);
    EXPECT_EQ(UserDB::getInstance()->getFurnitureHave(), (std::vector<int>{3, 7, 7}));
}

// An accepted gift code or activity reply grants its rewards once per reply, before the listeners hear it: the
// amounts as a reward pop grants them (experience may level up, stamina past its cap), clothes not owned yet
// and every furniture id. A gift code is accepted only with 1, a join with anything but 0 (as its activity is).
// Any other answer, and a reply that does not parse whole, grants nothing. The join reply's role is not taken:
// the server's role holds the reward already.
TEST_F(HandlerGameCommandsTest, AcceptedRewardRepliesGrantTheirRewards) {
    using Send = std::function<void(HandlerGame*, int isSuccess, const protodata::RewardDataPro&, bool cut)>;
    // Drops the last byte of the body and leaves the envelope intact. The last field is then
    // incomplete, so the body cannot be parsed as a whole although the fields before it could
    // still be read. That is the case in which a handler might grant rewards from a half-read
    // message.
    const auto cutShort = [](protodata::CommandResponse reply, bool cut) {
        if (cut)
            reply.mutable_serializedstring()->resize(reply.serializedstring().size() - 1);
        return reply;
    };
    const Send gift = [cutShort](HandlerGame* h, int isSuccess, const protodata::RewardDataPro& rewards, bool cut) {
        protodata::ReceivePackageResponse body;
        body.set_issuccess(isSuccess);
        *body.mutable_rewards() = rewards;
        h->responseReceivePackage(cutShort(replyOf(HandlerGame::kReceivePackageCmdId, body), cut));
    };
    // The reply also carries a role with money 300, kvalue 301 and stamina 302. Its money equals
    // the expected total of 100 + 200, so in the granting cases it is the kvalue of 15 that shows
    // the role was not taken. In the refused case the money staying at 100 shows it too.
    const Send handIn = [cutShort](HandlerGame* h, int isSuccess, const protodata::RewardDataPro& rewards, bool cut) {
        protodata::JoinActivitiesResponse body;
        body.set_issuccess(isSuccess);
        *body.mutable_activitiesdata() = activity(3, 3, "handed in");
        *body.mutable_rewards() = rewards;
        *body.mutable_roledata() = role(300, 0);
        h->responseJoinActivities(cutShort(replyOf(HandlerGame::kJoinActivitiesCmdId, body), cut));
    };
    // The two commands judge the same answer differently: 2 is refused for a gift code and
    // accepted for a hand-in. The table has both so that the two rules are not merged by mistake.
    struct Case {
        const char* name;
        Send send;
        int isSuccess;
        bool cut; // the body breaks off
        bool grants;
    } cases[] = {
        {"gift code accepted", gift, 1, false, true},
        {"gift code used or unknown", gift, -1, false, false},
        {"gift code refused", gift, 0, false, false},
        {"gift code, other answer", gift, 2, false, false},
        {"gift code accepted, cut short", gift, 1, true, false},
        {"task handed in", handIn, 1, false, true},
        {"hand-in, other accepting answer", handIn, 2, false, true},
        {"hand-in refused", handIn, 0, false, false},
        {"task handed in, cut short", handIn, 1, true, false},
    };
    UserDB* users = UserDB::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        user->setmoney(100);
        user->setkValue(10);
        user->setstamina(user->getmax_stamina());
        // Stamina starts at its cap, so the 4 points of the reward can only show if the grant is
        // allowed to go past it.
        user->setlevel(2);
        user->setexp(0);
        user->setmax_exp(UserDB::maxExpOf(2));
        // Clothes 501 are owned already and the reward brings 501 and 502, so only 502 may be
        // appended. The furniture starts in two places, the owned string and the id list, and a
        // grant has to update both.
        user->setclothesOwned("101,501");
        user->setfurnitureOwned("3");
        users->setFurnitureHave({3});
        protodata::RewardDataPro rewards;
        rewards.set_money(200);
        rewards.set_diamond(5);
        rewards.set_stamina(4);
        // Exactly the experience that level 2 needs, starting from 0. The grant must therefore end
        // on level 3 with 0 experience left over.
        rewards.set_exp(UserDB::maxExpOf(2)); // one level up
        rewards.add_decorative(501);
        rewards.add_decorative(502);
        rewards.add_furniture(8);
        // Notes the money at the moment the reply is announced, which shows whether the grant came
        // first. The value of -1 means that no callback ran, as is expected for a reply that was
        // cut short.
        struct Heard : HandlerGame::Listener {
            void onReceivePackageResp(protodata::ReceivePackageResponse*) override { note(); }
            void onJoinActivitiesDataPro(protodata::JoinActivitiesResponse*) override { note(); }
            void note() { money = UserDB::getInstance()->getUserData(0)->getmoney(); }
            int money = -1;
        } heard;
        handler->registerListener(&heard);
        c.send(handler, c.isSuccess, rewards, c.cut);
        // The listener lives inside the loop body and has to be released before the body ends,
        // otherwise the handler would keep a pointer to an object that is gone when the next case
        // starts.
        handler->releaseListener(&heard);

        if (c.grants) {
            // 100 at the start plus 200 from the reward. A listener that saw 100 would have been
            // told before the grant.
            EXPECT_EQ(heard.money, 300) << "granted before the listeners run";
            EXPECT_EQ(user->getmoney(), 300);
            EXPECT_EQ(user->getkValue(), 15);
            EXPECT_EQ(user->getstamina(), user->getmax_stamina() + 4);
            EXPECT_EQ(user->getlevel(), 3);
            EXPECT_EQ(user->getexp(), 0);
            EXPECT_EQ(user->getclothesOwned(), "101,501,502");
            EXPECT_EQ(user->getfurnitureOwned(), "3,8");
            EXPECT_EQ(users->getFurnitureHave(), (std::vector<int>{3, 8}));
        } else {
            // The two ways of granting nothing differ here: a refused reply is still announced,
            // with the money at its old 100, while one that cannot be parsed is dropped before the
            // listeners.
            EXPECT_EQ(heard.money, c.cut ? -1 : 100) << "a cut reply reaches no listener";
            EXPECT_EQ(user->getmoney(), 100);
            EXPECT_EQ(user->getkValue(), 10);
            EXPECT_EQ(user->getstamina(), user->getmax_stamina());
            EXPECT_EQ(user->getlevel(), 2);
            EXPECT_EQ(user->getclothesOwned(), "101,501");
            EXPECT_EQ(user->getfurnitureOwned(), "3");
            EXPECT_EQ(users->getFurnitureHave(), (std::vector<int>{3}));
        }
    }
}

TEST_F(HandlerGameCommandsTest, SmallStoreEffects) {
    protodata::GiftStaminaResponse gifts;
    gifts.set_issuccess(1);
    gifts.set_giftnum(2);
    answer(&HandlerGame::responseGiftStamina, HandlerGame::kGiftStaminaCmdId, gifts);
    EXPECT_EQ(LoginDB::getInstance()->getgiftNum(), 2);

    // The medals in the reply replace the stored list instead of joining it: 1 and 2 are gone
    // afterwards, and 4, 3 stay in the order of the reply, not sorted.
    UserDB::getInstance()->getMedals()->assign({1, 2});
    protodata::ReceiveMedalResponse medals;
    medals.add_medals(4);
    medals.add_medals(3);
    *medals.mutable_roledata() = role(50, 1000);
    user->setmoney(7);
    answer(&HandlerGame::responseReceiveMedal, HandlerGame::kReceiveMedalCmdId, medals);
    EXPECT_EQ(*UserDB::getInstance()->getMedals(), (std::vector<int>{4, 3}));
    EXPECT_EQ(user->getmoney(), 7); // its role is not read

    // The flag has to be on beforehand for its clearing to be seen. It is cleared even though the
    // answer says the login was not verified.
    handler->setisLoginUrl(true);
    protodata::LoginGatewayResponse gateway;
    gateway.set_isverify(0);
    answer(&HandlerGame::responseLoginGateway, HandlerGame::kLoginGatewayCmdId, gateway);
    EXPECT_FALSE(handler->getisLoginUrl());
    EXPECT_EQ(calls.count, 3);
}

// Replies that leave every store as it was and only reach the listeners.
TEST_F(HandlerGameCommandsTest, ListenerOnlyRepliesChangeNoStore) {
    struct Case {
        const char* name;
        // Each entry fills its reply with data where the message has some to offer, so that a
        // handler which did write to a store would be more likely to change one of the values
        // checked below.
        std::function<void(HandlerGame*)> reply;
    };
    const Case cases[] = {
        {"rank",
         [](HandlerGame* h) {
             protodata::RankResponse b;
             b.add_rankdatas()->set_uid(1200);
             h->responseRank(replyOf(13004, b));
         }},
        {"mails",
         [](HandlerGame* h) {
             protodata::MailsResponse b;
             b.add_mails()->set_mailid(1);
             h->responseMails(replyOf(13011, b));
         }},
        {"like person",
         [](HandlerGame* h) {
             protodata::LikePersonResponse b;
             b.set_issuccess(1);
             b.set_curpraisevalue(5);
             h->responseAddPraise(replyOf(13024, b));
         }},
        {"buy diamond",
         [](HandlerGame* h) {
             protodata::BuyDiamondResponse b;
             b.set_orderid("order-1");
             h->responseBuyDiamond(replyOf(10004, b));
         }},
        {"refused gift code with rewards",
         [](HandlerGame* h) {
             protodata::ReceivePackageResponse b;
             // The rewards are in the message, but the code was refused. Neither the money nor the
             // clothes nor the furniture may change.
             b.set_issuccess(-1);
             b.mutable_rewards()->set_money(200);
             b.mutable_rewards()->add_decorative(501);
             b.mutable_rewards()->add_furniture(8);
             h->responseReceivePackage(replyOf(13030, b));
         }},
        {"buy clothes",
         [](HandlerGame* h) {
             protodata::BuyClothesResponse b;
             b.set_issuccess(1);
             // Money 1 and clothes "501" differ from the 7 and "101" set in the loop. Both must
             // stay with the listener and not reach the user record.
             b.set_money(1);
             b.set_clothes("501");
             h->responseBuyClothes(replyOf(13031, b));
         }},
        {"sign-in list",
         [](HandlerGame* h) {
             protodata::DaySignListResponse b;
             b.set_signday(3);
             h->responseDaySiginListData(replyOf(10008, b));
         }},
        {"server list",
         [](HandlerGame* h) {
             protodata::ServerListResponse b;
             b.add_servers()->set_serverid(1);
             h->responseServerList(replyOf(10010, b));
         }},
        {"guest data",
         [](HandlerGame* h) { h->responseGostUserData(replyOf(10005, protodata::GostUserDataResponse())); }},
        {"guest data 2",
         [](HandlerGame* h) { h->responseGostUserData2(replyOf(10006, protodata::GostUserData2Response())); }},
        {"guest data back",
         [](HandlerGame* h) {
             h->responseReductionGostUserData(replyOf(10007, protodata::ReductionGostUserDataResponse()));
         }},
        {"bind account",
         [](HandlerGame* h) {
             protodata::BindAccountResponse b;
             b.set_issuccess(1);
             h->responseBindAccount(replyOf(10012, b));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        user->setmoney(7);
        user->setclothesOwned("101");
        UserDB::getInstance()->setFurnitureHave({3});
        // The counter runs on through all cases, so each one compares with the value just before
        // its own reply and not with a fixed number.
        const int before = calls.count;
        c.reply(handler);
        EXPECT_EQ(calls.count, before + 1);
        EXPECT_EQ(user->getmoney(), 7);
        EXPECT_EQ(user->getclothesOwned(), "101");
        EXPECT_EQ(UserDB::getInstance()->getFurnitureHave(), (std::vector<int>{3}));
        EXPECT_TRUE(FriendDB::getInstance()->getNpcFriendDataProVec().empty());
    }
    EXPECT_TRUE(log().contains("response sigin list data================="));
}

// An accepted join replaces both stored activities of the id before any listener runs; the change lists stay.
// A refused one reaches the listeners and changes nothing.
TEST_F(HandlerGameCommandsTest, JoinActivitiesReplacesTheStoredActivity) {
    ActivityDB* store = ActivityDB::getInstance();
    // Id 3 is stored twice, with another activity between the two. This shows that the replacement
    // goes through the whole list and does not stop at the first match, and that id 4 is left
    // alone.
    store->setActiviesDataVec({activity(3, 1, "a"), activity(4, 1, "b"), activity(3, 1, "c")});
    nettest::markAndSend(9);
    protodata::JoinActivitiesResponse body;
    *body.mutable_activitiesdata() = activity(3, 2, "joined");
    // The refused reply carries the same new activity as the accepted one that follows, so the
    // answer code alone decides whether the store is written.
    body.set_issuccess(0);
    answer(&HandlerGame::responseJoinActivities, HandlerGame::kJoinActivitiesCmdId, body);
    EXPECT_EQ(store->getActiviesDataVec()[0].title(), "a") << "refused: the store keeps its activity";
    EXPECT_EQ(calls.storedStateDuringFanOut, 1) << "and the listeners hear the reply";

    body.set_issuccess(1);
    answer(&HandlerGame::responseJoinActivities, HandlerGame::kJoinActivitiesCmdId, body);
    const auto stored = store->getActiviesDataVec();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0].title(), "joined");
    EXPECT_EQ(stored[1].title(), "b");
    EXPECT_EQ(stored[2].title(), "joined");
    // The new state 2 was already in the store when the listener looked. After the refused reply
    // it saw the old state, 1.
    EXPECT_EQ(calls.storedStateDuringFanOut, 2);
    EXPECT_TRUE(changesPending());

    // An id the store does not hold adds nothing.
    *body.mutable_activitiesdata() = activity(9, 3, "unknown");
    answer(&HandlerGame::responseJoinActivities, HandlerGame::kJoinActivitiesCmdId, body);
    EXPECT_EQ(store->getActiviesDataVec().size(), 3u);
    // One line for each of the three join replies: the refused one and the one with the unknown id
    // are logged as well.
    EXPECT_EQ(log().count("respone daily activites data pro"), 3u);
}

// The list reaches the activity store as a listener; the store keeps its list when a reply has none.
TEST_F(HandlerGameCommandsTest, TheActivityListGoesToTheStore) {
    ActivityDB* store = ActivityDB::getInstance();
    protodata::ActivitiesResponse body;
    *body.add_activitiesdatas() = activity(3, 1, "a");
    *body.add_activitiesdatas() = activity(4, 1, "b");
    // Two activities arrive and both have to be stored in the order of the reply. The empty reply
    // after that must not wipe them, so the size is still 2.
    answer(&HandlerGame::responeDailyActivitesDataPro, HandlerGame::kDailyActivitiesCmdId, body);
    ASSERT_EQ(store->getActiviesDataVec().size(), 2u);
    EXPECT_EQ(store->getActiviesDataVec()[1].title(), "b");
    answer(&HandlerGame::responeDailyActivitesDataPro, HandlerGame::kDailyActivitiesCmdId,
           protodata::ActivitiesResponse());
    EXPECT_EQ(store->getActiviesDataVec().size(), 2u);
    EXPECT_EQ(calls.count, 2);
    // This reply writes the same log text as the join reply does, so a count of it is only
    // meaningful in a test that knows which of the two it has sent.
    EXPECT_EQ(log().count("respone daily activites data pro"), 2u);
}

TEST_F(HandlerGameCommandsTest, UserLoginReplyFillsTheCacheAndTheToken) {
    engine::FakeWebSocketHub::install();
    handler->setServerUrl("game.test", 9100);
    // Puts a token in place first. The reply below brings none, and the request at the end shows
    // that the old one has been replaced rather than kept.
    Connection::getInstance()->setTokenStr("old-token");
    protodata::LoginResponse body;
    body.set_promotionsdata("offer");
    body.set_promotionsstarttime(10);
    body.set_promotionsendtime(20);
    body.add_achievedata()->set_achieveid(4);
    body.set_chatid("chat-9");
    answer(&HandlerGame::responseUserLogin, HandlerGame::kUserLoginCmdId, body);
    UserDB* store = UserDB::getInstance();
    EXPECT_EQ(store->getpromotionsData(), "offer");
    EXPECT_EQ(store->getpromotionsStartTime(), 10);
    EXPECT_EQ(store->getpromotionsEndTime(), 20);
    // The achievement is looked up with false, as a plain read. The reply goes on to fill the
    // login cache, so both the achievement and the chat id must be found there afterwards.
    EXPECT_NE(LoginDB::getInstance()->getAchieveById(4, false), nullptr);
    EXPECT_EQ(LoginDB::getInstance()->getchatId(), "chat-9");
    EXPECT_TRUE(log().contains("respone user login"));
    // A reply without a token leaves the next envelopes with an empty one.
    handler->requestMails();
    const std::vector<protodata::CommandRequest> sent = sendQueued();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].tokenstr(), "");
}

TEST_F(HandlerGameCommandsTest, UserDataReplyInItsOrder) {
    // A pending change and a share record with number 2 are prepared so that the reply has
    // something to clear and something to replace. On empty stores the two checks below would pass
    // without the handler doing anything.
    nettest::markAndSend(9);
    UserDB::getInstance()->setshareData(protodata::ShareDataPro());
    UserDB::getInstance()->getshareData()->set_sharenum(2);
    protodata::UserDataResponse body; // no role
    // Two show entries, each with its reward string as title too, so that the queue can be checked
    // for order by title while the amounts are checked as a sum.
    for (const char* reward : {"10,2,5", "1,1,1"}) {
        protodata::ShowRoomDataPro* show = body.add_showroomdata();
        show->set_title(reward);
        show->set_rewardstr(reward);
    }
    body.add_maintaskdata()->set_taskid(4);
    body.add_triggertaskdata()->set_taskid(1001);
    body.set_buydiamondsuccess(1);
    user->setmoney(7);
    answer(&HandlerGame::responseUserData, HandlerGame::kUserDataCmdId, body);
    EXPECT_EQ(user->getmoney(), 7);
    // The list is emptied although the reply has no role: the clearing does not depend on one.
    EXPECT_FALSE(changesPending());
    // The share record is replaced by the reply's (empty) one.
    ASSERT_NE(UserDB::getInstance()->getshareData(), nullptr);
    EXPECT_EQ(UserDB::getInstance()->getshareData()->sharenum(), 0);
    EXPECT_NE(MainTaskDB::getInstance()->getItem(4), nullptr);
    EXPECT_NE(MainTaskDB::getInstance()->getTriggerItem(1001), nullptr);
    const auto& shows = GameManager::getInstance()->getshowRoomQue();
    // Asserted before the elements are read. Both entries must be queued, in the order in which
    // they came.
    ASSERT_EQ(shows.size(), 2u);
    EXPECT_EQ(shows[0].title, "10,2,5");
    EXPECT_EQ(shows[1].title, "1,1,1");
    const RewardData& pending = *RewardShellManager::getInstance()->getRewardShell(false);
    // The rewards of all show entries are added up in the order money, kValue, stamina: 10 + 1 =
    // 11, 2 + 1 = 3 and 5 + 1 = 6. They wait in the reward shell and are not paid out here, as the
    // user's money is still 7.
    EXPECT_EQ(pending.money, 11);
    EXPECT_EQ(pending.kValue, 3);
    EXPECT_EQ(pending.stamina, 6);
    EXPECT_EQ(GameManager::getInstance()->getbuyDiamondSuccess(), 1);
    EXPECT_EQ(calls.count, 1);
}

} // namespace
