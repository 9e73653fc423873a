/*
 * Turns frame time into progress from 0 to 1. startWithTarget binds the node and rewinds, then
 * each step calls update until the action is done. The reverse defaults here log a warning and
 * return null, so callers must check.
 */
#include "engine/actions/Action.h"

#include "engine/base/Log.h"

namespace engine {

Action* Action::reverse() const {
    ENGINE_LOGW("actions", "%s has no reverse", Ref::classNameOf(this).c_str());
    return nullptr;
}

void Action::startWithTarget(Node* target) {
    target_ = target;
    originalTarget_ = target;
}

void Action::stop() {
    // originalTarget_ keeps the node after a stop.
    target_ = nullptr;
}

void Action::update(float) {}

bool Action::isDone() const {
    return true;
}

FiniteTimeAction* FiniteTimeAction::reverse() const {
    Action::reverse();
    return nullptr;
}

bool ActionInterval::initWithDuration(float duration) {
    duration_ = duration < 0 ? 0 : duration;
    elapsed_ = 0;
    done_ = false;
    return true;
}

bool ActionInterval::isDone() const {
    return done_;
}

void ActionInterval::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    done_ = false;
}

void ActionInterval::step(float dt) {
    if (done_)
        return;
    elapsed_ += dt;
    // Testing for zero duration first avoids a division by zero. With duration 2, a step to 0.5
    // gives update(0.25); one to 2.3 gives exactly 1.
    if (duration_ <= 0 || elapsed_ >= duration_) {
        done_ = true;
        update(1.f);
        return;
    }
    update(static_cast<float>(elapsed_ / duration_));
}

ActionInterval* ActionInterval::reverse() const {
    Action::reverse();
    return nullptr;
}

void ActionInstant::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float) {
    if (done_)
        return;
    // Set before update, so a restart made inside update is not overwritten.
    done_ = true;
    update(1.f);
}

ActionInstant* ActionInstant::reverse() const {
    Action::reverse();
    return nullptr;
}

} // namespace engine
