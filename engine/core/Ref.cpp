#include "engine/core/Ref.h"

#include <vector>

#include "engine/base/Log.h"

namespace engine {
namespace {

std::vector<Ref*>& pool() {
    static std::vector<Ref*> objects;
    return objects;
}

} // namespace

Ref::~Ref() = default;

void Ref::retain() {
    ++refCount_;
}

void Ref::release() {
    if (!softAssert(refCount_ > 0, "engine", "release of an object with no references"))
        return;
    if (--refCount_ == 0)
        delete this;
}

Ref* Ref::autorelease() {
    pool().push_back(this);
    return this;
}

void AutoreleasePool::drain() {
    std::vector<Ref*> batch;
    batch.swap(pool());
    for (Ref* r : batch)
        r->release();
}

size_t AutoreleasePool::size() {
    return pool().size();
}

} // namespace engine
