/*
 * Steps one movement at a time through a small state machine and reports its start, loops and end
 * to a single callback. Both play calls resolve to an index and meet in start, which resets the
 * frame and arms the start event; update then fires that event on one tick and adds frames on the
 * following ones. A generation counter, raised by each start and stop, tells update that a
 * callback has changed the playback under it.
 */
#include "engine/armature/ArmatureAnimation.h"

#include <algorithm>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureData.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"

namespace engine {
namespace {

constexpr const char* kTag = "armature";
// Frame sums of 1/60 s ticks land a hair off whole numbers.
constexpr double kFrameSlack = 1e-4;
// More loops than this in one tick are not called back one by one.
constexpr int kMaxLoopsPerTick = 64;

} // namespace

ArmatureAnimation* ArmatureAnimation::create(Armature* armature, std::shared_ptr<const ArmatureData> data) {
    auto* animation = new ArmatureAnimation();
    animation->armature_ = armature;
    animation->data_ = std::move(data);
    animation->autorelease();
    return animation;
}

const AnimationData* ArmatureAnimation::getAnimationData() const {
    return data_ ? &data_->animation : nullptr;
}

void ArmatureAnimation::play(const std::string& movementName, int durationTo, int loop) {
    const AnimationData* animation = getAnimationData();
    if (animation) {
        for (int i = 0; i < animation->getMovementCount(); ++i) {
            if (animation->movements[i].name == movementName) {
                start(i, durationTo, loop);
                return;
            }
        }
    }
    ENGINE_LOGE(kTag, "armature %s has no movement %s", data_ ? data_->name.c_str() : "?", movementName.c_str());
}

void ArmatureAnimation::playWithIndex(int index, int durationTo, int loop) {
    const AnimationData* animation = getAnimationData();
    if (!animation || index < 0 || index >= animation->getMovementCount()) {
        ENGINE_LOGE(kTag, "armature %s has no movement %d", data_ ? data_->name.c_str() : "?", index);
        return;
    }
    start(index, durationTo, loop);
}

void ArmatureAnimation::start(int index, int durationTo, int loop) {
    const MovementData& movement = data_->animation.movements[index];
    ++generation_;
    movementIndex_ = index;
    movementId_ = movement.name;
    // A negative argument defers to the movement's own setting; 0 plays once and anything above
    // loops, with no count kept.
    looping_ = loop < 0 ? movement.loop : loop > 0;
    frame_ = 0;
    state_ = State::Starting;
    const Director* director = Director::getInstance();
    // With the frame count at 100, a play inside a tick is due at 101, so an update that still
    // reads 100 leaves it waiting. Outside a tick it is due at 100.
    startFrame_ = director->getTotalFrames() + (director->isInTick() ? 1 : 0);
    plays_.push_back({movement.name, index, durationTo, loop, looping_});
}

void ArmatureAnimation::stop() {
    // Raised even when nothing plays, so a stop from a loop callback also ends the loop in update.
    ++generation_;
    if (isPlaying())
        state_ = State::Stopped;
}

void ArmatureAnimation::emitMovementEvent(MovementEventType type, const std::string& movementID) {
    if (!callback_)
        return;
    // A copy: the callback may replace itself.
    const MovementEventCallback callback = callback_;
    callback(armature_, type, movementID);
}

void ArmatureAnimation::update(float dt) {
    if (paused_ || !isPlaying())
        return;
    // The callback may drop the last references to the armature and to this player.
    const RefPtr<ArmatureAnimation> keepSelf(this);
    const RefPtr<Armature> keepArmature(armature_);
    const unsigned generation = generation_;
    if (state_ == State::Starting) {
        if (Director::getInstance()->getTotalFrames() < startFrame_)
            return;
        state_ = State::Playing;
        emitMovementEvent(MovementEventType::START, movementId_);
        return;
    }
    frame_ += static_cast<double>(dt) * kFramesPerSecond;
    const double duration = data_->animation.movements[movementIndex_].duration;
    // One long tick can cross several loops: at frame 65 of a 30-frame movement this runs twice
    // and leaves frame 5. The slack counts 29.99995 as having reached 30.
    for (int loops = 0; frame_ + kFrameSlack >= duration; ++loops) {
        if (!looping_) {
            frame_ = duration;
            // Set before the callback, so a play made inside it is not overwritten afterwards.
            state_ = State::Complete;
            emitMovementEvent(MovementEventType::COMPLETE, movementId_);
            return;
        }
        // The slack can let the subtraction fall just below zero, hence the clamp.
        frame_ = std::max(0.0, frame_ - duration);
        if (loops < kMaxLoopsPerTick)
            emitMovementEvent(MovementEventType::LOOP_COMPLETE, movementId_);
        // After a new play, frame_ belongs to another movement while duration is still the old
        // one's.
        if (generation != generation_)
            return;
    }
}

} // namespace engine
