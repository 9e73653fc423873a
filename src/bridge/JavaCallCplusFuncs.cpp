/*
 * Takes text from the Java side into ClientInfoDB: both setters first turn the string into an
 * owned std::string and then give a closure only that copy, while the remaining two entry points
 * have empty bodies.
 */
#include "src/bridge/JavaCallCplusFuncs.h"

#include <string>

#include "engine/base/EngineQueue.h"
#include "engine/base/Log.h"
#include "engine/jni/Jni.h"
#include "src/bridge/ClientInfoDB.h"

namespace {

constexpr const char* kTag = "javabridge";

// The text of a Java string; "" for a null string or a missing environment.
std::string toText(engine::JNIEnv* env, engine::jstring str) {
    return env != nullptr ? engine::Jni::toString(env, str) : std::string();
}

} // namespace

extern "C" {

void Java_org_grove_cpp_JavaCallCplusFuncs_nativeSetChnnelId(engine::JNIEnv* env, engine::jclass /*cls*/,
                                                             engine::jstring channelId) {
    // The environment belongs to the calling thread and the string reference to this call, so the
    // conversion cannot move into the closure below.
    std::string text = toText(env, channelId);
    ENGINE_LOGD(kTag, "channel id from Java: %s", text.c_str());
    engine::runOnEngineThread([text] { ClientInfoDB::getInstance()->setChannelId(text); });
}

void Java_org_grove_cpp_JavaCallCplusFuncs_nativeSetPlatId(engine::JNIEnv* env, engine::jclass /*cls*/,
                                                           engine::jstring platId) {
    std::string text = toText(env, platId);
    ENGINE_LOGD(kTag, "platform id from Java: %s", text.c_str());
    // Parsing happens inside the closure, next to the store, so text such as "abc" travels
    // unchanged and becomes 0 on the engine thread.
    engine::runOnEngineThread([text] { ClientInfoDB::getInstance()->setPlatId(ClientInfoDB::parsePlatId(text)); });
}

void Java_org_grove_cpp_JavaCallCplusFuncs_nativeRequestUserData(engine::JNIEnv* /*env*/, engine::jclass /*cls*/) {}

void Java_org_grove_cpp_JavaCallCplusFuncs_nativeClosePayView(engine::JNIEnv* /*env*/, engine::jclass /*cls*/) {}

} // extern "C"
