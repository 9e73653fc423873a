#pragma once
// Work held for the end of the engine's frame: the director opens a frame on the engine thread for the length
// of its tick and runs what was held when the tick closes, so a store changed many times in one frame writes
// its file once.
//
// Only the thread that opened the frame is inside it; on any other thread (or between ticks) `defer` refuses
// and the caller does its work at once.

#include <functional>

namespace engine {

class FrameEnd {
public:
    // The director's tick: marks the calling thread inside a frame.
    static void open();
    // Runs the held work in the order it was held (work held meanwhile too), then leaves the frame.
    static void close();
    // Whether the calling thread is inside a frame.
    static bool isOpenHere();
    // Holds `work` for the end of this thread's frame, once per owner and frame (a second call with the same
    // owner keeps the first work). False, holding nothing, when the calling thread is not inside a frame.
    static bool defer(const void* owner, std::function<void()> work);
    // Drops the work held for `owner` (its owner is going away).
    static void cancel(const void* owner);

    // Input handled between ticks belongs to a frame too: opens one for its length unless the calling
    // thread is already inside one, and closes only the frame it opened.
    class Scope {
    public:
        Scope() : opened_(!isOpenHere()) {
            if (opened_)
                open();
        }
        ~Scope() {
            if (opened_)
                close();
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        bool opened_;
    };
};

} // namespace engine
