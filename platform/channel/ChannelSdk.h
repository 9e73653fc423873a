#pragma once
// Test control of the channel library substitute (SFGameNativeInterface).
//
// Every call of the game is recorded in order with its arguments as texts and, for the set*Callback
// calls, the callback pointer. Tests answer through the currently registered callbacks; an answer
// runs the callback on the calling thread (use another thread to play a library that calls back off
// the engine thread). An answer with no callback registered does nothing and returns false.
// Thread-safe. The state is dropped by the harness's ResetRegistry.

#include <functional>
#include <string>
#include <vector>

#include "platform/channel/SFGameNativeInterface.h"

namespace platform {

// One call of the library: "login" {"login"}, "pay" {"600", "60…", "1", "X9:3:0", url}, ...
struct ChannelCall {
    std::string op;
    std::vector<std::string> args;
    const void* callback = nullptr; // set*Callback only

    // "pay(600, 60魅力值, 1, X9:3:0, http://…)"
    std::string describe() const;
};

class ChannelSdk {
public:
    static std::vector<ChannelCall> calls();
    static std::vector<ChannelCall> callsTo(const std::string& op);
    static void clearCalls();

    // The callbacks registered last (null before any).
    static SFNativeOnlineLoginCallback* loginCallback();
    static SFNativeOnlinePayResultCallback* payCallback();
    static SFNativeOnlineExitCallback* exitCallback();

    // Runs after each call is recorded, on the caller's thread, without the lock held; lets a test
    // answer at once (as a library that calls back inside `login` would). Empty to stop.
    static void setOnCall(std::function<void(const ChannelCall&)> hook);

    // ---- answers through the registered callbacks ----
    static bool answerLoginSuccess(const SFNativeOnlineUser& user, const char* custom = "");
    static bool answerLoginFailed(const char* reason, const char* remain);
    static bool answerLogout(const char* text = "");
    static bool answerPayFailed(const char* message);
    static bool answerPaySuccess(const char* message);
    static bool answerOrderNo(const char* orderNo);
    static bool answerNoExiter();
    static bool answerSdkExit(bool leave);

    // Forgets calls, callbacks and the hook.
    static void reset();
};

} // namespace platform
