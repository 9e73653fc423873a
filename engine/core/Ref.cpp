#include "engine/core/Ref.h"

#include <cstdlib>
#include <mutex>
#include <typeinfo>
#include <unordered_set>
#include <vector>

#include <cxxabi.h>

#include "engine/base/Log.h"

namespace engine {
namespace {

std::vector<Ref*>& pool() {
    static std::vector<Ref*> objects;
    return objects;
}

struct LiveSet {
    std::mutex mutex;
    std::unordered_set<Ref*> objects;
};

LiveSet& live() {
    static LiveSet* set = new LiveSet; // never destroyed: objects may die during static destruction
    return *set;
}

std::string demangle(const char* name) {
    int status = 0;
    char* out = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string result = status == 0 && out ? out : name;
    std::free(out);
    return result;
}

} // namespace

Ref::Ref() {
    std::lock_guard<std::mutex> lock(live().mutex);
    live().objects.insert(this);
}

Ref::~Ref() {
    std::lock_guard<std::mutex> lock(live().mutex);
    live().objects.erase(this);
}

size_t Ref::liveCount() {
    std::lock_guard<std::mutex> lock(live().mutex);
    return live().objects.size();
}

void Ref::forEachLive(const std::function<void(Ref*)>& fn) {
    std::vector<Ref*> copy;
    {
        std::lock_guard<std::mutex> lock(live().mutex);
        copy.assign(live().objects.begin(), live().objects.end());
    }
    for (Ref* r : copy)
        fn(r);
}

std::string Ref::classNameOf(const Ref* r) {
    return r ? demangle(typeid(*r).name()) : std::string("null");
}

std::map<std::string, size_t> Ref::liveCountsByClass() {
    std::map<std::string, size_t> counts;
    std::lock_guard<std::mutex> lock(live().mutex);
    for (Ref* r : live().objects)
        ++counts[demangle(typeid(*r).name())];
    return counts;
}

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
