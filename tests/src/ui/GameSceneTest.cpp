// The scene base: the error table, silent resends and their reset, paced gateway re-logins, the alerts'
// callbacks, the loading expiry, the wait layer and the jump into the first game location.

#include "src/ui/GameScene.h"

#include <string>
#include <vector>

#include "engine/gfx/Sprite.h"
#include "engine/net/FakeWebSocket.h"
#include "engine/scene/Director.h"
#include "engine/testing/TextReaders.h"
#include "engine/text/Label.h"
#include "proto/command.interface.pb.h"
#include "src/app/GameManager.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/home/HomeScene.h"
#include "src/login/ChooseServerScene.h"
#include "src/login/LoginScene.h"
#include "src/net/Connection.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/store/TextDB.h"
#include "src/store/UserDB.h"
#include "src/ui/AlertPop.h"
#include "src/ui/BaseButton.h"
#include "src/ui/NetLoadLayer.h"
#include "tests/src/net/NetTestSupport.h"
#include "tests/src/ui/GameUiFixture.h"

namespace {

class GameSceneTest : public gameui::GameUiTest {
protected:
    void SetUp() override {
        GameUiTest::SetUp();
        engine::FakeWebSocketHub::install();
        scene = enter(LoginScene::create());
    }
    template <class T> T* enter(T* layer) {
        engine::Scene* holder = engine::Scene::create();
        holder->addChild(layer);
        runScene(holder);
        return layer;
    }
    // An error as the connection reports it: on hold, handed to every live scene. The peer refuses the request
    // in flight (the head, or a 13015 queued when nothing is queued; one of `cmdId` when given and not the head)
    // with the code as its status.
    void error(int type, int cmdId = 0) {
        Connection* connection = Connection::getInstance();
        const std::vector<int> queued = connection->getQueuedCommandIds();
        if (!connection->getSocket() || queued.empty() || (cmdId != 0 && queued.front() != cmdId))
            nettest::queue(cmdId != 0 ? cmdId : 13015, "ws://game.test:9100", "task");
        drainQueue();               // a new socket opens
        connection->updateMe(0.0f); // the head goes out (again, after a resend)
        engine::FakeWebSocketHub::last()->receiveBinary(
            nettest::reply(connection->getQueuedCommandIds().front(), type));
        drainQueue();
    }
    // Frames of that command sent on every socket so far.
    static int framesSent(int cmdId) {
        int n = 0;
        for (size_t i = 0; i < engine::FakeWebSocketHub::created(); ++i) {
            for (const std::string& frame : engine::FakeWebSocketHub::record(i).sent)
                n += nettest::decode(frame).cmdid() == cmdId ? 1 : 0;
        }
        return n;
    }
    AlertPop* alert() const { return engine::testing::findFirst<AlertPop>(scene); }
    int visibleButtons(AlertPop* pop) const {
        int n = 0;
        for (BaseButton* b : engine::testing::findAll<BaseButton>(pop))
            n += b->isVisible() ? 1 : 0;
        return n;
    }
    BaseButton* button(AlertPop* pop, int tag) const {
        for (BaseButton* b : engine::testing::findAll<BaseButton>(pop)) {
            if (b->getTag() == tag)
                return b;
        }
        return nullptr;
    }
    // The layer class of the running scene.
    std::string runningLayer() const {
        engine::Scene* s = engine::Director::getInstance()->getRunningScene();
        return s && !s->getChildren().empty() ? s->getChildren().front()->getName() : "";
    }

    GameScene* scene = nullptr;
};

TEST_F(GameSceneTest, ErrorCodesAlertAsTheTableSays) {
    struct Case {
        int type;
        int title;
        int content;
        int buttons;
    } cases[] = {
        {100, 33, 34, 1}, {200, 35, 36, 1}, {400, 37, 38, 1}, {10004, 33, 34, 1}, {7, 33, 34, 2}, {500, 33, 34, 2},
    };
    for (const Case& c : cases) {
        Connection::getInstance()->cleanMessage(); // the last case's hold, left unanswered
        scene = enter(LoginScene::create());
        error(c.type);
        AlertPop* pop = alert();
        ASSERT_NE(pop, nullptr) << c.type;
        EXPECT_EQ(pop->getTitleLabel()->getString(), TextDB::getInstance()->getStringById(c.title)) << c.type;
        EXPECT_EQ(pop->getContentLabel()->getString(), TextDB::getInstance()->getStringById(c.content)) << c.type;
        EXPECT_FALSE(pop->getTitleLabel()->getString().empty());
        EXPECT_EQ(visibleButtons(pop), c.buttons) << c.type;
        EXPECT_TRUE(scene->getIsAlertShown());
    }
}

TEST_F(GameSceneTest, ThreeConnectionErrorsResendSilentlyAndTheFourthAlerts) {
    for (int i = 1; i <= 3; ++i) {
        error(Connection::kErrorClosed);
        EXPECT_EQ(alert(), nullptr);
        EXPECT_EQ(scene->getRetryCount(), i);
    }
    error(Connection::kErrorTimeOut);
    ASSERT_NE(alert(), nullptr);
    EXPECT_EQ(alert()->getTitleLabel()->getString(), TextDB::getInstance()->getStringById(31));
    EXPECT_EQ(alert()->getContentLabel()->getString(), TextDB::getInstance()->getStringById(32));
    EXPECT_EQ(visibleButtons(alert()), 2);
    EXPECT_EQ(scene->getRetryCount(), 0);
}

TEST_F(GameSceneTest, ErrorWhileAnAlertShowsChangesNothing) {
    error(Connection::kErrorUnknown);
    error(100);
    ASSERT_NE(alert(), nullptr);
    error(Connection::kErrorUnknown);
    error(200);
    EXPECT_EQ(scene->getRetryCount(), 1);
    EXPECT_EQ(engine::testing::findAll<AlertPop>(scene).size(), 1u);
}

TEST_F(GameSceneTest, ReplyAfterSilentResendsResetsTheCount) {
    engine::FakeWebSocketHub::install();
    nettest::queue(13015, "ws://game.test:9100", "task");
    advance(0.1);
    ASSERT_NE(engine::FakeWebSocketHub::last(), nullptr);
    engine::FakeWebSocketHub::last()->raiseError(engine::WebSocket::ErrorCode::UNKNOWN);
    advance(0.1);
    ASSERT_EQ(scene->getRetryCount(), 1);
    engine::FakeWebSocketHub::last()->receiveBinary(nettest::reply(13015));
    advance(0.1);
    EXPECT_EQ(Connection::getInstance()->getQueueSize(), 0u);
    EXPECT_EQ(scene->getRetryCount(), 0);
}

TEST_F(GameSceneTest, ReplyThatQueuesTheNextRequestStillResetsTheCount) {
    engine::FakeWebSocketHub::install();
    // Each reply of 13015 asks for the next one at once, so the queue never gets shorter.
    nettest::Recorder chain({13015});
    chain.onEach = [](const protodata::CommandResponse&) { nettest::queue(13015, "", "next"); };
    nettest::queue(13015, "ws://game.test:9100", "task");
    advance(0.1);
    engine::FakeWebSocket* socket = engine::FakeWebSocketHub::last();
    ASSERT_NE(socket, nullptr);
    socket->raiseError(engine::WebSocket::ErrorCode::UNKNOWN);
    advance(0.1);
    ASSERT_EQ(scene->getRetryCount(), 1);
    socket = engine::FakeWebSocketHub::last();
    socket->receiveBinary(nettest::reply(13015));
    advance(0.1);
    EXPECT_EQ(Connection::getInstance()->getQueueSize(), 1u);
    EXPECT_EQ(scene->getRetryCount(), 0);
}

TEST_F(GameSceneTest, ReloginAfterAServerRefusalLeavesNoRequestOnHold) {
    engine::FakeWebSocketHub::install();
    nettest::queue(13015, "ws://game.test:9100", "task");
    advance(0.1);
    engine::FakeWebSocket* socket = engine::FakeWebSocketHub::last();
    ASSERT_NE(socket, nullptr);
    socket->receiveBinary(nettest::reply(13015, 100));
    advance(0.3);
    ASSERT_NE(alert(), nullptr);
    tapNode(button(alert(), PopEvent_OK)->getButtonSpriteBg());
    advance(0.1);
    ASSERT_EQ(runningLayer(), "choose server scene");

    // The server choice's next request goes out; the refused one of the old session is gone.
    const size_t sentBefore = socket->sentFrames().size();
    nettest::queue(13003, "ws://game.test:9100", "login");
    advance(0.1);
    EXPECT_FALSE(Connection::getInstance()->isOnHold());
    ASSERT_EQ(socket->sentFrames().size(), sentBefore + 1);
    EXPECT_EQ(nettest::decode(socket->sentFrames().back()).cmdid(), 13003);
}

TEST_F(GameSceneTest, GatewayLoginErrorsNeverAlertAndRetryWithABackOff) {
    HandlerGame* handler = HandlerGame::getInstance();
    ClientInfoDB::getInstance()->setgwurl("gw.test:9000");
    handler->setLoginGWIps({});
    for (int type : {100, Connection::kErrorClosed, 7}) {
        error(type, HandlerGame::kLoginGWCmdId);
        EXPECT_EQ(alert(), nullptr) << type;
    }
    EXPECT_EQ(handler->getLoginGWRequestCount(), 0) << "no attempt at once";
    EXPECT_TRUE(handler->isLoginGWRetryPending());
    advance(1.05);
    EXPECT_EQ(handler->getLoginGWRequestCount(), 1) << "errors while one attempt waits make one attempt";
    EXPECT_TRUE(handler->getIsLoginGW());

    // In the gateway phase any error goes the same way, each attempt waiting longer.
    error(Connection::kErrorTimeOut);
    EXPECT_EQ(alert(), nullptr);
    advance(1.05);
    EXPECT_EQ(handler->getLoginGWRequestCount(), 1);
    advance(1.0);
    EXPECT_EQ(handler->getLoginGWRequestCount(), 2);

    // A handled reply ends the phase and the back-off.
    handler->setIsLoginGW(false);
    EXPECT_FLOAT_EQ(handler->getLoginGWBackOff(), 1.0f);
}

// With two scenes alive (one replacing the other) each error is answered once: the first scene answers, the
// other finds the connection off hold.
TEST_F(GameSceneTest, AnErrorReachingTwoLiveScenesIsAnsweredOnce) {
    // Home scenes only: after the gateway login the login scene goes on to its downloads, whose failure
    // would alert here at a time set by the network.
    scene = enter(HomeScene::create());
    advance(0.1);
    engine::RefPtr<HomeScene> second(HomeScene::create());
    ASSERT_EQ(HandlerGame::getInstance()->getSysListenerCount(), 2u);
    Connection* connection = Connection::getInstance();

    // A refused gateway login: one drop, one paced new attempt, and the request behind it goes out.
    HandlerGame* handler = HandlerGame::getInstance();
    ClientInfoDB::getInstance()->setgwurl("gw.test:9000");
    handler->setLoginGWIps({"10.0.0.1"});
    handler->requestLoginGW();
    nettest::queue(HandlerGame::kNotifyGWCmdId, "", "behind");
    advance(0.1);
    ASSERT_EQ(framesSent(HandlerGame::kLoginGWCmdId), 1);
    engine::FakeWebSocketHub::last()->receiveBinary(nettest::reply(HandlerGame::kLoginGWCmdId, 200));
    advance(0.1);
    EXPECT_EQ(framesSent(HandlerGame::kNotifyGWCmdId), 1) << "the request behind the refused one is sent";
    EXPECT_EQ(connection->getQueueSize(), 1u);
    EXPECT_TRUE(handler->isLoginGWRetryPending());
    engine::FakeWebSocketHub::last()->receiveBinary(nettest::reply(HandlerGame::kNotifyGWCmdId));
    advance(1.1);
    EXPECT_EQ(handler->getLoginGWRequestCount(), 2);
    EXPECT_EQ(handler->getGatewayUrl(), "ws://gw.test:9000") << "the next address, once";

    // A time-out: one resend, by the first scene.
    engine::FakeWebSocketHub::last()->receiveBinary(nettest::reply(HandlerGame::kLoginGWCmdId));
    nettest::queue(13015, "", "task");
    advance(0.1);
    ASSERT_EQ(framesSent(13015), 1);
    advance(10.1);
    EXPECT_EQ(scene->getRetryCount() + second->getRetryCount(), 1);
    EXPECT_FALSE(connection->isOnHold());
    advance(0.2);
    EXPECT_EQ(framesSent(13015), 2);
    EXPECT_EQ(alert(), nullptr);
}

// A server error and then the good reply to the same request: the request was applied, so its alert closes by
// itself, without its callback, and the player stays on the scene; no network alert follows.
TEST_F(GameSceneTest, AnErrorAlertClosesWhenTheServerAnswersTheRequestAfterAll) {
    scene = enter(HomeScene::create());
    error(300);
    Connection* connection = Connection::getInstance();
    ASSERT_NE(alert(), nullptr);
    ASSERT_TRUE(connection->isOnHold());
    engine::FakeWebSocketHub::last()->receiveBinary(nettest::reply(connection->getQueuedCommandIds().front()));
    advance(0.5);
    EXPECT_FALSE(connection->isOnHold());
    EXPECT_EQ(connection->getQueueSize(), 0u);
    EXPECT_EQ(alert(), nullptr);
    EXPECT_FALSE(scene->getIsAlertShown());
    EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), scene->getScene()) << "no start over";
    advance(1.0);
    EXPECT_EQ(alert(), nullptr) << "no network alert after";
}

TEST_F(GameSceneTest, AlertCallbacksLeadWhereTheySay) {
    struct Case {
        bool startUp;
        int type;
        int tag;
        const char* goesTo;
    } cases[] = {
        {true, 100, PopEvent_OK, "choose server scene"},
        {true, 7, PopEvent_Cancel, "login scene"},
        {true, 7, PopEvent_OK, "login scene"},
        {false, 7, PopEvent_OK, "login scene"},
        {false, 200, PopEvent_OK, "choose server scene"},
    };
    for (const Case& c : cases) {
        if (c.startUp)
            scene = enter(LoginScene::create());
        else
            scene = enter(HomeScene::create());
        HandlerGame::getInstance()->setisLoginUrl(false);
        error(c.type);
        advance(0.3);
        BaseButton* b = button(alert(), c.tag);
        ASSERT_NE(b, nullptr);
        tapNode(b->getButtonSpriteBg());
        EXPECT_FALSE(scene->getIsAlertShown());
        advance(0.1);
        if (c.startUp && c.type == 7 && c.tag == PopEvent_OK) {
            // A start-up scene resends and stays.
            EXPECT_EQ(engine::Director::getInstance()->getRunningScene(), scene->getScene());
        } else {
            EXPECT_EQ(runningLayer(), c.goesTo) << c.type << " " << c.tag;
        }
        if (c.tag == PopEvent_Cancel) {
            EXPECT_TRUE(HandlerGame::getInstance()->getisLoginUrl());
        }
    }
}

// The alert of a hold leaves with the scene that showed it: the scene entering next offers the network alert
// once, and its answer lifts the hold. A hold that no scene heard is offered the same way.
TEST_F(GameSceneTest, ASceneEnteringDuringAHoldOffersTheNetworkAlert) {
    struct Case {
        const char* name;
        bool heard; // an alert showed on the scene that left
        int tag;
    } cases[] = {
        {"alert left with its scene, cancel", true, PopEvent_Cancel},
        {"alert left with its scene, OK", true, PopEvent_OK},
        {"no scene heard the error", false, PopEvent_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene = enter(HomeScene::create());
        advance(0.1);
        HandlerGame* handler = HandlerGame::getInstance();
        if (!c.heard)
            handler->releaseSysListener(scene);
        error(7);
        ASSERT_TRUE(Connection::getInstance()->isOnHold());
        EXPECT_EQ(alert() != nullptr, c.heard);
        if (!c.heard)
            handler->registerSysListener(scene);

        scene = enter(HomeScene::create());
        advance(1.0);
        const std::vector<AlertPop*> offered = engine::testing::findAll<AlertPop>(scene);
        ASSERT_EQ(offered.size(), 1u);
        EXPECT_EQ(offered[0]->getTitleLabel()->getString(), TextDB::getInstance()->getStringById(31));
        EXPECT_EQ(offered[0]->getContentLabel()->getString(), TextDB::getInstance()->getStringById(32));
        EXPECT_EQ(visibleButtons(offered[0]), 2);
        EXPECT_TRUE(scene->getIsAlertShown());
        tapNode(button(offered[0], c.tag)->getButtonSpriteBg());
        advance(0.1);
        EXPECT_FALSE(Connection::getInstance()->isOnHold());
        EXPECT_EQ(Connection::getInstance()->getQueueSize(), 0u);
        EXPECT_EQ(runningLayer(), "login scene");
    }
}

TEST_F(GameSceneTest, LoadingIndicationExpiresAfterThirtySeconds) {
    scene->showLoading();
    advance(0.1);
    EXPECT_TRUE(scene->getNetLoadLayer()->isVisible());
    advance(29.8);
    EXPECT_TRUE(scene->getNetLoadLayer()->isVisible());
    advance(0.2);
    EXPECT_FALSE(scene->getNetLoadLayer()->isVisible());
    scene->showLoading();
    advance(0.1);
    scene->closeLoading();
    advance(0.1);
    EXPECT_FALSE(scene->getNetLoadLayer()->isVisible());
}

TEST_F(GameSceneTest, WaitLayerTakesEveryTouchWhileShown) {
    NetLoadLayer* wait = scene->getNetLoadLayer();
    EXPECT_EQ(wait->getLocalZOrder(), 1002);
    advance(0.1);
    EXPECT_FALSE(tap({100, 100}).claimedBy(wait));
    scene->showLoading();
    advance(0.1);
    EXPECT_TRUE(tap({100, 100}).swallowedBy(wait));
}

TEST_F(GameSceneTest, SpinnerTurnsEveryTenthOfASecondEvenHidden) {
    NetLoadLayer* wait = scene->getNetLoadLayer();
    ASSERT_NE(wait->getLoadingSprite(), nullptr);
    for (int i = 0; i < 3; ++i)
        tick(0.1f);
    EXPECT_FALSE(wait->isVisible());
    EXPECT_FLOAT_EQ(wait->getLoadingSprite()->getRotation(), 90.0f);
}

TEST_F(GameSceneTest, FirstGameDuringTheFirstTaskEntersWithPointerTypeZero) {
    UserDB::getInstance()->getUserData(0)->setcur_main_task_id(1);
    UserDB::getInstance()->setCurLocation(131);
    ManagerUserDataDes::getInstance()->alterUserDataDes(DesData_PointerType, "6");
    scene->gotoFirstGame();
    ChangeLocationIds* record = GameManager::getInstance()->getrecordChangeLocation();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->changeType, 0);
    EXPECT_EQ(record->toLocationId, 131);
    EXPECT_EQ(record->pointerType, 0);

    // Past the first task the recorded type is used (the entry above recorded 0).
    UserDB::getInstance()->getUserData(0)->setcur_main_task_id(2);
    ManagerUserDataDes::getInstance()->alterUserDataDes(DesData_PointerType, "6");
    scene->gotoFirstGame();
    EXPECT_EQ(GameManager::getInstance()->getrecordChangeLocation()->pointerType, 6);
}

TEST_F(GameSceneTest, TextBubbleLivesAboutOneSecond) {
    scene->showDialog("saved");
    engine::Label* label = engine::testing::findLabel("saved", scene);
    ASSERT_NE(label, nullptr);
    engine::Node* holder = label->getParent();
    EXPECT_EQ(holder->getLocalZOrder(), 10000);
    advance(0.5);
    EXPECT_EQ(holder->getDisplayedOpacity(), 255);
    advance(0.7);
    EXPECT_EQ(engine::testing::findLabel("saved", scene), nullptr);
}

} // namespace
