#pragma once
// The JNI environment of one attached thread (see JavaVM). Calls reach the JavaRegistry.
//
// A lookup that fails returns null; a call through a null or stale handle, with arguments that do
// not match the signature, or of the wrong kind (a boolean call on a void method) is skipped with a
// log line and gives its empty result: nothing, null, false or 0.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "engine/jni/JniTypes.h"

namespace engine {

// One argument of a call: a reference (string, object or null), an int or a boolean. Texts must be
// made into Java strings first (`newStringUTF`); passing a C string directly does not compile.
class JavaArg {
public:
    enum class Kind { Ref, Int, Bool };

    JavaArg(std::nullptr_t) : kind_(Kind::Ref) {}
    JavaArg(jobject ref) : kind_(Kind::Ref), ref_(ref) {}
    JavaArg(jint value) : kind_(Kind::Int), int_(value) {}
    JavaArg(bool value) : kind_(Kind::Bool), int_(value ? 1 : 0) {}
    JavaArg(const char*) = delete;
    JavaArg(const std::string&) = delete;

    Kind kind() const { return kind_; }
    jobject ref() const { return ref_; }
    jint number() const { return int_; }

private:
    Kind kind_;
    jobject ref_ = nullptr;
    jint int_ = 0;
};

// The arguments of one call: a braced list `{str, 3, true}` or a vector.
class JavaArgs {
public:
    JavaArgs() = default;
    JavaArgs(std::initializer_list<JavaArg> list) : args_(list) {}
    JavaArgs(std::vector<JavaArg> list) : args_(std::move(list)) {}

    const JavaArg* begin() const { return args_.data(); }
    size_t size() const { return args_.size(); }

private:
    std::vector<JavaArg> args_;
};

class JNIEnv {
public:
    // ---- classes and methods ---------------------------------------------------------------
    // A local reference to the class, or null when the Java side has no such class.
    jclass findClass(const char* classPath);
    // A local reference to the class of an object, or null.
    jclass getObjectClass(jobject object);
    // The method id, or null when the class has no such method.
    jmethodID getStaticMethodID(jclass cls, const char* name, const char* signature);
    jmethodID getMethodID(jclass cls, const char* name, const char* signature);

    // ---- static calls ----------------------------------------------------------------------
    void callStaticVoidMethod(jclass cls, jmethodID method, JavaArgs args = {});
    // Object and string results are new local references (null for a Java null); delete them.
    jobject callStaticObjectMethod(jclass cls, jmethodID method, JavaArgs args = {});
    jstring callStaticStringMethod(jclass cls, jmethodID method, JavaArgs args = {});
    jboolean callStaticBooleanMethod(jclass cls, jmethodID method, JavaArgs args = {});
    jint callStaticIntMethod(jclass cls, jmethodID method, JavaArgs args = {});

    // ---- instance calls --------------------------------------------------------------------
    void callVoidMethod(jobject object, jmethodID method, JavaArgs args = {});
    jobject callObjectMethod(jobject object, jmethodID method, JavaArgs args = {});
    jstring callStringMethod(jobject object, jmethodID method, JavaArgs args = {});
    jboolean callBooleanMethod(jobject object, jmethodID method, JavaArgs args = {});
    jint callIntMethod(jobject object, jmethodID method, JavaArgs args = {});

    // ---- strings and references ------------------------------------------------------------
    // A new local string reference from UTF-8 text; null for a null text.
    jstring newStringUTF(const char* utf8);
    // The text of a string, held until `releaseStringUTFChars`; null for a null string.
    const char* getStringUTFChars(jstring str, jboolean* isCopy = nullptr);
    void releaseStringUTFChars(jstring str, const char* chars);
    // Length in bytes of the UTF-8 text; 0 for a null string.
    jsize getStringUTFLength(jstring str);
    // Frees a local reference; null and unknown references are ignored.
    void deleteLocalRef(jobject ref);

    // The thread this environment belongs to.
    std::thread::id thread() const { return thread_; }

private:
    friend class JavaVM;
    JNIEnv() : thread_(std::this_thread::get_id()) {}

    std::thread::id thread_;
};

} // namespace engine
