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
    out.reserve(list.size());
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
    for (auto* list : {&timers_, &updates_})
        for (Entry* e : *list)
            delete e;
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
    ++dead_;
    dropped_.push_back(&e);
    auto found = byTarget_.find(e.target);
    if (found != byTarget_.end()) {
        Entries& mine = found->second;
        if (mine.update == &e)
            mine.update = nullptr;
        else
            mine.timers.erase(std::find(mine.timers.begin(), mine.timers.end(), &e));
        if (!mine.update && mine.timers.empty()) {
            if (mine.node && mine.node->scheduleRecord_ == &mine)
                mine.node->scheduleRecord_ = nullptr;
            if (mine.unlinked)
                --unlinkedNodes_;
            byTarget_.erase(found);
        }
    }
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
    if (Entry* e = findTimer(key, target)) {
        // Same (target, key): one entry; the new interval applies, the time summed so far is kept. During a run
        // the old function may be the one calling: it lives until the run is over.
        if (running_ > 0)
            retired_.push_back(std::move(e->fn));
        e->fn = std::move(fn);
        e->interval = std::max(0.f, interval);
        e->repeat = repeat;
        e->delay = std::max(0.f, delay);
        return;
    }
    Entry* e = newEntry(std::move(fn), target, ref, paused);
    e->key = key;
    e->interval = std::max(0.f, interval);
    e->repeat = repeat;
    e->delay = std::max(0.f, delay);
    timers_.push_back(e);
    entriesFor(target, ref).timers.push_back(e);
}

Scheduler::Entries& Scheduler::entriesFor(const void* target, Ref* ref) {
    auto [it, made] = byTarget_.try_emplace(target);
    Entries& mine = it->second;
    if (made) {
        mine.owner = this;
        if (Node* node = ref ? dynamic_cast<Node*>(ref) : nullptr) {
            if (!node->scheduleRecord_) {
                node->scheduleRecord_ = &mine;
                mine.node = node;
            } else {
                mine.unlinked = true;
                ++unlinkedNodes_;
            }
        }
    }
    return mine;
}

void Scheduler::forgetTarget(Node* node) {
    if (auto* linked = static_cast<Entries*>(node->scheduleRecord_)) {
        linked->node = nullptr;
        node->scheduleRecord_ = nullptr;
    }
}

Scheduler::Entry* Scheduler::findTimer(const std::string& key, const void* target) const {
    auto found = byTarget_.find(target);
    if (found == byTarget_.end())
        return nullptr;
    for (Entry* e : found->second.timers)
        if (e->key == key)
            return e;
    return nullptr;
}

const Scheduler::Entries* Scheduler::entriesOf(const void* target) const {
    auto found = byTarget_.find(target);
    return found == byTarget_.end() ? nullptr : &found->second;
}

const Scheduler::Entries* Scheduler::entriesOf(const Node* node) const {
    const auto* linked = static_cast<const Entries*>(node->scheduleRecord_);
    if (linked && linked->owner == this)
        return linked;
    return unlinkedNodes_ == 0 ? nullptr : entriesOf(static_cast<const void*>(node));
}

void Scheduler::unschedule(const std::string& key, const void* target) {
    if (Entry* e = findTimer(key, target))
        drop(*e);
    purge();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return findTimer(key, target) != nullptr;
}

void Scheduler::scheduleUpdateFunc(SchedulerFunc fn, const void* target, Ref* ref, int priority, bool paused) {
    if (!target || !fn)
        return;
    const Entries* mine = entriesOf(target);
    if (Entry* old = mine ? mine->update : nullptr) {
        if (old->priority == priority) {
            old->paused = paused;
            return;
        }
        drop(*old); // priority changed: re-insert at its new place
    }
    Entry* e = newEntry(std::move(fn), target, ref, paused);
    e->priority = priority;
    auto pos = std::upper_bound(updates_.begin(), updates_.end(), e,
                                [](const Entry* a, const Entry* b) { return a->priority < b->priority; });
    updates_.insert(pos, e);
    entriesFor(target, ref).update = e;
    purge();
}

void Scheduler::unscheduleUpdate(const void* target) {
    const Entries* mine = entriesOf(target);
    if (mine && mine->update)
        drop(*mine->update);
    purge();
}

bool Scheduler::isUpdateScheduled(const void* target) const {
    const Entries* mine = entriesOf(target);
    return mine && mine->update;
}

void Scheduler::dropAll(const Entries* mine) {
    if (mine) {
        // A copy: each drop shrinks the target's entries and the last one removes them.
        const std::vector<Entry*> timers = mine->timers;
        Entry* update = mine->update;
        for (Entry* e : timers)
            drop(*e);
        if (update)
            drop(*update);
    }
    purge();
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    dropAll(entriesOf(target));
}

void Scheduler::unscheduleAllForTarget(const Node* node) {
    // A node without entries here (most of them) costs the test of its link.
    if (const Entries* mine = entriesOf(node))
        dropAll(mine);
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

void Scheduler::setPaused(const Entries* mine, bool paused) {
    if (!mine)
        return;
    for (Entry* e : mine->timers)
        e->paused = paused;
    if (mine->update)
        mine->update->paused = paused;
}

void Scheduler::pauseTarget(const void* target) {
    setPaused(entriesOf(target), true);
}

void Scheduler::resumeTarget(const void* target) {
    setPaused(entriesOf(target), false);
}

void Scheduler::pauseTarget(const Node* node) {
    setPaused(entriesOf(node), true);
}

void Scheduler::resumeTarget(const Node* node) {
    setPaused(entriesOf(node), false);
}

bool Scheduler::isTargetPaused(const void* target) const {
    const Entries* mine = entriesOf(target);
    if (!mine)
        return false;
    for (const Entry* e : mine->timers)
        if (!e->paused)
            return false;
    return !mine->update || mine->update->paused;
}

size_t Scheduler::entryCount(const void* target) const {
    if (target) {
        const Entries* mine = entriesOf(target);
        return mine ? mine->timers.size() + (mine->update ? 1 : 0) : 0;
    }
    return timers_.size() + updates_.size() - dead_;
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
        // Called in place: a function dropped or replaced during the run lives until the run's purge.
        RefPtr<Ref> keep(e->asRef);
        e->fn(dt);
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
        RefPtr<Ref> keep(e->asRef);
        if (last)
            drop(*e);
        e->fn(elapsed);
    }
    --running_;
    purge();
}

void Scheduler::purge() {
    if (running_ > 0 || purging_)
        return;
    purging_ = true;
    // What a dropped entry holds goes now (its function's captures may unschedule more: they queue up);
    // the entry itself stays in its list, dead, until the lists are compacted in one pass once dead
    // entries are half of them, so each drop costs O(1) overall.
    for (size_t i = 0; i < dropped_.size(); ++i) {
        SchedulerFunc gone = std::move(dropped_[i]->fn);
        dropped_[i]->fn = nullptr;
    }
    dropped_.clear();
    while (!retired_.empty()) {
        std::vector<SchedulerFunc> gone;
        gone.swap(retired_);
    }
    if (dead_ > 0 && dead_ * 2 >= timers_.size() + updates_.size()) {
        for (auto* list : {&timers_, &updates_}) {
            size_t kept = 0;
            for (Entry* e : *list) {
                if (e->dead)
                    delete e;
                else
                    (*list)[kept++] = e;
            }
            list->resize(kept);
        }
        dead_ = 0;
    }
    purging_ = false;
    // Releasing may destroy a target whose destructor unschedules again: work on a copy.
    while (!pendingRelease_.empty()) {
        std::vector<Ref*> batch;
        batch.swap(pendingRelease_);
        for (Ref* r : batch)
            r->release();
    }
}

} // namespace engine
