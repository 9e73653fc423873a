/*
 * Checks the set of Java methods that JavaSide installs in the JavaRegistry, reached through the
 * Jni call helpers that game code would use. Each test starts from the default answers, may
 * replace, remove or handle some of them, makes calls, and then reads the results or the
 * registry's record of calls. A call to a method that is not installed yields an empty value,
 * false or null and does not crash. Object and class references obtained on the way must be
 * deleted, as the fixture counts them at the end.
 */
#include "platform/java/JavaSide.h"

#include <gtest/gtest.h>

#include "engine/base/ResetRegistry.h"
#include "engine/jni/JavaRegistry.h"
#include "engine/jni/Jni.h"
#include "platform/OtherThread.h"
#include "platform/java/JavaClasses.h"

namespace platform {
namespace {

using engine::JavaRegistry;
using engine::JavaValue;
using engine::Jni;

class JavaSideTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The reset comes first, so install puts the defaults into a clean registry and no answer
        // from an earlier test remains.
        engine::ResetRegistry::resetAll();
        JavaSide::install();
    }
    void TearDown() override {
        // Counted before the reset so that it reflects what the test left behind. A test that
        // obtains a jobject or jclass must delete the local reference or it fails here.
        EXPECT_EQ(JavaRegistry::instance().liveLocalRefs(), 0u);
        engine::ResetRegistry::resetAll();
    }
};

TEST_F(JavaSideTest, InstalledMethodsGiveNeutralDefaults) {
    EXPECT_EQ(Jni::callStaticString(kRequestParameterManager, "getCurGameId", kSigString), "0");
    EXPECT_TRUE(Jni::callStaticBool(kRequestParameterManager, "checkHasWifi", kSigBool));
    EXPECT_EQ(Jni::callStaticString(kAppActivity, "getReveiwing", kSigString), "");
    EXPECT_EQ(Jni::callStaticString(kAppActivity, "getGw_url", kSigString), "");
    for (const char* method : {"showIcon", "showCebter"})
        EXPECT_TRUE(Jni::callStaticVoid(kAppActivity, method, kSigVoid)) << method;
    EXPECT_TRUE(Jni::callStaticVoid(kManagerParams, "removeImgView", kSigVoid));
    // Four getters, two activity calls and one removeImgView make seven. The count is taken before
    // the call below, so that one is not part of it.
    EXPECT_EQ(JavaRegistry::instance().calls().size(), 7u);
    // Dormant methods are absent unless asked for.
    EXPECT_FALSE(Jni::callStaticBool(kRequestParameterManager, "curNetStatue", kSigBool));
}

TEST_F(JavaSideTest, AnswersCanBeChangedNulledAndRemoved) {
    JavaSide::answer(kAppActivity, "getReveiwing", "1");
    JavaSide::answer(kAppActivity, "getGw_url", JavaValue::null());
    JavaSide::answer(kRequestParameterManager, "getCurGameId", "31");
    JavaSide::remove(kRequestParameterManager, "checkHasWifi");
    EXPECT_EQ(Jni::callStaticString(kAppActivity, "getReveiwing", kSigString), "1");
    // A null string from Java reaches the caller as an empty one, so the two cannot be told apart
    // here.
    EXPECT_EQ(Jni::callStaticString(kAppActivity, "getGw_url", kSigString), "");
    EXPECT_EQ(Jni::callStaticString(kRequestParameterManager, "getCurGameId", kSigString), "31");
    EXPECT_FALSE(Jni::callStaticBool(kRequestParameterManager, "checkHasWifi", kSigBool));
    // A removed method fails at lookup, so the attempt leaves no entry in the record of calls.
    EXPECT_EQ(JavaRegistry::instance().callsTo("checkHasWifi").size(), 0u);
}

// The share and web view paths: a static getter hands out the activity, instance calls go to it.
TEST_F(JavaSideTest, ActivityObjectReceivesInstanceCalls) {
    for (const char* getter : {"getWeChatInstance", "getInstance"}) {
        engine::jobject activity = Jni::callStaticObject(kAppActivity, getter, kSigActivity);
        ASSERT_NE(activity, nullptr) << getter;
        EXPECT_TRUE(Jni::callVoid(activity, "sendMsgToFriend", kSigFourStrings, {"link", "t1", "t2", "p.png"}));
        EXPECT_TRUE(Jni::callVoid(activity, "createWebViewSetting", kSigWebViewSetting, {"u", 113, 64, 908, 432}));
        // Released on every pass, since each getter call hands out a new local reference.
        Jni::getEnv()->deleteLocalRef(activity);
    }
    auto sends = JavaRegistry::instance().callsTo("sendMsgToFriend");
    ASSERT_EQ(sends.size(), 2u);
    // The recorded receiver identifies the object itself, so it can still be compared after the
    // local reference is gone.
    EXPECT_EQ(sends[0].receiver, JavaSide::activity());
    EXPECT_EQ(sends[0].args, (std::vector<JavaValue>{"link", "t1", "t2", "p.png"}));
    auto views = JavaRegistry::instance().callsTo("createWebViewSetting");
    // The second entry comes from the getInstance pass. Strings are shown in quotes and integers
    // bare.
    EXPECT_EQ(views[1].describe(), "org/grove/cpp/AppActivity.createWebViewSetting(\"u\", 113, 64, 908, 432)");

    // Without the getter nothing can be sent.
    JavaSide::remove(kAppActivity, "getWeChatInstance");
    EXPECT_EQ(Jni::callStaticObject(kAppActivity, "getWeChatInstance", kSigActivity), nullptr);
}

TEST_F(JavaSideTest, PhotoPickerRequestReachesATestHandlerOnTheCallingThread) {
    std::string uid;
    int slot = -1;
    // The handler writes to locals by reference, so it must not be called once this test has
    // ended. The empty JavaValue it returns stands for a void result.
    JavaSide::handle(kImagePicker, "openPhoto", [&](const engine::JavaCall& call) {
        uid = call.args[0].asString();
        slot = call.args[1].asInt();
        return JavaValue();
    });
    runOnOtherThread([] { Jni::callStaticVoid(kImagePicker, "openPhoto", kSigPhoto, {"10025", 3}); });
    EXPECT_EQ(uid, "10025");
    EXPECT_EQ(slot, 3);
}

TEST_F(JavaSideTest, DormantMethodsInstallOnRequest) {
    // SetUp has already installed the standard set, so this shows that a second install can add
    // the dormant methods to it.
    JavaSide::install(true);
    EXPECT_TRUE(Jni::callStaticBool(kRequestParameterManager, "curNetStatue", kSigBool));
    EXPECT_EQ(Jni::callStaticString(kManagerParams, "getDeviceId", kSigString), "");
    engine::JNIEnv* env = Jni::getEnv();
    engine::jclass cls = env->findClass(kWebViewGrove);
    ASSERT_NE(cls, nullptr);
    // Only the lookup of the instance method is checked; it is not called.
    engine::jmethodID id = env->getMethodID(cls, "setWebViewVesibleIn", kSigFlag);
    EXPECT_NE(id, nullptr);
    env->deleteLocalRef(cls);
    EXPECT_NE(JavaSide::webView(), 0u);
    EXPECT_EQ(JavaRegistry::instance().objectClass(JavaSide::weChatShare()), kWeChatShareJava);
}

} // namespace
} // namespace platform
