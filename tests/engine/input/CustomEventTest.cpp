/*
 * Covers custom events, which are matched by name and delivered by the dispatcher in order of
 * fixed priority. The tests register listeners on the Director's dispatcher, dispatch by name and
 * compare what was recorded, including when a listener is removed halfway through a dispatch or
 * the call comes from another thread. Registration rules are checked too: a listener needs a
 * priority other than zero and can be registered only once at a time.
 */
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/testing/EngineTest.h"

namespace engine {
namespace {

using testing::EngineTest;

class CustomEventTest : public EngineTest {
protected:
    EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }
};

TEST_F(CustomEventTest, ByNameInPriorityOrderWithUserData) {
    std::vector<std::string> seen;
    dispatcher()->addCustomEventListener("ImagePickerEvent", [&](EventCustom* e) {
        seen.push_back("p1 " + std::string(static_cast<const char*>(e->getUserData())));
    });
    // Registered after the first listener but heard before it, because -1 sorts ahead of the
    // priority that addCustomEventListener gives.
    auto* early = EventListenerCustom::create("ImagePickerEvent", [&](EventCustom*) { seen.push_back("p-1"); });
    dispatcher()->addEventListenerWithFixedPriority(early, -1);
    dispatcher()->addCustomEventListener("other", [&](EventCustom*) { seen.push_back("other"); });
    // The listener reads this buffer through the bare user data pointer, so it has to stay alive
    // for the whole dispatch. A local array is enough because dispatch returns only after the
    // listeners have run.
    char path[] = "/tmp/pic.png";
    dispatcher()->dispatchCustomEvent("ImagePickerEvent", path);
    EXPECT_EQ(seen, (std::vector<std::string>{"p-1", "p1 /tmp/pic.png"}));
    dispatcher()->removeCustomEventListeners("ImagePickerEvent");
    seen.clear();
    dispatcher()->dispatchCustomEvent("ImagePickerEvent");
    dispatcher()->dispatchCustomEvent("other");
    EXPECT_EQ(seen, (std::vector<std::string>{"other"}));
}

// Dispatch is synchronous on the caller's thread (the picker result comes from the Java thread).
TEST_F(CustomEventTest, DispatchFromAnotherThreadRunsThere) {
    std::thread::id caller;
    int calls = 0;
    dispatcher()->addCustomEventListener("ImagePickerEvent", [&](EventCustom*) {
        caller = std::this_thread::get_id();
        ++calls;
    });
    std::thread::id foreign;
    // The checks below read caller and calls without a lock, which relies on this helper returning
    // only once the lambda has finished.
    runOnForeignThread([&] {
        foreign = std::this_thread::get_id();
        Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("ImagePickerEvent");
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(caller, foreign);
}

// A listener removing itself (and the next one) during dispatch: the removed one is skipped, no crash.
TEST_F(CustomEventTest, RemovalDuringDispatch) {
    std::vector<int> seen;
    EventListenerCustom* second = nullptr;
    EventListenerCustom* first = nullptr;
    // The lambda captures both pointers by reference, since neither has its value yet when the
    // lambda is made. The first dispatch records 1, skips the removed second listener and records
    // 3; the next dispatch records only 3.
    first = dispatcher()->addCustomEventListener("e", [&](EventCustom*) {
        seen.push_back(1);
        dispatcher()->removeEventListener(first);
        dispatcher()->removeEventListener(second);
    });
    second = dispatcher()->addCustomEventListener("e", [&](EventCustom*) { seen.push_back(2); });
    dispatcher()->addCustomEventListener("e", [&](EventCustom*) { seen.push_back(3); });
    dispatcher()->dispatchCustomEvent("e");
    dispatcher()->dispatchCustomEvent("e");
    EXPECT_EQ(seen, (std::vector<int>{1, 3, 3}));
}

TEST_F(CustomEventTest, PriorityZeroAndDoubleRegistrationAreRefused) {
    auto* l = EventListenerCustom::create("e", [](EventCustom*) {});
    // A refused listener stays unregistered and can still be added with a valid priority, as the
    // next call does.
    dispatcher()->addEventListenerWithFixedPriority(l, 0);
    EXPECT_FALSE(l->isRegistered());
    dispatcher()->addEventListenerWithFixedPriority(l, 3);
    // The listener is already held at priority 3, so this call is logged and the count stays at 1.
    dispatcher()->addEventListenerWithFixedPriority(l, 4);
    EXPECT_EQ(dispatcher()->listenerCount(), 1u);
    EXPECT_TRUE(log().contains("registered twice"));
}

} // namespace
} // namespace engine
