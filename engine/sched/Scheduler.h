#pragma once
// The scheduler: per-frame updates and interval, once and keyed timers on engine time.
//
// Index: constants · keyed timers · per-frame updates · pausing · the tick
//
// Targets are nodes or plain objects, identified by address. A target that is a Ref but not a Node
// is retained while it has entries (nodes are held by the tree and drop their entries at clean-up).
// Every registration carries its own paused flag: nodes pass "not running", plain objects usually
// false. Time is counted only while an entry is not paused. Engine thread only; scheduling and
// unscheduling from inside callbacks is safe. Entries are indexed by target: scheduling, pausing and
// unscheduling cost the same whatever the number of targets. A node links to its record here (as it does to the
// action manager's), so pausing, resuming and unscheduling a node passed as a node look nothing up, and cost a
// test of the link for a node without entries; a node is always registered with its Ref (`ref` below is null
// only for targets that are not Refs).
//
// Timer rules (one tick of dt):
// - an entry made during a tick is first considered at the next tick;
// - an interval timer sums dt and fires at the first tick where the sum >= interval, at most once per
//   tick, passing the sum (the time since its previous call); the sum then restarts from 0;
// - with a delay, the first call comes once the sum reaches the delay, later calls every interval;
// - `repeat` counts calls after the first (kRepeatForever: no end); delay 0 + repeat 0 = next tick;
// - scheduling the same (target, key) again updates that entry, keeping one.

#include <functional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class Node;

using SchedulerFunc = std::function<void(float)>;

class Scheduler {
public:
    static constexpr unsigned kRepeatForever = 0xffffffffu;

    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // --- keyed timers -------------------------------------------------------------------------
    // Calls `fn(elapsed)` every `interval` seconds (0 = every tick) on `target` under `key`.
    template <class T>
    void schedule(SchedulerFunc fn, T* target, float interval, unsigned repeat, float delay, bool paused,
                  const std::string& key) {
        scheduleTimer(std::move(fn), target, refOf(target), interval, repeat, delay, paused, key);
    }
    template <class T> void schedule(SchedulerFunc fn, T* target, float interval, bool paused, const std::string& key) {
        schedule(std::move(fn), target, interval, kRepeatForever, 0.f, paused, key);
    }
    // One call after `delay` seconds (0 = next tick).
    template <class T>
    void scheduleOnce(SchedulerFunc fn, T* target, float delay, bool paused, const std::string& key) {
        schedule(std::move(fn), target, 0.f, 0u, delay, paused, key);
    }
    void unschedule(const std::string& key, const void* target);
    bool isScheduled(const std::string& key, const void* target) const;

    // --- per-frame updates --------------------------------------------------------------------
    // Calls `target->update(dt)` every tick, lower priority first, then in registration order.
    // A second call for the same target updates priority and paused flag, keeping one entry.
    template <class T> void scheduleUpdate(T* target, int priority, bool paused) {
        scheduleUpdateFunc([target](float dt) { target->update(dt); }, target, refOf(target), priority, paused);
    }
    void scheduleUpdateFunc(SchedulerFunc fn, const void* target, Ref* ref, int priority, bool paused);
    void unscheduleUpdate(const void* target);
    bool isUpdateScheduled(const void* target) const;

    // Drops every timer and the update of `target`.
    void unscheduleAllForTarget(const void* target);
    void unscheduleAllForTarget(const Node* node);
    // Drops everything (harness reset).
    void unscheduleAll();

    // --- pausing ------------------------------------------------------------------------------
    // Sets the paused flag of every entry of `target`; later registrations use their own flag.
    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    void pauseTarget(const Node* node);
    void resumeTarget(const Node* node);
    // True when the target has entries and all of them are paused.
    bool isTargetPaused(const void* target) const;

    // Number of live entries (timers + updates) of `target`, or of all targets for null.
    size_t entryCount(const void* target = nullptr) const;

    // --- the tick -----------------------------------------------------------------------------
    // A whole scheduler tick on its own: beginTick, runUpdates, runTimers.
    void update(float dt);
    // Runs the per-frame updates (frame step 3).
    void runUpdates(float dt);
    // Runs the interval and once timers that existed before this tick began (frame step 4).
    void runTimers(float dt);
    // Marks the start of a tick: entries made from here on wait for the next one.
    void beginTick();

    void scheduleTimer(SchedulerFunc fn, const void* target, Ref* ref, float interval, unsigned repeat, float delay,
                       bool paused, const std::string& key);

    // A node being destroyed: its record, if any scheduler still has one, no longer points at it.
    static void forgetTarget(Node* node);

private:
    template <class T> static Ref* refOf(T* target) {
        if constexpr (std::is_base_of_v<Ref, T>)
            return static_cast<Ref*>(target);
        else
            return nullptr;
    }

    struct Entry;
    // The live entries of one target.
    struct Entries {
        std::vector<Entry*> timers;
        Entry* update = nullptr;
        const Scheduler* owner = nullptr;
        Node* node = nullptr;  // the node linked to this record, or null
        bool unlinked = false; // a node whose link is another scheduler's record
    };
    Entry* findTimer(const std::string& key, const void* target) const;
    const Entries* entriesOf(const void* target) const;
    const Entries* entriesOf(const Node* node) const;
    // The target's record, made (and linked to a node target) on its first entry.
    Entries& entriesFor(const void* target, Ref* ref);
    void dropAll(const Entries* mine);
    static void setPaused(const Entries* mine, bool paused);
    void purge();
    // A new entry born in this tick, holding `ref` as `hold` does; the caller files it.
    Entry* newEntry(SchedulerFunc fn, const void* target, Ref* ref, bool paused);
    void hold(Entry& e, Ref* ref);
    void drop(Entry& e);

    std::vector<Entry*> timers_;  // registration order; dead entries wait for compaction
    std::vector<Entry*> updates_; // by priority, then registration
    std::unordered_map<const void*, Entries> byTarget_;
    size_t unlinkedNodes_ = 0;           // node targets whose record here they do not link to
    std::vector<Entry*> dropped_;        // dead since the last purge, still holding their function
    std::vector<SchedulerFunc> retired_; // replaced by a new schedule while a run was under way
    size_t dead_ = 0;                    // dead entries in timers_ and updates_
    std::vector<Ref*> pendingRelease_;
    unsigned long long tickSerial_ = 0;
    unsigned long long nextSerial_ = 0;
    int running_ = 0;
    bool purging_ = false;
};

} // namespace engine
