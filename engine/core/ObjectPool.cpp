#include "engine/core/ObjectPool.h"

#include <new>

namespace engine {

#ifdef GROVE_OBJECT_POOL_OFF

void* ObjectPool::allocate(size_t size) {
    return ::operator new(size);
}

void ObjectPool::deallocate(void* block, size_t) noexcept {
    ::operator delete(block);
}

#else

namespace {

constexpr size_t kStep = 16;
constexpr size_t kClasses = ObjectPool::kLargest / kStep;
constexpr size_t kSlabBytes = 64 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

// Per thread and size: the freed blocks, and the rest of the slab being cut up.
struct Lists {
    FreeBlock* freed[kClasses];
    char* next[kClasses];
    char* end[kClasses];
};

thread_local Lists t_lists = {};

size_t classOf(size_t size) {
    return (size + kStep - 1) / kStep - 1;
}

} // namespace

void* ObjectPool::allocate(size_t size) {
    if (size == 0 || size > kLargest)
        return ::operator new(size);
    const size_t c = classOf(size);
    Lists& lists = t_lists;
    if (FreeBlock* block = lists.freed[c]) {
        lists.freed[c] = block->next;
        return block;
    }
    const size_t bytes = (c + 1) * kStep;
    if (lists.next[c] == nullptr || size_t(lists.end[c] - lists.next[c]) < bytes) {
        // A new slab for this size; the old one's last bytes (less than one block) stay unused.
        auto* slab = static_cast<char*>(::operator new(kSlabBytes));
        lists.next[c] = slab;
        lists.end[c] = slab + kSlabBytes;
    }
    void* block = lists.next[c];
    lists.next[c] += bytes;
    return block;
}

void ObjectPool::deallocate(void* block, size_t size) noexcept {
    if (!block)
        return;
    if (size == 0 || size > kLargest) {
        ::operator delete(block);
        return;
    }
    Lists& lists = t_lists;
    auto* freed = static_cast<FreeBlock*>(block);
    const size_t c = classOf(size);
    freed->next = lists.freed[c];
    lists.freed[c] = freed;
}

#endif

} // namespace engine
