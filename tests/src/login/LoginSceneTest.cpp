// The start-up scene up to the resource update: the gateway lookup against the loopback server (answers early,
// late, failing, empty), one login chain and one gateway reply per scene, the version check, the text database
// copy, the loading screen, and the preload's end.

#include "src/login/LoginScene.h"

#include <string>
#include <vector>

#include "engine/gfx/PngFixture.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/TextureCache.h"
#include "engine/jni/JavaRegistry.h"
#include "engine/net/HttpClient.h"
#include "engine/testing/TextReaders.h"
#include "engine/text/Label.h"
#include "engine/ui/ProgressTimer.h"
#include "platform/channel/ChannelSdk.h"
#include "platform/java/JavaClasses.h"
#include "platform/java/JavaSide.h"
#include "src/login/ChooseServerScene.h"
#include "src/ui/AlertPop.h"
#include "src/ui/BaseButton.h"
#include "tests/src/login/LoginFlowFixture.h"

namespace {

using Ips = std::vector<std::string>;

// Tests the start-up scene step by step: a test opens a scene with startScene() and feeds it one
// event by hand, such as a lookup reply, a gateway reply through answerGateway() or a preload
// report through onProgress(). Time passes through advance(), so the fallback and the animations
// run on the test's clock, while pumpUntil() waits for the loopback server's replies. Results are
// read from the scene, from counters and from the log. The counters keep running when a table test
// opens its next scene, so such tests compare with a value taken beforehand.
class LoginSceneTest : public logintest::LoginFlowFixture {
protected:
    // The lookup answers `body` once released (held) or at once.
    void routeLookup(const std::string& body, bool held) {
        loopback::HttpRoute route;
        route.body = body;
        route.held = held;
        http->route("/d", route);
    }
    std::vector<AlertPop*> alerts(engine::Node* root) const { return engine::testing::findAll<AlertPop>(root); }
    // Counts a log line rather than looking at the running scene, so a second opening shows even
    // when it replaces the first. The count covers the whole test, not one scene.
    int serverChoicesOpened() { return static_cast<int>(log().count("goto choose server scene")); }
    // Taps the alert's button of that event.
    void tapButton(AlertPop* alert, _PopEventType event) {
        advance(0.3); // the entrance
        for (BaseButton* button : engine::testing::findAll<BaseButton>(alert)) {
            // A button's tag is the event it raises. Hidden buttons are skipped, so asking for an
            // event whose button the alert hides taps nothing.
            if (button->getTag() == event && button->isVisible())
                tapNode(button->getButtonSpriteBg());
        }
    }
};

// --- lookup ---

TEST_F(LoginSceneTest, LookupEntriesTable) {
    struct Case {
        const char* why;
        std::string body;
        Ips ips;
    } cases[] = {
        {"entries at \";\", a time-to-live cut off", "10.0.0.1;gw2.example,60", {"10.0.0.1", "gw2.example"}},
        {"empty entries dropped", "10.0.0.1,60;;gw2.example", {"10.0.0.1", "gw2.example"}},
        {"nothing", "", {}},
        {"blanks around an entry", " 10.0.0.2 ,60\n", {"10.0.0.2"}},
        {"an IPv6 literal is bracketed for the URL", "::1,60", {"[::1]"}},
        {"a path, a blank, a port and a scheme are no address", "evil.test/x;a b;1.2.3.4:80;ws://x", {}},
        {"labels may not start with '-' or be empty", "-bad.example;a..b;ok-host", {"ok-host"}},
        {"a name too long for a host", std::string(300, 'a'), {}},
        {"a lone time-to-live", ",60", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(LoginScene::parseGatewayIps(c.body), c.ips);
    }
}

// A failed or empty lookup leaves the gateway host alone, and the gateway login goes out with the reply.
TEST_F(LoginSceneTest, FailedOrEmptyLookupLogsInAtOnce) {
    struct Case {
        const char* why;
        loopback::HttpRoute route;
    } cases[] = {
        {"404",
         [] {
             loopback::HttpRoute r;
             r.status = 404;
             // The error reply carries a body that would parse as an address, so an empty address
             // list proves that the status was checked and not just the body.
             r.body = "10.0.0.9";
             return r;
         }()},
        {"empty body", loopback::HttpRoute()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        http->route("/d", c.route);
        LoginScene* login = startScene();
        // Login counts add up over the cases, so each case expects exactly one more than it
        // started with.
        const int before = gatewayLogins();
        login->requestLoginGW();
        ASSERT_TRUE(pumpUntil([&] { return gatewayLogins() == before + 1; }));
        EXPECT_EQ(login->getGatewayIps(), Ips{});
        EXPECT_FALSE(login->getWaitingForGatewayIps());
    }
}

// Holding the reply lets the test pick its moment: 2 s pass with no login, then the release brings
// one. The further 10 s take the scene to 12 s, past the time at which the next test sees the
// fallback fire, so a fallback still pending would show as a second login.
TEST_F(LoginSceneTest, ReplyBeforeTheFallbackCancelsIt) {
    routeLookup("10.0.0.1,60", true);
    LoginScene* login = startScene();
    login->requestLoginGW();
    advance(2.0);
    EXPECT_EQ(gatewayLogins(), 0);
    http->release("/d");
    ASSERT_TRUE(pumpUntil([&] { return gatewayLogins() == 1; }));
    EXPECT_EQ(login->getGatewayIps(), Ips{"10.0.0.1"});
    // The looked-up address goes first and takes over the configured port 9000; the configured
    // host stays in the list behind it.
    EXPECT_EQ(handler->getLoginGWIps(), (Ips{"ws://10.0.0.1:9000", "ws://gw.test:9000"}));
    advance(10.0);
    EXPECT_EQ(gatewayLogins(), 1) << "the fallback was cancelled";
    // The name looked up is the gateway host without its port.
    EXPECT_EQ(http->requests().at(0).target, "/d?dn=gw.test&ttl=1");
}

// Brackets the fallback's time: nothing is sent at 7.9 s and one login is out at 9 s. The late
// reply then holds a usable address, yet it changes neither the scene's list nor the addresses the
// login went out with.
TEST_F(LoginSceneTest, ReplyAfterTheFallbackIsIgnored) {
    routeLookup("10.0.0.1,60", true);
    LoginScene* login = startScene();
    login->requestLoginGW();
    advance(7.9);
    EXPECT_EQ(gatewayLogins(), 0);
    advance(1.1); // 9 s
    EXPECT_EQ(gatewayLogins(), 1);
    http->release("/d");
    // Waits until the late reply has really been delivered and then runs what it queued; without
    // both steps the checks below could pass simply because the reply had not arrived yet.
    ASSERT_TRUE(pumpUntil([] { return engine::HttpClient::getInstance()->pendingCount() == 0; }));
    drainQueue();
    EXPECT_EQ(gatewayLogins(), 1);
    EXPECT_EQ(login->getGatewayIps(), Ips{});
    EXPECT_EQ(handler->getLoginGWIps(), Ips{"ws://gw.test:9000"});
}

// The channel SDK answering twice, from its own thread: one lookup, one gateway login.
TEST_F(LoginSceneTest, SecondChannelSuccessStartsNoSecondLogin) {
    platform::JavaSide::install();
    // The gateway address has to be in place before the channel answers, because the login chain
    // starts from that answer.
    platform::JavaSide::answer(platform::kAppActivity, "getGw_url", engine::JavaValue("gw.test:9000"));
    routeLookup("10.0.0.1", false);
    LoginScene* login = startScene();
    SFNativeOnlineUser user;
    user.productCode = "P1";
    user.token = "tok";
    runOnForeignThread([&user] {
        platform::ChannelSdk::answerLoginSuccess(user);
        platform::ChannelSdk::answerLoginSuccess(user);
    });
    // The answers were given on another thread, so the queue is drained on the test's thread
    // before the scene's state is read.
    drainQueue();
    EXPECT_TRUE(login->getLoginChainStarted());
    ASSERT_TRUE(pumpUntil([&] { return gatewayLogins() == 1; }));
    advance(8.5);
    login->requestLoginGW(); // and once more, past the fallback's time
    advance(1.0);
    EXPECT_EQ(gatewayLogins(), 1);
    EXPECT_EQ(http->requestCount(), 1u);
    EXPECT_TRUE(log().contains("its gateway login is under way, ignored"));
}

// --- gateway reply ---

TEST_F(LoginSceneTest, VersionCheckTable) {
    // The client's version, shown as 1.0203, is 10203. A server version equal to it or below it
    // (10150) raises no alert, 10250 offers an update that can be declined, and 10300 leaves OK as
    // the one visible button. OK opens the browser in both alerts, but only the optional one
    // closes on it.
    struct Case {
        int server;
        int buttons; // visible buttons of the update alert; 0: no alert, the update runs
        bool stays;  // the alert stays after OK
    } cases[] = {{10203, 0, false}, {10150, 0, false}, {10250, 2, false}, {10300, 1, true}};
    platform::JavaSide::install();
    // The replies below carry the same 3; with the two equal, getResourcesReady() is true straight
    // after a reply that raises no alert.
    installDatabase(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server);
        LoginScene* login = startScene();
        answerGateway(gatewayReply(c.server, 3, "", 1));
        std::vector<AlertPop*> shown = alerts(login);
        if (c.buttons == 0) {
            EXPECT_TRUE(shown.empty());
            EXPECT_TRUE(login->getResourcesReady());
            continue;
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_TRUE(engine::testing::findLabel("T151", shown[0]));
        int visible = 0;
        for (BaseButton* b : engine::testing::findAll<BaseButton>(shown[0]))
            visible += b->isVisible() ? 1 : 0;
        EXPECT_EQ(visible, c.buttons);
        // Earlier calls are cleared so that the one openWebBrowse call counted below belongs to
        // this tap.
        engine::JavaRegistry::instance().clearCalls();
        tapButton(shown[0], PopEvent_OK);
        // Gives a closing alert time to leave the scene before the remaining alerts are counted.
        advance(0.5);
        EXPECT_EQ(engine::JavaRegistry::instance().callsTo("openWebBrowse").size(), 1u);
        EXPECT_EQ(alerts(login).size(), c.stays ? 1u : 0u);
        EXPECT_FALSE(login->getResourcesReady()) << "an update never goes on by OK";
    }
}

// Declining is the way past an optional update: Cancel on the 10250 alert continues to the
// resource step, which OK does not.
TEST_F(LoginSceneTest, OptionalUpdateCancelGoesOn) {
    installDatabase(3);
    LoginScene* login = startScene();
    answerGateway(gatewayReply(10250, 3, "", 1));
    ASSERT_EQ(alerts(login).size(), 1u);
    tapButton(alerts(login)[0], PopEvent_Cancel);
    EXPECT_TRUE(login->getResourcesReady());
}

// A second gateway reply (a retried login answered twice) runs nothing twice.
TEST_F(LoginSceneTest, GatewayReplyIsHandledOncePerScene) {
    // Version 10300 is used because it raises an alert: a second reply that was handled would put
    // a second alert on the scene.
    LoginScene* login = startScene();
    answerGateway(gatewayReply(10300, 3, "", 1));
    answerGateway(gatewayReply(10300, 3, "", 1));
    EXPECT_EQ(alerts(login).size(), 1u);
    EXPECT_TRUE(log().contains("another gateway reply on this login scene, ignored"));
}

// --- start-up ---

TEST_F(LoginSceneTest, TextDatabaseIsCopiedFromThePackageOnceItLands) {
    // No packaged file: the copy fails and is due again.
    startScene();
    // The version is stored once the copy has succeeded, so a value of 0 after a failed copy makes
    // the next start try again.
    EXPECT_EQ(settings()->getInt(LoginScene::kClientVersionKey, 0), 0);

    // The packaged file wins over the older copy the search order finds first.
    logintest::writeDatabase(resPath() + "textDB.db3", "packaged");
    engine::FileUtils::getInstance()->setSearchPaths({writablePath(), resPath()});
    startScene();
    EXPECT_TRUE(testing_support::readFile(writablePath() + "textDB.db3") ==
                testing_support::readFile(resPath() + "textDB.db3"));
    EXPECT_EQ(settings()->getInt(LoginScene::kClientVersionKey, 0), LoginScene::kClientVersion);

    // Next start: no copy.
    logintest::writeDatabase(resPath() + "textDB.db3", "newer package");
    // The stored version already equals kClientVersion, so the changed package file is left alone:
    // the version decides whether to copy, not the file's content. A changed text database
    // therefore reaches an existing installation together with a new client version.
    startScene();
    EXPECT_FALSE(testing_support::readFile(writablePath() + "textDB.db3") ==
                 testing_support::readFile(resPath() + "textDB.db3"));
}

// All three dots show at first. Each second then moves the count on through 1, 2, 3 and 0, so the
// first tick goes from three dots to one and the fourth hides them all.
TEST_F(LoginSceneTest, LoadingScreenVersionAndDots) {
    LoginScene* login = startScene();
    EXPECT_EQ(login->getVersionLabel()->getString(), "version:1.0203");
    EXPECT_EQ(login->getTipLabel()->getString(), "tip");
    auto shown = [login] {
        int n = 0;
        for (engine::Sprite* dot : login->getLoadingScreen().loadingDots)
            n += dot->isVisible() ? 1 : 0;
        return n;
    };
    // The braces make a list of one element, the first count; parentheses would make that many
    // zeros.
    std::vector<int> seen{shown()};
    for (int i = 0; i < 5; ++i) {
        advance(1.0);
        seen.push_back(shown());
    }
    EXPECT_EQ(seen, (std::vector<int>{3, 1, 2, 3, 0, 1}));
}

// --- preload ---

TEST_F(LoginSceneTest, PreloadEndsOnceAtItsTotal) {
    // The bar shows current over total, so 4 of 5 is 80. A report past the total is held at 100,
    // and 0 of 0, which has no quotient, counts as done. The server choice opens at the first
    // report that reaches the total; later ones on the same scene open nothing.
    struct Case {
        const char* why;
        std::vector<std::pair<float, float>> reports;
        float bar;
        int opened;
    } cases[] = {
        {"4 of 5 only fills the bar", {{4, 5}}, 80, 0},
        {"5 of 5 moves on", {{4, 5}, {5, 5}}, 100, 1},
        {"a repeated final report moves on once", {{5, 5}, {5, 5}}, 100, 1},
        {"past the total counts as done", {{5.01f, 5}}, 100, 1},
        {"an empty batch moves on", {{0, 0}}, 100, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        LoginScene* login = startScene();
        const int before = serverChoicesOpened();
        for (const auto& report : c.reports)
            login->onProgress(report.first, report.second);
        EXPECT_NEAR(login->getProgressBar()->getPercentage(), c.bar, 0.01);
        EXPECT_EQ(serverChoicesOpened() - before, c.opened);
    }
}

// The real batch, one image of which does not load: the server choice opens all the same, once.
TEST_F(LoginSceneTest, PreloadWithAFailedImageReachesTheServerChoice) {
    // Gives the batch small real images under the sheets' names, so that the one failure below is
    // the one the test asks for.
    for (const char* sheet :
         {"ui/game_ui", "clothes/clothes_ico", "animation/animation", "car_ani/car_scene", "clothes/b_clothes_ico"})
        engine::PngFixture::writeSolid(resPath() + sheet + ".png", 4, 4, 0xff0000ffu);
    engine::TextureCache::getInstance()->failPath("car_ani/car_scene.png");
    LoginScene* login = startScene();
    // Enters the scene's flow behind the gateway reply, so no server is needed to reach the
    // preload.
    login->nextStep();
    EXPECT_TRUE(login->getResourcesReady());
    ASSERT_TRUE(advanceUntil([this] { return engine::testing::findFirst<ChooseServerScene>(runningScene()); }, 8.0));
    // Keeps time running after the scene has changed, so that a second opening would have happened
    // before the count is checked.
    advance(2.0);
    EXPECT_EQ(serverChoicesOpened(), 1);
    EXPECT_TRUE(log().contains("login init login type==========33"));
}

} // namespace
