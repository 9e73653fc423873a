/*
 * Fills the Java registry from tables of methods and remembers what it installed. Installing
 * creates three objects, registers each table entry with a fixed default answer, then stores the
 * list and the object ids in one state guarded by a mutex. Changing or removing a method looks it
 * up in that list by class and name, which supplies the signature and static flag the registry
 * needs. Before the first install, and again after a reset, the list is empty and the ids are 0.
 */
#include "platform/java/JavaSide.h"

#include <mutex>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "platform/java/JavaClasses.h"

namespace platform {
namespace {

using engine::JavaRegistry;
using engine::JavaValue;

// The tables fill the pointers with string literals, so copies of an entry stay valid for the
// whole run. The static flag decides which registry call registerMethod makes.
struct Method {
    const char* classPath;
    const char* name;
    const char* signature;
    bool isStatic;
};

// What the game calls on the Java side; the default answer is the result type's empty value
// unless `defaultAnswer` below says otherwise.
const Method kLiveMethods[] = {
    {kAppActivity, "showIcon", kSigVoid, true},
    {kAppActivity, "showCebter", kSigVoid, true},
    {kAppActivity, "loginCallBackCplus", kSigLoginCallback, true},
    {kAppActivity, "openWebBrowse", kSigStringArg, true},
    {kAppActivity, "getReveiwing", kSigString, true},
    {kAppActivity, "getGw_url", kSigString, true},
    {kAppActivity, "getWeChatInstance", kSigActivity, true},
    {kAppActivity, "getInstance", kSigActivity, true},
    {kAppActivity, "sendMsgToFriend", kSigFourStrings, false},
    {kAppActivity, "sendMsgToTimeLine", kSigFourStrings, false},
    {kAppActivity, "createWebViewSetting", kSigWebViewSetting, false},
    {kAppActivity, "removeWebViewSetting", kSigVoid, false},
    {kAppActivity, "openWebView", kSigTwoStrings, false},
    {kAppActivity, "setWebViewVesibleIn", kSigFlag, false},
    {kAppActivity, "setWebViewVesibleFalse", kSigVoid, false},
    {kAppActivity, "removeWebView", kSigVoid, false},
    {kAppActivity, "setWebViewVeURL", kSigStringArg, false},
    {kManagerParams, "removeImgView", kSigVoid, true},
    {kRequestParameterManager, "getCurGameId", kSigString, true},
    {kRequestParameterManager, "checkHasWifi", kSigBool, true},
    {kImagePicker, "openPhoto", kSigPhoto, true},
    {kImagePicker, "openCamera", kSigPhoto, true},
};

// Registered only on request; without that, answer, handle and remove find no match for these and
// log a warning. Some names also occur under the activity class, which is why the lookup compares
// the class as well.
const Method kDormantMethods[] = {
    {kManagerParams, "getCurDB_PATH", kSigString, true},
    {kManagerParams, "getDeviceId", kSigString, true},
    {kManagerParams, "getIMSI_ID", kSigString, true},
    {kAppActivity, "getNetIp", kSigString, true},
    {kRequestParameterManager, "curNetStatue", kSigBool, true},
    {kRequestParameterManager, "isInitConfigDataSuccess", kSigBool, true},
    {kRequestParameterManager, "reInitDiaogShow", kSigVoid, true},
    {kWebViewGrove, "openWebView", kSigStringArg, false},
    {kWebViewGrove, "setWebViewVesibleIn", kSigFlag, false},
    {kWebViewGrove, "setWebViewVesibleFalse", kSigVoid, false},
    {kWebViewGrove, "setWebViewVeURL", kSigStringArg, false},
    {kWebViewGrove, "createWebViewSetting", kSigWebViewSetting, false},
    {kWebViewGrove, "removeWebViewSetting", kSigVoid, false},
    {kWeChatShareJava, "sendMsgToFriend", kSigFourStrings, false},
    {kWeChatShareJava, "sendMsgToTimeLine", kSigFourStrings, false},
};

struct State {
    std::mutex mutex;
    std::vector<Method> installed;
    engine::JavaObjectId activity = 0;
    engine::JavaObjectId webView = 0;
    engine::JavaObjectId weChatShare = 0;
};

State& state() {
    static State s;
    return s;
}

// Runs at reset. Emptying the list also makes the next install count as a first one, which adds
// this function to the reset registry again.
void forget() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.installed.clear();
    s.activity = s.webView = s.weChatShare = 0;
}

// Names are tested before the signature: getCurGameId also returns a string and would otherwise
// answer "" instead of "0". The class is not looked at, so a new table entry that shares one of
// these names gets the same default.
JavaValue defaultAnswer(const Method& m, engine::JavaObjectId activity) {
    std::string name = m.name;
    if (name == "getCurGameId")
        return JavaValue("0");
    if (name == "checkHasWifi" || name == "curNetStatue" || name == "isInitConfigDataSuccess")
        return JavaValue(true);
    if (name == "getWeChatInstance" || name == "getInstance")
        return JavaValue::object(activity);
    if (std::string(m.signature) == kSigString)
        return JavaValue("");
    return JavaValue();
}

bool registerMethod(const Method& m, engine::JavaHandler handler) {
    JavaRegistry& registry = JavaRegistry::instance();
    return m.isStatic ? registry.addStaticMethod(m.classPath, m.name, m.signature, std::move(handler))
                      : registry.addMethod(m.classPath, m.name, m.signature, std::move(handler));
}

// The installed methods of that class and name.
std::vector<Method> matching(const char* classPath, const char* method) {
    // Returns copies, so that callers work on the registry after this lock is released. A misspelt
    // name gives an empty list: the warning is logged and the caller's loop does nothing.
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::vector<Method> out;
    for (const Method& m : s.installed) {
        if (std::string(m.classPath) == classPath && std::string(m.name) == method)
            out.push_back(m);
    }
    if (out.empty())
        ENGINE_LOGW("javaside", "no installed Java method %s.%s", classPath, method);
    return out;
}

} // namespace

void JavaSide::install(bool withDormant) {
    JavaRegistry& registry = JavaRegistry::instance();
    // The activity has to exist before the methods are registered, because the defaults of
    // getInstance and getWeChatInstance hold its id. Each call makes new objects, and their ids
    // replace the earlier ones.
    engine::JavaObjectId activity = registry.newObject(kAppActivity);
    engine::JavaObjectId webView = registry.newObject(kWebViewGrove);
    engine::JavaObjectId weChatShare = registry.newObject(kWeChatShareJava);
    std::vector<Method> methods(std::begin(kLiveMethods), std::end(kLiveMethods));
    if (withDormant)
        methods.insert(methods.end(), std::begin(kDormantMethods), std::end(kDormantMethods));
    for (const Method& m : methods)
        registerMethod(m, JavaRegistry::returning(defaultAnswer(m, activity)));
    bool first = false;
    {
        State& s = state();
        std::lock_guard<std::mutex> lock(s.mutex);
        // Has to be read before the list is overwritten. Only an empty list counts as first, so
        // repeated installs between two resets add forget once.
        first = s.installed.empty();
        s.installed = methods;
        s.activity = activity;
        s.webView = webView;
        s.weChatShare = weChatShare;
    }
    if (first)
        engine::ResetRegistry::add(forget);
}

engine::JavaObjectId JavaSide::activity() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.activity;
}

engine::JavaObjectId JavaSide::webView() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.webView;
}

engine::JavaObjectId JavaSide::weChatShare() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.weChatShare;
}

void JavaSide::answer(const char* classPath, const char* method, JavaValue value) {
    handle(classPath, method, JavaRegistry::returning(std::move(value)));
}

void JavaSide::handle(const char* classPath, const char* method, engine::JavaHandler handler) {
    // The handler is copied for each match, since one class and name can stand for several
    // signatures.
    for (const Method& m : matching(classPath, method))
        registerMethod(m, handler);
}

// The entry stays in the installed list, so a later answer or handle for the same name registers
// the method again.
void JavaSide::remove(const char* classPath, const char* method) {
    for (const Method& m : matching(classPath, method))
        JavaRegistry::instance().removeMethod(m.classPath, m.name, m.signature);
}

} // namespace platform
