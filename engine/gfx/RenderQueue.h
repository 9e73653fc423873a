#pragma once
// Work for the render phase of the tick (step 7): screen captures and render-texture saves.
//
// `post(task, ticksAhead)`: called inside a tick, the task runs in the render phase of that tick
// (0) or of the one `ticksAhead` later; called between ticks, in the coming tick's render phase.
// Tasks run in posting order; tasks posted while the phase runs wait for a later one.
// The queue hooks itself into the director once per process; its tasks are dropped at reset.
// Engine thread only.

#include <functional>
#include <vector>

namespace engine {

class RenderQueue {
public:
    static RenderQueue* getInstance();
    ~RenderQueue();

    void post(std::function<void()> task, unsigned ticksAhead);
    size_t pending() const { return tasks_.size(); }

    // Runs the tasks due in this render phase (the director's hook calls it).
    void runDue();

private:
    friend struct SingletonAccess;
    RenderQueue();

    struct Task {
        unsigned long long dueFrame;
        std::function<void()> fn;
    };
    std::vector<Task> tasks_;
};

} // namespace engine
