/*
 * Each method names a Java class, a method and a signature constant and hands them to the JNI
 * helper, so the calls do not depend on one another. Static calls go to the activity or to one of
 * two parameter classes. The web view and share calls go to an object stored beforehand with
 * setWebViewObject or setWeChatObject, and do nothing until that object is set. C texts pass
 * through one small helper on their way into the argument list.
 */
#include "src/bridge/CPlusCallJava.h"

#include "engine/base/ResetRegistry.h"
#include "engine/jni/Jni.h"
#include "platform/java/JavaClasses.h"

using engine::JavaValue;
using engine::Jni;

namespace {

// A C text as a call argument: null stays a Java null.
JavaValue text(const char* value) {
    // The null case is split off so that a JavaValue is never built from a null pointer. An empty
    // text is not null and takes the first branch.
    return value != nullptr ? JavaValue(value) : JavaValue::null();
}

} // namespace

CPlusCallJava* CPlusCallJava::getInstance() {
    return engine::processSingleton<CPlusCallJava>();
}

CPlusCallJava::~CPlusCallJava() = default;

// ---- in use ----------------------------------------------------------------------------------

void CPlusCallJava::openUpdateURL(const char* url) {
    Jni::callStaticVoid(platform::kAppActivity, "openWebBrowse", platform::kSigStringArg, {text(url)});
}

// The spelling is part of the lookup: JNI finds a method by its exact name and signature. A rename
// here needs the same rename in Java, or the result turns into an empty text.
std::string CPlusCallJava::getReveiwing() {
    return Jni::callStaticString(platform::kAppActivity, "getReveiwing", platform::kSigString);
}

std::string CPlusCallJava::getGw_url() {
    return Jni::callStaticString(platform::kAppActivity, "getGw_url", platform::kSigString);
}

// ---- dormant ---------------------------------------------------------------------------------

std::string CPlusCallJava::getDb_Path() {
    // The Java name differs from the C++ one, so a search for getDb_Path does not lead to the Java
    // method.
    return Jni::callStaticString(platform::kManagerParams, "getCurDB_PATH", platform::kSigString);
}

std::string CPlusCallJava::getDevice_id() {
    return Jni::callStaticString(platform::kManagerParams, "getDeviceId", platform::kSigString);
}

std::string CPlusCallJava::getIMSI_id() {
    return Jni::callStaticString(platform::kManagerParams, "getIMSI_ID", platform::kSigString);
}

void CPlusCallJava::removeBgImg() {
    Jni::callStaticVoid(platform::kManagerParams, "removeImgView", platform::kSigVoid);
}

std::string CPlusCallJava::getNetIp() {
    return Jni::callStaticString(platform::kAppActivity, "getNetIp", platform::kSigString);
}

// False has two meanings here: Java answered false, or the method could not be looked up. A caller
// cannot tell them apart.
bool CPlusCallJava::specialString(const char* value) {
    return Jni::callStaticBool(platform::kManagerParams, kSpecialStringMethod, platform::kSigStringToBool,
                               {text(value)});
}

// As a failed lookup also gives false, a missing Java method looks the same as having no network.
bool CPlusCallJava::netWorkAvalible() {
    return Jni::callStaticBool(platform::kRequestParameterManager, "curNetStatue", platform::kSigBool);
}

bool CPlusCallJava::initConfigDataSuccess() {
    return Jni::callStaticBool(platform::kRequestParameterManager, "isInitConfigDataSuccess", platform::kSigBool);
}

void CPlusCallJava::showReInitConfigData() {
    Jni::callStaticVoid(platform::kRequestParameterManager, "reInitDiaogShow", platform::kSigVoid);
}

std::string CPlusCallJava::getGameId() {
    return Jni::callStaticString(platform::kRequestParameterManager, "getCurGameId", platform::kSigString);
}

void CPlusCallJava::createWebViewAndroid(const char* url) {
    // The stored object is used as it is, with no check beyond null. Whoever set it must keep the
    // reference alive until it is replaced or set back to null.
    if (_webView != nullptr) {
        Jni::callVoid(_webView, "openWebView", platform::kSigStringArg, {text(url)});
    }
}

void CPlusCallJava::setWebViewInAndOut(bool in) {
    if (_webView != nullptr) {
        Jni::callVoid(_webView, "setWebViewVesibleIn", platform::kSigFlag, {JavaValue(in)});
    }
}

void CPlusCallJava::setWebViewVisibleFalse() {
    if (_webView != nullptr) {
        Jni::callVoid(_webView, "setWebViewVesibleFalse", platform::kSigVoid);
    }
}

void CPlusCallJava::setWebViewURL(const char* url) {
    if (_webView != nullptr) {
        Jni::callVoid(_webView, "setWebViewVeURL", platform::kSigStringArg, {text(url)});
    }
}

void CPlusCallJava::webViewAtSetting(const char* url, int x, int y, int width, int height) {
    if (_webView != nullptr) {
        // The values must stay in the order of the signature, the text first and then the four
        // integers. JNI matches arguments by position.
        Jni::callVoid(_webView, "createWebViewSetting", platform::kSigWebViewSetting,
                      {text(url), JavaValue(x), JavaValue(y), JavaValue(width), JavaValue(height)});
    }
}

void CPlusCallJava::removeWebViewSetting() {
    if (_webView != nullptr) {
        Jni::callVoid(_webView, "removeWebViewSetting", platform::kSigVoid);
    }
}

void CPlusCallJava::removeWebView() {}

void CPlusCallJava::sendToFriend(const char* title, const char* description, const char* url, const char* image) {
    if (_weChat != nullptr) {
        // All four arguments are strings, so swapping two of them still compiles and still fits
        // the signature. Keep the order title, description, URL, image.
        Jni::callVoid(_weChat, "sendMsgToFriend", platform::kSigFourStrings,
                      {text(title), text(description), text(url), text(image)});
    }
}

void CPlusCallJava::sendToTimeLine(const char* title, const char* description, const char* url, const char* image) {
    if (_weChat != nullptr) {
        Jni::callVoid(_weChat, "sendMsgToTimeLine", platform::kSigFourStrings,
                      {text(title), text(description), text(url), text(image)});
    }
}
