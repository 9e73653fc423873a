/*
 * Registers fake Java methods in a shared registry, calls them through the same Jni helpers and
 * environment functions that engine code uses, and checks the answers and the call log. A call
 * made through Jni looks up class, method name and signature, runs the registered handler if there
 * is one, and adds an entry to the log. Calls that find no match give an empty result and leave no
 * entry. The registry is one instance shared by all tests here, so each test starts from a reset,
 * and must hand back its references and string characters before it ends.
 */
#include "engine/jni/JavaRegistry.h"

#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/base/ResetRegistry.h"
#include "engine/jni/JNIEnv.h"
#include "engine/jni/Jni.h"

namespace {

// A native entry point as the Java side calls it, declared the JNI way.
std::mutex g_receivedMutex;
// Holds each text together with the thread that delivered it. Entry points may run on a thread
// other than the test's, so access goes through g_receivedMutex.
std::vector<std::pair<std::string, std::thread::id>> g_received;

} // namespace

// JNI finds a native method by its exported name: Java_, then the package and class with
// underscores for dots, then the method. This name therefore stands for nativeTakeText in
// org.grove.cpp.TestBridge, and extern "C" keeps C++ from mangling it.
extern "C" void Java_org_grove_cpp_TestBridge_nativeTakeText(engine::JNIEnv* env, engine::jobject,
                                                             engine::jstring text) {
    // The text is copied into a C++ string first, because the caller may delete its reference as
    // soon as this function returns. A null text becomes "".
    std::string value = engine::Jni::toString(env, text);
    std::lock_guard<std::mutex> lock(g_receivedMutex);
    g_received.emplace_back(value, std::this_thread::get_id());
}

namespace engine {
namespace {

// Class names are written with slashes, the form that JNI lookups expect, rather than with the
// dots of Java source.
const char* kActivity = "org/grove/cpp/AppActivity";
const char* kParams = "org/grove/cpp/RequestParameterManager";
// Three strings and an int, returning void. The mismatch test below breaks this list one argument
// at a time.
const char* kLoginSig = "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V";
const char* kStringSig = "()Ljava/lang/String;";

// Gives every test an empty registry and fails any test that leaves a reference or string buffer
// behind.
class JavaRegistryTest : public ::testing::Test {
protected:
    void SetUp() override { ResetRegistry::resetAll(); }
    void TearDown() override {
        // Every call path must give back what it took from the Java side.
        EXPECT_EQ(registry().liveLocalRefs(), 0u);
        EXPECT_EQ(registry().heldStringChars(), 0u);
        // The reset comes after the two checks, so that it cannot hide a leak from them.
        ResetRegistry::resetAll();
    }
    // This is the same instance that the static Jni calls reach, which is why a method added here
    // can be called through Jni without passing the registry along.
    JavaRegistry& registry() { return JavaRegistry::instance(); }
};

TEST_F(JavaRegistryTest, MissingMethodsAreSkippedWithEmptyResults) {
    // Nothing registered: the class is missing.
    EXPECT_EQ(Jni::callStaticString(kActivity, "getReveiwing", kStringSig), "");
    // The result is the Java method's own answer, so false alone does not tell a missing method
    // from one that answered false. callStaticVoid differs: its result says whether the call was
    // made.
    EXPECT_FALSE(Jni::callStaticBool(kParams, "checkHasWifi", "()Z"));
    EXPECT_FALSE(Jni::callStaticVoid(kActivity, "showIcon", "()V"));
    EXPECT_EQ(Jni::callStaticObject(kActivity, "getInstance", "()Lorg/grove/cpp/AppActivity;"), nullptr);

    // The class exists, but not this method or not with this signature.
    registry().addStaticMethod(kActivity, "getGw_url", kStringSig, JavaRegistry::returning("h:1"));
    EXPECT_EQ(Jni::callStaticString(kActivity, "getReveiwing", kStringSig), "");
    // The signature is part of the lookup key. getGw_url is registered as returning a string, so
    // asking for it with "()V" finds nothing.
    EXPECT_FALSE(Jni::callStaticVoid(kActivity, "getGw_url", "()V"));
    JavaMethod found;
    EXPECT_FALSE(Jni::findMethod(found, kActivity, "getGw_url", kStringSig)); // static, not instance
    // A failed lookup leaves the method id null, so a caller can test the handle as well as the
    // return value.
    EXPECT_EQ(found.methodID, nullptr);

    // Removed after registration.
    registry().removeMethod(kActivity, "getGw_url", kStringSig);
    EXPECT_EQ(Jni::callStaticString(kActivity, "getGw_url", kStringSig), "");
    // Skipped calls must not appear in the log, or tests that count calls would see some that
    // never reached a method.
    EXPECT_TRUE(registry().calls().empty());
}

// Engine code may keep a method id across calls, so an id must stay usable as a value after its
// method is gone. The call then answers with the empty result of its type.
TEST_F(JavaRegistryTest, AnIdLookedUpBeforeRemovalBecomesANoOp) {
    registry().addStaticMethod(kParams, "checkHasWifi", "()Z", JavaRegistry::returning(true));
    JavaMethod m;
    ASSERT_TRUE(Jni::findStaticMethod(m, kParams, "checkHasWifi", "()Z"));
    EXPECT_EQ(m.env->callStaticBooleanMethod(m.classID, m.methodID), JNI_TRUE);

    registry().removeMethod(kParams, "checkHasWifi", "()Z");
    EXPECT_EQ(m.env->callStaticBooleanMethod(m.classID, m.methodID), JNI_FALSE);
    // A handle filled by a find call is released by hand, since TearDown requires the count of
    // live references to be zero.
    m.release();
    // Two calls were made with this id, but only the one before the removal was logged.
    EXPECT_EQ(registry().calls().size(), 1u);

    // Registering it again brings the same id back to life.
    registry().addStaticMethod(kParams, "checkHasWifi", "()Z", JavaRegistry::returning(true));
    EXPECT_TRUE(Jni::callStaticBool(kParams, "checkHasWifi", "()Z"));
}

// Removing the class is enough: showIcon is not removed by itself, yet can no longer be found. The
// first call shows that it was reachable before.
TEST_F(JavaRegistryTest, RemovingAClassHidesItAndItsMethods) {
    registry().addStaticMethod(kActivity, "showIcon", "()V");
    EXPECT_TRUE(Jni::callStaticVoid(kActivity, "showIcon", "()V"));
    registry().removeClass(kActivity);
    EXPECT_EQ(Jni::getEnv()->findClass(kActivity), nullptr);
    EXPECT_FALSE(Jni::callStaticVoid(kActivity, "showIcon", "()V"));
}

TEST_F(JavaRegistryTest, CallsAreLoggedInOrderWithTheirArguments) {
    registry().addStaticMethod(kActivity, "loginCallBackCplus", kLoginSig);
    registry().addStaticMethod("org/grove/cpp/ImagePicker", "openPhoto", "(Ljava/lang/String;I)V");
    registry().addMethod(kActivity, "setWebViewVesibleIn", "(Z)V");
    // An id for the object itself, not a reference. Native code gets its reference by calling
    // getInstance, and the id is used further down to check which object received the call.
    JavaObjectId activity = registry().newObject(kActivity);
    registry().addStaticMethod(kActivity, "getInstance", "()Lorg/grove/cpp/AppActivity;",
                               JavaRegistry::returning(JavaValue::object(activity)));

    EXPECT_TRUE(Jni::callStaticVoid(kActivity, "loginCallBackCplus", kLoginSig, {"17", "nimbo", "Ann", 3}));
    EXPECT_TRUE(Jni::callStaticVoid("org/grove/cpp/ImagePicker", "openPhoto", "(Ljava/lang/String;I)V", {"10025", 2}));
    jobject obj = Jni::callStaticObject(kActivity, "getInstance", "()Lorg/grove/cpp/AppActivity;");
    ASSERT_NE(obj, nullptr);
    EXPECT_TRUE(Jni::callVoid(obj, "setWebViewVesibleIn", "(Z)V", {true}));
    // The object returned by callStaticObject is a local reference owned by the caller. Without
    // this line TearDown would count one live reference.
    Jni::getEnv()->deleteLocalRef(obj);

    auto calls = registry().calls();
    // Fetching the object is a Java call too, so getInstance takes index 2 and the instance call
    // that follows it takes index 3.
    ASSERT_EQ(calls.size(), 4u);
    // describe() puts strings in quotes and leaves numbers bare, so the text "17" can be told from
    // the number 17.
    EXPECT_EQ(calls[0].describe(), "org/grove/cpp/AppActivity.loginCallBackCplus(\"17\", \"nimbo\", \"Ann\", 3)");
    EXPECT_EQ(calls[0].signature, kLoginSig);
    EXPECT_TRUE(calls[0].isStatic);
    EXPECT_EQ(calls[1].args, (std::vector<JavaValue>{"10025", 2}));
    EXPECT_EQ(calls[2].method, "getInstance");
    EXPECT_FALSE(calls[3].isStatic);
    // The log records the object behind the reference, so the check still works after the
    // reference has been deleted.
    EXPECT_EQ(calls[3].receiver, activity);
    EXPECT_EQ(calls[3].args, (std::vector<JavaValue>{true}));
    EXPECT_EQ(registry().callsTo("openPhoto").size(), 1u);
}

TEST_F(JavaRegistryTest, HandlersSeeTheArgumentsAndAnswerThem) {
    // The handler's return value becomes the result of the call: "yes" gives true and "no" gives
    // false, from the same registration.
    registry().addStaticMethod("org/grove/cpp/ManagerParams", "specialString", "(Ljava/lang/String;)Z",
                               [](const JavaCall& call) { return JavaValue(call.args[0].asString() == "yes"); });
    EXPECT_TRUE(Jni::callStaticBool("org/grove/cpp/ManagerParams", "specialString", "(Ljava/lang/String;)Z", {"yes"}));
    EXPECT_FALSE(Jni::callStaticBool("org/grove/cpp/ManagerParams", "specialString", "(Ljava/lang/String;)Z", {"no"}));
    // A null text arrives as a Java null.
    registry().addStaticMethod(kActivity, "openWebBrowse", "(Ljava/lang/String;)V");
    // The cast gives the null the type of a text pointer, as an unset string variable would have.
    // The call still goes through and counts as made.
    EXPECT_TRUE(
        Jni::callStaticVoid(kActivity, "openWebBrowse", "(Ljava/lang/String;)V", {static_cast<const char*>(nullptr)}));
    EXPECT_TRUE(registry().calls().back().args[0].isNull());
}

// Four answers that do not fit: a null string, the number 7 for a string, the text "true" for a
// boolean, and an object id that was never made. None is converted, so 7 does not become "7" and
// "true" does not become true.
TEST_F(JavaRegistryTest, NullAndWronglyTypedAnswersGiveEmptyResults) {
    registry().addStaticMethod(kActivity, "getReveiwing", kStringSig, JavaRegistry::returning(JavaValue::null()));
    registry().addStaticMethod(kActivity, "getGw_url", kStringSig, JavaRegistry::returning(7));
    registry().addStaticMethod(kParams, "checkHasWifi", "()Z", JavaRegistry::returning("true"));
    registry().addStaticMethod(kActivity, "getInstance", "()Lorg/grove/cpp/AppActivity;",
                               JavaRegistry::returning(JavaValue::object(999))); // never made

    // The environment is used directly here to follow the null through each step: a null
    // reference, then null characters, then an empty C++ string.
    JavaMethod m;
    ASSERT_TRUE(Jni::findStaticMethod(m, kActivity, "getReveiwing", kStringSig));
    jstring str = m.env->callStaticStringMethod(m.classID, m.methodID);
    EXPECT_EQ(str, nullptr);
    EXPECT_EQ(m.env->getStringUTFChars(str), nullptr);
    EXPECT_EQ(Jni::toString(m.env, str), "");
    m.release();

    EXPECT_EQ(Jni::callStaticString(kActivity, "getGw_url", kStringSig), "");
    EXPECT_FALSE(Jni::callStaticBool(kParams, "checkHasWifi", "()Z"));
    EXPECT_EQ(Jni::callStaticObject(kActivity, "getInstance", "()Lorg/grove/cpp/AppActivity;"), nullptr);
}

// Arguments are checked against the signature before a call is accepted. The real JNI does not
// promise such a check, so a mismatch must show up here as a call absent from the log.
TEST_F(JavaRegistryTest, MismatchedCallsAreSkippedAndNotLogged) {
    registry().addStaticMethod(kActivity, "loginCallBackCplus", kLoginSig);
    registry().addStaticMethod(kActivity, "showIcon", "()V");
    JNIEnv* env = Jni::getEnv();
    JavaMethod m;
    ASSERT_TRUE(Jni::findStaticMethod(m, kActivity, "loginCallBackCplus", kLoginSig));
    // One string reference serves all the calls below, so each argument list differs from a valid
    // one only in the point it tests.
    jstring a = env->newStringUTF("a");

    env->callStaticVoidMethod(m.classID, m.methodID, {a, a, a});            // too few
    env->callStaticVoidMethod(m.classID, m.methodID, {a, a, a, a});         // string for an int
    env->callStaticVoidMethod(m.classID, m.methodID, {a, a, 3, 3});         // int for a string
    env->callStaticVoidMethod(m.classID, m.methodID, {a, m.classID, a, 1}); // a class for a string
    env->callVoidMethod(m.classID, m.methodID, {a, a, a, 1});               // instance call of a static
    EXPECT_EQ(env->callStaticBooleanMethod(m.classID, m.methodID, {a, a, a, 1}), JNI_FALSE); // wrong result
    env->callStaticVoidMethod(nullptr, m.methodID, {a, a, a, 1});                            // no class
    env->callStaticVoidMethod(m.classID, nullptr, {a, a, a, 1});                             // no method
    // None of the eight calls above may leave an entry, whether the fault lies in the arguments,
    // the kind of call, the result type or a null handle.
    EXPECT_TRUE(registry().calls().empty());

    // Null is a valid value for a string parameter, so this call is accepted. It also shows that
    // the refused calls left the handle and the string usable.
    env->callStaticVoidMethod(m.classID, m.methodID, {a, nullptr, a, 1});
    EXPECT_EQ(registry().calls().size(), 1u);
    env->deleteLocalRef(a);
    m.release();
}

// A stale reference keeps its pointer value, so code may still pass it in. It then acts like null:
// no characters and length 0, where "gone" had length 4.
TEST_F(JavaRegistryTest, DeletedReferencesReadAsNull) {
    JNIEnv* env = Jni::getEnv();
    jstring str = env->newStringUTF("gone");
    EXPECT_EQ(env->getStringUTFLength(str), 4);
    env->deleteLocalRef(str);
    env->deleteLocalRef(str); // twice is harmless
    EXPECT_EQ(env->getStringUTFChars(str), nullptr);
    EXPECT_EQ(env->getStringUTFLength(str), 0);
    EXPECT_EQ(env->newStringUTF(nullptr), nullptr);
}

TEST_F(JavaRegistryTest, StringCharactersAreHeldUntilReleased) {
    JNIEnv* env = Jni::getEnv();
    // The two escaped bytes are the UTF-8 form of one accented letter, so the text has five
    // characters in six bytes. It must come back byte for byte.
    jstring str = env->newStringUTF("h\xC3\xA9llo");
    const char* chars = env->getStringUTFChars(str);
    ASSERT_NE(chars, nullptr);
    EXPECT_STREQ(chars, "h\xC3\xA9llo");
    EXPECT_EQ(registry().heldStringChars(), 1u);
    // Characters and reference are separate debts: the characters are released first, while the
    // string they belong to is still alive, and then the reference is deleted.
    env->releaseStringUTFChars(str, chars);
    env->deleteLocalRef(str);
}

TEST_F(JavaRegistryTest, EntryPointsCanBeCalledFromAJavaThread) {
    {
        // The inner block frees the mutex before the thread starts. If it were still held, the
        // entry point would wait for it and join() would never return. Clearing is needed because
        // the registry reset does not touch this list.
        std::lock_guard<std::mutex> lock(g_receivedMutex);
        g_received.clear();
    }
    std::thread::id javaThread;
    std::thread java([&] {
        javaThread = std::this_thread::get_id();
        JNIEnv* env = Jni::getEnv();
        jstring text = env->newStringUTF("17");
        // Called directly, as a Java thread would do it. The second call passes a null text, which
        // must arrive as "" and not be dropped.
        Java_org_grove_cpp_TestBridge_nativeTakeText(env, nullptr, text);
        env->deleteLocalRef(text);
        Java_org_grove_cpp_TestBridge_nativeTakeText(env, nullptr, nullptr);
    });
    // After join() the thread's write to javaThread is complete and can be read here without a
    // lock.
    java.join();
    std::lock_guard<std::mutex> lock(g_receivedMutex);
    ASSERT_EQ(g_received.size(), 2u);
    EXPECT_EQ(g_received[0].first, "17");
    EXPECT_EQ(g_received[0].second, javaThread);
    EXPECT_EQ(g_received[1].first, "");
}

TEST_F(JavaRegistryTest, CallsFromManyThreadsAreAllLogged) {
    registry().addStaticMethod("org/grove/cpp/ImagePicker", "openPhoto", "(Ljava/lang/String;I)V");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // t is captured by value, because the loop changes it while the threads are already
        // running.
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i)
                Jni::callStaticVoid("org/grove/cpp/ImagePicker", "openPhoto", "(Ljava/lang/String;I)V",
                                    {"u", t * 100 + i});
        });
    }
    for (auto& th : threads)
        th.join();
    auto calls = registry().calls();
    ASSERT_EQ(calls.size(), 200u);
    // Each thread's calls keep their own order.
    std::vector<int> last(4, -1);
    // Each number encodes its caller: thread 2 on its call 7 sends 207, so 207 / 100 gives slot 2
    // and 207 % 100 gives 7, which must be greater than the last value seen there. Slots start at
    // -1 so that call 0 passes. Entries of different threads may be mixed in any order.
    for (const JavaCall& call : calls) {
        int v = call.args[1].asInt();
        EXPECT_GT(v % 100, last[v / 100]);
        last[v / 100] = v % 100;
    }
}

TEST_F(JavaRegistryTest, AHandlerMayCallBackIntoTheRegistry) {
    // The Java side answering a call by calling another Java method (no deadlock).
    registry().addStaticMethod(kActivity, "showIcon", "()V");
    registry().addStaticMethod(kActivity, "showCebter", "()V", [](const JavaCall&) {
        // This only returns if the registry holds no lock that the nested call needs while a
        // handler runs.
        Jni::callStaticVoid(kActivity, "showIcon", "()V");
        return JavaValue();
    });
    EXPECT_TRUE(Jni::callStaticVoid(kActivity, "showCebter", "()V"));
    auto calls = registry().calls();
    ASSERT_EQ(calls.size(), 2u);
    // The outer call is logged before its handler runs, so the nested showIcon comes second even
    // though it finishes first.
    EXPECT_EQ(calls[1].method, "showIcon");
}

TEST_F(JavaRegistryTest, ResetForgetsMethodsAndCalls) {
    registry().addStaticMethod(kActivity, "showIcon", "()V");
    JavaMethod m;
    // This handle is kept across the reset on purpose, to show that old ids and references can
    // still be passed in.
    ASSERT_TRUE(Jni::findStaticMethod(m, kActivity, "showIcon", "()V"));
    m.env->callStaticVoidMethod(m.classID, m.methodID);
    ResetRegistry::resetAll();
    EXPECT_TRUE(registry().calls().empty());
    // Handles from before the reset are stale, not dangling.
    m.env->callStaticVoidMethod(m.classID, m.methodID);
    // Releasing a reference from before the reset must not upset the count, which TearDown still
    // expects to be exactly zero.
    m.release();
    EXPECT_FALSE(Jni::callStaticVoid(kActivity, "showIcon", "()V"));
    EXPECT_TRUE(registry().calls().empty());
}

TEST_F(JavaRegistryTest, RefusesMalformedRegistrations) {
    // Registration fails at once, so a typo shows where it was made and not later as a method that
    // cannot be found. Here the class name lacks its closing ";"; the next two have an empty class
    // and an empty method name.
    EXPECT_FALSE(registry().addStaticMethod(kActivity, "openWebBrowse", "(Ljava/lang/String)V"));
    EXPECT_FALSE(registry().addStaticMethod("", "x", "()V"));
    EXPECT_FALSE(registry().addMethod(kActivity, "", "()V"));
}

} // namespace
} // namespace engine
