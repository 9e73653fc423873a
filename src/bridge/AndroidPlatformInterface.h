#pragma once
// The Android layer of the platform facade: the operations that reach static Java methods of the
// app's activity and parameter classes. A Java method that cannot be looked up makes the
// operation a no-op (`checkHasWIFI` then answers false). The operations that belong to the channel
// ("hands the call to the platform object") are overridden by the channel adapter, the one
// platform object of the game.
//
// Engine thread only.

#include <string>

#include "src/bridge/ThirdInterHelper.h"

class AndroidPlatformInterface : public ThirdInterHelper {
public:
    // The one platform object: the channel adapter, made on the first call and kept for the run.
    static AndroidPlatformInterface* getInstance();

    void showLogin() override;
    void logout() override;
    void exchangeGoods(double price, const char* orderId, const char* product, int amount, int activityId) override;
    void showUserPerson() override;
    void loginRequest() override;
    void showStopPage() override;
    void ShowTool() override;
    void ShowCebter() override;
    void openUrl(std::string url) override;
    void exit() override;
    // False for the game ids 3, 5 and 31 (RequestParameterManager.getCurGameId), else true.
    bool showLogoutBtn() override;
    void removeBgImg() override;
    void loginCallback(const char* platId, const char* channelId, const char* roleName, int serverId) override;
    bool checkHasWIFI() override;

    virtual void cancelLogin();

protected:
    AndroidPlatformInterface() = default;

private:
    // The platform object when it is another object than this one (which would loop).
    AndroidPlatformInterface* forwardTarget();
};
