#pragma once
// The run-on-engine-thread queue: any thread posts, the engine thread drains once per tick.

#include <cstddef>
#include <functional>

namespace engine {

// Queues `fn` to run on the engine thread at the next drain. Thread-safe, FIFO.
void runOnEngineThread(std::function<void()> fn);

class EngineQueue {
public:
    // Runs the items posted before this call began, in order. Items posted while draining
    // (also by the items themselves) wait for the next drain. Engine thread only.
    static void drain();

    // Items waiting for the next drain. Thread-safe.
    static size_t pending();

    // Drops every waiting item without running it (harness reset).
    static void clear();
};

} // namespace engine
