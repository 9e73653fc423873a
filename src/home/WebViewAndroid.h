#pragma once
// The app's native web views, reached through the Java activity ("org/grove/cpp/AppActivity"): the settings web
// view that the web page pop places over its panel, and the general web view of the Java part (nothing in the
// game opens that one; its five calls are kept with the class).
//
//   Instance        getInstance (made on first use, kept for the run)
//   Settings view   webViewAtSetting, removeWebViewSetting
//   General view    createWebViewAndroid, setWebViewInAndOut, setWebViewVisibleFalse, removeWebView, setWebViewURL
//
// Each call asks the activity class for the running activity ("getInstance") and calls the method on it,
// synchronously on the engine thread. A missing class or method makes the call a silent no-op; nothing is
// returned and nothing is reported.

#include <string>

#include "engine/core/Ref.h"

namespace engine {
struct SingletonAccess;
}

class WebViewAndroid : public engine::Ref {
public:
    static WebViewAndroid* getInstance();
    virtual bool init() { return true; }

    // ---- the settings web view ------------------------------------------------------------------
    // Shows `url` in a web view at (x, y) of `width` x `height`, in the engine's coordinates.
    void webViewAtSetting(const std::string& url, int x, int y, int width, int height);
    void removeWebViewSetting();

    // ---- the general web view -------------------------------------------------------------------
    void createWebViewAndroid(const std::string& text1, const std::string& text2);
    void setWebViewInAndOut(bool in);
    void setWebViewVisibleFalse();
    void removeWebView();
    void setWebViewURL(const std::string& url);

private:
    friend struct engine::SingletonAccess;
    WebViewAndroid() = default;
};
