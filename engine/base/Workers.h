#pragma once
// Detached worker threads with a live count, so the harness can wait for every worker to end
// before it tears the engine down.

#include <chrono>
#include <functional>

namespace engine {

class Workers {
public:
    // Runs `fn` on a new detached thread; counted as live until `fn` returns. Thread-safe.
    static void start(std::function<void()> fn);
    // Workers started and not yet finished. Thread-safe.
    static int live();
    // Blocks until no worker is live or `timeout` passes; true when none is live. For the
    // harness only (a real wait: workers run on real time).
    static bool waitIdle(std::chrono::milliseconds timeout);
};

} // namespace engine
