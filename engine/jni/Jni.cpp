/*
 * Turns a lookup by name and signature plus plain C++ values into one call on the Java side. Each
 * one-line call takes the same path: get the thread's environment, find the class and method,
 * convert the arguments, call, and copy out the result, while two scoped helpers delete the
 * temporary references in their destructors. Static calls find the class by its path, instance
 * calls from the object itself. A failed lookup returns before any argument is converted.
 */
#include "engine/jni/Jni.h"

#include <vector>

#include "engine/base/Log.h"
#include "engine/jni/JavaVM.h"

namespace engine {
namespace {

// Java strings made for one call's arguments, deleted when the call is done.
class CallArgs {
public:
    CallArgs(JNIEnv* env, JniValues values) : env_(env) {
        for (const JavaValue& value : values) {
            switch (value.kind()) {
            case JavaValue::Kind::String: {
                // Each string made here is a new local reference, so it is also noted in made_ for
                // the destructor to delete after the call.
                jstring str = env->newStringUTF(value.asString().c_str());
                made_.push_back(str);
                args_.emplace_back(str);
                break;
            }
            case JavaValue::Kind::Bool:
                args_.emplace_back(value.asBool());
                break;
            case JavaValue::Kind::Int:
                args_.emplace_back(value.asInt());
                break;
            // Void and Object values have no conversion here and are passed as null, just like
            // Null.
            default:
                args_.emplace_back(nullptr);
                break;
            }
        }
    }
    ~CallArgs() {
        for (jobject ref : made_)
            env_->deleteLocalRef(ref);
    }
    // A copy would delete the same references a second time.
    CallArgs(const CallArgs&) = delete;
    CallArgs& operator=(const CallArgs&) = delete;

    // The arguments as the env's call functions take them.
    JavaArgs list() const { return JavaArgs(args_); }

private:
    JNIEnv* env_;
    std::vector<jobject> made_;
    std::vector<JavaArg> args_;
};

// A found method with its class reference released at the end of the call.
struct ScopedMethod {
    JavaMethod method;
    bool found = false;
    // Also runs after a failed lookup, where release() does nothing because classID is still null.
    ~ScopedMethod() { method.release(); }
};

// Looks the class and the method up; on failure nothing is kept.
bool find(JavaMethod& out, const char* classPath, const char* name, const char* signature, bool isStatic) {
    // Cleared first so that a failed lookup leaves nothing stale behind. A class reference still
    // held in `out` is forgotten, not deleted, so callers release it before reusing the struct.
    out = JavaMethod();
    JNIEnv* env = Jni::getEnv();
    jclass cls = env->findClass(classPath);
    if (!cls)
        return false;
    jmethodID id = isStatic ? env->getStaticMethodID(cls, name, signature) : env->getMethodID(cls, name, signature);
    if (!id) {
        // `out` has not received the class yet, so nobody else could delete this reference.
        env->deleteLocalRef(cls);
        return false;
    }
    out.env = env;
    out.classID = cls;
    out.methodID = id;
    return true;
}

} // namespace

void JavaMethod::release() {
    if (env && classID)
        env->deleteLocalRef(classID);
    // The null makes a second release() do nothing; env and methodID keep their values.
    classID = nullptr;
}

JNIEnv* Jni::getEnv() {
    JavaVM* vm = JavaVM::get();
    JNIEnv* env = nullptr;
    // A thread that is not attached yet gets JNI_EDETACHED here and falls through to the attach,
    // which uses the default arguments: version 1.4 and no name.
    if (vm->getEnv(&env, JNI_VERSION_1_4) == JNI_OK)
        return env;
    JavaVMAttachArgs args;
    vm->attachCurrentThread(&env, &args);
    return env;
}

bool Jni::findStaticMethod(JavaMethod& out, const char* classPath, const char* name, const char* signature) {
    return find(out, classPath, name, signature, true);
}

bool Jni::findMethod(JavaMethod& out, const char* classPath, const char* name, const char* signature) {
    return find(out, classPath, name, signature, false);
}

std::string Jni::toString(JNIEnv* env, jstring str) {
    if (!env || !str)
        return std::string();
    const char* chars = env->getStringUTFChars(str, nullptr);
    // The text is copied before the characters are released, because the pointer must not be read
    // afterwards.
    std::string text = chars ? chars : "";
    env->releaseStringUTFChars(str, chars);
    return text;
}

namespace {

// Looks a static method up for a one-line call; logs nothing more than the lookup did.
bool findForCall(ScopedMethod& m, const char* classPath, const char* name, const char* signature) {
    m.found = Jni::findStaticMethod(m.method, classPath, name, signature);
    return m.found;
}

// Looks an instance method up on the class of `object`.
bool findOnObject(ScopedMethod& m, jobject object, const char* name, const char* signature) {
    JNIEnv* env = Jni::getEnv();
    if (!object)
        return false;
    jclass cls = env->getObjectClass(object);
    if (!cls)
        return false;
    m.method.env = env;
    // Stored before the method lookup so that ScopedMethod deletes the class reference even when
    // the method is not found.
    m.method.classID = cls;
    m.method.methodID = env->getMethodID(cls, name, signature);
    m.found = m.method.methodID != nullptr;
    return m.found;
}

} // namespace

bool Jni::callStaticVoid(const char* classPath, const char* name, const char* signature, JniValues args) {
    ScopedMethod m;
    if (!findForCall(m, classPath, name, signature))
        return false;
    // Declared after `m`, so it is destroyed first: the argument strings go, then the class
    // reference, both once the call has returned.
    CallArgs call(m.method.env, args);
    m.method.env->callStaticVoidMethod(m.method.classID, m.method.methodID, call.list());
    // True means the lookup succeeded and the call was issued; nothing about the call's own
    // outcome is checked.
    return true;
}

std::string Jni::callStaticString(const char* classPath, const char* name, const char* signature, JniValues args) {
    ScopedMethod m;
    if (!findForCall(m, classPath, name, signature))
        return std::string();
    CallArgs call(m.method.env, args);
    jstring result = m.method.env->callStaticStringMethod(m.method.classID, m.method.methodID, call.list());
    // The text must be copied out before the result's reference is deleted. A null result becomes
    // "".
    std::string text = toString(m.method.env, result);
    m.method.env->deleteLocalRef(result);
    return text;
}

bool Jni::callStaticBool(const char* classPath, const char* name, const char* signature, JniValues args) {
    ScopedMethod m;
    if (!findForCall(m, classPath, name, signature))
        return false;
    CallArgs call(m.method.env, args);
    return m.method.env->callStaticBooleanMethod(m.method.classID, m.method.methodID, call.list()) == JNI_TRUE;
}

int Jni::callStaticInt(const char* classPath, const char* name, const char* signature, JniValues args) {
    ScopedMethod m;
    // A missing method cannot be told apart from one that returns 0.
    if (!findForCall(m, classPath, name, signature))
        return 0;
    CallArgs call(m.method.env, args);
    return m.method.env->callStaticIntMethod(m.method.classID, m.method.methodID, call.list());
}

jobject Jni::callStaticObject(const char* classPath, const char* name, const char* signature, JniValues args) {
    ScopedMethod m;
    if (!findForCall(m, classPath, name, signature))
        return nullptr;
    CallArgs call(m.method.env, args);
    // The result is not recorded in CallArgs, so it outlives this function while the argument
    // strings and the class reference do not.
    return m.method.env->callStaticObjectMethod(m.method.classID, m.method.methodID, call.list());
}

bool Jni::callVoid(jobject object, const char* name, const char* signature, JniValues args) {
    ScopedMethod m;
    if (!findOnObject(m, object, name, signature))
        return false;
    CallArgs call(m.method.env, args);
    // The receiver is the object; the class reference served only to find the method id.
    m.method.env->callVoidMethod(object, m.method.methodID, call.list());
    return true;
}

std::string Jni::callString(jobject object, const char* name, const char* signature, JniValues args) {
    ScopedMethod m;
    if (!findOnObject(m, object, name, signature))
        return std::string();
    CallArgs call(m.method.env, args);
    jstring result = m.method.env->callStringMethod(object, m.method.methodID, call.list());
    std::string text = toString(m.method.env, result);
    m.method.env->deleteLocalRef(result);
    return text;
}

bool Jni::callBool(jobject object, const char* name, const char* signature, JniValues args) {
    ScopedMethod m;
    if (!findOnObject(m, object, name, signature))
        return false;
    CallArgs call(m.method.env, args);
    return m.method.env->callBooleanMethod(object, m.method.methodID, call.list()) == JNI_TRUE;
}

} // namespace engine
