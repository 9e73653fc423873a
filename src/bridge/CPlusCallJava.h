#pragma once
// The bridge to the app's Java activity and parameter classes: plain forwarders to static (and a
// few instance) Java methods in "org/grove/cpp". A Java method that cannot be looked up makes the
// call a no-op; texts then come back empty, booleans false. Java strings are copied into the
// returned text and released at once.
//
// Runs on the calling thread (the engine thread in the game). One process-wide instance.

#include <string>

#include "engine/jni/JniTypes.h"

class CPlusCallJava {
public:
    static CPlusCallJava* getInstance();
    virtual ~CPlusCallJava();

    // ---- in use ------------------------------------------------------------------------------
    // Opens the URL in the device browser (AppActivity.openWebBrowse).
    void openUpdateURL(const char* url);
    // The review flag and the gateway "host:port" from the activity; empty when unavailable.
    std::string getReveiwing();
    std::string getGw_url();

    // ---- dormant (kept with the class; nothing in the game calls them) -----------------------
    std::string getDb_Path();
    std::string getDevice_id();
    std::string getIMSI_id();
    void removeBgImg();
    std::string getNetIp();
    bool specialString(const char* text);
    bool netWorkAvalible();
    bool initConfigDataSuccess();
    void showReInitConfigData();
    std::string getGameId();

    // Instance methods of the web view and share classes. Their receiver is whatever object the
    // Java part hands over with `setWebViewObject` / `setWeChatObject` (a global reference it
    // keeps alive); without one the calls are skipped.
    void setWebViewObject(engine::jobject webView) { _webView = webView; }
    void setWeChatObject(engine::jobject weChat) { _weChat = weChat; }
    void createWebViewAndroid(const char* url);
    void setWebViewInAndOut(bool in);
    void setWebViewVisibleFalse();
    void setWebViewURL(const char* url);
    void webViewAtSetting(const char* url, int x, int y, int width, int height);
    void removeWebViewSetting();
    void removeWebView();
    void sendToFriend(const char* title, const char* description, const char* url, const char* image);
    void sendToTimeLine(const char* title, const char* description, const char* url, const char* image);

    // The static method behind `specialString` (one string in, a boolean out).
    static constexpr const char* kSpecialStringMethod = "isSpecialString";

private:
    engine::jobject _webView = nullptr;
    engine::jobject _weChat = nullptr;
};
