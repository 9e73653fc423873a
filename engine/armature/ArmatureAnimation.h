#pragma once
// The movement player of an armature (`Armature::getAnimation()`).
//
// Timing, in engine ticks (the armature's per-frame update, so only while the armature runs):
//   - `play` / `playWithIndex` picks the movement; START is called back on the tick after the
//     call (a play from inside a tick waits for the next one). The START tick is frame 0.
//   - Each later tick advances dt x 60 frames. Reaching the movement's duration: a looping movement
//     calls back LOOP_COMPLETE and starts over (once per loop); a non-looping one stops on its last
//     frame and calls back COMPLETE.
//   - Arguments: `durationTo` -1 takes the movement's own blend-in (kept, bones hold their pose);
//     `loop` -1 takes the movement's own setting, 0 plays once, above 0 loops.
//   - Playing again (any movement) replaces the current one without a callback for it. A callback
//     may play, stop or remove the armature; nothing of the old play is called back after it.
// Hidden armatures play and call back like visible ones.
// Engine thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class Armature;
struct AnimationData;
struct ArmatureData;

enum class MovementEventType { START, COMPLETE, LOOP_COMPLETE };

// One accepted play, as asked (for tests and tools).
struct MovementPlay {
    std::string movementId;
    int index = 0;        // the movement's index in the data
    int durationTo = -1;  // as passed
    int loop = -1;        // as passed
    bool looping = false; // as resolved
};

class ArmatureAnimation : public Ref {
public:
    using MovementEventCallback =
        std::function<void(Armature* armature, MovementEventType type, const std::string& movementID)>;

    // Autoreleased; `armature` owns it (not retained here).
    static ArmatureAnimation* create(Armature* armature, std::shared_ptr<const ArmatureData> data);

    // --- playing ------------------------------------------------------------------------------
    // Plays the named movement; an unknown name is logged and changes nothing.
    void play(const std::string& movementName, int durationTo = -1, int loop = -1);
    // Plays the movement at `index` in the data; an index out of range is logged and changes nothing.
    void playWithIndex(int index, int durationTo = -1, int loop = -1);
    // Stops the current movement where it is, without a callback.
    void stop();
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }

    // --- state --------------------------------------------------------------------------------
    const AnimationData* getAnimationData() const;
    // The current (or last) movement's name; empty before the first play.
    const std::string& getCurrentMovementID() const { return movementId_; }
    // Whole frames into the current movement.
    int getCurrentFrameIndex() const { return static_cast<int>(frame_); }
    // Waiting for START or running.
    bool isPlaying() const { return state_ == State::Starting || state_ == State::Playing; }
    // A non-looping movement reached its end.
    bool isComplete() const { return state_ == State::Complete; }
    bool isPaused() const { return paused_; }

    // --- callbacks ----------------------------------------------------------------------------
    void setMovementEventCallFunc(MovementEventCallback callback) { callback_ = std::move(callback); }

    // --- tests and tools ----------------------------------------------------------------------
    // Every accepted play, in order.
    const std::vector<MovementPlay>& getPlays() const { return plays_; }
    // Calls the movement callback now, as the player would.
    void emitMovementEvent(MovementEventType type, const std::string& movementID);

    // Advances the player by one tick of `dt` seconds (the armature's update calls it).
    void update(float dt);

    static constexpr float kFramesPerSecond = 60.f;

protected:
    ArmatureAnimation() = default;

private:
    enum class State { Idle, Starting, Playing, Complete, Stopped };
    void start(int index, int durationTo, int loop);

    Armature* armature_ = nullptr;
    std::shared_ptr<const ArmatureData> data_;
    State state_ = State::Idle;
    bool paused_ = false;
    std::string movementId_;
    int movementIndex_ = -1;
    bool looping_ = false;
    double frame_ = 0;
    unsigned long long startFrame_ = 0; // director frame count at which START is due
    unsigned generation_ = 0;           // bumped by every play and stop
    MovementEventCallback callback_;
    std::vector<MovementPlay> plays_;
};

} // namespace engine
