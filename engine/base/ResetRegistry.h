#pragma once
// Process-wide singletons and the registry that resets them between tests.
//
// Game stores and managers are made on first use through `getInstance()` and live for the run.
// Each registers how to be dropped, so the harness can start every test from fresh state:
//
//     UserDB* UserDB::getInstance() { return engine::processSingleton<UserDB>(); }
//
// (the class befriends `engine::SingletonAccess` when its constructor is private).

#include <functional>
#include <memory>

namespace engine {

class ResetRegistry {
public:
    // Registers a reset; resets run once, newest first, at the next `resetAll`.
    static void add(std::function<void()> reset);
    // Runs and forgets every registered reset. Engine thread only.
    static void resetAll();
};

struct SingletonAccess {
    template <class T> static T* make() { return new T(); }
};

// The one instance of T for the run, made on first use; `ResetRegistry::resetAll` deletes it
// and the next call makes a new one.
template <class T> T* processSingleton() {
    static std::unique_ptr<T> instance;
    if (!instance) {
        instance.reset(SingletonAccess::make<T>());
        ResetRegistry::add([] { instance.reset(); });
    }
    return instance.get();
}

} // namespace engine
