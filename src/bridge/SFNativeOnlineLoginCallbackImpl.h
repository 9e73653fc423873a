#pragma once
// The game's answer to the channel library's login results. Called on the library's thread; each
// answer copies its texts and posts its effect to the engine thread:
//   success   identity into ClientInfoDB (token and user id URL-encoded), review flag and gateway
//             address from the Java side; then the gateway login of the login scene that runs (or
//             is about to), or, from any other scene, back to a fresh login scene;
//   failed    a log line only: the login scene keeps waiting;
//   log-out   the login-address flag, then a fresh login scene, which starts the one new login.

#include "platform/channel/SFGameNativeInterface.h"

class SFNativeOnlineLoginCallbackImpl : public SFNativeOnlineLoginCallback {
public:
    void onLogout(const char* text) override;
    void onLoginSuccess(SFNativeOnlineUser* user, const char* custom) override;
    void onLoginFailed(const char* reason, const char* remain) override;
};
