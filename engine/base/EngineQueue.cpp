#include "engine/base/EngineQueue.h"

#include <mutex>
#include <vector>

namespace engine {
namespace {

struct Queue {
    std::mutex mutex;
    std::vector<std::function<void()>> items;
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
    // The outermost drain swaps the queue with a kept, empty batch, so the queue gets the batch's room
    // back at once and a steady trickle of posts allocates nothing; an empty queue costs the lock only.
    // A drain from inside an item uses a batch of its own.
    static std::vector<std::function<void()>> kept;
    static int depth = 0;
    std::vector<std::function<void()>> own;
    std::vector<std::function<void()>>& batch = depth == 0 ? kept : own;
    {
        Queue& q = queue();
        std::lock_guard<std::mutex> lock(q.mutex);
        if (q.items.empty())
            return;
        batch.swap(q.items);
    }
    ++depth;
    for (auto& fn : batch)
        fn();
    --depth;
    batch.clear();
}

size_t EngineQueue::pending() {
    Queue& q = queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    return q.items.size();
}

void EngineQueue::clear() {
    std::vector<std::function<void()>> dropped;
    {
        Queue& q = queue();
        std::lock_guard<std::mutex> lock(q.mutex);
        dropped.swap(q.items);
    }
}

} // namespace engine
