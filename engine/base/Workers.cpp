#include "engine/base/Workers.h"

#include <condition_variable>
#include <deque>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

#include <unistd.h>

namespace engine {

struct WorkerGroup::Count {
    int live = 0; // guarded by the registry's mutex
};

namespace {

// Every worker thread not yet joined. A worker's function returning is not the end of its thread:
// the thread's exit clean-ups run after it, and a thread still in them when the process exits loses
// the per-thread state they would free. So whoever waits joins the threads, not just the count.
class Registry {
public:
    // Never destroyed: a worker still running at process exit ends against a living registry.
    static Registry& get() {
        static Registry* registry = new Registry();
        return *registry;
    }

    // Counts the worker and hands it to the spawner: creating a thread maps its stack, which waits on the
    // process's memory map while other threads fault pages in, so the caller (often the engine thread, in a
    // frame) does not do it itself.
    void start(std::shared_ptr<WorkerGroup::Count> group, std::function<void()> fn) {
        std::lock_guard<std::mutex> lock(mutex_);
        const Entries::iterator self = entries_.emplace(entries_.end());
        self->group = std::move(group);
        self->fn = std::move(fn);
        ++live_;
        if (self->group)
            ++self->group->live;
        if (spawnerPid_ != getpid()) {
            // None yet, or this is a forked child, where the parent's spawner does not run: what it had still to
            // start stays counted, as the parent's running workers do.
            toSpawn_.clear();
            spawnerPid_ = getpid();
            toSpawn_.push_back(self);
            std::thread([this] { spawn(); }).detach();
        } else {
            toSpawn_.push_back(self);
            wanted_.notify_one();
        }
    }

    int live(const WorkerGroup::Count* group) {
        std::lock_guard<std::mutex> lock(mutex_);
        return group ? group->live : live_;
    }

    // Joins the threads of `group` (every thread when null) as they end; true once none is left.
    bool waitIdle(const WorkerGroup::Count* group, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        std::unique_lock<std::mutex> lock(mutex_);
        bool timedOut = false;
        for (;;) {
            bool left = false;
            std::vector<Entries::iterator> ended;
            for (Entries::iterator it = entries_.begin(); it != entries_.end(); ++it) {
                if (group && it->group.get() != group)
                    continue;
                left = true;
                if (joinable(it))
                    ended.push_back(claim(it));
            }
            if (!left)
                return true;
            if (!ended.empty()) { // returned: their threads are only ending, joined even past the deadline
                lock.unlock();
                join(ended);
                lock.lock();
                continue;
            }
            if (timedOut)
                return false;
            // What is left runs, or is being joined by another waiter or an ending worker.
            timedOut = changed_.wait_until(lock, deadline) == std::cv_status::timeout;
        }
    }

private:
    enum class State { Running, Returned, Joining };
    struct Entry {
        std::thread thread;
        std::function<void()> fn;                  // its worker's to run, and to drop
        std::shared_ptr<WorkerGroup::Count> group; // null for `Workers::start`
        State state = State::Running;
        bool spawned = false; // `thread` is in place (or there is none to join): only then is it claimed
    };
    using Entries = std::list<Entry>; // iterators stay valid while other entries come and go

    // The spawner's loop: starts a thread for each worker handed over. The handle is stored once the thread
    // runs, so an entry counts as joinable only from then.
    void spawn() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wanted_.wait(lock, [this] { return !toSpawn_.empty(); });
            const Entries::iterator self = toSpawn_.front();
            toSpawn_.pop_front();
            lock.unlock();
            std::thread thread;
            try {
                thread = std::thread([this, self] { run(self); });
            } catch (...) {
                run(self); // no thread to be had: the work still runs, here
            }
            lock.lock();
            self->thread = std::move(thread);
            self->spawned = true;
            changed_.notify_all();
        }
    }

    void run(Entries::iterator self) {
        std::function<void()>& fn = self->fn;
        if (fn)
            fn();
        fn = nullptr; // its captures go before the worker counts as finished
        // Join the workers that ended before this one, so threads nobody waits for do not pile up.
        std::vector<Entries::iterator> ended;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (Entries::iterator it = entries_.begin(); it != entries_.end(); ++it)
                if (joinable(it))
                    ended.push_back(claim(it));
        }
        join(ended);
        std::lock_guard<std::mutex> lock(mutex_);
        self->state = State::Returned;
        --live_;
        if (self->group)
            --self->group->live;
        changed_.notify_all();
    }

    // Returned, with its thread handle in place. Mutex held.
    bool joinable(Entries::iterator it) const { return it->state == State::Returned && it->spawned; }

    // Marks a returned entry as taken by the caller, who joins it outside the mutex. Mutex held.
    Entries::iterator claim(Entries::iterator it) {
        it->state = State::Joining;
        return it;
    }

    // Joins claimed entries (mutex not held), then drops them.
    void join(const std::vector<Entries::iterator>& ended) {
        if (ended.empty())
            return;
        for (Entries::iterator it : ended)
            if (it->thread.joinable())
                it->thread.join();
        std::lock_guard<std::mutex> lock(mutex_);
        for (Entries::iterator it : ended)
            entries_.erase(it);
        changed_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable changed_; // a worker returned, was spawned or entries were dropped
    std::condition_variable wanted_;  // a worker waits for its thread
    Entries entries_;
    std::deque<Entries::iterator> toSpawn_;
    pid_t spawnerPid_ = 0; // the process the spawner thread runs in
    int live_ = 0;
};

} // namespace

void Workers::start(std::function<void()> fn) {
    Registry::get().start(nullptr, std::move(fn));
}

int Workers::live() {
    return Registry::get().live(nullptr);
}

bool Workers::waitIdle(std::chrono::milliseconds timeout) {
    return Registry::get().waitIdle(nullptr, timeout);
}

WorkerGroup::WorkerGroup() : count_(std::make_shared<Count>()) {}

void WorkerGroup::start(std::function<void()> fn) {
    Registry::get().start(count_, std::move(fn));
}

int WorkerGroup::live() const {
    return Registry::get().live(count_.get());
}

bool WorkerGroup::waitIdle(std::chrono::milliseconds timeout) const {
    return Registry::get().waitIdle(count_.get(), timeout);
}

struct SerialWorker::Queue {
    std::mutex mutex;
    std::deque<std::function<void()>> jobs;
    bool running = false;

    static void run(const std::shared_ptr<Queue>& queue) {
        std::unique_lock<std::mutex> lock(queue->mutex);
        while (!queue->jobs.empty()) {
            std::function<void()> job = std::move(queue->jobs.front());
            queue->jobs.pop_front();
            lock.unlock();
            job();
            job = nullptr; // what the job held goes before the next one runs
            lock.lock();
        }
        queue->running = false;
    }
};

SerialWorker::SerialWorker() : queue_(std::make_shared<Queue>()) {}

void SerialWorker::post(std::function<void()> job) {
    std::lock_guard<std::mutex> lock(queue_->mutex);
    queue_->jobs.push_back(std::move(job));
    if (queue_->running)
        return;
    queue_->running = true;
    Workers::start([queue = queue_] { Queue::run(queue); });
}

} // namespace engine
