#include "engine/base/Workers.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace engine {

struct WorkerGroup::Count {
    std::mutex mutex;
    std::condition_variable idle;
    int live = 0;

    void add() {
        std::lock_guard<std::mutex> lock(mutex);
        ++live;
    }
    void done() {
        std::lock_guard<std::mutex> lock(mutex);
        if (--live == 0)
            idle.notify_all();
    }
    int current() {
        std::lock_guard<std::mutex> lock(mutex);
        return live;
    }
    bool waitIdle(std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> lock(mutex);
        return idle.wait_for(lock, timeout, [this] { return live == 0; });
    }
};

namespace {

WorkerGroup::Count& everyWorker() {
    static WorkerGroup::Count count;
    return count;
}

// Starts the thread, counted in every worker and in `group` (may be null).
void spawn(std::shared_ptr<WorkerGroup::Count> group, std::function<void()> fn) {
    everyWorker().add();
    if (group)
        group->add();
    std::thread([group = std::move(group), fn = std::move(fn)] {
        if (fn)
            fn();
        // The process-wide count first: whoever waits for the group then finds this worker gone from both.
        everyWorker().done();
        if (group)
            group->done();
    }).detach();
}

} // namespace

void Workers::start(std::function<void()> fn) {
    spawn(nullptr, std::move(fn));
}

int Workers::live() {
    return everyWorker().current();
}

bool Workers::waitIdle(std::chrono::milliseconds timeout) {
    return everyWorker().waitIdle(timeout);
}

WorkerGroup::WorkerGroup() : count_(std::make_shared<Count>()) {}

void WorkerGroup::start(std::function<void()> fn) {
    spawn(count_, std::move(fn));
}

int WorkerGroup::live() const {
    return count_->current();
}

bool WorkerGroup::waitIdle(std::chrono::milliseconds timeout) const {
    return count_->waitIdle(timeout);
}

} // namespace engine
