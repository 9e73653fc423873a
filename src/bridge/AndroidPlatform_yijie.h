#pragma once
// The channel adapter: the one platform object. It turns the facade's login, log-out, purchase,
// role-submission and exit operations into calls of the channel library (SFGameNativeInterface)
// and receives its answers through three callback objects.
//
// The library may call back on any thread. The callback objects only copy what they are given and
// post the effect to the engine thread, in arrival order, so scenes and stores are only touched
// there. Everything else here runs on the engine thread.

#include <memory>
#include <string>
#include <vector>

#include "src/bridge/AndroidPlatformInterface.h"

class LoginScene;
class SFNativeOnlineExitCallbackImpl;
class SFNativeOnlineLoginCallbackImpl;
class SFNativeOnlinePayResultCallbackImpl;

class AndroidPlatform_yijie : public AndroidPlatformInterface {
public:
    AndroidPlatform_yijie();
    ~AndroidPlatform_yijie() override;

    // ---- facade overrides --------------------------------------------------------------------
    // Registers a new login callback object and starts a channel login.
    void showLogin() override;
    void logout() override;
    void exchangeGoods(double price, const char* orderId, const char* product, int amount, int activityId) override;
    void openUrl(std::string url) override;
    // Role id, name and level of the player record, zone "<server>-<role>", the last server's name.
    void submitRoleData() override;
    void exit() override;
    void cancelLogin() override;

    // ---- the adapter's own -------------------------------------------------------------------
    // A channel payment: unit price in hundredths, item "<amount>魅力值", callback information
    // "<order>:<last server>:<activity>" and the payment notification address.
    void pay(float price, const char* orderId, const char* product, int amount, int activityId);
    std::string floatToString(float value) const;

    // Back to a fresh start-up login scene through the facade.
    static void logoutScene(bool flag);
    // Letters, digits and "-._~" kept, space to "+", every other byte "%XX" (upper-case hex): the form encoding.
    static std::string urlencode(std::string text);
    // The login scene that runs or is about to run (a scene swap still pending), else null.
    static LoginScene* currentLoginScene();

    // The payment notification address: "http://" + the setting "payNotifyHost" (else
    // kDefaultPayNotifyHost) + "/bmoor/callback/1sdk/index.php".
    static std::string getPaySyncUrl();
    static constexpr const char* kPayNotifyHostKey = "payNotifyHost";
    static constexpr const char* kDefaultPayNotifyHost = "pay.grove.example";
    static constexpr const char* kPayNotifyPath = "/bmoor/callback/1sdk/index.php";

    // The login callback object registered last (null before the first `showLogin`).
    SFNativeOnlineLoginCallbackImpl* getLoginCallback() const { return _loginCallback; }

private:
    // Every login callback ever registered stays alive: the library may still answer an old one.
    std::vector<std::unique_ptr<SFNativeOnlineLoginCallbackImpl>> _loginCallbacks;
    SFNativeOnlineLoginCallbackImpl* _loginCallback = nullptr;
    std::unique_ptr<SFNativeOnlinePayResultCallbackImpl> _payCallback;
    std::unique_ptr<SFNativeOnlineExitCallbackImpl> _exitCallback;
};
