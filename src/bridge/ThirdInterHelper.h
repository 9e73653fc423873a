#pragma once
// The platform facade: the one object through which the game reaches the channel login and
// payment library, the app's Java activity and parameter classes and the end of the app.
// Callers use `ThirdInterHelper::getInstance()` and never know which platform they run on.
//
// Every operation has a default here that does nothing, except `setToken` (stores the token),
// `setLogoutScene` (back to a fresh login scene), `loginInit` (the fallback identity) and
// `showLogoutBtn` / `checkHasWIFI` (true). The Android layer (AndroidPlatformInterface) and the
// channel adapter (AndroidPlatform_yijie) override them.
//
// Engine thread only.

#include <string>

#include "engine/core/Ref.h"

class ThirdInterHelper : public engine::Ref {
public:
    // The platform object (the channel adapter), made on the first call and kept for the run.
    static ThirdInterHelper* getInstance();

    ~ThirdInterHelper() override;

    // ---- operations, in slot order -----------------------------------------------------------
    virtual void showLogin() {}
    virtual void logout() {}
    // Price in currency units, order id, product text, premium-currency amount, activity id.
    virtual void exchangeGoods(double price, const char* orderId, const char* product, int amount, int activityId);
    virtual void showUserPerson() {}
    virtual void loginRequest() {}
    virtual void showStopPage() {}
    virtual void showAppStoreGood() {}
    virtual void ShowTool() {}
    virtual void ShowCebter() {}
    virtual void log(std::string text);
    virtual void setServerID(std::string serverId);
    virtual void openUrl(std::string url);
    virtual void openLocalPhoto(int index);
    virtual void setToken(std::string token);
    // Back to a fresh start-up login scene; the login mode ("usekey8") becomes 0. The flag is unused.
    virtual void setLogoutScene(bool flag);
    virtual void submitRoleData() {}
    virtual void exit() {}
    virtual bool showLogoutBtn() { return true; }
    // The fallback identity (platform 0, channel "nimbo", the fallback test account), then the
    // login scene.
    virtual void loginInit();
    virtual void removeBgImg() {}
    virtual void loginCallback(const char* platId, const char* channelId, const char* roleName, int serverId);
    virtual void specialString(std::string text);
    virtual bool checkHasWIFI() { return true; }

    // The stored token (nothing in the game reads it).
    const std::string& getToken() const { return _token; }

    // ---- settings ----------------------------------------------------------------------------
    // The fallback test account of `loginInit` (user name and session): the key-value store's
    // "fallbackAccount", else kDefaultFallbackAccount.
    static std::string getFallbackAccount();
    static constexpr const char* kFallbackAccountKey = "fallbackAccount";
    static constexpr const char* kDefaultFallbackAccount = "test_acc1";

    // The key-value store key of the login mode kept by the start-up flow ("usekey8").
    static std::string loginModeKey();

protected:
    ThirdInterHelper();

private:
    std::string _token;
};
