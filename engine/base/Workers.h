#pragma once
// Worker threads with a live count, so the harness can wait for every worker to end before it tears
// the engine down. A WorkerGroup counts its own workers as well, so an owner can wait for just the
// ones it started.
//
// A wait returns only once the threads themselves have ended: it joins them, so their thread-exit
// clean-ups (the per-thread state libraries such as OpenSSL free there) have run by then. Threads
// nobody waits for are joined by the next worker that ends, so a long run holds no ended threads.

#include <chrono>
#include <functional>
#include <memory>

namespace engine {

class Workers {
public:
    // Runs `fn` on a new thread; counted as live until `fn` returns. Thread-safe. The thread is created by a
    // spawner thread, so the caller never waits for the process's memory map (a thread's stack is mapped).
    static void start(std::function<void()> fn);
    // Workers started and not yet finished. Thread-safe.
    static int live();
    // Blocks until every worker has returned and its thread has ended, or `timeout` passes; true when
    // none is left. For the harness only (a real wait: workers run on real time).
    static bool waitIdle(std::chrono::milliseconds timeout);
};

// Workers started through one group. Its count outlives the group while its workers run.
class WorkerGroup {
public:
    WorkerGroup();
    // Runs `fn` as `Workers::start` does, counted in this group too. Thread-safe.
    void start(std::function<void()> fn);
    // This group's workers not yet finished. Thread-safe.
    int live() const;
    // Blocks until this group's workers have returned and their threads have ended, or `timeout`
    // passes; true when none is left. Not from one of this group's own workers.
    bool waitIdle(std::chrono::milliseconds timeout) const;

    struct Count;

private:
    std::shared_ptr<Count> count_;
};

// Jobs run one at a time in the order posted, on a worker started while any are waiting (so nothing runs
// between posts). Copies share the queue; the worker keeps it alive until the last job has run.
class SerialWorker {
public:
    SerialWorker();
    // Queues `job`. Thread-safe.
    void post(std::function<void()> job);

    struct Queue;

private:
    std::shared_ptr<Queue> queue_;
};

} // namespace engine
