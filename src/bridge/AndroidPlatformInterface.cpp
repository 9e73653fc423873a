/*
 * Carries platform requests from the game to the channel adapter or to static Java methods over
 * JNI. Channel operations pass through forwardTarget, which yields the singleton only when it is a
 * different object, so a call that lands here on the singleton ends instead of recursing. Other
 * operations call Java directly, stop the director or just write a log line.
 */
#include "src/bridge/AndroidPlatformInterface.h"

#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "engine/jni/JavaValue.h"
#include "engine/jni/Jni.h"
#include "engine/scene/Director.h"
#include "platform/java/JavaClasses.h"
#include "src/bridge/AndroidPlatform_yijie.h"
#include "src/net/HandlerGame.h"

using engine::JavaValue;
using engine::Jni;

namespace {

constexpr const char* kTag = "platform";

// Keeps a missing text as a Java null, so the Java side can tell it from an empty string.
JavaValue text(const char* value) {
    return value != nullptr ? JavaValue(value) : JavaValue::null();
}

} // namespace

// The object made is the derived adapter, so virtual calls through the returned base pointer reach
// its overrides.
AndroidPlatformInterface* AndroidPlatformInterface::getInstance() {
    return engine::processSingleton<AndroidPlatform_yijie>();
}

// On the singleton this gives null. Without the test, an override that called its base version
// would be called again from here, without end.
AndroidPlatformInterface* AndroidPlatformInterface::forwardTarget() {
    AndroidPlatformInterface* platform = getInstance();
    return platform != this ? platform : nullptr;
}

void AndroidPlatformInterface::showLogin() {
    ENGINE_LOGD(kTag, "android platform interface show login");
    if (AndroidPlatformInterface* platform = forwardTarget()) {
        platform->showLogin();
    }
}

void AndroidPlatformInterface::logout() {
    ENGINE_LOGD(kTag, "android platform logout");
    // The flag is set before cancelLogin, so it is already true while the channel handles the
    // request.
    HandlerGame::getInstance()->setisLoginUrl(true);
    ENGINE_LOGD(kTag, "android platform logout 111111111111");
    cancelLogin();
    ENGINE_LOGD(kTag, "android platform logout 2222222222222");
    ENGINE_LOGD(kTag, "android platform logout 3333333333333333");
}

void AndroidPlatformInterface::exchangeGoods(double price, const char* orderId, const char* product, int amount,
                                             int activityId) {
    ENGINE_LOGD(kTag, "android platform exchangeGoods");
    if (AndroidPlatformInterface* platform = forwardTarget()) {
        platform->exchangeGoods(price, orderId, product, amount, activityId);
    }
}

// This operation and the next two only log in this class; an effect needs an override.
void AndroidPlatformInterface::showUserPerson() {
    ENGINE_LOGD(kTag, "android platform showUserPerson");
}

void AndroidPlatformInterface::loginRequest() {
    ENGINE_LOGD(kTag, "android platform loginRequest");
}

void AndroidPlatformInterface::showStopPage() {
    ENGINE_LOGD(kTag, "android platform showStopPage");
}

void AndroidPlatformInterface::ShowTool() {
    // The Java name differs from the C++ one and is looked up as text at run time. A rename on the
    // Java side therefore compiles here and silently turns the call into a no-op.
    Jni::callStaticVoid(platform::kAppActivity, "showIcon", platform::kSigVoid);
}

void AndroidPlatformInterface::ShowCebter() {
    Jni::callStaticVoid(platform::kAppActivity, "showCebter", platform::kSigVoid);
}

void AndroidPlatformInterface::openUrl(std::string url) {
    ENGINE_LOGD(kTag, "android platform openUrl");
    if (AndroidPlatformInterface* platform = forwardTarget()) {
        platform->openUrl(url);
    }
}

// Ends through the director at once, without asking the channel; AndroidPlatform_yijie replaces
// this with the channel's own exit request.
void AndroidPlatformInterface::exit() {
    ENGINE_LOGI(kTag, "android platform exit");
    engine::Director::getInstance()->end();
}

bool AndroidPlatformInterface::showLogoutBtn() {
    std::string gameId =
        Jni::callStaticString(platform::kRequestParameterManager, "getCurGameId", platform::kSigString);
    // An empty or non-numeric id parses to 0, which shows the button; "31" parses to 31 and hides
    // it.
    long id = std::strtol(gameId.c_str(), nullptr, 10);
    return id != 3 && id != 5 && id != 31;
}

void AndroidPlatformInterface::removeBgImg() {
    ENGINE_LOGD(kTag, "android platform removeBgImg");
    Jni::callStaticVoid(platform::kManagerParams, "removeImgView", platform::kSigVoid);
}

void AndroidPlatformInterface::loginCallback(const char* platId, const char* channelId, const char* roleName,
                                             int serverId) {
    ENGINE_LOGD(kTag, "android platform loginCallback");
    // The order and types of these four arguments must match kSigLoginCallback, because JNI does
    // not convert between them. Each of the three texts may be null.
    Jni::callStaticVoid(platform::kAppActivity, "loginCallBackCplus", platform::kSigLoginCallback,
                        {text(platId), text(channelId), text(roleName), JavaValue(serverId)});
}

bool AndroidPlatformInterface::checkHasWIFI() {
    ENGINE_LOGD(kTag, "android platform checkHasWIFI");
    return Jni::callStaticBool(platform::kRequestParameterManager, "checkHasWifi", platform::kSigBool);
}

// Virtual, so logout above reaches the adapter's version when it runs on the adapter, and the
// forwarding here serves other objects.
void AndroidPlatformInterface::cancelLogin() {
    ENGINE_LOGD(kTag, "android platform cancelogin");
    if (AndroidPlatformInterface* platform = forwardTarget()) {
        platform->cancelLogin();
    }
}
