#pragma once
// The headless Java side: a registry of Java methods by (class path, name, JNI signature).
//
// Tests register the methods the native code may call, each with a handler that gets the call and
// returns its result; every call reaching a registered method is logged in order with its arguments.
// A method that is not registered (or removed) cannot be looked up, which is how a missing Java
// method shows: the caller skips the call and gets its empty result.
//
// Index
//   JavaCall, JavaHandler       one logged call; what answers it
//   set-up                       addStaticMethod, addMethod, removeMethod, removeClass, newObject
//   call log                     calls, callsTo, clearCalls
//   leak checks                  liveLocalRefs, heldStringChars
//   reset                        reset (also registered with the harness's ResetRegistry)
//
// Thread-safe: set-up, calls and the log may be used from any thread. Handlers run on the calling
// thread without the registry's lock held, so a handler may call into native code or the registry.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/jni/JavaValue.h"
#include "engine/jni/JniSignature.h"
#include "engine/jni/JniTypes.h"

namespace engine {

class JavaArg;

// One call that reached a registered Java method.
struct JavaCall {
    std::string classPath;
    std::string method;
    std::string signature;
    bool isStatic = true;
    JavaObjectId receiver = 0; // the object of an instance call
    std::vector<JavaValue> args;

    // "org/grove/cpp/AppActivity.loginCallBackCplus(\"1\", \"nimbo\", \"Ann\", 3)"
    std::string describe() const;
};

// Answers a call. An empty result (void) for a method with a result gives that type's empty value.
using JavaHandler = std::function<JavaValue(const JavaCall&)>;

class JavaRegistry {
public:
    static JavaRegistry& instance();

    // ---- set-up ----------------------------------------------------------------------------
    // Registers (or replaces the handler of) a method. False, with a log line, on a malformed
    // signature. Without a handler the method does nothing and returns its type's empty value.
    bool addStaticMethod(const std::string& classPath, const std::string& name, const std::string& signature,
                         JavaHandler handler = {});
    bool addMethod(const std::string& classPath, const std::string& name, const std::string& signature,
                   JavaHandler handler = {});
    // A handler that always answers `value`.
    static JavaHandler returning(JavaValue value);

    // The method becomes missing: lookups fail, and ids looked up before make calls no-ops.
    void removeMethod(const std::string& classPath, const std::string& name, const std::string& signature);
    // The whole class becomes missing (findClass fails, every method removed).
    void removeClass(const std::string& classPath);

    // A Java object of `classPath` that handlers may return and instance calls may target.
    JavaObjectId newObject(const std::string& classPath);
    // The class of an object; empty when unknown.
    std::string objectClass(JavaObjectId id) const;

    // ---- call log --------------------------------------------------------------------------
    std::vector<JavaCall> calls() const;
    // The logged calls of one method name (any class), in order.
    std::vector<JavaCall> callsTo(const std::string& method) const;
    void clearCalls();

    // ---- leak checks -----------------------------------------------------------------------
    // Local references not yet deleted, and string characters not yet released.
    size_t liveLocalRefs() const;
    size_t heldStringChars() const;

    // Drops every method, object, reference and logged call. Handles given out before read as null.
    void reset();

private:
    friend class JNIEnv;

    enum class RefKind { Class, String, Object };
    struct RefEntry {
        std::unique_ptr<JavaObjectRef> handle;
        RefKind kind = RefKind::Object;
        std::string classPath; // class refs and objects
        std::string text;      // strings
        JavaObjectId object = 0;
    };
    JavaRegistry() = default;

    bool add(const std::string& classPath, const std::string& name, const std::string& signature, bool isStatic,
             JavaHandler handler);
    void ensureResetRegistered();

    // ---- used by JNIEnv ----
    jclass findClass(const char* classPath);
    jclass classOfObject(jobject object);
    jmethodID findMethod(jclass cls, const char* name, const char* signature, bool isStatic);
    // Runs a call; `expected` is the result type the caller's call function stands for.
    // Returns void when the call was skipped (bad handle, missing method, mismatched arguments).
    JavaValue invoke(jmethodID method, bool isStatic, jobject target, JavaType expected, const JavaArg* args,
                     size_t argCount);
    jstring newString(const char* utf8);
    jobject newLocalRef(const JavaValue& value);
    void deleteRef(jobject ref);
    const char* holdChars(jstring str);
    void releaseChars(jstring str, const char* chars);
    jsize stringLength(jstring str);

    // Locked helpers.
    const RefEntry* findRef(const JavaObjectRef* ref) const;
    template <class Handle> Handle* makeRef(RefEntry entry);

    mutable std::mutex mutex_;
    bool resetRegistered_ = false;
    std::set<std::string> classes_;
    std::map<std::string, std::unique_ptr<JavaMethodHandle>> methods_; // key: static flag, class, name, signature
    std::set<const JavaMethodHandle*> methodHandles_;
    std::map<JavaObjectId, std::string> objects_;
    JavaObjectId nextObject_ = 1;
    std::unordered_map<const JavaObjectRef*, RefEntry> refs_;
    std::unordered_map<const char*, std::unique_ptr<std::string>> chars_;
    std::vector<JavaCall> calls_;
};

} // namespace engine
