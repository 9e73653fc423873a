#include "engine/base/ResetRegistry.h"

#include <vector>

namespace engine {
namespace {

std::vector<std::function<void()>>& resets() {
    static std::vector<std::function<void()>> list;
    return list;
}

} // namespace

void ResetRegistry::add(std::function<void()> reset) {
    resets().push_back(std::move(reset));
}

void ResetRegistry::resetAll() {
    // A reset may touch other singletons (and register them anew): take the list first.
    while (!resets().empty()) {
        std::vector<std::function<void()>> batch;
        batch.swap(resets());
        for (auto it = batch.rbegin(); it != batch.rend(); ++it)
            (*it)();
    }
}

} // namespace engine
