#include "engine/base/Workers.h"

#include <atomic>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/base/EngineQueue.h"

using engine::Workers;

namespace {

// Workers count as live until their function returns; waitIdle joins them.
TEST(WorkersTest, CountsLiveWorkersUntilTheyEnd) {
    ASSERT_TRUE(Workers::waitIdle(std::chrono::seconds(10)));
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    std::atomic<int> started{0};
    for (int i = 0; i < 3; ++i)
        Workers::start([gate, &started] {
            ++started;
            gate.wait();
            engine::runOnEngineThread([] {});
        });
    EXPECT_EQ(Workers::live(), 3);
    EXPECT_FALSE(Workers::waitIdle(std::chrono::milliseconds(1)));
    release.set_value();
    ASSERT_TRUE(Workers::waitIdle(std::chrono::seconds(10)));
    EXPECT_EQ(Workers::live(), 0);
    EXPECT_EQ(started.load(), 3);
    EXPECT_EQ(engine::EngineQueue::pending(), 3u);
    engine::EngineQueue::clear();
}

// A group counts only its own workers, which also count among all workers; its count outlives the group.
TEST(WorkersTest, GroupCountsItsOwnWorkers) {
    ASSERT_TRUE(Workers::waitIdle(std::chrono::seconds(10)));
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    Workers::start([gate] { gate.wait(); });
    auto group = std::make_unique<engine::WorkerGroup>();
    group->start([gate] { gate.wait(); });
    EXPECT_EQ(group->live(), 1);
    EXPECT_EQ(Workers::live(), 2);
    EXPECT_FALSE(group->waitIdle(std::chrono::milliseconds(1)));
    group.reset(); // the running worker keeps its count
    release.set_value();
    ASSERT_TRUE(Workers::waitIdle(std::chrono::seconds(10)));
    engine::WorkerGroup empty;
    EXPECT_TRUE(empty.waitIdle(std::chrono::milliseconds(0)));
}

// A thread-exit clean-up that takes a while, as a library's per-thread state (OpenSSL's error queue) is
// freed only after the thread's function has returned.
std::atomic<int> gExitCleanUps{0};
struct SlowExitCleanUp {
    ~SlowExitCleanUp() {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ++gExitCleanUps;
    }
};

// A wait returns only once the workers' threads have ended, their exit clean-ups done: what they free
// is gone before the waiter goes on to exit the process.
TEST(WorkersTest, AWaitReturnsOnceTheThreadsExitCleanUpsHaveRun) {
    ASSERT_TRUE(Workers::waitIdle(std::chrono::seconds(10)));
    const auto work = [] {
        thread_local SlowExitCleanUp cleanUp;
        (void)cleanUp;
    };
    for (const bool inGroup : {false, true}) {
        SCOPED_TRACE(inGroup ? "a group's wait" : "the wait for every worker");
        gExitCleanUps = 0;
        engine::WorkerGroup group;
        for (int i = 0; i < 2; ++i)
            inGroup ? group.start(work) : Workers::start(work);
        ASSERT_TRUE(inGroup ? group.waitIdle(std::chrono::seconds(10)) : Workers::waitIdle(std::chrono::seconds(10)));
        EXPECT_EQ(gExitCleanUps.load(), 2);
        EXPECT_EQ(Workers::live(), 0);
    }
}

// A serial worker runs its jobs one at a time in the order posted, from any thread, also after it ran dry; the
// queue outlives the worker object while jobs wait.
TEST(WorkersTest, SerialWorkerRunsJobsOneAtATimeInOrder) {
    ASSERT_TRUE(Workers::waitIdle(std::chrono::seconds(10)));
    std::mutex mutex;
    std::vector<int> order;
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    auto job = [&](int n) {
        return [&, n] {
            if (inside.fetch_add(1) != 0)
                overlapped = true;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            {
                std::lock_guard<std::mutex> lock(mutex);
                order.push_back(n);
            }
            inside.fetch_sub(1);
        };
    };
    {
        engine::SerialWorker worker;
        for (int i = 0; i < 20; ++i)
            worker.post(job(i));
    }
    ASSERT_TRUE(Workers::waitIdle(std::chrono::seconds(10)));
    engine::SerialWorker worker;
    std::thread poster([&] { worker.post(job(20)); });
    poster.join();
    worker.post(job(21));
    ASSERT_TRUE(Workers::waitIdle(std::chrono::seconds(10)));
    EXPECT_FALSE(overlapped.load());
    std::vector<int> expected;
    for (int i = 0; i < 22; ++i)
        expected.push_back(i);
    EXPECT_EQ(order, expected);
}

// A forked child has only the thread that forked: its workers still start and end, without the parent's spawner.
TEST(WorkersTest, WorkersRunInAForkedChild) {
    std::atomic<int> ran{0};
    Workers::start([&ran] { ++ran; });
    ASSERT_TRUE(Workers::waitIdle(std::chrono::seconds(10)));
    ASSERT_EQ(ran.load(), 1);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        engine::SerialWorker worker;
        for (int i = 0; i < 3; ++i) {
            Workers::start([&ran] { ++ran; });
            worker.post([&ran] { ++ran; });
        }
        const bool idle = Workers::waitIdle(std::chrono::seconds(10));
        _exit(idle && ran.load() == 7 && Workers::live() == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
