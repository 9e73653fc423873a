#pragma once
// The project's minimal JNI-style types for the headless Java side.
//
// Handles (objects, classes, strings, method ids) are opaque. The registry owns what they point to
// and checks every handle before use, so a stale or foreign handle reads as null instead of crashing.
// Native entry points called by the Java side are declared with these types:
//
//     extern "C" void Java_org_grove_cpp_Foo_bar(engine::JNIEnv* env, engine::jobject thiz, engine::jstring s);

#include <cstdint>

namespace engine {

using jint = int32_t;
using jlong = int64_t;
using jboolean = uint8_t;
using jsize = jint;

constexpr jboolean JNI_FALSE = 0;
constexpr jboolean JNI_TRUE = 1;

constexpr jint JNI_OK = 0;
constexpr jint JNI_ERR = -1;
constexpr jint JNI_EDETACHED = -2;
constexpr jint JNI_EVERSION = -3;

constexpr jint JNI_VERSION_1_4 = 0x00010004;
constexpr jint JNI_VERSION_1_6 = 0x00010006;

// A reference to a Java object. Local references live until `JNIEnv::deleteLocalRef`.
class JavaObjectRef {
public:
    virtual ~JavaObjectRef() = default;
};

// A reference to a Java class (from `JNIEnv::findClass` or `getObjectClass`).
class JavaClassRef : public JavaObjectRef {};

// A reference to a java.lang.String.
class JavaStringRef : public JavaObjectRef {};

using jobject = JavaObjectRef*;
using jclass = JavaClassRef*;
using jstring = JavaStringRef*;

// A looked-up method; stays valid until the registry is reset.
struct JavaMethodHandle;
using jmethodID = JavaMethodHandle*;

class JNIEnv;
class JavaVM;

// Arguments of `JavaVM::attachCurrentThread`.
struct JavaVMAttachArgs {
    jint version = JNI_VERSION_1_4;
    const char* name = nullptr;
    jobject group = nullptr;
};

} // namespace engine
