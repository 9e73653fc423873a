#pragma once
// The star (or heart) bar of a running point task: the task's title, five slots (four and a bonus icon when
// the first fifth is given in advance) that fill up as stars are added, a partly filled star over the slot
// being filled and a count-down ticking every second. It calls its owner once, when the stars are complete
// or the time is up.
//
//   Set-up      createProgressBar, setData (initView, initData; the 1 s tick)
//   Counting    addStar, completeTask
//   Time        updateTime, surplusTime
//   Dormant     setPercent, startCountDown
//
// Each slot holds stars needed / 5 stars, at least one, so a task of fewer than five stars completes when
// its stars are reached. Engine thread only.

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "src/scenery/ProgressType.h"
#include "src/util/Field.h"

namespace engine {
class Label;
class ProgressTimer;
class Sprite;
} // namespace engine

class ProgressBar : public engine::Node {
public:
    using Callback = std::function<void(engine::Ref*)>;
    static constexpr int kSlots = 5;
    static constexpr float kTick = 1.0f;

    // A bar of that kind calling `callback` (autoreleased); nothing is drawn until setData.
    static ProgressBar* createProgressBar(_ProgressType kind, Callback callback);

    GROVE_FIELD(Callback, M_func, {})
    GROVE_FIELD(_ProgressType, M_progressType, ProgressType_Star)
    GROVE_FIELD(std::vector<engine::Sprite*>, M_StarVec, {})
    GROVE_FIELD(bool, IsCountDown, false)
    GROVE_FIELD(int, CurnIndexPer, 0)
    GROVE_FIELD(int, CurStar, 0)
    GROVE_FIELD(int, maxStar, 100)
    GROVE_FIELD(int, TaskId, 0)

public:
    // Fills the bar and starts its 1 s tick; a task already complete calls the owner at once instead and
    // draws nothing.
    void setData(const std::string& title, bool bonus, int starsNeeded, int starsGained, int startTime, int duration);
    // Counts n more stars; the last slot filled (or the stars needed reached) completes the task.
    void addStar(int n);
    // Calls the owner with the bar, the first time only.
    void completeTask();
    // The 1 s tick: shows the time left; at 0 the task completes.
    void updateTime(float dt);
    // Seconds left: duration − (game clock now − start time).
    int surplusTime() const;
    void initView();
    void initData(const std::string& title, const std::string& countDown);
    void setPercent(float) {}
    void startCountDown(float);

    // ---- read-outs --------------------------------------------------------------------------------
    int getSlotCount() const { return slotCount; }
    int getStarsPerSlot() const { return starsPerSlot; }
    bool getBonus() const { return bonus; }
    engine::ProgressTimer* getFill() const { return fill; }
    engine::Label* getTitleLabel() const { return titleLabel; }
    engine::Label* getCountDownLabel() const { return countDownLabel; }
    float getTimeLeft() const { return timeLeft; }
    bool getIsComplete() const { return completed; }

protected:
    ProgressBar() = default;

private:
    std::string slotFrame(int look) const;
    void moveFillTo(int slot);

    engine::Label* titleLabel = nullptr;     // a child of the container
    engine::Label* countDownLabel = nullptr; // a child of the container
    engine::ProgressTimer* fill = nullptr;   // a child of the container
    bool bonus = false;
    int slotCount = kSlots;
    int starsPerSlot = 1;
    int duration = 0;
    int startTime = 0;
    float timeLeft = 0;
    bool completed = false;
};
