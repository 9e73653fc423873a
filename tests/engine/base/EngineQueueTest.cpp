#include "engine/base/EngineQueue.h"

#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace engine {
namespace {

class EngineQueueTest : public ::testing::Test {
protected:
    void TearDown() override { EngineQueue::clear(); }
};

// Posts from several threads keep each thread's order; nothing runs before the drain.
TEST_F(EngineQueueTest, PostsFromOtherThreadsRunInOrderAtDrain) {
    std::vector<std::pair<int, int>> ran;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &ran] {
            for (int i = 0; i < 100; ++i)
                runOnEngineThread([t, i, &ran] { ran.emplace_back(t, i); });
        });
    for (auto& th : threads)
        th.join();
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(EngineQueue::pending(), 400u);

    EngineQueue::drain();
    ASSERT_EQ(ran.size(), 400u);
    int last[4] = {-1, -1, -1, -1};
    for (auto [t, i] : ran) {
        EXPECT_EQ(i, last[t] + 1);
        last[t] = i;
    }
}

// An item posted while draining waits for the next drain.
TEST_F(EngineQueueTest, PostDuringDrainWaitsForNextDrain) {
    std::vector<int> ran;
    runOnEngineThread([&] {
        ran.push_back(1);
        runOnEngineThread([&] { ran.push_back(2); });
    });
    EngineQueue::drain();
    EXPECT_EQ(ran, std::vector<int>{1});
    EngineQueue::drain();
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
}

} // namespace
} // namespace engine
