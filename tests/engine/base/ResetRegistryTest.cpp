/*
 * Checks the life of process-wide singletons through a log that their constructors and destructors
 * write.
 */
#include "engine/base/ResetRegistry.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace engine {
namespace {

std::vector<std::string> g_events;

class Store {
public:
    int value = 0;
    ~Store() { g_events.push_back("store gone"); }

private:
    friend struct engine::SingletonAccess;
    Store() { g_events.push_back("store made"); }
};

// Logs only its end, so the expected events hold no "manager made". It is made after Store and
// must therefore go before it.
class Manager {
public:
    ~Manager() { g_events.push_back("manager gone"); }
};

// Reset drops every singleton, newest first; the next getInstance makes a fresh one.
TEST(ResetRegistryTest, ResetGivesFreshInstancesNewestFirst) {
    g_events.clear();
    processSingleton<Store>()->value = 7;
    processSingleton<Manager>();
    EXPECT_EQ(processSingleton<Store>()->value, 7);

    ResetRegistry::resetAll();
    EXPECT_EQ(g_events, (std::vector<std::string>{"store made", "manager gone", "store gone"}));
    // 0 instead of 7 shows a new Store.
    EXPECT_EQ(processSingleton<Store>()->value, 0);
    ResetRegistry::resetAll();
}

} // namespace
} // namespace engine
