#pragma once
// Reference-counted engine objects and the autorelease pool.
//
// The count starts at 1. `release` deletes at 0 at once; `autorelease` hands one reference to the
// pool, which drops it at the end of the tick. So an object made by `create()` and retained by
// nobody dies at the end of its tick. Engine thread only.

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain() { ++refCount_; }
    // Deletes at 0; a release with no reference left is refused with a soft assertion.
    void release() {
        if (refCount_ == 0)
            releaseUnowned();
        else if (--refCount_ == 0)
            delete this;
    }
    // Gives one reference to the pool; returns this.
    Ref* autorelease();
    unsigned getReferenceCount() const { return refCount_; }

    // Live objects, for leak checks: how many exist, each one in turn, and counts by dynamic class
    // name (demangled, e.g. "engine::Node"). Safe from any thread; `forEachLive` holds the list's lock while
    // `fn` runs, so `fn` must neither create nor free an object.
    static size_t liveCount();
    static void forEachLive(const std::function<void(Ref*)>& fn);
    static std::map<std::string, size_t> liveCountsByClass();
    // The demangled dynamic class name of `r`, e.g. "engine::Node".
    static std::string classNameOf(const Ref* r);

protected:
    Ref();

private:
    // The failure path of `release`, out of line.
    void releaseUnowned();

    unsigned refCount_ = 1;
    // Neighbours in the list of live objects (guarded by its lock).
    Ref* livePrev_ = nullptr;
    Ref* liveNext_ = nullptr;
};

// Live objects of class T or derived from it.
template <class T> size_t liveCountOf() {
    size_t n = 0;
    Ref::forEachLive([&n](Ref* r) {
        if (dynamic_cast<T*>(r))
            ++n;
    });
    return n;
}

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

// The same for an init with its own name: `makeObject(new T, [&](T& t) { return t.initWithFile(f); })`.
template <class T, class Init> T* makeObject(T* object, Init&& init) {
    if (!init(*object)) {
        delete object;
        return nullptr;
    }
    object->autorelease();
    return object;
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
