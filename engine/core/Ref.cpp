#include "engine/core/Ref.h"

#include <cstdlib>
#include <mutex>
#include <typeinfo>
#include <vector>

#include <cxxabi.h>

#include "engine/base/Log.h"

namespace engine {
namespace {

std::vector<Ref*>& pool() {
    static std::vector<Ref*> objects;
    return objects;
}

// Every live object, linked through the objects themselves: joining and leaving cost O(1) and touch no
// table, whatever the number of objects.
struct LiveList {
    std::mutex mutex;
    Ref* head = nullptr;
    size_t count = 0;
};

LiveList& live() {
    static LiveList* list = new LiveList; // never destroyed: objects may die during static destruction
    return *list;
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
    LiveList& list = live();
    std::lock_guard<std::mutex> lock(list.mutex);
    liveNext_ = list.head;
    if (list.head)
        list.head->livePrev_ = this;
    list.head = this;
    ++list.count;
}

Ref::~Ref() {
    LiveList& list = live();
    std::lock_guard<std::mutex> lock(list.mutex);
    if (livePrev_)
        livePrev_->liveNext_ = liveNext_;
    else
        list.head = liveNext_;
    if (liveNext_)
        liveNext_->livePrev_ = livePrev_;
    --list.count;
}

size_t Ref::liveCount() {
    std::lock_guard<std::mutex> lock(live().mutex);
    return live().count;
}

void Ref::forEachLive(const std::function<void(Ref*)>& fn) {
    // Under the lock: an object another thread frees mid-walk waits in ~Ref until the walk is done, so `fn` never
    // sees freed memory.
    std::lock_guard<std::mutex> lock(live().mutex);
    for (Ref* r = live().head; r; r = r->liveNext_)
        fn(r);
}

std::string Ref::classNameOf(const Ref* r) {
    return r ? demangle(typeid(*r).name()) : std::string("null");
}

std::map<std::string, size_t> Ref::liveCountsByClass() {
    std::map<std::string, size_t> counts;
    std::lock_guard<std::mutex> lock(live().mutex);
    for (Ref* r = live().head; r; r = r->liveNext_)
        ++counts[demangle(typeid(*r).name())];
    return counts;
}

void Ref::releaseUnowned() {
    softAssert(false, "engine", "release of an object with no references");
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
