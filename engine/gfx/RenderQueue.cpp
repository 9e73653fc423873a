#include "engine/gfx/RenderQueue.h"

#include "engine/base/ResetRegistry.h"
#include "engine/scene/Director.h"

namespace engine {

RenderQueue* RenderQueue::getInstance() {
    return processSingleton<RenderQueue>();
}

RenderQueue::RenderQueue() {
    // The director keeps its hooks across resets, so one registration serves every instance.
    static const bool hooked = [] {
        Director::getInstance()->addRenderPhase([](float) { RenderQueue::getInstance()->runDue(); });
        return true;
    }();
    (void)hooked;
}

RenderQueue::~RenderQueue() = default;

void RenderQueue::post(std::function<void()> task, unsigned ticksAhead) {
    if (!task)
        return;
    // The frame count moves at the end of a tick: between ticks it already names the coming one.
    Director* director = Director::getInstance();
    const unsigned long long due = director->getTotalFrames() + (director->isInTick() ? ticksAhead : 0);
    tasks_.push_back({due, std::move(task)});
}

void RenderQueue::runDue() {
    const unsigned long long frame = Director::getInstance()->getTotalFrames();
    std::vector<std::function<void()>> due;
    std::vector<Task> later;
    for (Task& t : tasks_) {
        if (t.dueFrame <= frame)
            due.push_back(std::move(t.fn));
        else
            later.push_back(std::move(t));
    }
    tasks_.swap(later);
    for (auto& fn : due)
        fn();
}

} // namespace engine
