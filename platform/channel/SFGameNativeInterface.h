#pragma once
// The channel login and payment library as the game links it: the static entry points, the user
// record handed to a login success and the three callback interfaces the game implements.
// This build's library is the in-process substitute of platform/channel/ChannelSdk.h: it records
// every call, and the callbacks run when a test answers, on the thread the test answers from.

#include <string>

// The channel's user record, valid during `onLoginSuccess` only.
struct SFNativeOnlineUser {
    std::string channelId;
    std::string userId;
    std::string token;
    std::string productCode;
};

class SFNativeOnlineLoginCallback {
public:
    virtual ~SFNativeOnlineLoginCallback() = default;
    virtual void onLogout(const char* text) = 0;
    virtual void onLoginSuccess(SFNativeOnlineUser* user, const char* custom) = 0;
    virtual void onLoginFailed(const char* reason, const char* remain) = 0;
};

class SFNativeOnlinePayResultCallback {
public:
    virtual ~SFNativeOnlinePayResultCallback() = default;
    virtual void onFailed(const char* message) = 0;
    virtual void onSuccess(const char* message) = 0;
    virtual void onOderNo(const char* orderNo) = 0;
};

class SFNativeOnlineExitCallback {
public:
    virtual ~SFNativeOnlineExitCallback() = default;
    virtual void onNoExiterProvide() = 0;
    virtual void onSDKExit(bool leave) = 0;
};

// The library's entry points. The library does not own the callback objects.
class SFGameNativeInterface {
public:
    static void setLoginCallback(SFNativeOnlineLoginCallback* callback);
    // "login" starts a channel login, "logout" cancels it or logs out.
    static void login(const char* mode);
    static void setPayResultCallback(SFNativeOnlinePayResultCallback* callback);
    // Unit price in hundredths, item name, count, callback information, notification URL.
    static void pay(int unitPrice, const char* itemName, int count, const char* callbackInfo, const char* notifyUrl);
    static void setRoleData(const char* roleId, const char* roleName, const char* roleLevel, const char* zoneId,
                            const char* zoneName);
    static void setExitCallback(SFNativeOnlineExitCallback* callback);
    static void exit();
};
