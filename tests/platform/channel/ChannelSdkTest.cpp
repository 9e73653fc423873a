#include "platform/channel/ChannelSdk.h"

#include <thread>

#include <gtest/gtest.h>

#include "engine/base/ResetRegistry.h"
#include "platform/OtherThread.h"
#include "platform/channel/SFGameNativeInterface.h"

namespace platform {
namespace {

// What the game's callbacks saw, and on which thread.
struct Seen {
    // Entry i here belongs to entry i in threads, as add appends to both. Neither list has a lock,
    // so answers from another thread must be finished before the test goes on.
    std::vector<std::string> events;
    std::vector<std::thread::id> threads;
    void add(std::string event) {
        events.push_back(std::move(event));
        threads.push_back(std::this_thread::get_id());
    }
};

class LoginCallback : public SFNativeOnlineLoginCallback {
public:
    explicit LoginCallback(Seen& seen) : seen_(seen) {}
    void onLogout(const char* text) override { seen_.add(std::string("logout ") + text); }
    void onLoginSuccess(SFNativeOnlineUser* user, const char* custom) override {
        // The line starts with the product code and ends with the custom text, which differs from
        // the field order of the user struct. Empty custom text leaves a trailing space that the
        // expected strings must include.
        seen_.add("success " + user->productCode + " " + user->userId + " " + user->channelId + " " + user->token +
                  " " + custom);
    }
    void onLoginFailed(const char* reason, const char* remain) override {
        seen_.add(std::string("failed ") + reason + " " + remain);
    }

private:
    Seen& seen_;
};

class PayCallback : public SFNativeOnlinePayResultCallback {
public:
    explicit PayCallback(Seen& seen) : seen_(seen) {}
    void onFailed(const char* m) override { seen_.add(std::string("pay failed ") + m); }
    void onSuccess(const char* m) override { seen_.add(std::string("pay ok ") + m); }
    // The spelling has to match the virtual in the base class, or override will not compile.
    void onOderNo(const char* m) override { seen_.add(std::string("order ") + m); }

private:
    Seen& seen_;
};

class ExitCallback : public SFNativeOnlineExitCallback {
public:
    explicit ExitCallback(Seen& seen) : seen_(seen) {}
    void onNoExiterProvide() override { seen_.add("no exiter"); }
    void onSDKExit(bool leave) override { seen_.add(leave ? "exit true" : "exit false"); }

private:
    Seen& seen_;
};

class ChannelSdkTest : public ::testing::Test {
protected:
    // Resetting on both sides keeps a test free of earlier state. It also matters afterwards: the
    // callbacks are locals of the test bodies, so a registration left behind would point at a dead
    // object.
    void SetUp() override { engine::ResetRegistry::resetAll(); }
    void TearDown() override { engine::ResetRegistry::resetAll(); }
    Seen seen;
};

TEST_F(ChannelSdkTest, RecordsEveryCallInOrderWithArgumentsAndCallbacks) {
    // Two login callbacks are used so that the record can show which one each registration passed,
    // and that the later one is current.
    LoginCallback first(seen), second(seen);
    PayCallback pay(seen);
    ExitCallback exit(seen);
    SFGameNativeInterface::setLoginCallback(&first);
    SFGameNativeInterface::login("login");
    SFGameNativeInterface::setLoginCallback(&second);
    SFGameNativeInterface::login("logout");
    SFGameNativeInterface::setPayResultCallback(&pay);
    // The non-ASCII bytes in the product text must come out of describe unchanged.
    SFGameNativeInterface::pay(650, "60\xE9\xAD\x85\xE5\x8A\x9B\xE5\x80\xBC", 1, "X9:3:0", "http://pay.test/cb");
    SFGameNativeInterface::setRoleData("10025", "Ann", "7", "3-10025", "S3");
    SFGameNativeInterface::setExitCallback(&exit);
    SFGameNativeInterface::exit();

    auto calls = ChannelSdk::calls();
    // Four registrations plus two logins, one pay, one setRoleData and one exit make nine.
    ASSERT_EQ(calls.size(), 9u);
    std::vector<std::string> described;
    for (const ChannelCall& call : calls)
        described.push_back(call.describe());
    EXPECT_EQ(described, (std::vector<std::string>{
                             "setLoginCallback()",
                             "login(login)",
                             "setLoginCallback()",
                             "login(logout)",
                             "setPayResultCallback()",
                             "pay(650, 60\xE9\xAD\x85\xE5\x8A\x9B\xE5\x80\xBC, 1, X9:3:0, http://pay.test/cb)",
                             "setRoleData(10025, Ann, 7, 3-10025, S3)",
                             "setExitCallback()",
                             "exit()",
                         }));
    // The described text shows registrations with empty brackets, so the pointers are compared
    // separately, at positions 0, 2 and 4 where the registrations stand.
    EXPECT_EQ(calls[0].callback, &first);
    EXPECT_EQ(calls[2].callback, &second);
    EXPECT_EQ(calls[4].callback, &pay);
    EXPECT_EQ(ChannelSdk::loginCallback(), &second);
    EXPECT_EQ(ChannelSdk::callsTo("login").size(), 2u);
}

TEST_F(ChannelSdkTest, AnswersGoToTheLastRegisteredCallbackOnTheAnsweringThread) {
    LoginCallback first(seen), second(seen);
    SFGameNativeInterface::setLoginCallback(&first);
    SFGameNativeInterface::setLoginCallback(&second);
    // The braces fill channelId, userId, token and productCode in that order, as the expected line
    // below shows. The space and the ampersand check that values pass through unaltered.
    SFNativeOnlineUser user{"chan7", "u 1", "tok&en", "prod"};

    std::thread::id sdkThread;
    // The answers run on a second thread, and its id is kept for comparison. Reading sdkThread and
    // seen afterwards relies on this helper coming back only when its body is done.
    runOnOtherThread([&] {
        sdkThread = std::this_thread::get_id();
        EXPECT_TRUE(ChannelSdk::answerLoginSuccess(user, "x"));
        EXPECT_TRUE(ChannelSdk::answerLoginSuccess(user)); // the library may repeat itself
    });
    EXPECT_TRUE(ChannelSdk::answerLoginFailed("r", "2"));
    EXPECT_TRUE(ChannelSdk::answerLogout("bye"));

    EXPECT_EQ(seen.events, (std::vector<std::string>{"success prod u 1 chan7 tok&en x",
                                                     "success prod u 1 chan7 tok&en ", "failed r 2", "logout bye"}));
    // An answer is not moved to another thread: the first two arrive on the thread that gave them,
    // the later ones on the test's own.
    EXPECT_EQ(seen.threads[0], sdkThread);
    EXPECT_EQ(seen.threads[1], sdkThread);
    EXPECT_EQ(seen.threads[2], std::this_thread::get_id());
}

TEST_F(ChannelSdkTest, PayAndExitAnswers) {
    PayCallback pay(seen);
    ExitCallback exit(seen);
    SFGameNativeInterface::setPayResultCallback(&pay);
    SFGameNativeInterface::setExitCallback(&exit);
    // The failure comes from another thread, yet it must be first in the list, so it has to be
    // complete before the next answer is given.
    runOnOtherThread([] { ChannelSdk::answerPayFailed("cancel"); });
    ChannelSdk::answerPaySuccess("ok");
    ChannelSdk::answerOrderNo("A1B2");
    ChannelSdk::answerSdkExit(false);
    ChannelSdk::answerSdkExit(true);
    ChannelSdk::answerNoExiter();
    EXPECT_EQ(seen.events, (std::vector<std::string>{"pay failed cancel", "pay ok ok", "order A1B2", "exit false",
                                                     "exit true", "no exiter"}));
}

TEST_F(ChannelSdkTest, AnswersWithoutACallbackAreDropped) {
    // With nothing registered the answer functions return false, which is how a test can tell that
    // nobody heard them.
    EXPECT_FALSE(ChannelSdk::answerLoginSuccess(SFNativeOnlineUser{}));
    EXPECT_FALSE(ChannelSdk::answerPayFailed("x"));
    EXPECT_FALSE(ChannelSdk::answerNoExiter());
    // A null registration (a cancel before any login) clears the slot.
    LoginCallback cb(seen);
    SFGameNativeInterface::setLoginCallback(&cb);
    SFGameNativeInterface::setLoginCallback(nullptr);
    EXPECT_FALSE(ChannelSdk::answerLogout());
    EXPECT_TRUE(seen.events.empty());
}

// A library that answers inside `login`: the hook runs after the call is recorded.
TEST_F(ChannelSdkTest, HookAnswersInsideTheCall) {
    LoginCallback cb(seen);
    ChannelSdk::setOnCall([](const ChannelCall& call) {
        // The hook also sees setLoginCallback, which carries no arguments, so op is tested first
        // and args[0] is read only for a login call. Testing the argument as well leaves the later
        // "logout" request unanswered.
        if (call.op == "login" && call.args[0] == "login")
            ChannelSdk::answerLoginSuccess({"c", "u", "t", "p"});
    });
    SFGameNativeInterface::setLoginCallback(&cb);
    SFGameNativeInterface::login("login");
    SFGameNativeInterface::login("logout");
    EXPECT_EQ(seen.events, (std::vector<std::string>{"success p u c t "}));
}

TEST_F(ChannelSdkTest, ResetForgetsCallsCallbacksAndHook) {
    LoginCallback cb(seen);
    // The hook is set before the registration, so that registration accounts for the single "hook"
    // event expected at the end.
    ChannelSdk::setOnCall([&](const ChannelCall&) { seen.add("hook"); });
    SFGameNativeInterface::setLoginCallback(&cb);
    engine::ResetRegistry::resetAll();
    EXPECT_TRUE(ChannelSdk::calls().empty());
    EXPECT_EQ(ChannelSdk::loginCallback(), nullptr);
    // This call would add a second "hook" if the reset had left the hook in place.
    SFGameNativeInterface::login("login");
    EXPECT_EQ(seen.events, (std::vector<std::string>{"hook"}));
}

} // namespace
} // namespace platform
