/*
 * Blocks the caller on a join, so `fn` may borrow the caller's locals.
 */
#include "platform/OtherThread.h"

#include <thread>

namespace platform {

void runOnOtherThread(const std::function<void()>& fn) {
    std::thread worker(fn);
    worker.join();
}

} // namespace platform
