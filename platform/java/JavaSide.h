#pragma once
// The app's Java part as tests configure it, on top of engine::JavaRegistry.
//
// `install` registers every Java method the game calls, each recording its calls and answering a
// neutral default: void methods do nothing, "getCurGameId" gives "0", "getReveiwing" and "getGw_url"
// give "", "checkHasWifi" gives true, "getWeChatInstance" and "getInstance" give the activity object.
// Tests then change answers (`answer`, `handle`), take methods away (`remove`) and read the calls
// from the registry (`engine::JavaRegistry::instance().calls()`).
//
// A photo comes back by the test calling the game's "onImageSaved" entry point (from any thread,
// with a string made by `engine::Jni::getEnv()->newStringUTF`); a cancelled picker never calls it.
// Set-up runs on the test's thread; calls may come from any thread.

#include <string>

#include "engine/jni/JavaRegistry.h"
#include "engine/jni/JavaValue.h"

namespace platform {

class JavaSide {
public:
    // Registers the live methods; `withDormant` adds the ones only dormant game code calls
    // (ManagerParams getters, network state, WebViewGrove and WeChatShareJava instance methods).
    static void install(bool withDormant = false);

    // The activity object ("getWeChatInstance", "getInstance"), and the objects of the dormant
    // web view and share classes. Valid after `install`.
    static engine::JavaObjectId activity();
    static engine::JavaObjectId webView();
    static engine::JavaObjectId weChatShare();

    // Every installed method of that class and name answers `value` from now on (a null string
    // with `engine::JavaValue::null()`).
    static void answer(const char* classPath, const char* method, engine::JavaValue value);
    // Every installed method of that class and name runs `handler` from now on.
    static void handle(const char* classPath, const char* method, engine::JavaHandler handler);
    // Every installed method of that class and name goes missing.
    static void remove(const char* classPath, const char* method);
};

} // namespace platform
