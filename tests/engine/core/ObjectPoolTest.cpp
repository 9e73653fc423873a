#include "engine/core/ObjectPool.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace engine {
namespace {

struct Block {
    unsigned char* bytes;
    size_t size;
    unsigned char mark;
};

Block take(size_t size, unsigned char mark) {
    auto* bytes = static_cast<unsigned char*>(ObjectPool::allocate(size));
    std::memset(bytes, mark, size);
    return {bytes, size, mark};
}

bool intact(const Block& b) {
    for (size_t i = 0; i < b.size; ++i)
        if (b.bytes[i] != b.mark)
            return false;
    return true;
}

// Blocks of sizes within a step, on steps, across slabs and past the pooled range: each holds all its bytes
// however the blocks around it are freed and handed out again.
TEST(ObjectPoolTest, BlocksStayApartThroughFreeingAndReuse) {
    const size_t sizes[] = {1, 15, 16, 17, 208, 264, 511, ObjectPool::kLargest, ObjectPool::kLargest + 1, 4096};
    std::vector<Block> live;
    unsigned char mark = 0;
    for (int i = 0; i < 300; ++i) // more blocks of the large sizes than one slab holds
        for (size_t size : sizes)
            live.push_back(take(size, ++mark));
    std::vector<Block> kept;
    for (size_t i = 0; i < live.size(); ++i) {
        if (i % 2)
            ObjectPool::deallocate(live[i].bytes, live[i].size);
        else
            kept.push_back(live[i]);
    }
    for (int i = 0; i < 200; ++i)
        for (size_t size : sizes)
            kept.push_back(take(size, ++mark));
    size_t broken = 0;
    for (const Block& b : kept)
        broken += intact(b) ? 0 : 1;
    EXPECT_EQ(broken, 0u);
    for (const Block& b : kept)
        ObjectPool::deallocate(b.bytes, b.size);
    ObjectPool::deallocate(nullptr, 16); // nothing to free
}

// The point of the pool: a freed block is kept and serves the next object of its size (within a step), not an
// object of another size.
TEST(ObjectPoolTest, AFreedBlockServesTheNextObjectOfItsSize) {
    if (!ObjectPool::kPooling)
        GTEST_SKIP() << "blocks come from the system allocator under AddressSanitizer";
    void* node = ObjectPool::allocate(208);
    ObjectPool::deallocate(node, 208);
    void* other = ObjectPool::allocate(264);
    EXPECT_NE(other, node);
    void* again = ObjectPool::allocate(200);
    EXPECT_EQ(again, node);
    ObjectPool::deallocate(again, 200);
    ObjectPool::deallocate(other, 264);
}

// Threads that ask and free at the same time, and blocks freed on another thread than their own, never share
// a block.
TEST(ObjectPoolTest, ThreadsNeverShareABlock) {
    std::vector<Block> handedOver;
    for (int i = 0; i < 500; ++i)
        handedOver.push_back(take(48, 0x5a));
    std::atomic<int> ready{0};
    auto churn = [&ready](unsigned char mark, std::vector<Block>* toFree, size_t* broken) {
        ready.fetch_add(1);
        while (ready.load() < 2) {
        }
        std::vector<Block> mine;
        for (int round = 0; round < 300; ++round) {
            for (int i = 0; i < 200; ++i)
                mine.push_back(take(size_t(16 + (i % 4) * 16), mark));
            if (toFree && round == 10) {
                for (const Block& b : *toFree)
                    ObjectPool::deallocate(b.bytes, b.size);
                toFree->clear();
            }
            for (const Block& b : mine)
                *broken += intact(b) ? 0 : 1;
            for (size_t i = 0; i < mine.size(); i += 2)
                ObjectPool::deallocate(mine[i].bytes, mine[i].size);
            std::vector<Block> rest;
            for (size_t i = 1; i < mine.size(); i += 2)
                rest.push_back(mine[i]);
            mine.swap(rest);
        }
        for (const Block& b : mine)
            ObjectPool::deallocate(b.bytes, b.size);
    };
    size_t brokenHere = 0, brokenThere = 0;
    std::thread other(churn, 0xa1, &handedOver, &brokenThere);
    churn(0x1b, nullptr, &brokenHere);
    other.join();
    EXPECT_EQ(brokenHere, 0u);
    EXPECT_EQ(brokenThere, 0u);
}

} // namespace
} // namespace engine
