#include "engine/base/EngineQueue.h"

#include <deque>
#include <mutex>

namespace engine {
namespace {

struct Queue {
    std::mutex mutex;
    std::deque<std::function<void()>> items;
};

Queue& queue() {
    static Queue q;
    return q;
}

} // namespace

void runOnEngineThread(std::function<void()> fn) {
    if (!fn)
        return;
    Queue& q = queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    q.items.push_back(std::move(fn));
}

void EngineQueue::drain() {
    std::deque<std::function<void()>> batch;
    {
        Queue& q = queue();
        std::lock_guard<std::mutex> lock(q.mutex);
        batch.swap(q.items);
    }
    for (auto& fn : batch)
        fn();
}

size_t EngineQueue::pending() {
    Queue& q = queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    return q.items.size();
}

void EngineQueue::clear() {
    std::deque<std::function<void()>> dropped;
    {
        Queue& q = queue();
        std::lock_guard<std::mutex> lock(q.mutex);
        dropped.swap(q.items);
    }
}

} // namespace engine
