/*
 * Turns one-off effects (a callback, a visibility change, a removal) into actions that do their
 * work in update and ignore the progress value. Stopping clears the target, so the effects that
 * need one check it first. Created actions are autoreleased: whoever keeps one has to retain it.
 */
#include "engine/actions/InstantActions.h"

#include "engine/scene/Node.h"

namespace engine {
namespace {

template <class T> T* autoreleased(T* a) {
    a->autorelease();
    return a;
}

} // namespace

CallFunc* CallFunc::create(std::function<void()> fn) {
    auto* a = new CallFunc;
    a->fn_ = std::move(fn);
    return autoreleased(a);
}
CallFunc* CallFunc::clone() const {
    return create(fn_);
}
// A call cannot be undone, so the reverse makes the same call again.
CallFunc* CallFunc::reverse() const {
    return clone();
}
void CallFunc::update(float) {
    if (fn_) {
        auto fn = fn_; // the call may release this action
        fn();
    }
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
    auto* a = new CallFuncN;
    a->fn_ = std::move(fn);
    return autoreleased(a);
}
CallFuncN* CallFuncN::clone() const {
    return create(fn_);
}
CallFuncN* CallFuncN::reverse() const {
    return clone();
}
void CallFuncN::update(float) {
    if (fn_ && target_) {
        // The callback may remove the node and so free this action with its fn_; the local copy
        // outlives that.
        auto fn = fn_;
        fn(target_);
    }
}

Show* Show::create() {
    return autoreleased(new Show);
}
Show* Show::clone() const {
    return create();
}
ActionInstant* Show::reverse() const {
    return Hide::create();
}
void Show::update(float) {
    if (target_)
        target_->setVisible(true);
}

Hide* Hide::create() {
    return autoreleased(new Hide);
}
Hide* Hide::clone() const {
    return create();
}
ActionInstant* Hide::reverse() const {
    return Show::create();
}
void Hide::update(float) {
    if (target_)
        target_->setVisible(false);
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* a = new RemoveSelf;
    a->cleanup_ = cleanup;
    return autoreleased(a);
}
RemoveSelf* RemoveSelf::clone() const {
    return create(cleanup_);
}
RemoveSelf* RemoveSelf::reverse() const {
    return clone();
}
// The removal can stop and release this action, so no member is touched after the call.
void RemoveSelf::update(float) {
    if (target_)
        target_->removeFromParentAndCleanup(cleanup_);
}

} // namespace engine
