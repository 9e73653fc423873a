#pragma once
// Runs work on a thread of its own and waits for it: how tests play a library or the Java part
// calling back off the engine thread.

#include <functional>

namespace platform {

// Runs `fn` on a new thread and returns when it has finished.
void runOnOtherThread(const std::function<void()>& fn);

} // namespace platform
