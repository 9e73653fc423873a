/*
 * Forwards each JNI-style call to the one JavaRegistry, which holds the state; the methods here
 * mainly add the static or instance flag, the expected result type and the conversion of the
 * answer. The usual path is a class lookup, then a method id from that class, then a call with the
 * class or an object of it. Object and string answers pass through the registry a second time to
 * become local references.
 */
#include "engine/jni/JNIEnv.h"

#include "engine/jni/JavaRegistry.h"

namespace engine {
namespace {

JavaRegistry& registry() {
    return JavaRegistry::instance();
}

} // namespace

jclass JNIEnv::findClass(const char* classPath) {
    return registry().findClass(classPath);
}

jclass JNIEnv::getObjectClass(jobject object) {
    return registry().classOfObject(object);
}

jmethodID JNIEnv::getStaticMethodID(jclass cls, const char* name, const char* signature) {
    // The flag is part of the lookup key, so an instance method with the same name and signature
    // is not found here.
    return registry().findMethod(cls, name, signature, true);
}

jmethodID JNIEnv::getMethodID(jclass cls, const char* name, const char* signature) {
    return registry().findMethod(cls, name, signature, false);
}

void JNIEnv::callStaticVoidMethod(jclass cls, jmethodID method, JavaArgs args) {
    registry().invoke(method, true, cls, JavaType::Void, args.begin(), args.size());
}

jobject JNIEnv::callStaticObjectMethod(jclass cls, jmethodID method, JavaArgs args) {
    // Two registry steps: invoke gives a plain value, then newLocalRef makes a reference for an
    // object or string and null for the rest, including the empty value of a skipped call.
    return registry().newLocalRef(registry().invoke(method, true, cls, JavaType::Object, args.begin(), args.size()));
}

jstring JNIEnv::callStaticStringMethod(jclass cls, jmethodID method, JavaArgs args) {
    JavaValue value = registry().invoke(method, true, cls, JavaType::String, args.begin(), args.size());
    // An empty text still gives a non-null jstring; a Java null or a skipped call passes nullptr
    // on and gives null.
    return registry().newString(value.kind() == JavaValue::Kind::String ? value.asString().c_str() : nullptr);
}

jboolean JNIEnv::callStaticBooleanMethod(jclass cls, jmethodID method, JavaArgs args) {
    return registry().invoke(method, true, cls, JavaType::Boolean, args.begin(), args.size()).asBool() ? JNI_TRUE
                                                                                                       : JNI_FALSE;
}

jint JNIEnv::callStaticIntMethod(jclass cls, jmethodID method, JavaArgs args) {
    return registry().invoke(method, true, cls, JavaType::Int, args.begin(), args.size()).asInt();
}

void JNIEnv::callVoidMethod(jobject object, jmethodID method, JavaArgs args) {
    registry().invoke(method, false, object, JavaType::Void, args.begin(), args.size());
}

jobject JNIEnv::callObjectMethod(jobject object, jmethodID method, JavaArgs args) {
    return registry().newLocalRef(
        registry().invoke(method, false, object, JavaType::Object, args.begin(), args.size()));
}

jstring JNIEnv::callStringMethod(jobject object, jmethodID method, JavaArgs args) {
    JavaValue value = registry().invoke(method, false, object, JavaType::String, args.begin(), args.size());
    return registry().newString(value.kind() == JavaValue::Kind::String ? value.asString().c_str() : nullptr);
}

jboolean JNIEnv::callBooleanMethod(jobject object, jmethodID method, JavaArgs args) {
    return registry().invoke(method, false, object, JavaType::Boolean, args.begin(), args.size()).asBool() ? JNI_TRUE
                                                                                                           : JNI_FALSE;
}

jint JNIEnv::callIntMethod(jobject object, jmethodID method, JavaArgs args) {
    return registry().invoke(method, false, object, JavaType::Int, args.begin(), args.size()).asInt();
}

jstring JNIEnv::newStringUTF(const char* utf8) {
    return registry().newString(utf8);
}

const char* JNIEnv::getStringUTFChars(jstring str, jboolean* isCopy) {
    // Set even when str is null. holdChars makes a fresh copy per call, so each non-null result
    // needs its own release.
    if (isCopy)
        *isCopy = JNI_TRUE;
    return registry().holdChars(str);
}

void JNIEnv::releaseStringUTFChars(jstring str, const char* chars) {
    registry().releaseChars(str, chars);
}

jsize JNIEnv::getStringUTFLength(jstring str) {
    return registry().stringLength(str);
}

void JNIEnv::deleteLocalRef(jobject ref) {
    registry().deleteRef(ref);
}

} // namespace engine
