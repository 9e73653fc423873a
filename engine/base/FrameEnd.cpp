#include "engine/base/FrameEnd.h"

#include <utility>
#include <vector>

namespace engine {
namespace {

struct Held {
    const void* owner;
    std::function<void()> work;
};

// The frame is the engine thread's own: no lock, and every other thread reads itself as outside.
thread_local bool t_open = false;
thread_local std::vector<Held> t_held;

} // namespace

void FrameEnd::open() {
    t_open = true;
}

void FrameEnd::close() {
    // Work may hold more work (or cancel some): run by position until nothing is left.
    for (size_t i = 0; i < t_held.size(); ++i) {
        std::function<void()> work = std::move(t_held[i].work);
        t_held[i].owner = nullptr;
        if (work)
            work();
    }
    t_held.clear();
    t_open = false;
}

bool FrameEnd::isOpenHere() {
    return t_open;
}

bool FrameEnd::defer(const void* owner, std::function<void()> work) {
    if (!t_open)
        return false;
    for (const Held& held : t_held)
        if (owner && held.owner == owner)
            return true;
    t_held.push_back({owner, std::move(work)});
    return true;
}

void FrameEnd::cancel(const void* owner) {
    for (Held& held : t_held)
        if (held.owner == owner) {
            held.owner = nullptr;
            held.work = nullptr;
        }
}

} // namespace engine
