/*
 * Runs an interval action along a curve instead of evenly. The wrapper takes over the inner
 * action's duration and is the one that gets stepped; the inner action is only started, updated
 * with curved progress and stopped. Cloning copies the inner action too, since the start values of
 * a run live in it.
 */
#include "engine/actions/EaseActions.h"

#include <cmath>

#include "engine/base/Log.h"

namespace engine {
namespace {

constexpr float kOvershoot = 1.70158f;
constexpr double kHalfPi = M_PI / 2;

template <class T> T* wrap(ActionInterval* inner) {
    if (!inner) {
        ENGINE_LOGE("actions", "easing of a null action");
        return nullptr;
    }
    T* a = new T;
    a->initWithAction(inner);
    a->autorelease();
    return a;
}

// A null from the inner reverse is passed on here, before wrap could log it as a null action.
template <class T> T* wrapReversed(const ActionInterval* inner) {
    ActionInterval* r = inner->reverse();
    return r ? wrap<T>(r) : nullptr;
}

} // namespace

ActionEase::~ActionEase() {
    if (inner_)
        inner_->release();
}

bool ActionEase::initWithAction(ActionInterval* inner) {
    // Retained before the old one is released, so passing the current inner action again does not
    // destroy it.
    inner->retain();
    if (inner_)
        inner_->release();
    inner_ = inner;
    return ActionInterval::initWithDuration(inner->getDuration());
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    inner_->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    // The end bypasses the curve, so rounding in ease cannot leave the inner action slightly off
    // 1.
    inner_->update(t == 1 ? 1.f : ease(t));
}

EaseBackOut* EaseBackOut::create(ActionInterval* inner) {
    return wrap<EaseBackOut>(inner);
}
EaseBackOut* EaseBackOut::clone() const {
    return create(inner_->clone());
}
ActionEase* EaseBackOut::reverse() const {
    return wrapReversed<EaseBackIn>(inner_);
}
// Halfway, u is -0.5 and the result about 1.088, already past the end; at t = 1, u is 0 and the
// result 1.
float EaseBackOut::ease(float t) const {
    float u = t - 1;
    return u * u * ((kOvershoot + 1) * u + kOvershoot) + 1;
}

EaseBackIn* EaseBackIn::create(ActionInterval* inner) {
    return wrap<EaseBackIn>(inner);
}
EaseBackIn* EaseBackIn::clone() const {
    return create(inner_->clone());
}
ActionEase* EaseBackIn::reverse() const {
    return wrapReversed<EaseBackOut>(inner_);
}
// Mirror of EaseBackOut, 1 - out(1 - t): halfway it gives about -0.088, so the inner action must
// cope with progress below 0.
float EaseBackIn::ease(float t) const {
    return t * t * ((kOvershoot + 1) * t - kOvershoot);
}

EaseSineOut* EaseSineOut::create(ActionInterval* inner) {
    return wrap<EaseSineOut>(inner);
}
EaseSineOut* EaseSineOut::clone() const {
    return create(inner_->clone());
}
ActionEase* EaseSineOut::reverse() const {
    return wrapReversed<EaseSineIn>(inner_);
}
float EaseSineOut::ease(float t) const {
    return static_cast<float>(std::sin(t * kHalfPi));
}

EaseSineIn* EaseSineIn::create(ActionInterval* inner) {
    return wrap<EaseSineIn>(inner);
}
EaseSineIn* EaseSineIn::clone() const {
    return create(inner_->clone());
}
ActionEase* EaseSineIn::reverse() const {
    return wrapReversed<EaseSineOut>(inner_);
}
float EaseSineIn::ease(float t) const {
    return static_cast<float>(1 - std::cos(t * kHalfPi));
}

EaseSineInOut* EaseSineInOut::create(ActionInterval* inner) {
    return wrap<EaseSineInOut>(inner);
}
EaseSineInOut* EaseSineInOut::clone() const {
    return create(inner_->clone());
}
ActionEase* EaseSineInOut::reverse() const {
    return wrapReversed<EaseSineInOut>(inner_);
}
float EaseSineInOut::ease(float t) const {
    return static_cast<float>(-0.5 * (std::cos(M_PI * t) - 1));
}

} // namespace engine
