/*
 * Implements the actions that take time: those that change one property of a node, and those that
 * combine other actions. The simple ones read the node's state in startWithTarget and compute each
 * value in update from that start and the progress, so one object can be run again from a new
 * state. Sequence, Spawn and Repeat turn their own progress into progress for their children and
 * start and stop these themselves, while RepeatForever passes on real time through step. A child
 * may stop the whole run from inside its update, so the combining actions look at target_ again
 * after such a call.
 */
#include "engine/actions/IntervalActions.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/scene/Node.h"

namespace engine {
namespace {

// new + initWithDuration(args) + autorelease, or null.
template <class T, class... Args> T* make(Args&&... args) {
    return makeObject(new T, [&](T& a) { return a.initWithDuration(std::forward<Args>(args)...); });
}

// One axis of a cubic curve that starts at 0, which is why the term for the first point is absent.
// With b = 10, c = 20, d = 30 and t = 0.5 it gives 3.75 + 7.5 + 3.75 = 15.
float bezierAt(float b, float c, float d, float t) {
    float u = 1 - t;
    return 3 * t * u * u * b + 3 * t * t * u * c + t * t * t * d;
}

} // namespace

// --- delay -------------------------------------------------------------------------------------

DelayTime* DelayTime::create(float duration) {
    return make<DelayTime>(duration);
}
DelayTime* DelayTime::clone() const {
    return create(duration_);
}
DelayTime* DelayTime::reverse() const {
    return create(duration_);
}
// Nothing to apply: the wait comes from the duration alone, counted by the base class or by the
// enclosing action.
void DelayTime::update(float) {}

// --- move --------------------------------------------------------------------------------------

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    return make<MoveBy>(duration, delta);
}
bool MoveBy::initWithDuration(float duration, const Vec2& delta) {
    delta_ = delta;
    return ActionInterval::initWithDuration(duration);
}
MoveBy* MoveBy::clone() const {
    return create(duration_, delta_);
}
MoveBy* MoveBy::reverse() const {
    return create(duration_, -delta_);
}
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
    // Makes the first update see no outside movement; a value left from an earlier run would be
    // taken for one.
    previous_ = start_;
}
// Example with stacks_ set, on one axis: start 0, delta 100. At t = 0.25 it writes 25; something
// else then moves the node to 35. At t = 0.5 the extra 10 goes into start_, and the node is put at
// 10 + 50 = 60.
void MoveBy::update(float t) {
    if (!target_)
        return;
    // What moved the target since the last step (another move, a set position) stays: this move adds only its
    // own part, so a move down and a move back up that overlap end where they began.
    if (stacks_)
        start_ += target_->getPosition() - previous_;
    previous_ = t == 1 ? start_ + delta_ : start_ + delta_ * t;
    target_->setPosition(previous_);
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    return make<MoveTo>(duration, position);
}
bool MoveTo::initWithDuration(float duration, const Vec2& position) {
    end_ = position;
    // Heading for a fixed point, the move must not shift its start by what others did to the node,
    // or it would end beside end_.
    stacks_ = false;
    return ActionInterval::initWithDuration(duration);
}
MoveTo* MoveTo::clone() const {
    return create(duration_, end_);
}
// The way back depends on a start position known only once the action runs. The base call is made
// for its log entry; its result is not needed.
MoveTo* MoveTo::reverse() const {
    Action::reverse();
    return nullptr;
}
// The base has to run first, as it reads start_. The delta is worked out anew at each start: from
// x = 10 to x = 30 it is 20, and on a second run from 30 it is 0.
void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    delta_ = end_ - start_;
}

// --- scale -------------------------------------------------------------------------------------

ScaleTo* ScaleTo::create(float duration, float s) {
    return make<ScaleTo>(duration, s, s);
}
ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    return make<ScaleTo>(duration, sx, sy);
}
bool ScaleTo::initWithDuration(float duration, float sx, float sy) {
    endX_ = sx;
    endY_ = sy;
    return ActionInterval::initWithDuration(duration);
}
ScaleTo* ScaleTo::clone() const {
    return create(duration_, endX_, endY_);
}
ScaleTo* ScaleTo::reverse() const {
    Action::reverse();
    return nullptr;
}
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    deltaX_ = endX_ - startX_;
    deltaY_ = endY_ - startY_;
}
void ScaleTo::update(float t) {
    if (!target_)
        return;
    // The axes are set one by one, since each has its own start and delta.
    if (t == 1) {
        target_->setScaleX(startX_ + deltaX_);
        target_->setScaleY(startY_ + deltaY_);
        return;
    }
    target_->setScaleX(startX_ + deltaX_ * t);
    target_->setScaleY(startY_ + deltaY_ * t);
}

ScaleBy* ScaleBy::create(float duration, float s) {
    return make<ScaleBy>(duration, s, s);
}
ScaleBy* ScaleBy::create(float duration, float sx, float sy) {
    return make<ScaleBy>(duration, sx, sy);
}
ScaleBy* ScaleBy::clone() const {
    return create(duration_, endX_, endY_);
}
// Reciprocal factors undo the scaling: after a factor of 2, a factor of 0.5 brings the node back
// to its earlier scale.
ScaleBy* ScaleBy::reverse() const {
    return create(duration_, 1 / endX_, 1 / endY_);
}
// Here endX_ and endY_ hold factors, not final scales, so ScaleTo's start is bypassed. A node at
// scale 2 with factor 1.5 gets delta 2 * 1.5 - 2 = 1 and ends at 3.
void ScaleBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    deltaX_ = startX_ * endX_ - startX_;
    deltaY_ = startY_ * endY_ - startY_;
}

// --- rotate ------------------------------------------------------------------------------------

RotateBy* RotateBy::create(float duration, float degrees) {
    return make<RotateBy>(duration, degrees);
}
bool RotateBy::initWithDuration(float duration, float degrees) {
    degrees_ = degrees;
    return ActionInterval::initWithDuration(duration);
}
RotateBy* RotateBy::clone() const {
    return create(duration_, degrees_);
}
RotateBy* RotateBy::reverse() const {
    return create(duration_, -degrees_);
}
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getRotation();
}
void RotateBy::update(float t) {
    if (target_)
        target_->setRotation(t == 1 ? start_ + degrees_ : start_ + degrees_ * t);
}

RotateTo* RotateTo::create(float duration, float degrees) {
    return make<RotateTo>(duration, degrees);
}
bool RotateTo::initWithDuration(float duration, float degrees) {
    end_ = degrees;
    return ActionInterval::initWithDuration(duration);
}
RotateTo* RotateTo::clone() const {
    return create(duration_, end_);
}
RotateTo* RotateTo::reverse() const {
    Action::reverse();
    return nullptr;
}
// Picks the shorter way round. fmod leaves a difference between -360 and 360, and one full turn is
// added or taken off when it exceeds half a turn. From 350 to 10 the difference is -340, which
// becomes 20, so the node ends at 370: the same direction as 10, though not the same number. A
// difference of exactly 180 or -180 keeps its sign.
void RotateTo::startWithTarget(Node* target) {
    RotateBy::startWithTarget(target);
    float diff = std::fmod(end_ - start_, 360.f);
    if (diff > 180)
        diff -= 360;
    if (diff < -180)
        diff += 360;
    degrees_ = diff;
}

// --- jump --------------------------------------------------------------------------------------

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    return make<JumpBy>(duration, delta, height, jumps);
}
bool JumpBy::initWithDuration(float duration, const Vec2& delta, float height, int jumps) {
    delta_ = delta;
    height_ = height;
    jumps_ = jumps;
    return ActionInterval::initWithDuration(duration);
}
JumpBy* JumpBy::clone() const {
    return create(duration_, delta_, height_, jumps_);
}
JumpBy* JumpBy::reverse() const {
    return create(duration_, -delta_, height_, jumps_);
}
void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}
// Positions are computed from start_ alone, so unlike a stacking MoveBy this overwrites what
// others did to the position in the meantime.
void JumpBy::update(float t) {
    if (!target_)
        return;
    // The landing is set directly: the fraction of a hop is computed with rounding and could leave
    // a remnant of height.
    if (t == 1) {
        target_->setPosition(start_ + delta_);
        return;
    }
    // f is the fraction of the current hop. With 2 jumps, t = 0.25 gives 0.5, the top of the first
    // hop.
    float f = std::fmod(t * jumps_, 1.f);
    // fmod keeps the sign of its input, and an easing can send t below 0; -0.1 becomes 0.9, so the
    // node still arcs in the direction of height_.
    if (f < 0)
        f += 1;
    // The parabola 4f(1 - f) is 0 at both ends of a hop and 1 in the middle, so height_ is the
    // peak above the straight line to the landing point.
    float y = height_ * 4 * f * (1 - f) + delta_.y * t;
    target_->setPosition(start_ + Vec2(delta_.x * t, y));
}

// --- bezier ------------------------------------------------------------------------------------

BezierBy* BezierBy::create(float duration, const BezierConfig& config) {
    return make<BezierBy>(duration, config);
}
bool BezierBy::initWithDuration(float duration, const BezierConfig& config) {
    config_ = config;
    return ActionInterval::initWithDuration(duration);
}
BezierBy* BezierBy::clone() const {
    return create(duration_, config_);
}
BezierBy* BezierBy::reverse() const {
    // Travelled backwards from the end: the controls swap and everything is taken relative to the end.
    BezierConfig r;
    // On one axis, controls 10 and 20 with end 30 become -10 and -20 with end -30.
    r.controlPoint_1 = config_.controlPoint_2 - config_.endPosition;
    r.controlPoint_2 = config_.controlPoint_1 - config_.endPosition;
    r.endPosition = -config_.endPosition;
    return create(duration_, r);
}
void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = target->getPosition();
}
// The control points and the end are offsets from start_, so the same curve can be run from any
// position.
void BezierBy::update(float t) {
    if (!target_)
        return;
    if (t == 1) {
        target_->setPosition(start_ + config_.endPosition);
        return;
    }
    float x = bezierAt(config_.controlPoint_1.x, config_.controlPoint_2.x, config_.endPosition.x, t);
    float y = bezierAt(config_.controlPoint_1.y, config_.controlPoint_2.y, config_.endPosition.y, t);
    target_->setPosition(start_ + Vec2(x, y));
}

// --- fade --------------------------------------------------------------------------------------

FadeTo* FadeTo::create(float duration, int opacity) {
    return make<FadeTo>(duration, opacity);
}
bool FadeTo::initWithDuration(float duration, int opacity) {
    // Keeps the end value within what the 8-bit opacity can hold.
    to_ = std::clamp(opacity, 0, 255);
    return ActionInterval::initWithDuration(duration);
}
FadeTo* FadeTo::clone() const {
    return create(duration_, to_);
}
FadeTo* FadeTo::reverse() const {
    Action::reverse();
    return nullptr;
}
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getOpacity();
}
void FadeTo::update(float t) {
    if (!target_)
        return;
    // An easing can push t past 1: from 155 to 255, t = 1.1 gives 265. Without the clamp, the cast
    // to 8 bits would wrap that to 9.
    long v = std::lround(from_ + (to_ - from_) * static_cast<double>(t));
    target_->setOpacity(static_cast<uint8_t>(std::clamp(v, 0L, 255L)));
}

// Only the end value is fixed. The fade begins at the opacity the node has when the action starts,
// which need not be 0.
FadeIn* FadeIn::create(float duration) {
    return make<FadeIn>(duration, 255);
}
FadeIn* FadeIn::clone() const {
    return create(duration_);
}
// Unlike a general FadeTo this has a reverse, because both directions have a known end value.
FadeTo* FadeIn::reverse() const {
    return FadeOut::create(duration_);
}

FadeOut* FadeOut::create(float duration) {
    return make<FadeOut>(duration, 0);
}
FadeOut* FadeOut::clone() const {
    return create(duration_);
}
FadeTo* FadeOut::reverse() const {
    return FadeIn::create(duration_);
}

// --- sequence ----------------------------------------------------------------------------------

Sequence* Sequence::createWithArray(const std::vector<FiniteTimeAction*>& actions) {
    return createWithInit(new Sequence, actions);
}

// Null entries are skipped. starts_ holds the time at which each child begins, the sum of the
// durations before it: children of 1, 0 and 2 seconds begin at 0, 1 and 1, and the total is 3.
bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    double total = 0;
    for (FiniteTimeAction* a : actions) {
        if (!a)
            continue;
        // One retain per entry, matched by the release per entry in the destructor, so an action
        // listed twice stays balanced.
        a->retain();
        actions_.push_back(a);
        starts_.push_back(total);
        total += a->getDuration();
    }
    return ActionInterval::initWithDuration(static_cast<float>(total));
}

Sequence::~Sequence() {
    for (FiniteTimeAction* a : actions_)
        a->release();
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (FiniteTimeAction* a : actions_)
        copies.push_back(a->clone());
    return createWithArray(copies);
}

// Both the order and each child are reversed. A single child without a reverse makes the whole
// sequence irreversible, rather than leaving a gap in it.
Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (auto it = actions_.rbegin(); it != actions_.rend(); ++it) {
        FiniteTimeAction* r = (*it)->reverse();
        if (!r)
            return nullptr;
        reversed.push_back(r);
    }
    return createWithArray(reversed);
}

// No child is started yet. Each starts when its time comes, so it reads the node as the children
// before it left it.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    current_ = 0;
    currentStarted_ = false;
}

// Only the child in progress needs stopping: earlier ones were stopped as they finished, later
// ones never started. After a full run current_ is already past the last child, so none is stopped
// twice.
void Sequence::stop() {
    if (current_ < actions_.size() && currentStarted_)
        actions_[current_]->stop();
    current_ = actions_.size();
    ActionInterval::stop();
}

// Walks forward from the current child, finishing those whose time has passed. With children of 1,
// 0 and 2 seconds, t = 0.5 means 1.5 seconds: the first two are completed in this one call, and
// the third starts and gets (1.5 - 1) / 2 = 0.25. So a long tick skips no child.
void Sequence::update(float t) {
    bool end = t >= 1;
    // Progress below 0, as from an easing that pulls back, is held at the start of the sequence.
    double now = end ? duration_ : std::max(0.0, static_cast<double>(t) * duration_);
    while (target_ && current_ < actions_.size()) {
        FiniteTimeAction* a = actions_[current_];
        double start = starts_[current_];
        double dur = a->getDuration();
        // At the end the times are not compared at all, so a rounding difference between the float
        // duration and the summed starts cannot leave the last child unfinished.
        if (!end && now < start + dur) {
            // An easing may also run time backwards. Finished children are not reopened; the
            // current one waits until its start is reached again.
            if (now >= start) { // in progress
                if (!currentStarted_) {
                    currentStarted_ = true;
                    a->startWithTarget(target_);
                }
                a->update(dur > 0 ? static_cast<float>((now - start) / dur) : 1.f);
            }
            return;
        }
        // This child is over: finish it exactly and carry the rest of the time into the next one.
        if (!currentStarted_)
            a->startWithTarget(target_);
        // Set before the update, so that a stop arriving from inside the child finds it started
        // and stops it.
        currentStarted_ = true;
        a->update(1.f);
        if (!target_)
            return; // the sequence was stopped from inside the child (clean-up, remove-self)
        a->stop();
        ++current_;
        currentStarted_ = false;
    }
}

// --- spawn -------------------------------------------------------------------------------------

Spawn* Spawn::createWithArray(const std::vector<FiniteTimeAction*>& actions) {
    return createWithInit(new Spawn, actions);
}

// All children run side by side, so the longest one sets the duration.
bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
    float longest = 0;
    for (FiniteTimeAction* a : actions) {
        if (!a)
            continue;
        a->retain();
        actions_.push_back(a);
        longest = std::max(longest, a->getDuration());
    }
    finished_.assign(actions_.size(), false);
    return ActionInterval::initWithDuration(longest);
}

Spawn::~Spawn() {
    for (FiniteTimeAction* a : actions_)
        a->release();
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (FiniteTimeAction* a : actions_)
        copies.push_back(a->clone());
    return createWithArray(copies);
}

Spawn* Spawn::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (FiniteTimeAction* a : actions_) {
        FiniteTimeAction* r = a->reverse();
        if (!r)
            return nullptr;
        reversed.push_back(r);
    }
    return createWithArray(reversed);
}

// All children start before any of them is updated, so they all read the same initial state. The
// finished marks are cleared here so that a Spawn can be run again, for example inside a Repeat.
void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    finished_.assign(actions_.size(), false);
    for (FiniteTimeAction* a : actions_)
        a->startWithTarget(target);
}

void Spawn::stop() {
    for (size_t i = 0; i < actions_.size(); ++i)
        if (!finished_[i]) {
            // Marked before the call, so a stop that comes back in from the child does not reach
            // it a second time.
            finished_[i] = true;
            actions_[i]->stop();
        }
    ActionInterval::stop();
}

// Each child gets the shared time scaled to its own length. With children of 1 and 4 seconds, t =
// 0.5 is 2 seconds: the first gets exactly 1 and is stopped, the second gets 0.5.
void Spawn::update(float t) {
    bool end = t >= 1;
    double now = end ? duration_ : static_cast<double>(t) * duration_;
    for (size_t i = 0; i < actions_.size() && target_; ++i) {
        if (finished_[i])
            continue;
        double dur = actions_[i]->getDuration();
        // With t at 0 or above, a child of duration 0 is over at once and is not divided by its
        // length.
        bool over = end || now >= dur;
        actions_[i]->update(over ? 1.f : static_cast<float>(now / dur));
        // The update may have stopped the whole Spawn, which already stopped this child; checking
        // again avoids a second stop.
        if (over && target_ && !finished_[i]) {
            finished_[i] = true;
            actions_[i]->stop();
        }
    }
}

// --- repeat ------------------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    return createWithInit(new Repeat, action, times);
}

bool Repeat::init(FiniteTimeAction* action, unsigned times) {
    if (!action) {
        ENGINE_LOGE("actions", "Repeat of a null action");
        return false;
    }
    action->retain();
    inner_ = action;
    times_ = times;
    return ActionInterval::initWithDuration(action->getDuration() * static_cast<float>(times));
}

Repeat::~Repeat() {
    if (inner_)
        inner_->release();
}

Repeat* Repeat::clone() const {
    return create(inner_->clone(), times_);
}

// Reversing the rounds needs no reordering, as they are all alike; only the inner action is
// reversed.
Repeat* Repeat::reverse() const {
    FiniteTimeAction* r = inner_->reverse();
    return r ? create(r, times_) : nullptr;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    completed_ = 0;
    // The inner action is kept started as long as rounds remain, which stop and update rely on.
    // With 0 times it is never started, so neither of them touches it.
    if (times_ > 0)
        inner_->startWithTarget(target);
}

void Repeat::stop() {
    if (completed_ < times_)
        inner_->stop();
    // Counts all rounds as done, so a loop in update that is still running further up the stack
    // has nothing left to do.
    completed_ = times_;
    ActionInterval::stop();
}

void Repeat::update(float t) {
    if (times_ == 0)
        return;
    // The whole part is the number of finished rounds, the rest the progress in the current one.
    // With 4 times, t = 0.6 gives 2.4: two rounds are over and the third is at 0.4. From t = 1 it
    // is exactly times_, so the last round is completed too.
    double loops = t >= 1 ? times_ : std::max(0.0, static_cast<double>(t) * times_);
    while (target_ && completed_ < times_ && loops >= completed_ + 1.0) {
        inner_->update(1.f);
        // Stopping from inside the inner action has already stopped it through stop, so it must be
        // neither stopped nor restarted here.
        if (!target_)
            return;
        inner_->stop();
        ++completed_;
        // Each round starts afresh and reads the node as it is now, so a repeated MoveBy goes on
        // from where the last round ended.
        if (completed_ < times_)
            inner_->startWithTarget(target_);
    }
    if (target_ && completed_ < times_)
        inner_->update(static_cast<float>(loops - completed_));
}

RepeatForever* RepeatForever::create(ActionInterval* action) {
    return createWithInit(new RepeatForever, action);
}

bool RepeatForever::init(ActionInterval* action) {
    if (!action) {
        ENGINE_LOGE("actions", "RepeatForever of a null action");
        return false;
    }
    action->retain();
    inner_ = action;
    // The duration is that of one round, not of the run.
    return ActionInterval::initWithDuration(action->getDuration());
}

RepeatForever::~RepeatForever() {
    if (inner_)
        inner_->release();
}

RepeatForever* RepeatForever::clone() const {
    return create(inner_->clone());
}

RepeatForever* RepeatForever::reverse() const {
    ActionInterval* r = inner_->reverse();
    return r ? create(r) : nullptr;
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    inner_->stop();
    ActionInterval::stop();
}

// Replaces the base step, so this action's own elapsed time does not advance and only the inner
// action's counts.
void RepeatForever::step(float dt) {
    if (!target_)
        return;
    inner_->step(dt);
    // Restart with the overshoot carried into the next round; a long frame may cover several rounds.
    for (int rounds = 0; target_ && inner_->isDone() && rounds < 1000; ++rounds) {
        // With a round of 1 second at 0.9 and a tick of 0.3, the inner action has run 1.2 seconds;
        // the new round begins with the extra 0.2, so the rhythm does not drift with the tick
        // length. The limit of 1000 rounds bounds the work when a round is tiny compared with the
        // tick.
        double over = static_cast<double>(inner_->getElapsed()) - inner_->getDuration();
        inner_->startWithTarget(target_);
        if (inner_->getDuration() <= 0 || over <= 0)
            break; // a zero-length round runs once per tick
        inner_->step(static_cast<float>(over));
    }
}

} // namespace engine
