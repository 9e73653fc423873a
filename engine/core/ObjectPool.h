#pragma once
// Memory for the scene's many small objects (nodes and actions): blocks of a few sizes, kept once freed and
// handed out again, per thread.
//
// A scene of thousands of nodes frees them all at once and the next scene asks for as many again. Through the
// system allocator that is one small block after another scattered over the heap, tidied up in passes over
// memory long out of cache and handed back to the kernel, only to be faulted in again by the next scene. Here a
// freed block goes on its size's list (touching only the block) and the next object of that size takes it.
//
// Blocks up to kLargest bytes, in steps of 16, come from slabs that are never given back; larger ones go to
// the system allocator. A block may be freed on another thread than the one that asked for it: it then serves
// that thread. Under AddressSanitizer every block comes from the system allocator, so a use after free is
// still caught.

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
#define GROVE_OBJECT_POOL_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GROVE_OBJECT_POOL_OFF 1
#endif
#endif

namespace engine {

class ObjectPool {
public:
    static constexpr size_t kLargest = 512;
#ifdef GROVE_OBJECT_POOL_OFF
    static constexpr bool kPooling = false;
#else
    static constexpr bool kPooling = true;
#endif

    static void* allocate(size_t size);
    // `size` is the one given to `allocate`.
    static void deallocate(void* block, size_t size) noexcept;
};

} // namespace engine
