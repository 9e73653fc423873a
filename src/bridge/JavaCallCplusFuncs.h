#pragma once
// The native entry points of the Java class org.grove.cpp.JavaCallCplusFuncs.
//
// The Java part may call them on any thread: each converts its Java string there (a null string
// reads as the empty text) and posts the store into ClientInfoDB to the engine thread, so the
// client information is only touched there, in call order.

#include "engine/jni/JniTypes.h"

#define GROVE_JNI_EXPORT __attribute__((visibility("default")))

extern "C" {

// Stores the text as the channel id of the login identity.
GROVE_JNI_EXPORT void Java_org_grove_cpp_JavaCallCplusFuncs_nativeSetChnnelId(engine::JNIEnv* env, engine::jclass cls,
                                                                              engine::jstring channelId);
// Stores the text, read as a decimal number (0 without leading digits), as the platform id.
GROVE_JNI_EXPORT void Java_org_grove_cpp_JavaCallCplusFuncs_nativeSetPlatId(engine::JNIEnv* env, engine::jclass cls,
                                                                            engine::jstring platId);
// Empty entry points the Java part calls.
GROVE_JNI_EXPORT void Java_org_grove_cpp_JavaCallCplusFuncs_nativeRequestUserData(engine::JNIEnv* env,
                                                                                  engine::jclass cls);
GROVE_JNI_EXPORT void Java_org_grove_cpp_JavaCallCplusFuncs_nativeClosePayView(engine::JNIEnv* env, engine::jclass cls);

} // extern "C"
