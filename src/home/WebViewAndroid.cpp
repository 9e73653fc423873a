/*
 * Passes web view requests to the Java activity through one shared helper, which fetches the
 * running activity, calls the named method on it and drops the reference again. The class holds no
 * state of its own, so requests reach Java in the order they are made.
 */
#include "src/home/WebViewAndroid.h"

#include <initializer_list>

#include "engine/base/ResetRegistry.h"
#include "engine/jni/Jni.h"
#include "platform/java/JavaClasses.h"

namespace {

// The running activity's `method`, called with `args`; nothing when the activity or the method is missing.
void callOnActivity(const char* method, const char* signature, engine::JniValues args = {}) {
    engine::jobject activity =
        engine::Jni::callStaticObject(platform::kAppActivity, "getInstance", platform::kSigActivity);
    if (!activity)
        return;
    engine::Jni::callVoid(activity, method, signature, args);
    // A JNI local reference otherwise lasts until control returns to Java, so repeated calls from
    // a long-running native loop would fill the local reference table.
    engine::Jni::getEnv()->deleteLocalRef(activity);
}

} // namespace

WebViewAndroid* WebViewAndroid::getInstance() {
    return engine::processSingleton<WebViewAndroid>();
}

void WebViewAndroid::webViewAtSetting(const std::string& url, int x, int y, int width, int height) {
    // JNI finds a method by its exact name and signature, so names, signature constants and
    // argument order must change together with the Java side.
    callOnActivity("createWebViewSetting", platform::kSigWebViewSetting, {url, x, y, width, height});
}

void WebViewAndroid::removeWebViewSetting() {
    callOnActivity("removeWebViewSetting", platform::kSigVoid);
}

void WebViewAndroid::createWebViewAndroid(const std::string& text1, const std::string& text2) {
    callOnActivity("openWebView", platform::kSigTwoStrings, {text1, text2});
}

void WebViewAndroid::setWebViewInAndOut(bool in) {
    callOnActivity("setWebViewVesibleIn", platform::kSigFlag, {in});
}

void WebViewAndroid::setWebViewVisibleFalse() {
    callOnActivity("setWebViewVesibleFalse", platform::kSigVoid);
}

void WebViewAndroid::removeWebView() {
    callOnActivity("removeWebView", platform::kSigVoid);
}

void WebViewAndroid::setWebViewURL(const std::string& url) {
    callOnActivity("setWebViewVeURL", platform::kSigStringArg, {url});
}
