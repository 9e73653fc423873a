#include "engine/sched/Scheduler.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace engine {

struct Scheduler::Entry {
    SchedulerFunc fn;
    const void* target = nullptr;
    Ref* held = nullptr;  // retained plain object, or null
    Ref* asRef = nullptr; // the target as a Ref (kept alive during its own call), or null
    std::string key;      // timers only
    float interval = 0;
    unsigned repeat = kRepeatForever;
    float delay = 0;
    int priority = 0; // updates only
    bool paused = false;
    bool dead = false;
    unsigned calls = 0;
    double sum = 0;
    unsigned long long born = 0;
    unsigned long long order = 0;
};

namespace {

// The entries of `list` born before tick `serial`. Entries added while a run walks this copy land
// in the list but are born in the current tick and wait for the next; removals only mark entries
// dead until `purge`, so every pointer in the copy stays valid for the run.
template <class E> std::vector<E*> bornBefore(const std::vector<E*>& list, unsigned long long serial) {
    std::vector<E*> out;
    for (E* e : list)
        if (e->born < serial)
            out.push_back(e);
    return out;
}

} // namespace

Scheduler::Scheduler() = default;

Scheduler::~Scheduler() {
    unscheduleAll();
    purge();
}

void Scheduler::hold(Entry& e, Ref* ref) {
    // Nodes are owned by the tree and drop their entries at clean-up; plain objects are kept alive.
    if (ref && !dynamic_cast<Node*>(ref)) {
        ref->retain();
        e.held = ref;
    }
}

void Scheduler::drop(Entry& e) {
    e.dead = true;
    if (e.held) {
        pendingRelease_.push_back(e.held);
        e.held = nullptr;
    }
}

Scheduler::Entry* Scheduler::newEntry(SchedulerFunc fn, const void* target, Ref* ref, bool paused) {
    auto* e = new Entry;
    e->fn = std::move(fn);
    e->target = target;
    e->paused = paused;
    e->born = tickSerial_;
    e->order = nextSerial_++;
    e->asRef = ref;
    hold(*e, ref);
    return e;
}

void Scheduler::scheduleTimer(SchedulerFunc fn, const void* target, Ref* ref, float interval, unsigned repeat,
                              float delay, bool paused, const std::string& key) {
    if (!target || !fn) {
        ENGINE_LOGE("scheduler", "schedule \"%s\" without a target or a function, ignored", key.c_str());
        return;
    }
    for (Entry* e : timers_) {
        if (!e->dead && e->target == target && e->key == key) {
            // Same (target, key): one entry; the new interval applies, the time summed so far is kept.
            e->fn = std::move(fn);
            e->interval = std::max(0.f, interval);
            e->repeat = repeat;
            e->delay = std::max(0.f, delay);
            return;
        }
    }
    Entry* e = newEntry(std::move(fn), target, ref, paused);
    e->key = key;
    e->interval = std::max(0.f, interval);
    e->repeat = repeat;
    e->delay = std::max(0.f, delay);
    timers_.push_back(e);
}

void Scheduler::unschedule(const std::string& key, const void* target) {
    for (Entry* e : timers_)
        if (!e->dead && e->target == target && e->key == key)
            drop(*e);
    purge();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    for (const Entry* e : timers_)
        if (!e->dead && e->target == target && e->key == key)
            return true;
    return false;
}

void Scheduler::scheduleUpdateFunc(SchedulerFunc fn, const void* target, Ref* ref, int priority, bool paused) {
    if (!target || !fn)
        return;
    for (Entry* e : updates_) {
        if (!e->dead && e->target == target) {
            if (e->priority == priority) {
                e->paused = paused;
                return;
            }
            drop(*e); // priority changed: re-insert at its new place
            break;
        }
    }
    Entry* e = newEntry(std::move(fn), target, ref, paused);
    e->priority = priority;
    auto pos = std::upper_bound(updates_.begin(), updates_.end(), e,
                                [](const Entry* a, const Entry* b) { return a->priority < b->priority; });
    updates_.insert(pos, e);
    purge();
}

void Scheduler::unscheduleUpdate(const void* target) {
    for (Entry* e : updates_)
        if (!e->dead && e->target == target)
            drop(*e);
    purge();
}

bool Scheduler::isUpdateScheduled(const void* target) const {
    for (const Entry* e : updates_)
        if (!e->dead && e->target == target)
            return true;
    return false;
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    for (Entry* e : timers_)
        if (!e->dead && e->target == target)
            drop(*e);
    for (Entry* e : updates_)
        if (!e->dead && e->target == target)
            drop(*e);
    purge();
}

void Scheduler::unscheduleAll() {
    for (Entry* e : timers_)
        if (!e->dead)
            drop(*e);
    for (Entry* e : updates_)
        if (!e->dead)
            drop(*e);
    purge();
}

void Scheduler::pauseTarget(const void* target) {
    for (Entry* e : timers_)
        if (e->target == target)
            e->paused = true;
    for (Entry* e : updates_)
        if (e->target == target)
            e->paused = true;
}

void Scheduler::resumeTarget(const void* target) {
    for (Entry* e : timers_)
        if (e->target == target)
            e->paused = false;
    for (Entry* e : updates_)
        if (e->target == target)
            e->paused = false;
}

bool Scheduler::isTargetPaused(const void* target) const {
    bool any = false;
    for (const auto* list : {&timers_, &updates_}) {
        for (const Entry* e : *list) {
            if (e->dead || e->target != target)
                continue;
            if (!e->paused)
                return false;
            any = true;
        }
    }
    return any;
}

size_t Scheduler::entryCount(const void* target) const {
    size_t n = 0;
    for (const auto* list : {&timers_, &updates_})
        for (const Entry* e : *list)
            if (!e->dead && (!target || e->target == target))
                ++n;
    return n;
}

void Scheduler::beginTick() {
    ++tickSerial_;
}

void Scheduler::update(float dt) {
    beginTick();
    runUpdates(dt);
    runTimers(dt);
}

void Scheduler::runUpdates(float dt) {
    ++running_;
    for (Entry* e : bornBefore(updates_, tickSerial_)) {
        if (e->dead || e->paused)
            continue;
        SchedulerFunc fn = e->fn; // the entry may be rescheduled or dropped by its own call
        RefPtr<Ref> keep(e->asRef);
        fn(dt);
    }
    --running_;
    purge();
}

void Scheduler::runTimers(float dt) {
    ++running_;
    for (Entry* e : bornBefore(timers_, tickSerial_)) {
        if (e->dead || e->paused)
            continue;
        e->sum += dt;
        float threshold = (e->calls == 0 && e->delay > 0) ? e->delay : e->interval;
        if (e->sum < threshold)
            continue;
        float elapsed = static_cast<float>(e->sum);
        e->sum = 0;
        ++e->calls;
        bool last = e->repeat != kRepeatForever && e->calls > e->repeat;
        SchedulerFunc fn = e->fn;
        RefPtr<Ref> keep(e->asRef);
        if (last)
            drop(*e);
        fn(elapsed);
    }
    --running_;
    purge();
}

void Scheduler::purge() {
    if (running_ > 0)
        return;
    for (auto* list : {&timers_, &updates_}) {
        auto keep = std::stable_partition(list->begin(), list->end(), [](Entry* e) { return !e->dead; });
        for (auto it = keep; it != list->end(); ++it)
            delete *it;
        list->erase(keep, list->end());
    }
    // Releasing may destroy a target whose destructor unschedules again: work on a copy.
    while (!pendingRelease_.empty()) {
        std::vector<Ref*> batch;
        batch.swap(pendingRelease_);
        for (Ref* r : batch)
            r->release();
    }
}

} // namespace engine
