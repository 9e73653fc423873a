#pragma once
// Actions: timed changes of a node, stepped once per tick by the ActionManager.
//
// Index: Action (base) · FiniteTimeAction (has a duration) · ActionInterval (elapsed time, 0..1 progress)
//        · ActionInstant (one-shot, duration 0)
//
// Life of a run: `startWithTarget`, then one `step(dt)` per tick until `isDone`, then `stop`. An interval
// action ends at the first tick where elapsed >= duration and gets `update(1)` exactly; duration 0 ends at
// its first step. Stopping early (stopAllActions, clean-up) calls `stop` without `update(1)`.
// Actions do not retain their target. `clone` and `reverse` return new autoreleased actions; `reverse`
// returns null (and logs) for kinds with no reverse. Engine thread only.
//
// A custom interval action derives from ActionInterval, calls `ActionInterval::initWithDuration(d)` from
// its own init and overrides `clone`, `reverse`, `startWithTarget`, `update` and `stop` as needed.

#include "engine/core/ObjectPool.h"
#include "engine/core/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    // Actions and what derives from them live in the object pool.
    static void* operator new(size_t size) { return ObjectPool::allocate(size); }
    static void operator delete(void* block, size_t size) noexcept { ObjectPool::deallocate(block, size); }

    // A new autoreleased copy, not started.
    virtual Action* clone() const = 0;
    // The same motion played backwards in time; null when this kind has none.
    virtual Action* reverse() const;

    virtual void startWithTarget(Node* target);
    // Ends the run: the target is forgotten.
    virtual void stop();
    // Advances by `dt` seconds of engine time.
    virtual void step(float dt) = 0;
    // Applies progress `t` (0 = start, 1 = end; easing may go beyond).
    virtual void update(float t);
    virtual bool isDone() const;

    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Action() = default;

    Node* target_ = nullptr;
    Node* originalTarget_ = nullptr;
    int tag_ = kInvalidTag;

private:
    friend class ActionManager;
    void* runningIn_ = nullptr; // the action manager's record of the target it runs on, while it runs
};

class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }

    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override;

protected:
    FiniteTimeAction() = default;

    float duration_ = 0;
};

class ActionInterval : public FiniteTimeAction {
public:
    // Sets the duration; a negative one becomes 0. Returns true.
    bool initWithDuration(float duration);

    float getElapsed() const { return static_cast<float>(elapsed_); }
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;

    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override;

protected:
    ActionInterval() = default;

    double elapsed_ = 0;
    bool done_ = false;
};

class ActionInstant : public FiniteTimeAction {
public:
    bool isDone() const override { return done_; }
    void startWithTarget(Node* target) override;
    // Applies the effect once (update(1)).
    void step(float dt) override;

    ActionInstant* clone() const override = 0;
    ActionInstant* reverse() const override;

protected:
    ActionInstant() = default;

    bool done_ = false;
};

} // namespace engine
