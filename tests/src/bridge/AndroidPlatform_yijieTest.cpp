// The channel adapter over the channel library substitute: login, log-out, payment, role data and
// exit, with the library answering from the engine thread and from another thread.
#include "src/bridge/AndroidPlatform_yijie.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/EngineQueue.h"
#include "engine/base/Log.h"
#include "engine/jni/JavaRegistry.h"
#include "engine/scene/Director.h"
#include "engine/store/KeyValueStore.h"
#include "engine/testing/EngineTest.h"
#include "platform/channel/ChannelSdk.h"
#include "platform/java/JavaClasses.h"
#include "platform/java/JavaSide.h"
#include "src/app/GameManager.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/login/LoginScene.h"
#include "src/net/HandlerGame.h"
#include "src/shop/NewClothesScene.h"
#include "src/store/UserDB.h"
#include "src/ui/GameScene.h"
#include "tests/src/bridge/PlatformTest.h"

namespace {

using engine::JavaValue;
using platform::ChannelCall;
using platform::ChannelSdk;

// Drives the channel adapter against a substitute library that records the calls it receives and
// lets a test answer in the library's place. A typical test calls the adapter or runs a login
// scene, sends an answer, often from another thread, and then calls tick, because the adapter's
// reactions wait in the engine queue for the next frame. Checks before the tick show that nothing
// changed too early, and checks after it show the result. The user built here has a space, an @
// and a slash in its texts, so raw and URL-encoded values can be told apart.
SFNativeOnlineUser channelUser() {
    SFNativeOnlineUser user;
    user.channelId = "ch 7";
    user.userId = "user@1";
    user.token = "s3cr3t/tok en";
    user.productCode = "P100";
    return user;
}

class AndroidPlatform_yijieTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        // Stand ready before a login, because a login success reads both the gateway address and
        // this flag from the Java side.
        platform::JavaSide::answer(platform::kAppActivity, "getGw_url", JavaValue("gw.test:8080"));
        platform::JavaSide::answer(platform::kAppActivity, "getReveiwing", JavaValue("1"));
        // The helper comes back through its general interface. The cast gives access to the
        // adapter's own methods and fails the set-up if another platform class is active.
        adapter = dynamic_cast<AndroidPlatform_yijie*>(ThirdInterHelper::getInstance());
        ASSERT_NE(adapter, nullptr);
    }

    // Runs the start-up login scene, which starts a channel login.
    LoginScene* runLoginScene() {
        runScene(LoginScene::createScene());
        LoginScene* login = AndroidPlatform_yijie::currentLoginScene();
        // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and so cannot
        // stand in a function that returns one.
        EXPECT_NE(login, nullptr);
        return login;
    }

    // Runs the wardrobe, a scene other than the login scene.
    void runOtherScene() {
        NewClothesScene* wardrobe = NewClothesScene::createGameScene();
        ASSERT_NE(wardrobe, nullptr);
        runScene(wardrobe->getScene());
    }

    // The first argument of a login call is its mode, "login" or "logout". Both requests reach the
    // library as the same operation, so the mode is what tells them apart.
    std::vector<std::string> loginModes() const {
        std::vector<std::string> modes;
        for (const ChannelCall& call : ChannelSdk::callsTo("login")) {
            modes.push_back(call.args.at(0));
        }
        return modes;
    }

    // A running count, so the tests compare it with a value taken beforehand.
    int gatewayLogins() const { return HandlerGame::getInstance()->getLoginGWRequestCount(); }

    AndroidPlatform_yijie* adapter = nullptr;
};

// ---- text helpers ------------------------------------------------------------------------------

TEST_F(AndroidPlatform_yijieTest, UrlencodeTable) {
    // A space becomes '+', letters, digits and -._~ stay, and other bytes become % with two
    // upper-case hex digits. The work is done byte by byte: the lone byte E9 gives %E9 and one
    // Chinese character gives three groups. The text with the zero byte needs its explicit length
    // 2, since a plain literal would end at the zero.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"a b&c", "a+b%26c"}, {"AZaz09-._~", "AZaz09-._~"},         {"\xE9", "%E9"}, {"a/b=c?", "a%2Fb%3Dc%3F"},
        {"魅", "%E9%AD%85"},  {std::string("\0\x7F", 2), "%00%7F"}, {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AndroidPlatform_yijie::urlencode(c.in), c.out) << c.in;
    }
}

TEST_F(AndroidPlatform_yijieTest, FloatToString) {
    EXPECT_EQ(adapter->floatToString(6.5f), "6.50");
    // Rounded to two decimals, not cut off: 0.999 gives 1.00 and not 0.99.
    EXPECT_EQ(adapter->floatToString(0.999f), "1.00");
}

// ---- payment -----------------------------------------------------------------------------------

TEST_F(AndroidPlatform_yijieTest, PaymentUnitPriceItemAndCallbackInfo) {
    struct Case {
        double price;
        // The price in hundredths, as whole-number text. It has to be rounded: 19.99 * 100 in
        // double is slightly below 1999, and cutting it off would give 1998.
        const char* unitPrice;
    } cases[] = {{6.0, "600"}, {6.5, "650"}, {0.99, "99"}, {648.0, "64800"}, {19.99, "1999"}};
    ClientInfoDB::getInstance()->setserverIdBefore(3);
    for (const Case& c : cases) {
        // Leaves only this case's two calls in the record.
        ChannelSdk::clearCalls();
        adapter->exchangeGoods(c.price, "X9", "gems", 60, 0);
        auto calls = ChannelSdk::calls();
        ASSERT_EQ(calls.size(), 2u);
        // The callback has to be registered before the payment starts, or an answer would find no
        // receiver.
        EXPECT_EQ(calls[0].op, "setPayResultCallback");
        EXPECT_NE(calls[0].callback, nullptr);
        EXPECT_EQ(calls[1].op, "pay");
        // The item text is built from the amount 60 and not from the name "gems". The callback
        // info joins the order "X9", server id 3 and the last argument 0 with colons.
        EXPECT_EQ(calls[1].args, (std::vector<std::string>{c.unitPrice, "60魅力值", "1", "X9:3:0",
                                                           "http://pay.grove.example/bmoor/callback/1sdk/index.php"}))
            << c.price;
    }
}

TEST_F(AndroidPlatform_yijieTest, PaymentNotificationHostIsASetting) {
    // Replaces only host and port of the notification address; the path stays the same.
    engine::KeyValueStore::getInstance()->setString(AndroidPlatform_yijie::kPayNotifyHostKey, "pay.test:8081");
    adapter->exchangeGoods(6.0, "A1B2", "gems", 60, 5);
    auto pay = ChannelSdk::callsTo("pay");
    ASSERT_EQ(pay.size(), 1u);
    // No server id was set in this test, so the middle part is 0.
    EXPECT_EQ(pay[0].args.at(3), "A1B2:0:5");
    EXPECT_EQ(pay[0].args.at(4), "http://pay.test:8081/bmoor/callback/1sdk/index.php");
}

// A failure from the library's thread closes the loading indication on the next frame.
TEST_F(AndroidPlatform_yijieTest, PaymentFailureClosesLoadingOnTheEngineThread) {
    LoginScene* scene = runLoginScene();
    scene->showLoading();
    adapter->exchangeGoods(6.0, "X9", "gems", 60, 0);
    runOnForeignThread([] { ChannelSdk::answerPayFailed("cancelled"); });
    // The answer has only been queued, so the indication is still showing. Closing it straight
    // from the library's thread would touch the scene outside the engine thread.
    EXPECT_EQ(scene->getLoadingFlag(), 1);
    tick();
    EXPECT_EQ(scene->getLoadingFlag(), 0);
    EXPECT_TRUE(log().contains("----支付失败---cancelled"));
}

// The queued failure has to cope with there being no running scene whose loading indication it
// could close.
TEST_F(AndroidPlatform_yijieTest, PaymentFailureWithoutASceneOnlyLogs) {
    adapter->exchangeGoods(6.0, "X9", "gems", 60, 0);
    runOnForeignThread([] { ChannelSdk::answerPayFailed("declined"); });
    tick();
    EXPECT_TRUE(log().contains("----支付失败---declined"));
}

TEST_F(AndroidPlatform_yijieTest, PaymentSuccessAndOrderNumberOnlyLog) {
    engine::ScopedLogLevel debugLines(engine::LogLevel::Debug); // the order number's trace line is a Debug line
    LoginScene* scene = runLoginScene();
    scene->showLoading();
    adapter->exchangeGoods(6.0, "X9", "gems", 60, 0);
    ChannelSdk::answerOrderNo("ORD-1");
    ChannelSdk::answerPaySuccess("ok");
    tick();
    // Unlike a failure, a success leaves the loading indication open.
    EXPECT_EQ(scene->getLoadingFlag(), 1);
    EXPECT_TRUE(log().contains("----订单号---ORD-1"));
    EXPECT_TRUE(log().contains("----支付成功---ok"));
}

// ---- role data and exit ------------------------------------------------------------------------

TEST_F(AndroidPlatform_yijieTest, RoleDataAsTexts) {
    UserData* user = UserDB::getInstance()->getUserData(0);
    user->setRoleId(10025);
    user->setlevel(7);
    user->setname("Ann");
    ClientInfoDB::getInstance()->setserverIdBefore(3);
    ClientInfoDB::getInstance()->setserverNameBefore("S3");
    adapter->submitRoleData();
    auto calls = ChannelSdk::callsTo("setRoleData");
    ASSERT_EQ(calls.size(), 1u);
    // Numbers are passed as text. The fourth value joins server id and role id, "3-10025", and the
    // server name follows on its own.
    EXPECT_EQ(calls[0].args, (std::vector<std::string>{"10025", "Ann", "7", "3-10025", "S3"}));
}

TEST_F(AndroidPlatform_yijieTest, ExitPaths) {
    runLoginScene();
    adapter->exit();
    auto calls = ChannelSdk::calls();
    ASSERT_GE(calls.size(), 2u);
    // Counted from the end, because the login scene has already made its own calls. The exit
    // callback goes in before the exit request.
    EXPECT_EQ(calls[calls.size() - 2].op, "setExitCallback");
    EXPECT_EQ(calls.back().op, "exit");

    // False means that the player stays, so even the next frame must not end the game.
    runOnForeignThread([] { ChannelSdk::answerSdkExit(false); });
    tick();
    EXPECT_FALSE(directorEnded());
    runOnForeignThread([] { ChannelSdk::answerSdkExit(true); });
    EXPECT_FALSE(directorEnded()); // not from the library's thread
    tick();
    EXPECT_TRUE(directorEnded());
}

TEST_F(AndroidPlatform_yijieTest, NoExiterEndsTheGame) {
    adapter->exit();
    // The library has no exit dialogue of its own here, so the adapter ends the game itself, on
    // the next frame.
    ChannelSdk::answerNoExiter();
    tick();
    EXPECT_TRUE(directorEnded());
    EXPECT_TRUE(log().contains("-------Cancel login"));
}

// ---- login -------------------------------------------------------------------------------------

TEST_F(AndroidPlatform_yijieTest, EachLoginRegistersANewCallbackAndCancelReusesIt) {
    adapter->cancelLogin(); // before any login: an empty callback
    adapter->showLogin();
    // Taken before the second login, because loginCallback gives the one registered last.
    SFNativeOnlineLoginCallback* first = ChannelSdk::loginCallback();
    adapter->showLogin();
    SFNativeOnlineLoginCallback* second = ChannelSdk::loginCallback();
    adapter->logout();
    auto calls = ChannelSdk::calls();
    // Four requests with two calls each: register the callback, then log in with a mode. Index 6
    // is therefore the registration made by logout, which reuses the second callback.
    ASSERT_EQ(calls.size(), 8u);
    EXPECT_EQ(calls[0].op, "setLoginCallback");
    EXPECT_EQ(calls[0].callback, nullptr);
    EXPECT_NE(first, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(calls[6].callback, second);
    EXPECT_EQ(loginModes(), (std::vector<std::string>{"logout", "login", "login", "logout"}));
}

// The identity is stored on the engine thread; the token and user id are URL-encoded.
TEST_F(AndroidPlatform_yijieTest, LoginSuccessStoresTheIdentityAndStartsTheGatewayLogin) {
    runLoginScene();
    int before = gatewayLogins();
    // The user is a temporary that ends with this call, so what the next frame stores cannot rely
    // on it still being there.
    runOnForeignThread([] { ChannelSdk::answerLoginSuccess(channelUser()); });
    ClientInfoDB* info = ClientInfoDB::getInstance();
    EXPECT_EQ(info->getUserName(), ""); // nothing until the next frame
    EXPECT_EQ(gatewayLogins(), before);
    tick();
    // The product code is stored as the user name and the channel id as the password. The channel
    // id keeps its space, as only the token and the user id are encoded.
    EXPECT_EQ(info->getUserName(), "P100");
    EXPECT_EQ(info->getOtherSession(), "s3cr3t%2Ftok+en");
    EXPECT_EQ(info->getPassword(), "ch 7");
    EXPECT_EQ(info->getotherId(), "user%401");
    EXPECT_EQ(info->getreveiwing(), "1");
    EXPECT_EQ(info->getgwurl(), "gw.test:8080");
    // The gateway login follows the address lookup (refused here, so at once).
    EXPECT_TRUE(AndroidPlatform_yijie::currentLoginScene()->getLoginChainStarted());
    // Waits instead of checking once, since the request may go out some frames after the address
    // lookup.
    EXPECT_TRUE(waitUntil([&] { return gatewayLogins() == before + 1; }));
    EXPECT_EQ(loginScenesRun, 1u);
}

// Never the token, in any form, at any level.
TEST_F(AndroidPlatform_yijieTest, LoginTraceNeverShowsTheToken) {
    engine::ScopedLogLevel debugLines(engine::LogLevel::Debug); // the login trace is made of Debug lines
    runLoginScene();
    ChannelSdk::answerLoginSuccess(channelUser());
    tick();
    EXPECT_TRUE(log().contains("P100"));
    // This part of the token has only letters and digits, which encoding leaves unchanged, so one
    // search finds both the raw and the encoded form.
    EXPECT_FALSE(log().contains("s3cr3t")) << log().text();
    for (const auto& line : log().lines()) {
        if (line.message.find("P100") != std::string::npos) {
            EXPECT_EQ(line.level, engine::LogLevel::Debug);
        }
    }
}

TEST_F(AndroidPlatform_yijieTest, MissingJavaFlagsGiveEmptyTexts) {
    runLoginScene();
    // Two ways of having no value: a method that does not exist and a method that returns null.
    // Both have to end as an empty text.
    platform::JavaSide::remove(platform::kAppActivity, "getReveiwing");
    platform::JavaSide::answer(platform::kAppActivity, "getGw_url", JavaValue::null());
    ChannelSdk::answerLoginSuccess(channelUser());
    tick();
    EXPECT_EQ(ClientInfoDB::getInstance()->getreveiwing(), "");
    EXPECT_EQ(ClientInfoDB::getInstance()->getgwurl(), "");
    // Each Java string that was opened for reading has been released again, on these paths too.
    EXPECT_EQ(engine::JavaRegistry::instance().heldStringChars(), 0u);
}

// A success while another scene (the wardrobe) runs goes back to the login scene, through the queue.
TEST_F(AndroidPlatform_yijieTest, LoginSuccessElsewhereReturnsToTheLoginScene) {
    runLoginScene();
    runOtherScene();
    ChannelSdk::clearCalls();
    int before = gatewayLogins();
    runOnForeignThread([] { ChannelSdk::answerLoginSuccess(channelUser()); });
    // One queued step and no scene change yet; the swap has to happen on the engine thread.
    EXPECT_EQ(engine::EngineQueue::pending(), 1u);
    EXPECT_EQ(loginScenesRun, 1u);
    tick();
    EXPECT_EQ(loginScenesRun, 2u);
    EXPECT_NE(AndroidPlatform_yijie::currentLoginScene(), nullptr);
    // This success is not used for a gateway login. The new login scene starts over with its own
    // channel login instead.
    EXPECT_EQ(gatewayLogins(), before);
    EXPECT_EQ(loginModes(), std::vector<std::string>{"login"}); // the new scene's own login
    // The default -1 tells a stored 0 from a missing key.
    EXPECT_EQ(engine::KeyValueStore::getInstance()->getInt("usekey8", -1), 0);
}

// A success that arrives while a login scene is on its way is that scene's, not a reason for another.
TEST_F(AndroidPlatform_yijieTest, PendingLoginSceneCountsAsCurrent) {
    runOtherScene();
    ChannelSdk::answerLogout(); // no callback yet: nothing
    adapter->showLogin();
    ChannelSdk::answerLogout();
    // Queued behind the log-out, so both run in the same frame and in this order.
    ChannelSdk::answerLoginSuccess(channelUser());
    int before = gatewayLogins();
    tick(); // log-out swaps to a login scene; the success finds it pending
    tick();
    EXPECT_EQ(loginScenesRun, 1u);
    EXPECT_TRUE(waitUntil([&] { return gatewayLogins() == before + 1; }));
    // One more frame, to show that no second scene or gateway login follows late.
    tick();
    EXPECT_EQ(loginScenesRun, 1u);
    EXPECT_EQ(gatewayLogins(), before + 1);
}

// One channel login per log-out, and the login-address flag set, all on the engine thread.
TEST_F(AndroidPlatform_yijieTest, LogoutReturnsToOneFreshLogin) {
    runLoginScene();
    runOtherScene();
    // Starts as false, so the true found after the tick can only come from the log-out.
    HandlerGame::getInstance()->setisLoginUrl(false);
    ChannelSdk::clearCalls();
    runOnForeignThread([] { ChannelSdk::answerLogout("bye"); });
    EXPECT_FALSE(HandlerGame::getInstance()->getisLoginUrl());
    EXPECT_EQ(loginScenesRun, 1u);
    tick();
    EXPECT_TRUE(HandlerGame::getInstance()->getisLoginUrl());
    EXPECT_EQ(loginScenesRun, 2u);
    // The login scene makes this one request; a second one from the log-out handler would show up
    // here.
    EXPECT_EQ(loginModes(), std::vector<std::string>{"login"});
}

// A failed login leaves the login scene waiting.
TEST_F(AndroidPlatform_yijieTest, LoginFailureOnlyLogs) {
    runLoginScene();
    int before = gatewayLogins();
    ChannelSdk::clearCalls();
    runOnForeignThread([] { ChannelSdk::answerLoginFailed("net", "2"); });
    tick();
    EXPECT_TRUE(log().contains("-----onLoginFailed-----------r=net-----remain=2"));
    EXPECT_EQ(loginScenesRun, 1u);
    EXPECT_EQ(gatewayLogins(), before);
    // No automatic retry, even though the library reports remaining attempts.
    EXPECT_TRUE(ChannelSdk::calls().empty());
}

// An old login callback that answers late is still a live object.
TEST_F(AndroidPlatform_yijieTest, OldLoginCallbackStaysUsable) {
    runLoginScene();
    SFNativeOnlineLoginCallback* old = ChannelSdk::loginCallback();
    adapter->showLogin();
    SFNativeOnlineUser user = channelUser();
    // Called directly on the old object, because the substitute's answers go to the callback
    // registered last. The adapter therefore must not delete a callback when it registers a new
    // one.
    runOnForeignThread([&] { old->onLoginSuccess(&user, ""); });
    tick();
    EXPECT_EQ(ClientInfoDB::getInstance()->getUserName(), "P100");
}

TEST_F(AndroidPlatform_yijieTest, OpenUrlGoesToTheBrowser) {
    adapter->openUrl("http://update.test/app.apk");
    auto calls = engine::JavaRegistry::instance().callsTo("openWebBrowse");
    ASSERT_EQ(calls.size(), 1u);
    // The address reaches the Java method openWebBrowse unchanged, without URL encoding.
    EXPECT_EQ(calls[0].args.at(0), JavaValue("http://update.test/app.apk"));
}

} // namespace
