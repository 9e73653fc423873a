// The platform facade: its defaults, the Android layer's Java calls, the log-out scene and the
// fallback identity.
#include "src/bridge/ThirdInterHelper.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/jni/JavaRegistry.h"
#include "engine/store/KeyValueStore.h"
#include "engine/testing/EngineTest.h"
#include "platform/channel/ChannelSdk.h"
#include "platform/java/JavaClasses.h"
#include "platform/java/JavaSide.h"
#include "src/bridge/AndroidPlatformInterface.h"
#include "src/bridge/AndroidPlatform_yijie.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/login/LoginScene.h"
#include "tests/src/bridge/PlatformTest.h"

namespace {

using engine::JavaRegistry;
using engine::JavaValue;

using ThirdInterHelperTest = PlatformTest;

// The facade's own defaults, seen through a platform that overrides nothing.
class PlainPlatform : public ThirdInterHelper {};

TEST_F(ThirdInterHelperTest, OneObjectAndItIsTheChannelAdapter) {
    ThirdInterHelper* platform = ThirdInterHelper::getInstance();
    EXPECT_EQ(platform, ThirdInterHelper::getInstance());
    // Both accessors give the same pointer, so state set through the facade is seen through the
    // Android layer too.
    EXPECT_EQ(platform, AndroidPlatformInterface::getInstance());
    EXPECT_NE(dynamic_cast<AndroidPlatform_yijie*>(platform), nullptr);
    // The instance was asked for three times but the start-up line was logged once: only the first
    // request builds the object.
    EXPECT_EQ(log().count("init platform interface"), 1u);
}

TEST_F(ThirdInterHelperTest, DefaultsDoNothingButTheFewThatAnswer) {
    // The object is made directly and not through getInstance, so the base class bodies run and
    // not those of the channel adapter.
    PlainPlatform plain;
    plain.setToken("t0k3n");
    EXPECT_EQ(plain.getToken(), "t0k3n");
    EXPECT_TRUE(plain.showLogoutBtn());
    EXPECT_TRUE(plain.checkHasWIFI());
    plain.showLogin();
    plain.logout();
    plain.exchangeGoods(6.0, "X9", "gems", 60, 0);
    plain.ShowTool();
    plain.openUrl("http://a.test");
    plain.submitRoleData();
    plain.exit();
    plain.removeBgImg();
    plain.loginCallback("1", "c", "Ann", 3);
    // Both recorders stay empty, so the defaults reach neither the Java side nor the channel SDK,
    // and exit leaves the director running.
    EXPECT_TRUE(JavaRegistry::instance().calls().empty());
    EXPECT_TRUE(platform::ChannelSdk::calls().empty());
    EXPECT_FALSE(directorEnded());
}

// Nothing on Android for these four.
TEST_F(ThirdInterHelperTest, NoEffectOperations) {
    ThirdInterHelper* platform = ThirdInterHelper::getInstance();
    platform->showAppStoreGood();
    platform->setServerID("3");
    platform->log("text");
    platform->openLocalPhoto(1);
    EXPECT_TRUE(JavaRegistry::instance().calls().empty());
    EXPECT_TRUE(platform::ChannelSdk::calls().empty());
}

// The whole id counts, not its first digit: "3" and "31" hide the button while "30" shows it. An
// unlisted or empty id shows it.
TEST_F(ThirdInterHelperTest, LogoutButtonByGameId) {
    struct Case {
        const char* gameId;
        bool shown;
    } cases[] = {{"3", false}, {"5", false}, {"31", false}, {"0", true}, {"4", true}, {"30", true}, {"", true}};
    ThirdInterHelper* platform = ThirdInterHelper::getInstance();
    for (const Case& c : cases) {
        platform::JavaSide::answer(platform::kRequestParameterManager, "getCurGameId", JavaValue(c.gameId));
        EXPECT_EQ(platform->showLogoutBtn(), c.shown) << c.gameId;
    }
    // A Java null and a missing method are treated like the empty id, so a failed lookup leaves
    // the player a way to log out.
    platform::JavaSide::answer(platform::kRequestParameterManager, "getCurGameId", JavaValue::null());
    EXPECT_TRUE(platform->showLogoutBtn());
    platform::JavaSide::remove(platform::kRequestParameterManager, "getCurGameId");
    EXPECT_TRUE(platform->showLogoutBtn());
}

// The missing method gives false here, the opposite of the log-out button, where a failed lookup
// gives true.
TEST_F(ThirdInterHelperTest, WifiCheckAsksJavaAndIsFalseWithoutIt) {
    ThirdInterHelper* platform = ThirdInterHelper::getInstance();
    EXPECT_TRUE(platform->checkHasWIFI());
    platform::JavaSide::answer(platform::kRequestParameterManager, "checkHasWifi", JavaValue(false));
    EXPECT_FALSE(platform->checkHasWIFI());
    platform::JavaSide::remove(platform::kRequestParameterManager, "checkHasWifi");
    EXPECT_FALSE(platform->checkHasWIFI());
}

TEST_F(ThirdInterHelperTest, AndroidJavaCalls) {
    ThirdInterHelper* platform = ThirdInterHelper::getInstance();
    platform->ShowTool();
    platform->ShowCebter();
    platform->removeBgImg();
    platform->loginCallback("7", "yijie", "Ann", 3);
    auto calls = JavaRegistry::instance().calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].method, "showIcon");
    EXPECT_EQ(calls[1].method, "showCebter");
    EXPECT_EQ(calls[2].method, "removeImgView");
    // The printed form quotes texts and leaves numbers bare, so it checks types and order at once:
    // the id 7 travels as text, the last argument as an int.
    EXPECT_EQ(calls[3].describe(), R"(org/grove/cpp/AppActivity.loginCallBackCplus("7", "yijie", "Ann", 3))");
    EXPECT_EQ(JavaRegistry::instance().liveLocalRefs(), 0u);
}

// The flag makes no difference: login mode 0 and a fresh login scene.
TEST_F(ThirdInterHelperTest, LogoutSceneResetsLoginModeAndRunsALoginScene) {
    engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
    for (bool flag : {true, false}) {
        // The mode starts at 2 in both rounds, so a 0 afterwards must have been written by the
        // call and cannot be left over from the first round.
        store->setInt("usekey8", 2);
        // Scenes are counted from here, so each round sees only its own scene change.
        size_t before = loginScenesRun;
        ThirdInterHelper::getInstance()->setLogoutScene(flag);
        // The new scene becomes running during a frame; the counter moves only then.
        tick();
        // The default of -1 keeps a missing key apart from a stored 0.
        EXPECT_EQ(store->getInt("usekey8", -1), 0) << flag;
        EXPECT_EQ(loginScenesRun, before + 1) << flag;
    }
    // Values not yet flushed are lost in the simulated crash, so 2 or -1 would show up if the mode
    // had only been changed in memory.
    store->simulateCrash();
    EXPECT_EQ(store->getInt("usekey8", -1), 0); // flushed
}

TEST_F(ThirdInterHelperTest, FallbackIdentity) {
    ClientInfoDB* info = ClientInfoDB::getInstance();
    // An old password is planted so that the empty one below is shown to be cleared and not just
    // never set.
    info->setPassword("old");
    ThirdInterHelper::getInstance()->loginInit();
    tick();
    std::string account = ThirdInterHelper::kDefaultFallbackAccount;
    EXPECT_EQ(account.size(), 9u);
    EXPECT_EQ(info->getPlatId(), 0);
    EXPECT_EQ(info->getChannelId(), "nimbo");
    EXPECT_EQ(info->getUserName(), account);
    EXPECT_EQ(info->getOtherSession(), account);
    EXPECT_EQ(info->getotherId(), account);
    EXPECT_EQ(info->getPassword(), "");
    EXPECT_EQ(loginScenesRun, 1u);

    // The account is looked up in the store on each loginInit, so a setting made after the first
    // login still takes effect.
    engine::KeyValueStore::getInstance()->setString(ThirdInterHelper::kFallbackAccountKey, "qa_tester");
    ThirdInterHelper::getInstance()->loginInit();
    // No tick is needed here: the identity is stored within the call, and only the login scene
    // waits for a frame.
    EXPECT_EQ(info->getUserName(), "qa_tester");
}

} // namespace
