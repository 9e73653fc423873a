// The Java part's entry points into the library and the library's calls into the Java part.
#include <string>

#include <gtest/gtest.h>

#include "engine/base/EngineQueue.h"
#include "engine/jni/JNIEnv.h"
#include "engine/jni/JavaRegistry.h"
#include "engine/jni/Jni.h"
#include "engine/testing/EngineTest.h"
#include "platform/java/JavaClasses.h"
#include "platform/java/JavaSide.h"
#include "src/bridge/CPlusCallJava.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/bridge/JavaCallCplusFuncs.h"

namespace {

using engine::JavaRegistry;
using engine::JavaValue;
using engine::Jni;

class JavaBridgeTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        platform::JavaSide::install(true);
    }

    // Calls an entry point with a Java string made on the calling thread, as the Java part does.
    static void callWithText(void (*entry)(engine::JNIEnv*, engine::jclass, engine::jstring), const char* text) {
        engine::JNIEnv* env = Jni::getEnv();
        engine::jstring str = env->newStringUTF(text);
        entry(env, nullptr, str);
        // The string reference ends here, while a queued store runs only on a later frame. The
        // entry point therefore has to copy the characters before it returns.
        env->deleteLocalRef(str);
    }
};

TEST_F(JavaBridgeTest, PlatformIdTextIsReadAsANumber) {
    struct Case {
        const char* text;
        int expected;
    } cases[] = {{"17", 17}, {"abc", 0}, {"5a", 5}, {"", 0}};
    // Each round overwrites the id left by the one before; "5a" after the 0 of "abc" gives 5, and
    // the empty text brings it back to 0.
    for (const Case& c : cases) {
        callWithText(Java_org_grove_cpp_JavaCallCplusFuncs_nativeSetPlatId, c.text);
        tick();
        EXPECT_EQ(ClientInfoDB::getInstance()->getPlatId(), c.expected) << c.text;
    }
}

TEST_F(JavaBridgeTest, ChannelIdStoredAsGivenAndNullIsEmpty) {
    callWithText(Java_org_grove_cpp_JavaCallCplusFuncs_nativeSetChnnelId, "yijie");
    tick();
    EXPECT_EQ(ClientInfoDB::getInstance()->getChannelId(), "yijie");
    // An empty text is a value like another: it replaces "yijie" and does not leave the old
    // channel in place.
    callWithText(Java_org_grove_cpp_JavaCallCplusFuncs_nativeSetChnnelId, "");
    tick();
    EXPECT_EQ(ClientInfoDB::getInstance()->getChannelId(), "");
    Java_org_grove_cpp_JavaCallCplusFuncs_nativeSetChnnelId(Jni::getEnv(), nullptr, nullptr);
    tick();
    EXPECT_EQ(ClientInfoDB::getInstance()->getChannelId(), "");
    // The count of borrowed string characters is back at zero, so each borrow was paired with a
    // release, also on the path with the null string.
    EXPECT_EQ(JavaRegistry::instance().heldStringChars(), 0u);
}

// From the Java thread the stores wait for the engine thread and keep their order.
TEST_F(JavaBridgeTest, StoresFromAnotherThreadLandOnTheNextFrameInOrder) {
    // A known old value makes it visible that the foreign thread's stores have not landed before
    // the tick.
    ClientInfoDB::getInstance()->setChannelId("before");
    // Three stores and the two entry points without effect run in one go. The platform id sits
    // between the two channel stores, so order must hold across different entry points.
    runOnForeignThread([] {
        callWithText(Java_org_grove_cpp_JavaCallCplusFuncs_nativeSetChnnelId, "first");
        callWithText(Java_org_grove_cpp_JavaCallCplusFuncs_nativeSetPlatId, "8");
        callWithText(Java_org_grove_cpp_JavaCallCplusFuncs_nativeSetChnnelId, "second");
        engine::JNIEnv* env = Jni::getEnv();
        Java_org_grove_cpp_JavaCallCplusFuncs_nativeRequestUserData(env, nullptr);
        Java_org_grove_cpp_JavaCallCplusFuncs_nativeClosePayView(env, nullptr);
    });
    EXPECT_EQ(ClientInfoDB::getInstance()->getChannelId(), "before");
    EXPECT_EQ(ClientInfoDB::getInstance()->getPlatId(), 0);
    tick();
    // The channel was stored twice, and the later text wins only if the queue runs first in, first
    // out.
    EXPECT_EQ(ClientInfoDB::getInstance()->getChannelId(), "second");
    EXPECT_EQ(ClientInfoDB::getInstance()->getPlatId(), 8);
    // One tick empties the queue; nothing is put off to a second frame.
    EXPECT_EQ(engine::EngineQueue::pending(), 0u);
}

TEST_F(JavaBridgeTest, EmptyEntryPointsChangeNothing) {
    ClientInfoDB::getInstance()->setChannelId("kept");
    Java_org_grove_cpp_JavaCallCplusFuncs_nativeRequestUserData(Jni::getEnv(), nullptr);
    Java_org_grove_cpp_JavaCallCplusFuncs_nativeClosePayView(Jni::getEnv(), nullptr);
    // No closure was queued, so there is no need to tick before looking at the stored values.
    EXPECT_EQ(engine::EngineQueue::pending(), 0u);
    EXPECT_EQ(ClientInfoDB::getInstance()->getChannelId(), "kept");
    EXPECT_TRUE(JavaRegistry::instance().calls().empty());
}

// A missing Java method or a Java null gives the empty text; characters are released.
TEST_F(JavaBridgeTest, TextReadsAreCopiedAndMissingOnesEmpty) {
    CPlusCallJava* java = CPlusCallJava::getInstance();
    // The Java side is given canned answers here, one text and one Java null, so both outcomes go
    // through the same reading code.
    platform::JavaSide::answer(platform::kAppActivity, "getGw_url", JavaValue("gw.test:8080"));
    platform::JavaSide::answer(platform::kAppActivity, "getReveiwing", JavaValue::null());
    EXPECT_EQ(java->getGw_url(), "gw.test:8080");
    EXPECT_EQ(java->getReveiwing(), "");
    // With the method removed the lookup itself fails, which must end in the same empty text as
    // the null answer above.
    platform::JavaSide::remove(platform::kAppActivity, "getReveiwing");
    platform::JavaSide::remove(platform::kManagerParams, "getDeviceId");
    EXPECT_EQ(java->getReveiwing(), "");
    EXPECT_EQ(java->getDevice_id(), "");
    EXPECT_FALSE(java->specialString("x")); // no such method on the Java side
    // Both counters cover the good reads and the failed ones: characters borrowed from a Java
    // string and the local reference to that string are given back separately.
    EXPECT_EQ(JavaRegistry::instance().heldStringChars(), 0u);
    EXPECT_EQ(JavaRegistry::instance().liveLocalRefs(), 0u);
}

TEST_F(JavaBridgeTest, CallsReachTheJavaMethodsWithTheirArguments) {
    CPlusCallJava* java = CPlusCallJava::getInstance();
    java->openUpdateURL("http://update.test/app");
    java->removeBgImg();
    EXPECT_TRUE(java->netWorkAvalible());
    java->showReInitConfigData();
    auto calls = JavaRegistry::instance().calls();
    // The names differ between the two sides, for example openUpdateURL arrives as openWebBrowse.
    // The log keeps call order, so each index below stands for one call above, and a call made
    // twice would break the count.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].method, "openWebBrowse");
    EXPECT_EQ(calls[0].args.at(0), JavaValue("http://update.test/app"));
    EXPECT_EQ(calls[1].method, "removeImgView");
    EXPECT_EQ(calls[2].method, "curNetStatue");
    EXPECT_EQ(calls[3].method, "reInitDiaogShow");
    EXPECT_EQ(JavaRegistry::instance().liveLocalRefs(), 0u);
}

// The dormant web-view and share calls go nowhere until the Java part hands over a receiver.
TEST_F(JavaBridgeTest, InstanceCallsNeedAReceiver) {
    CPlusCallJava* java = CPlusCallJava::getInstance();
    java->setWebViewURL("http://a.test");
    java->sendToFriend("t", "d", "u", "i");
    EXPECT_TRUE(JavaRegistry::instance().calls().empty());

    // The test adds a static getter to the Java class so that it can obtain the web view as a real
    // JNI reference, the form setWebViewObject takes.
    JavaRegistry::instance().addStaticMethod(platform::kWebViewGrove, "get", "()Lorg/grove/cpp/WebViewGrove;",
                                             JavaRegistry::returning(JavaValue::object(platform::JavaSide::webView())));
    engine::jobject webView = Jni::callStaticObject(platform::kWebViewGrove, "get", "()Lorg/grove/cpp/WebViewGrove;");
    ASSERT_NE(webView, nullptr);
    java->setWebViewObject(webView);
    java->webViewAtSetting("http://a.test", 1, 2, 3, 4);
    auto calls = JavaRegistry::instance().callsTo("createWebViewSetting");
    ASSERT_EQ(calls.size(), 1u);
    // The call has to land on the object handed over, not merely on the right class.
    EXPECT_EQ(calls[0].receiver, platform::JavaSide::webView());
    // The address is argument 0, so the four numbers take places 1 to 4 and the last place holds
    // 4.
    EXPECT_EQ(calls[0].args.at(4), JavaValue(4));
    // The bridge is a singleton, so its receiver is cleared before the reference is deleted;
    // otherwise it would keep a reference that no longer stands for an object.
    java->setWebViewObject(nullptr);
    Jni::getEnv()->deleteLocalRef(webView);
}

} // namespace
