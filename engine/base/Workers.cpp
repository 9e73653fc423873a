#include "engine/base/Workers.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace engine {
namespace {

struct State {
    std::mutex mutex;
    std::condition_variable idle;
    int live = 0;
};

State& state() {
    static State s;
    return s;
}

} // namespace

void Workers::start(std::function<void()> fn) {
    State& s = state();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        ++s.live;
    }
    std::thread([fn = std::move(fn)] {
        if (fn)
            fn();
        State& st = state();
        std::lock_guard<std::mutex> lock(st.mutex);
        if (--st.live == 0)
            st.idle.notify_all();
    }).detach();
}

int Workers::live() {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.live;
}

bool Workers::waitIdle(std::chrono::milliseconds timeout) {
    State& s = state();
    std::unique_lock<std::mutex> lock(s.mutex);
    return s.idle.wait_for(lock, timeout, [&] { return s.live == 0; });
}

} // namespace engine
