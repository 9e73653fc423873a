/*
 * Stands in for the channel library: the game's calls are written to a list instead of reaching a
 * real SDK, and a test plays the library's replies. Game calls enter through
 * `SFGameNativeInterface` and end in `record`, which stores them and then runs the test's hook.
 * Callbacks the game registers are kept in slots, and the `answer...` methods invoke them on the
 * calling thread. Nothing is answered by itself, so a login or payment stays pending until the
 * test or its hook answers. All of this shares one mutex-guarded `State`, which is emptied by
 * `reset`.
 */
#include "platform/channel/ChannelSdk.h"

#include <mutex>

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"

namespace platform {
namespace {

const char* kTag = "channelsdk";

// `mutex` guards every other field. The three callback pointers are borrowed: they are never
// deleted here, so the game must keep each object alive while its slot holds it.
struct State {
    std::mutex mutex;
    bool resetRegistered = false;
    std::vector<ChannelCall> calls;
    SFNativeOnlineLoginCallback* login = nullptr;
    SFNativeOnlinePayResultCallback* pay = nullptr;
    SFNativeOnlineExitCallback* exit = nullptr;
    std::function<void(const ChannelCall&)> hook;
};

State& state() {
    static State s;
    return s;
}

// Building a `std::string` from a null pointer is undefined, so null becomes empty; the record
// can't tell the two apart.
std::string text(const char* s) {
    return s ? s : "";
}

// Records a call of the game (the engine thread) and runs the test's hook.
void record(ChannelCall call) {
    State& s = state();
    std::function<void(const ChannelCall&)> hook;
    bool registerReset = false;
    {
        // The call is stored before the hook runs, so the hook already finds it in `calls()`. The
        // hook is copied out and run after the unlock because the mutex is not recursive: a hook
        // that answers, reads the calls or makes another game call locks it again. The copy also
        // stays valid if the hook replaces itself through `setOnCall`.
        std::lock_guard<std::mutex> lock(s.mutex);
        s.calls.push_back(call);
        hook = s.hook;
        registerReset = !s.resetRegistered;
        s.resetRegistered = true;
    }
    if (registerReset)
        engine::ResetRegistry::add(&ChannelSdk::reset);
    if (hook)
        hook(call);
}

// The member pointer picks the slot, so one template reads all three. The lock covers only the
// read of the pointer, not its later use.
template <class Callback> Callback* current(Callback* State::*slot) {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.*slot;
}

// Returns whether a callback was there to be called. It runs with the mutex free, since a callback
// may well call the game interface again, which records and locks. Callers name `Callback`
// explicitly because it can't be deduced from a lambda passed as a `std::function`.
template <class Callback> bool answer(Callback* State::*slot, const char* what, std::function<void(Callback*)> fn) {
    Callback* callback = current(slot);
    if (!callback) {
        ENGINE_LOGW(kTag, "no %s callback registered, answer dropped", what);
        return false;
    }
    fn(callback);
    return true;
}

} // namespace

// Joins the arguments unquoted: op "login" with "a" gives `login(a)`, and no arguments give
// `exit()`. The callback pointer is left out, so a registration reads `setLoginCallback()`.
std::string ChannelCall::describe() const {
    std::string out = op + "(";
    for (size_t i = 0; i < args.size(); ++i) {
        if (i)
            out += ", ";
        out += args[i];
    }
    return out + ")";
}

std::vector<ChannelCall> ChannelSdk::calls() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.calls;
}

std::vector<ChannelCall> ChannelSdk::callsTo(const std::string& op) {
    std::vector<ChannelCall> out;
    // `calls()` returns a copy, so moving entries out of it leaves the recorded list whole. The
    // order of the calls is kept.
    for (ChannelCall& call : calls()) {
        if (call.op == op)
            out.push_back(std::move(call));
    }
    return out;
}

// Forgets the calls only; registered callbacks and the hook stay, unlike with `reset`.
void ChannelSdk::clearCalls() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.calls.clear();
}

SFNativeOnlineLoginCallback* ChannelSdk::loginCallback() {
    return current(&State::login);
}

SFNativeOnlinePayResultCallback* ChannelSdk::payCallback() {
    return current(&State::pay);
}

SFNativeOnlineExitCallback* ChannelSdk::exitCallback() {
    return current(&State::exit);
}

void ChannelSdk::setOnCall(std::function<void(const ChannelCall&)> hook) {
    State& s = state();
    bool registerReset = false;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.hook = std::move(hook);
        // Setting a hook also counts as first use, so it is dropped on reset even if the game
        // never makes a call.
        registerReset = !s.resetRegistered;
        s.resetRegistered = true;
    }
    if (registerReset)
        engine::ResetRegistry::add(&ChannelSdk::reset);
}

bool ChannelSdk::answerLoginSuccess(const SFNativeOnlineUser& user, const char* custom) {
    return answer<SFNativeOnlineLoginCallback>(&State::login, "login", [&](SFNativeOnlineLoginCallback* cb) {
        SFNativeOnlineUser copy = user; // the record lives for the callback only
        cb->onLoginSuccess(&copy, custom ? custom : "");
    });
}

bool ChannelSdk::answerLoginFailed(const char* reason, const char* remain) {
    return answer<SFNativeOnlineLoginCallback>(&State::login, "login", [&](SFNativeOnlineLoginCallback* cb) {
        cb->onLoginFailed(reason ? reason : "", remain ? remain : "");
    });
}

bool ChannelSdk::answerLogout(const char* text) {
    return answer<SFNativeOnlineLoginCallback>(
        &State::login, "login", [&](SFNativeOnlineLoginCallback* cb) { cb->onLogout(text ? text : ""); });
}

bool ChannelSdk::answerPayFailed(const char* message) {
    return answer<SFNativeOnlinePayResultCallback>(
        &State::pay, "pay", [&](SFNativeOnlinePayResultCallback* cb) { cb->onFailed(message ? message : ""); });
}

bool ChannelSdk::answerPaySuccess(const char* message) {
    return answer<SFNativeOnlinePayResultCallback>(
        &State::pay, "pay", [&](SFNativeOnlinePayResultCallback* cb) { cb->onSuccess(message ? message : ""); });
}

bool ChannelSdk::answerOrderNo(const char* orderNo) {
    return answer<SFNativeOnlinePayResultCallback>(
        &State::pay, "pay", [&](SFNativeOnlinePayResultCallback* cb) { cb->onOderNo(orderNo ? orderNo : ""); });
}

bool ChannelSdk::answerNoExiter() {
    return answer<SFNativeOnlineExitCallback>(&State::exit, "exit",
                                              [](SFNativeOnlineExitCallback* cb) { cb->onNoExiterProvide(); });
}

bool ChannelSdk::answerSdkExit(bool leave) {
    return answer<SFNativeOnlineExitCallback>(&State::exit, "exit",
                                              [&](SFNativeOnlineExitCallback* cb) { cb->onSDKExit(leave); });
}

void ChannelSdk::reset() {
    // Declared before the lock so that it is destroyed after the unlock: the old hook's captures
    // may run destructors that come back here and would otherwise deadlock.
    std::function<void(const ChannelCall&)> hook;
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.calls.clear();
    s.login = nullptr;
    s.pay = nullptr;
    s.exit = nullptr;
    hook.swap(s.hook);
    // The next recorded call or `setOnCall` registers `reset` anew.
    s.resetRegistered = false;
}

} // namespace platform

// ---- the library's entry points ----------------------------------------------------------------

namespace {

template <class Callback> void setCallback(const char* op, Callback* platform::State::*slot, Callback* callback) {
    {
        // The slot is filled before the call is recorded, so a hook on `setLoginCallback` can
        // already answer through the new callback. The inner scope ends the lock first, as
        // `record` takes the same mutex. A null callback empties the slot, and later answers are
        // then dropped.
        platform::State& s = platform::state();
        std::lock_guard<std::mutex> lock(s.mutex);
        s.*slot = callback;
    }
    platform::ChannelCall call;
    call.op = op;
    call.callback = callback;
    platform::record(std::move(call));
}

void recordCall(const char* op, std::vector<std::string> args) {
    platform::ChannelCall call;
    call.op = op;
    call.args = std::move(args);
    platform::record(std::move(call));
}

} // namespace

void SFGameNativeInterface::setLoginCallback(SFNativeOnlineLoginCallback* callback) {
    setCallback("setLoginCallback", &platform::State::login, callback);
}

void SFGameNativeInterface::login(const char* mode) {
    recordCall("login", {platform::text(mode)});
}

void SFGameNativeInterface::setPayResultCallback(SFNativeOnlinePayResultCallback* callback) {
    setCallback("setPayResultCallback", &platform::State::pay, callback);
}

void SFGameNativeInterface::pay(int unitPrice, const char* itemName, int count, const char* callbackInfo,
                                const char* notifyUrl) {
    // Numbers are kept as decimal text in parameter order: a price of 600, "gem", 2, null and "u"
    // is described as `pay(600, gem, 2, , u)`.
    recordCall("pay", {std::to_string(unitPrice), platform::text(itemName), std::to_string(count),
                       platform::text(callbackInfo), platform::text(notifyUrl)});
}

void SFGameNativeInterface::setRoleData(const char* roleId, const char* roleName, const char* roleLevel,
                                        const char* zoneId, const char* zoneName) {
    recordCall("setRoleData", {platform::text(roleId), platform::text(roleName), platform::text(roleLevel),
                               platform::text(zoneId), platform::text(zoneName)});
}

void SFGameNativeInterface::setExitCallback(SFNativeOnlineExitCallback* callback) {
    setCallback("setExitCallback", &platform::State::exit, callback);
}

void SFGameNativeInterface::exit() {
    // Only noted; leaving or staying is decided by `answerNoExiter` or `answerSdkExit`.
    recordCall("exit", {});
}
