#pragma once
// Reference-counted engine objects and the autorelease pool.
//
// The count starts at 1. `release` deletes at 0 at once; `autorelease` hands one reference to the
// pool, which drops it at the end of the tick. So an object made by `create()` and retained by
// nobody dies at the end of its tick. Engine thread only.

#include <cstddef>
#include <utility>

namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    void release();
    // Gives one reference to the pool; returns this.
    Ref* autorelease();
    unsigned getReferenceCount() const { return refCount_; }

protected:
    Ref() = default;

private:
    unsigned refCount_ = 1;
};

// Signatures that take "the engine's object" use this name.
using Object = Ref;

class AutoreleasePool {
public:
    // Releases every object handed over since the last drain, in order. Objects autoreleased
    // during the drain wait for the next one.
    static void drain();
    static size_t size();
};

// The create pattern: construct, init; true -> autorelease and return, false -> delete, null.
template <class T, class... Args> T* createWithInit(T* object, Args&&... args) {
    if (object && object->init(std::forward<Args>(args)...)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

// A holder that retains while it holds. Copying retains again.
template <class T> class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) { // NOLINT: implicit on purpose, like a raw pointer
        if (p_)
            p_->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~RefPtr() {
        if (p_)
            p_->release();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset() { RefPtr().swap(*this); }
    void swap(RefPtr& o) noexcept { std::swap(p_, o.p_); }

private:
    T* p_ = nullptr;
};

} // namespace engine
