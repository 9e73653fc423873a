// The command client: the listener fan-outs, the destination of requests, the sync block, and the store
// effects of the progress replies.

#include "src/net/HandlerGame.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/FakeWebSocket.h"
#include "engine/testing/EngineTest.h"
#include "proto/base.data.pb.h"
#include "proto/game.pb.h"
#include "src/app/GameManager.h"
#include "src/app/TimeManager.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/net/PhotoSign.h"
#include "src/scenery/RewardShellManager.h"
#include "src/store/LoginDB.h"
#include "src/store/MainTaskDB.h"
#include "src/store/MainTaskData.h"
#include "src/store/UserDB.h"
#include "src/task/TemporaryTaskManager.h"
#include "tests/src/net/NetTestSupport.h"

using nettest::replyOf;

namespace {

// What the profile, photo and fashion-week replies gave one listener, one line a call.
struct ProfileSpy : HandlerGame::Listener {
    // A missing playerinfo reads as its default message, so such a reply logs uid 0 instead of
    // failing.
    void onPlayerInfo(protodata::PlayerInfoResponse* r) override {
        seen.push_back("player " + std::to_string(r->playerinfo().uid()) + " " + std::to_string(r->issuccess()));
    }
    // Logs just the photo index and converts the reply inside the callback, so sign is the spy's
    // own object and does not depend on r afterwards.
    void onPhotoSignResp(protodata::PhotoSignResponse* r) override {
        sign = PhotoSign::fromReply(*r);
        seen.push_back("sign " + std::to_string(r->photoindex()));
    }
    void onChangePhotoResp(protodata::ChangePhotoResponse* r) override {
        seen.push_back("photo " + std::to_string(r->issuccess()));
    }
    void onChangePlayerInfoResp(protodata::ChangePlayerInfoResponse* r) override {
        seen.push_back("profile " + std::to_string(r->issuccess()) + " " + std::to_string(r->kvalue()));
    }
    void onUerInfoResp(protodata::UerInfoResponse* r) override {
        seen.push_back("user " + std::to_string(r->year()) + " " + std::to_string(r->photourls_size()));
    }
    void onFashionWeekListResp(protodata::FashionWeekListResponse* r) override {
        seen.push_back("fashion " + std::to_string(r->pagenum()) + " " + r->fashiontheme());
    }
    void onFashionWeekVoteResp(protodata::FashionWeekVoteResponse* r) override {
        seen.push_back("vote " + std::to_string(r->issuccess()));
    }
    // The tests empty it before each reply and compare it with a one-element vector, which checks
    // the text and also that the callback ran exactly once.
    std::vector<std::string> seen;
    PhotoSign sign;
};

// Records the order of calls into a shared log; optional actions run inside its callback.
struct Spy : HandlerGame::Listener, HandlerGame::SysListener {
    // The log is held by reference so that several spies write into one sequence and the order
    // across them can be compared. It must therefore be declared before the spies that use it.
    // Inside the initializer, std::move(name) takes the parameter, not the member of the same
    // name.
    Spy(std::string name, std::vector<std::string>& log) : name(std::move(name)), log(log) {}
    void onCompleteTaskResp(protodata::CompleteTaskResponse*) override { called(); }
    void onErrorResp(protodata::ErrorResponse*) override { called(); }
    // Both fan-outs end here. The name is logged before the action runs, so a spy that releases
    // itself or others during its call still appears in the log.
    void called() {
        log.push_back(name);
        if (action)
            action();
    }
    std::string name;
    std::vector<std::string>& log;
    // Empty unless a case sets it. called() tests it first, because calling an empty std::function
    // throws.
    std::function<void()> action;
};

// Gives each test the command handler and the player record 0, plus shortcuts that hand replies
// straight to the handler without a socket in between.
class HandlerGameTest : public engine::testing::EngineTest {
protected:
    // The base set-up comes first, and the pointers are fetched after it.
    // ProgressRepliesFollowTheirTable runs this again by hand for each row, so the pointers must
    // be taken anew here and not kept from an earlier run.
    void SetUp() override {
        EngineTest::SetUp();
        handler = HandlerGame::getInstance();
        user = UserDB::getInstance()->getUserData(0);
    }
    // With no argument the body is an empty message: no role, no task records. That is enough to
    // trigger the listener fan-out.
    void completeTask(const protodata::CompleteTaskResponse& body = {}) {
        handler->responseCompleteTask(replyOf(HandlerGame::kCompleteTaskCmdId, body));
    }
    // The counterpart of completeTask for the system listeners: an error reply is what makes the
    // handler call onErrorResp.
    void error() {
        protodata::ErrorResponse body;
        body.set_weberrortype(10002);
        handler->responseError(replyOf(HandlerGame::kErrorCmdId, body));
    }
    // Level 2 and the des text are fixed because the progress test compares the player record with
    // exactly these values. Fields not set here, such as stamina, stay at the protobuf default of
    // zero.
    static protodata::RoleData role(int money, int time) {
        protodata::RoleData r;
        r.set_money(money);
        r.set_time(time);
        r.set_level(2);
        r.set_des("MI1:0:-1:0;");
        return r;
    }

    HandlerGame* handler = nullptr;
    UserData* user = nullptr;
};

// Registration is by address and must not add the same listener again: after two registrations one
// reply gives the log {"a"}, not {"a", "a"}.
TEST_F(HandlerGameTest, ListenerRegisteredTwiceIsCalledOnce) {
    std::vector<std::string> log;
    Spy a("a", log);
    handler->registerListener(&a);
    handler->registerListener(&a);
    Spy stranger("x", log);
    // Releasing a listener that was never registered has to be harmless and must leave the
    // registration of a in place.
    handler->releaseListener(&stranger);
    completeTask();
    EXPECT_EQ(log, std::vector<std::string>{"a"});
    // The spy is a local registered by its address, so it is taken off the list before it goes out
    // of scope.
    handler->releaseListener(&a);
}

// Changes made by a listener during the fan-out: nobody skipped, nobody called twice; the same for replies
// and for errors.
TEST_F(HandlerGameTest, FanOutSurvivesListenersComingAndGoing) {
    // Wraps one pair of register and release methods, so that the same cases run against the reply
    // listeners and the system listeners.
    struct Lists {
        std::function<void(Spy*)> add;
        std::function<void(Spy*)> remove;
    };
    // One scenario: arrange gives some spies an action, calls is the expected log in order, and
    // listenersAfter is the length of the list after the fan-out but before the clean-up.
    struct Case {
        const char* name;
        std::function<void(Spy& a, Spy& b, Spy& c, Spy& d, const Lists& lists)> arrange;
        std::vector<std::string> calls;
        size_t listenersAfter;
    };
    // Three spies, a, b and c, are registered before each fan-out; d stays outside. When a
    // releases b, the log is a, c and 3 - 1 = 2 remain. When b adds d, it joins behind c, is
    // called last, and 3 + 1 = 4 remain. The actions capture the spies by reference but copy the
    // Lists, so they do not depend on the parameter of arrange.
    const Case cases[] = {
        {"one releasing itself misses nobody after it",
         [](Spy&, Spy& b, Spy&, Spy&, const Lists& l) { b.action = [&b, l] { l.remove(&b); }; },
         {"a", "b", "c"},
         2},
        {"the first releasing the next: that one is not called",
         [](Spy& a, Spy& b, Spy&, Spy&, const Lists& l) { a.action = [&b, l] { l.remove(&b); }; },
         {"a", "c"},
         2},
        {"one added during the fan-out is called in it",
         [](Spy&, Spy& b, Spy&, Spy& d, const Lists& l) { b.action = [&d, l] { l.add(&d); }; },
         {"a", "b", "c", "d"},
         4},
        {"the first releasing everyone: the first alone",
         [](Spy& a, Spy& b, Spy& c, Spy&, const Lists& l) {
             // The list becomes empty while the handler is still walking it, from within the first
             // call. Neither b nor c may be reached after that.
             a.action = [&a, &b, &c, l] {
                 for (Spy* s : {&a, &b, &c})
                     l.remove(s);
             };
         },
         {"a"},
         0},
    };
    // The lambdas read handler through this at the time of the call, so they act on the fixture's
    // current handler.
    const Lists replies{[this](Spy* s) { handler->registerListener(s); },
                        [this](Spy* s) { handler->releaseListener(s); }};
    const Lists errors{[this](Spy* s) { handler->registerSysListener(s); },
                       [this](Spy* s) { handler->releaseSysListener(s); }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list in use is recognised by its address: comparing with &errors picks the trace
        // text, the kind of reply to send and the count to check.
        for (const Lists* lists : {&replies, &errors}) {
            SCOPED_TRACE(lists == &errors ? "system listeners" : "listeners");
            std::vector<std::string> log;
            // A fresh log and fresh spies for each list, so no action or entry carries over from
            // the run before. The third spy is called cc because c is already the case.
            Spy a("a", log), b("b", log), cc("c", log), d("d", log);
            c.arrange(a, b, cc, d, *lists);
            // The order of registration is the order the expected logs rely on.
            for (Spy* s : {&a, &b, &cc})
                lists->add(s);
            // Spy implements both interfaces and logs the same name for either. Since it is
            // registered in just one list, a reply handed to the wrong list would leave the log
            // empty and fail the comparison.
            if (lists == &errors) {
                error();
                EXPECT_EQ(handler->getSysListenerCount(), c.listenersAfter);
            } else {
                completeTask();
                EXPECT_EQ(handler->getListenerCount(), c.listenersAfter);
            }
            EXPECT_EQ(log, c.calls);
            // Releases all four whatever the case did, including spies that are already off the
            // list or, like d in three of the cases, were never on it. This works because
            // releasing an absent listener is harmless.
            for (Spy* s : {&a, &b, &cc, &d})
                lists->remove(s);
        }
    }
}

// Before the gateway names a game server, a request goes where the previous one went.
TEST_F(HandlerGameTest, RequestWithoutAServerUrlUsesTheCurrentSocket) {
    // Installed before the first request, so that the connection opens a fake socket whose frames
    // can be read back.
    engine::FakeWebSocketHub::install();
    ClientInfoDB::getInstance()->setgwurl("gw.test:9000");
    // With no gateway addresses in the list, the login goes to the gateway url stored just above,
    // as the url check at the end confirms.
    handler->setLoginGWIps({});
    handler->requestLoginGW();
    // Queued right behind the login while no game server has been named, so it has no destination
    // of its own.
    handler->requestCompleteTask(0, 0);
    drainQueue();
    Connection::getInstance()->updateMe(0.02f);
    // Requests leave one at a time: the second waits for the reply to the first. Without this
    // reply and the following drain and update, one frame would have been sent, not two.
    engine::FakeWebSocketHub::last()->receiveBinary(nettest::reply(HandlerGame::kLoginGWCmdId));
    drainQueue();
    Connection::getInstance()->updateMe(0.02f);
    // One socket created means the second request opened no connection of its own. Being an
    // assertion, it also stops the test before record 0 is read if there is no socket.
    ASSERT_EQ(engine::FakeWebSocketHub::created(), 1u);
    const auto& sent = engine::FakeWebSocketHub::record(0).sent;
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(engine::FakeWebSocketHub::record(0).url, "ws://gw.test:9000");
    EXPECT_EQ(nettest::decode(sent[1]).cmdid(), HandlerGame::kCompleteTaskCmdId);
}

// Follows one changed achievement through two queued requests. The first uploads it, the reply to
// the first clears it, and the second must go out without it.
TEST_F(HandlerGameTest, StateChangingRequestsCarryTheRoleAndTheChanges) {
    engine::FakeWebSocketHub::install();
    // Names the game server up front, so both requests go to game.test:9100.
    handler->setServerUrl("game.test", 9100);
    protodata::LoginClientResponse login;
    login.add_achievedata()->set_achieveid(7);
    LoginDB::getInstance()->initData(&login);
    // Passing true marks achievement 7 as changed, which puts it in the list the next request
    // uploads. Loading it through initData alone does not.
    LoginDB::getInstance()->getAchieveById(7, true)->set_progress(3);
    user->setmoney(42);
    handler->requestCompleteTask(1005, 6);
    handler->requestShare(2);
    drainQueue();
    Connection* connection = Connection::getInstance();
    connection->updateMe(0.02f);
    // This reply confirms the upload, so the handler clears the change list before the share
    // request is built for sending.
    engine::FakeWebSocketHub::last()->receiveBinary(nettest::reply(HandlerGame::kCompleteTaskCmdId));
    drainQueue();
    connection->updateMe(0.02f);
    const auto& sent = engine::FakeWebSocketHub::last()->sentFrames();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(engine::FakeWebSocketHub::last()->record().url, "ws://game.test:9100");

    protodata::CompleteTaskRequest complete;
    // Each frame is an envelope; the actual request is a second message serialized inside it, so
    // it is parsed in two steps.
    ASSERT_TRUE(complete.ParseFromString(nettest::decode(sent[0]).serializedstring()));
    EXPECT_EQ(complete.frienduid(), 1005);
    EXPECT_EQ(complete.addgoodoption(), 6);
    EXPECT_EQ(complete.sdata().roledata().money(), 42);
    ASSERT_EQ(complete.sdata().achievedata_size(), 1);
    EXPECT_EQ(complete.sdata().achievedata(0).progress(), 3);

    // The share request, queued before that reply confirmed the change, reads the role and the changes when it
    // goes out after it: the change is not sent twice.
    protodata::ShareRequest share;
    ASSERT_TRUE(share.ParseFromString(nettest::decode(sent[1]).serializedstring()));
    EXPECT_EQ(share.sharetype(), 2);
    // The role is sent with both requests, unlike the change list: the reply in between left the
    // money at 42.
    EXPECT_EQ(share.sdata().roledata().money(), 42);
    EXPECT_EQ(share.sdata().achievedata_size(), 0);
}

// What each progress reply does to the clock, the player record and the change lists.
TEST_F(HandlerGameTest, ProgressRepliesFollowTheirTable) {
    // One row of the table: the reply to send, whether its body holds a role, and the effects
    // expected from it.
    struct Case {
        const char* name;
        int cmdId;
        bool withRole;
        bool clockFirst; // the clock set by the reply itself, then again by the role
        // Whether the achievement update list must be empty after the reply.
        bool clears;
        std::function<std::string(bool withRole)> body;
    };
    // Takes the message by value so that a temporary of each reply type can be filled in. The role
    // is set just when asked for, so has_roledata differs between the two variants of one command.
    auto body = [](auto message, bool withRole) {
        if (withRole)
            *message.mutable_roledata() = role(50, 1000);
        return message.SerializeAsString();
    };
    const Case cases[] = {
        {"complete task", HandlerGame::kCompleteTaskCmdId, true, true, true,
         [&](bool r) { return body(protodata::CompleteTaskResponse(), r); }},
        {"complete task without a role still clears", HandlerGame::kCompleteTaskCmdId, false, true, true,
         [&](bool r) { return body(protodata::CompleteTaskResponse(), r); }},
        {"level up", HandlerGame::kLevelUpCmdId, true, true, true,
         [&](bool r) { return body(protodata::LevelUpResponse(), r); }},
        {"first load", HandlerGame::kFirstLoadDataCmdId, true, true, true,
         [&](bool r) { return body(protodata::FirstLoadDataResponse(), r); }},
        {"share", HandlerGame::kShareCmdId, true, true, true,
         [&](bool r) { return body(protodata::ShareResponse(), r); }},
        {"change scene", HandlerGame::kChangeSceneCmdId, true, true, true,
         [&](bool r) { return body(protodata::ChangeSceneResponse(), r); }},
        {"change scene without a role", HandlerGame::kChangeSceneCmdId, false, true, true,
         [&](bool r) { return body(protodata::ChangeSceneResponse(), r); }},
        {"receive rent keeps the lists", HandlerGame::kReceiveRentCmdId, true, false, false,
         [&](bool r) { return body(protodata::ReceiveRantResponse(), r); }},
        {"date", HandlerGame::kDatePersonCmdId, true, false, false,
         [&](bool r) { return body(protodata::DatePersonResponse(), r); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Runs the fixture's tear-down and set-up by hand, so that a clock, record or list changed
        // by one row cannot decide the result of the next.
        TearDown();
        SetUp();
        // The starting values 100, 7 and MI4 differ from the role's 1000, 50 and MI1, so a value
        // that was kept can be told from one that was overwritten.
        TimeManager::getInstance()->setCurTime(100);
        user->setmoney(7);
        user->setdes("MI4:0:-1:0;");
        // Entry 9 is marked and already uploaded, the state in which a clearing reply drops it. An
        // entry marked but not yet uploaded would survive the clear and hide the difference
        // between the rows.
        nettest::markAndSend(9);
        // The ShareResponse serves just to build an envelope with the right command id; the next
        // line replaces its body with the row's own.
        protodata::CommandResponse envelope = nettest::replyOf(c.cmdId, protodata::ShareResponse());
        envelope.set_serializedstring(c.body(c.withRole));
        // The handler has one method per reply, so the command id picks it here. The default
        // branch is the date reply, the last row of the table.
        switch (c.cmdId) {
        case HandlerGame::kCompleteTaskCmdId:
            handler->responseCompleteTask(envelope);
            break;
        case HandlerGame::kLevelUpCmdId:
            handler->responseLevelUp(envelope);
            break;
        case HandlerGame::kFirstLoadDataCmdId:
            handler->responseFirstLoadData(envelope);
            break;
        case HandlerGame::kShareCmdId:
            handler->responseShare(envelope);
            break;
        case HandlerGame::kChangeSceneCmdId:
            handler->responseChangeScene(envelope);
            break;
        case HandlerGame::kReceiveRentCmdId:
            handler->responseReceiveRent(envelope);
            break;
        default:
            handler->responseDatePerson(envelope);
            break;
        }
        TimeManager* clock = TimeManager::getInstance();
        if (c.withRole) {
            EXPECT_EQ(clock->getCurTime(), 1000);
            // The last time takes over the previous current time at each setting. Set twice, the
            // clock goes 100, 1000, 1000 and the last time is 1000; set once by the role, it goes
            // 100, 1000 and the last time stays 100.
            EXPECT_EQ(clock->getLastTime(), c.clockFirst ? 1000 : 100);
            EXPECT_EQ(user->getmoney(), 50);
            EXPECT_EQ(user->getlevel(), 2);
            EXPECT_EQ(user->getdes(), "MI1:0:-1:0;");
        } else {
            // Nothing of the record goes: no zeros would go up with the next request.
            EXPECT_EQ(clock->getCurTime(), 100);
            EXPECT_EQ(user->getmoney(), 7);
            EXPECT_EQ(user->getdes(), "MI4:0:-1:0;");
        }
        // Checked in both directions: rows with clears false fail if the list was emptied, just as
        // the others fail if it was not.
        EXPECT_EQ(LoginDB::getInstance()->getAchieveUpdate().empty(), c.clears);
    }
}

// A role that lacks a field inside it still overwrites that field: only a missing role is kept.
TEST_F(HandlerGameTest, AFieldMissingInsideARoleReadsZero) {
    user->setmoney(7);
    user->setstamina(9);
    protodata::CompleteTaskResponse body;
    // The role is present but holds money alone. Stamina was 9 and becomes 0, since an unset
    // protobuf number reads as zero and the role is copied over as a whole.
    body.mutable_roledata()->set_money(3);
    completeTask(body);
    EXPECT_EQ(user->getmoney(), 3);
    EXPECT_EQ(user->getstamina(), 0);
}

// A task id already stored wins over a later record with the same id, while new ids are still
// added: after both replies task 4 keeps the title "old" and task 5 exists.
TEST_F(HandlerGameTest, TaskRecordsOfARepliedIdStayAsFirstStored) {
    protodata::CompleteTaskResponse first;
    protodata::TaskDataPro* task = first.add_maintaskdata();
    task->set_taskid(4);
    task->set_title("old");
    // Trigger tasks arrive in a field of their own and must be kept apart from the main ones: 1001
    // is found by getTriggerItem and not by getItem.
    first.add_triggertaskdata()->set_taskid(1001);
    completeTask(first);
    protodata::CompleteTaskResponse second;
    // The pointer is reused for a record of the second reply. The message owns the record, so
    // nothing has to be freed.
    task = second.add_maintaskdata();
    task->set_taskid(4);
    task->set_title("new");
    second.add_maintaskdata()->set_taskid(5);
    completeTask(second);
    MainTaskDB* tasks = MainTaskDB::getInstance();
    ASSERT_NE(tasks->getItem(4), nullptr);
    EXPECT_EQ(tasks->getItem(4)->gettaskTitle(), "old");
    EXPECT_NE(tasks->getItem(5), nullptr);
    EXPECT_NE(tasks->getTriggerItem(1001), nullptr);
    EXPECT_EQ(tasks->getItem(1001), nullptr);
}

// A reply without a visitor stores a default message, not null, so a reader can tell the two
// states apart by has_player. It adds no temporary persons either.
TEST_F(HandlerGameTest, ChangeSceneWithoutAVisitorStoresAnEmptyOne) {
    TemporaryTaskManager* temporary = TemporaryTaskManager::getInstance();
    handler->responseChangeScene(replyOf(HandlerGame::kChangeSceneCmdId, protodata::ChangeSceneResponse()));
    const protodata::VisitorPeople* visitor = UserDB::getInstance()->getvisitorPeople();
    ASSERT_NE(visitor, nullptr);
    EXPECT_FALSE(visitor->has_player());
    EXPECT_EQ(visitor->playertype(), 0);
    EXPECT_TRUE(temporary->getTemporaryAllPeople().empty());
    EXPECT_TRUE(UserDB::getInstance()->getgarbageIds().empty());
}

// The temporary persons outlive the reply that named them; the first record of a uid stays.
TEST_F(HandlerGameTest, ChangeSceneKeepsItsPeopleAfterTheReplyIsGone) {
    // Old ids that the replies must replace: the first reply brings 9 and the second none, so the
    // list ends empty.
    UserDB::getInstance()->setgarbageIds({1, 2});
    {
        // The message lives in an inner block and is destroyed before the checks, so whatever the
        // stores still hold must not point into it.
        protodata::ChangeSceneResponse body;
        protodata::PlayerDataPro* visitor = body.mutable_visitorpeople()->mutable_player();
        visitor->set_uid(2001);
        visitor->set_playname("Kit");
        body.mutable_visitorpeople()->set_playertype(2);
        protodata::PlayerDataPro* job = body.add_temporarytaskplayer();
        job->set_uid(2002);
        job->set_playname("Lu");
        body.add_temporarytaskplayer()->set_uid(0); // ignored
        body.add_garbageids(9);
        body.set_haveunreadmail(2);
        body.set_rentmoney(40);
        body.set_renttime("12:00");
        body.set_isrent(1);
        body.set_buydiamondsuccess(1);
        // Two rewards of the form money, kValue, stamina. They add up in one pending reward: 10 +
        // 1 = 11, 2 + 1 = 3 and 5 + 1 = 6.
        for (const char* reward : {"10,2,5", "1,1,1"}) {
            protodata::ShowRoomDataPro* show = body.add_showroomdata();
            show->set_title(reward);
            show->set_rewardstr(reward);
        }
        handler->responseChangeScene(replyOf(HandlerGame::kChangeSceneCmdId, body));
    }
    {
        // Names uid 2001 again under another name and leaves out the other fields, to show which
        // effects of the first reply a later one replaces.
        protodata::ChangeSceneResponse again;
        protodata::PlayerDataPro* visitor = again.mutable_visitorpeople()->mutable_player();
        visitor->set_uid(2001);
        visitor->set_playname("Kit the second");
        handler->responseChangeScene(replyOf(HandlerGame::kChangeSceneCmdId, again));
    }
    // Two entries remain: the visitor 2001 and the task player 2002. The record with uid 0 is left
    // out, and the second reply adds no duplicate of 2001.
    const auto people = TemporaryTaskManager::getInstance()->getTemporaryAllPeople();
    ASSERT_EQ(people.size(), 2u);
    EXPECT_EQ(people.at(2001)->playname(), "Kit");
    EXPECT_EQ(people.at(2002)->playname(), "Lu");
    // Unlike the temporary persons, the stored visitor is replaced by each reply, so the two
    // stores now hold different names for the same uid.
    EXPECT_EQ(UserDB::getInstance()->getvisitorPeople()->player().playname(), "Kit the second");

    // The first reply's other effects, overwritten by the second where it says so.
    EXPECT_TRUE(UserDB::getInstance()->getgarbageIds().empty());
    // One entry for each show-room record of the first reply. The second reply has none and does
    // not empty the queue.
    const auto& shows = GameManager::getInstance()->getshowRoomQue();
    ASSERT_EQ(shows.size(), 2u);
    const RewardData& pending = *RewardShellManager::getInstance()->getRewardShell(false);
    EXPECT_EQ(pending.money, 11);
    EXPECT_EQ(pending.kValue, 3);
    EXPECT_EQ(pending.stamina, 6);
}

// The change-scene reply's rent values each go to their own field of the player store: the rent state is the reply's
// isRent (1 waiting, 2 collected), never the amount.
TEST_F(HandlerGameTest, ChangeSceneStoresTheRentAmountTimeAndState) {
    struct Case {
        int money;
        const char* time;
        int isRent;
    } cases[] = {{40, "12:00", 1}, {0, "", 2}, {75, "08:30", 0}};
    // Hides the fixture's user on purpose of the checks below: the rent getters belong to UserDB,
    // not to the UserData record.
    UserDB* user = UserDB::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.isRent);
        protodata::ChangeSceneResponse body;
        body.set_rentmoney(c.money);
        body.set_renttime(c.time);
        body.set_isrent(c.isRent);
        handler->responseChangeScene(replyOf(HandlerGame::kChangeSceneCmdId, body));
        EXPECT_EQ(user->getRentValue(), c.money);
        EXPECT_EQ(user->getRentTime(), c.time);
        EXPECT_EQ(user->getIsRent(), c.isRent);
    }
}

TEST_F(HandlerGameTest, ShareAndFirstLoadStoreTheShareRecordEvenWhenEmpty) {
    protodata::ShareResponse share;
    // A count of 2 first, so that the zero expected after the first-load reply can come from
    // nothing but an overwrite.
    share.mutable_sharedata()->set_sharenum(2);
    handler->responseShare(replyOf(HandlerGame::kShareCmdId, share));
    ASSERT_NE(UserDB::getInstance()->getshareData(), nullptr);
    EXPECT_EQ(UserDB::getInstance()->getshareData()->sharenum(), 2);

    protodata::FirstLoadDataResponse first;
    // The reply has no share data, yet the stored record is replaced by an empty one and its count
    // drops from 2 to 0. The sign state goes to another store, ClientInfoDB.
    first.set_daysignrewardstate(1);
    handler->responseFirstLoadData(replyOf(HandlerGame::kFirstLoadDataCmdId, first));
    EXPECT_EQ(UserDB::getInstance()->getshareData()->sharenum(), 0);
    EXPECT_EQ(ClientInfoDB::getInstance()->gethaveSign(), 1);
    EXPECT_TRUE(GameManager::getInstance()->getIsLogin());
}

TEST_F(HandlerGameTest, FirstLoadRequestLogsInAndClearsThePendingPayment) {
    engine::FakeWebSocketHub::install();
    handler->setServerUrl("game.test", 9100);
    // Set to true beforehand, so that reading false afterwards proves the request itself reset it.
    GameManager::getInstance()->setPayKey(true);
    handler->requestFirstLoadData("Mira", "101,202", 1);
    // Both flags are checked before the queue is drained: they change when the request is made,
    // without waiting for it to be sent or answered.
    EXPECT_TRUE(GameManager::getInstance()->getIsLogin());
    EXPECT_FALSE(GameManager::getInstance()->getPayKey());
    drainQueue();
    Connection::getInstance()->updateMe(0.02f);
    const auto& sent = engine::FakeWebSocketHub::last()->sentFrames();
    ASSERT_EQ(sent.size(), 1u);
    protodata::FirstLoadDataRequest request;
    ASSERT_TRUE(request.ParseFromString(nettest::decode(sent[0]).serializedstring()));
    EXPECT_EQ(request.newname(), "Mira");
    EXPECT_EQ(request.newclothes(), "101,202");
    // The request takes the sex as a number, 1, but the message carries it as text.
    EXPECT_EQ(request.sex(), "1");
}

// Each of the seven profile requests goes to the game server with exactly its own fields, in one envelope.
TEST_F(HandlerGameTest, ProfileRequestsCarryOnlyTheirFields) {
    struct Case {
        const char* name;
        std::function<void()> send;
        int cmdId;
        std::string body; // the expected message, serialized
    };
    // The expected messages are built by hand, field by field, and compared in serialized form. A
    // field that is missing, wrong or set in addition changes the bytes and fails the row.
    protodata::PlayerInfoRequest player;
    player.set_uid(1002);
    protodata::ChangePhotoRequest photo;
    photo.set_photourls("1001_2$http://cdn.test/1001/1001_2.png");
    photo.set_photoaction(1);
    protodata::ChangePlayerInfoRequest profile;
    profile.set_newname("Mira");
    profile.set_year(1998);
    profile.set_horoscope(3);
    profile.set_country(1);
    profile.set_province(11);
    profile.set_city(1101);
    profile.set_place("Riverside");
    profile.set_sign("Hi");
    profile.set_kvalue(42);
    protodata::UserInfoRequest userInfo;
    userInfo.set_uid(-1); // widened with its sign, not 4294967295
    protodata::FashionWeekListRequest list;
    list.set_pagenum(2);
    protodata::FashionWeekVoteRequest vote;
    vote.set_actiontype(2);
    vote.set_voteuid(-7);
    // The requests are stored as functions because they must not run until the fake socket and the
    // server url are in place. The photo-sign row expects an empty string, since a message without
    // fields serializes to no bytes.
    const Case cases[] = {
        {"player info", [this] { handler->requestFindPlayerInfo(1002); }, HandlerGame::kPlayerInfoCmdId,
         player.SerializeAsString()},
        {"photo sign: empty", [this] { handler->requestPhotoSign(); }, HandlerGame::kPhotoSignCmdId, ""},
        {"change photo", [this] { handler->requestChangePhoto("1001_2$http://cdn.test/1001/1001_2.png", 1); },
         HandlerGame::kChangePhotoCmdId, photo.SerializeAsString()},
        {"change player info: the balance as kvalue",
         [this] { handler->requestChangePlayerInfo("Mira", 1998, 3, 1, 11, 1101, "Riverside", "Hi", 42); },
         HandlerGame::kChangePlayerInfoCmdId, profile.SerializeAsString()},
        {"user info of -1", [this] { handler->requestUserInfo(-1); }, HandlerGame::kUserInfoCmdId,
         userInfo.SerializeAsString()},
        {"fashion-week page", [this] { handler->requestFashionWeekList(2); }, HandlerGame::kFashionWeekListCmdId,
         list.SerializeAsString()},
        {"fashion-week vote", [this] { handler->requestFashionWeekVote(2, -7); }, HandlerGame::kFashionWeekVoteCmdId,
         vote.SerializeAsString()},
    };
    engine::FakeWebSocketHub::install();
    handler->setServerUrl("game.test", 9100);
    Connection* connection = Connection::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.send();
        drainQueue();
        connection->updateMe(0.02f);
        // One socket serves all the rows, so its frames pile up; the newest one belongs to the
        // current row.
        const auto& sent = engine::FakeWebSocketHub::last()->sentFrames();
        ASSERT_FALSE(sent.empty());
        const protodata::CommandRequest request = nettest::decode(sent.back());
        EXPECT_EQ(request.cmdid(), c.cmdId);
        EXPECT_EQ(request.serializedstring(), c.body);
        EXPECT_EQ(engine::FakeWebSocketHub::last()->record().url, "ws://game.test:9100");
        // Answers the request so that the connection is free to send the one of the next row.
        engine::FakeWebSocketHub::last()->receiveBinary(nettest::reply(c.cmdId));
        drainQueue();
        connection->updateMe(0.02f);
    }
    // All seven requests shared a single connection; none of them opened another.
    EXPECT_EQ(engine::FakeWebSocketHub::created(), 1u);
}

// The seven neither clear the pending change lists with their replies nor upload them with their requests.
TEST_F(HandlerGameTest, ProfileCommandsLeaveTheChangeListsPending) {
    engine::FakeWebSocketHub::install();
    handler->setServerUrl("game.test", 9100);
    nettest::markAndSend(9); // uploaded once: a clearing reply would drop it
    LoginDB* cache = LoginDB::getInstance();
    // Empty bodies are enough here: a clearing command such as complete task empties the lists
    // even when its reply holds no role.
    handler->reponsePlayInfoResponse(replyOf(HandlerGame::kPlayerInfoCmdId, protodata::PlayerInfoResponse()));
    handler->reponsePhotoSign(replyOf(HandlerGame::kPhotoSignCmdId, protodata::PhotoSignResponse()));
    handler->reponseChangePhoto(replyOf(HandlerGame::kChangePhotoCmdId, protodata::ChangePhotoResponse()));
    handler->reponseChangePlayerInfo(
        replyOf(HandlerGame::kChangePlayerInfoCmdId, protodata::ChangePlayerInfoResponse()));
    handler->reponseUserInfo(replyOf(HandlerGame::kUserInfoCmdId, protodata::UerInfoResponse()));
    handler->reponseFashionWeekList(replyOf(HandlerGame::kFashionWeekListCmdId, protodata::FashionWeekListResponse()));
    handler->reponseFashionWeekVote(replyOf(HandlerGame::kFashionWeekVoteCmdId, protodata::FashionWeekVoteResponse()));
    ASSERT_EQ(cache->getAchieveUpdate().size(), 1u) << "a reply cleared the list";

    // Marked again after its upload, the entry survives a clear unless a request uploaded it once more.
    cache->getAchieveById(9, true);
    handler->requestFindPlayerInfo(1);
    handler->requestPhotoSign();
    handler->requestChangePhoto("x", 2);
    handler->requestChangePlayerInfo("n", 0, 0, 0, 0, 0, "", "", 0);
    handler->requestUserInfo(1);
    handler->requestFashionWeekList(1);
    handler->requestFashionWeekVote(1, 0);
    cache->clearUpdateData();
    EXPECT_EQ(cache->getAchieveUpdate().size(), 1u) << "a request uploaded the list";
}

// Every reply reaches every listener as it came (the profile card and the rankings pop both see a profile,
// whichever asked), and none writes the player record.
TEST_F(HandlerGameTest, ProfileRepliesReachEveryListenerUnchanged) {
    // One reply to deliver and the single line it must leave in the log of both spies.
    struct Case {
        const char* name;
        std::function<void()> reply;
        std::string seen;
    };
    protodata::PlayerInfoResponse player;
    player.mutable_playerinfo()->set_uid(1002);
    player.set_issuccess(1);
    protodata::PhotoSignResponse sign;
    sign.set_photoindex(4);
    protodata::ChangePhotoResponse photo;
    photo.set_issuccess(1);
    protodata::ChangePlayerInfoResponse profile;
    profile.set_issuccess(1);
    profile.set_kvalue(3);
    protodata::UerInfoResponse details;
    details.set_year(1998);
    // The spy logs the number of photo urls, not their text, so one url gives "user 1998 1".
    details.add_photourls("1002_1$http://cdn.test/1002/1002_1.png");
    protodata::FashionWeekListResponse list;
    list.set_pagenum(2);
    list.set_fashiontheme("Rain");
    // Left empty on purpose: its success flag reads 0, and the listeners must still be called,
    // with "vote 0".
    protodata::FashionWeekVoteResponse vote;
    const Case cases[] = {
        {"player info", [&] { handler->reponsePlayInfoResponse(replyOf(HandlerGame::kPlayerInfoCmdId, player)); },
         "player 1002 1"},
        {"photo sign", [&] { handler->reponsePhotoSign(replyOf(HandlerGame::kPhotoSignCmdId, sign)); }, "sign 4"},
        {"change photo", [&] { handler->reponseChangePhoto(replyOf(HandlerGame::kChangePhotoCmdId, photo)); },
         "photo 1"},
        {"change player info",
         [&] { handler->reponseChangePlayerInfo(replyOf(HandlerGame::kChangePlayerInfoCmdId, profile)); },
         "profile 1 3"},
        {"user info", [&] { handler->reponseUserInfo(replyOf(HandlerGame::kUserInfoCmdId, details)); }, "user 1998 1"},
        {"fashion-week page",
         [&] { handler->reponseFashionWeekList(replyOf(HandlerGame::kFashionWeekListCmdId, list)); }, "fashion 2 Rain"},
        {"fashion-week vote: an empty reply still goes",
         [&] { handler->reponseFashionWeekVote(replyOf(HandlerGame::kFashionWeekVoteCmdId, vote)); }, "vote 0"},
    };
    UserDB* users = UserDB::getInstance();
    // The name and the balance of 40 are the record's state before the replies. The
    // change-player-info reply brings a balance of 3, so a handler that stored it would show at
    // the end.
    users->setUserName("Mira");
    user->setkValue(40);
    // Two listeners at once: a reply must not be kept for the first one or for the one that asked.
    ProfileSpy card, rankings;
    handler->registerListener(&card);
    handler->registerListener(&rankings);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        card.seen.clear();
        rankings.seen.clear();
        c.reply();
        EXPECT_EQ(card.seen, std::vector<std::string>{c.seen});
        EXPECT_EQ(rankings.seen, std::vector<std::string>{c.seen});
    }
    EXPECT_EQ(user->getkValue(), 40) << "the reply's balance is the card's to apply";
    EXPECT_EQ(users->getUserName(), "Mira");
    handler->releaseListener(&card);
    handler->releaseListener(&rankings);
}

// Counts the replies of the commands whose bodies only the listeners read.
struct BodySpy : HandlerGame::Listener {
    void onUerInfoResp(protodata::UerInfoResponse*) override { ++calls; }
    void onBuyClothesResp(protodata::BuyClothesResponse*) override { ++calls; }
    void onRankResp(protodata::RankResponse*) override { ++calls; }
    void onMailsResp(protodata::MailsResponse*) override { ++calls; }
    void onServerListResp(protodata::ServerListResponse*) override { ++calls; }
    void onDailyActivitiesDataPro(protodata::ActivitiesResponse*) override { ++calls; }
    int calls = 0;
};

// A reply body that breaks off reaches no listener, whatever the command: the screens store what it carries
// (the wardrobe its coins and clothes), and a half-read body reads as zeros. The same command's whole reply goes.
TEST_F(HandlerGameTest, AReplyThatBreaksOffReachesNoListener) {
    struct Case {
        const char* name;
        int cmdId;
        std::function<void(const protodata::CommandResponse&)> reply;
    };
    // A local copy of the pointer, so that the lambdas can capture it by value without capturing
    // this.
    HandlerGame* game = handler;
    const std::vector<Case> cases = {
        {"profile", HandlerGame::kUserInfoCmdId, [game](const auto& r) { game->reponseUserInfo(r); }},
        {"wardrobe purchase", HandlerGame::kBuyClothesCmdId, [game](const auto& r) { game->responseBuyClothes(r); }},
        {"ranking", HandlerGame::kRankCmdId, [game](const auto& r) { game->responseRank(r); }},
        {"mail box", HandlerGame::kMailsCmdId, [game](const auto& r) { game->responseMails(r); }},
        {"server list", HandlerGame::kServerListCmdId, [game](const auto& r) { game->responseServerList(r); }},
        {"activities", HandlerGame::kDailyActivitiesCmdId,
         [game](const auto& r) { game->responeDailyActivitesDataPro(r); }},
    };
    auto spy = std::make_unique<BodySpy>();
    game->registerListener(spy.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The envelope keeps its command id while its body is replaced twice, so the reply type
        // used to build it does not matter. The broken body is written as two literals because c
        // is a hex digit: joined, the escape before it would swallow it. The length 7 is four
        // escaped bytes plus the three letters.
        protodata::CommandResponse envelope = replyOf(c.cmdId, protodata::UerInfoResponse());
        // A length-delimited field 7 promising 16 bytes and giving 3.
        envelope.set_serializedstring(std::string("\x08\x01\x3a\x10"
                                                  "cut",
                                                  7));
        // Reset for each command. It is not reset between the two replies below, so the final
        // count of 1 covers both.
        spy->calls = 0;
        c.reply(envelope);
        EXPECT_EQ(spy->calls, 0);
        // An empty body is a complete protobuf message with default values, so it must get
        // through. It also proves that the spy is registered and that the count of 0 above came
        // from the broken body.
        envelope.set_serializedstring("");
        c.reply(envelope);
        EXPECT_EQ(spy->calls, 1);
    }
    game->releaseListener(spy.get());
}

// The credentials reply fills the storage client's PhotoSign field by field.
TEST_F(HandlerGameTest, PhotoSignReplyFillsTheStorageCredentials) {
    protodata::PhotoSignResponse reply;
    reply.set_url("http://store.test");
    reply.set_bucket("pics");
    reply.set_username("operator");
    reply.set_password("pass");
    reply.set_data("Thu, 01 Jan 2026 00:00:00 GMT");
    reply.set_downloaduri("http://cdn.test");
    reply.set_photoindex(3);
    const PhotoSign sign = PhotoSign::fromReply(reply);
    EXPECT_EQ(sign.url, "http://store.test");
    EXPECT_EQ(sign.bucket, "pics");
    EXPECT_EQ(sign.username, "operator");
    EXPECT_EQ(sign.password, "pass");
    EXPECT_EQ(sign.data, "Thu, 01 Jan 2026 00:00:00 GMT");
    EXPECT_EQ(sign.downloadUri, "http://cdn.test");
    EXPECT_EQ(sign.photoIndex, 3);
}

} // namespace
