#pragma once
// The game's way into the Java side: look a method up by (class path, name, JNI signature) and
// call it. A failed lookup skips the call and gives the empty result.
//
// Two levels:
//   - JavaMethod + findStaticMethod/findMethod: the env, class and method id, for callers that
//     convert arguments and release references themselves (release the class with `release`).
//   - callStatic*/call*: one line per call; texts become Java strings and every local reference
//     and string character is released before returning.
// Calls run synchronously on the calling thread, which is attached to the VM when needed.

#include <initializer_list>
#include <string>

#include "engine/jni/JNIEnv.h"
#include "engine/jni/JavaValue.h"
#include "engine/jni/JniTypes.h"

namespace engine {

// A looked-up method and the environment to call it with.
struct JavaMethod {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;
    jmethodID methodID = nullptr;

    // Deletes the class reference (safe to call twice).
    void release();
};

// Arguments of the one-line calls: texts (null → Java null), ints and booleans.
using JniValues = std::initializer_list<JavaValue>;

class Jni {
public:
    // The calling thread's environment, attaching the thread when it is not attached yet.
    static JNIEnv* getEnv();

    // Fills `out` and returns true when the class and method exist; else false and `out` empty.
    static bool findStaticMethod(JavaMethod& out, const char* classPath, const char* name, const char* signature);
    static bool findMethod(JavaMethod& out, const char* classPath, const char* name, const char* signature);

    // The UTF-8 text of a Java string, "" for null; the characters are released.
    static std::string toString(JNIEnv* env, jstring str);

    // ---- one-line static calls --------------------------------------------------------------
    // True when the method was found and called.
    static bool callStaticVoid(const char* classPath, const char* name, const char* signature, JniValues args = {});
    // "" when the method is missing or returns null.
    static std::string callStaticString(const char* classPath, const char* name, const char* signature,
                                        JniValues args = {});
    // false when the method is missing.
    static bool callStaticBool(const char* classPath, const char* name, const char* signature, JniValues args = {});
    // 0 when the method is missing.
    static int callStaticInt(const char* classPath, const char* name, const char* signature, JniValues args = {});
    // A new local reference (the caller deletes it), or null when missing.
    static jobject callStaticObject(const char* classPath, const char* name, const char* signature,
                                    JniValues args = {});

    // ---- one-line instance calls on `object` (its class is looked up from the object) ----------
    static bool callVoid(jobject object, const char* name, const char* signature, JniValues args = {});
    static std::string callString(jobject object, const char* name, const char* signature, JniValues args = {});
    static bool callBool(jobject object, const char* name, const char* signature, JniValues args = {});
};

} // namespace engine
