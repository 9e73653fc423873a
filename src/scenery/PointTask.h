#pragma once
// The bubble a pointer marker shows while it carries a pointer of a point task. Closed it shows a full bar;
// the first tap opens it over 20 frames (title, stamina still to spend, the real progress); each later tap
// spends 1 stamina, advances the pointer by one and reports it (pointerType 0), while the fill climbs 2 % a
// frame; with every point spent and the bar full the bubble reports the pointer finished (pointerType 1,
// spent 100), once. A tap outside closes it. The bubble edits its `PData` (spent, spending), shared with
// the marker and the record. A pointer costing nothing (a missing row) counts as full and finished, and a
// finished pointer is never charged. Engine thread only.

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Size.h"
#include "engine/scene/Layer.h"
#include "src/util/Field.h"

namespace engine {
class Event;
class Label;
class Scale9Sprite;
class Sprite;
class Touch;
} // namespace engine

class ProgressNode;
struct PData;

enum _PointerType : int {
    PointerType_Progress = 0,
    PointerType_Finished = 1,
};

class PointTask : public engine::Layer {
public:
    using Callback = std::function<void(engine::Ref*)>;
    // Frames an opening or closing takes.
    static constexpr int kResizeFrames = 20;

    // A bubble for `data` reporting to `callback` (autoreleased); null without a pointer.
    static PointTask* createPointTask(std::shared_ptr<PData> data, Callback callback);
    ~PointTask() override;
    bool init() override;
    void update(float dt) override;

    // The pointer the bubble counts on (shared with its marker and record).
    PData* getM_pData() const { return data.get(); }
    const std::shared_ptr<PData>& getSharedData() const { return data; }
    GROVE_FIELD(_PointerType, pointerType, PointerType_Progress)
    GROVE_FIELD(Callback, M_func, {})
    GROVE_FIELD(bool, IsScaleAct, false)
    GROVE_FIELD(bool, IsOpen, false)
    GROVE_FIELD(bool, IsTouchMe, false)
    GROVE_FIELD(int, AllPower, 0)
    GROVE_FIELD(int, curPower, 0)
    GROVE_FIELD(bool, IsStaminaShow, false)

public:
    void initData();
    void initView();
    // The touch area in the bubble background's anchor-relative space.
    engine::Rect getCurrentRect() const;
    // The next size of a sprite opening (IsOpen) or closing.
    engine::Size SpriteCurrentSize(const engine::Size& current, const engine::Size& closed,
                                   const engine::Size& open) const;
    float progressNodePercent() const { return 0; }
    // One tap inside the bubble, as the touch handlers run it.
    void tap();

    // ---- read-outs --------------------------------------------------------------------------------
    engine::Scale9Sprite* getBubble() const { return bubble; }
    engine::Scale9Sprite* getTrack() const { return track; }
    ProgressNode* getFill() const { return fill; }
    engine::Label* getStaminaLabel() const { return staminaLabel; }
    engine::Label* getTitleLabel() const { return titleLabel; }
    const std::string& getTitle() const { return title; }
    engine::Size getOpenBubbleSize() const { return openBubble; }
    engine::Size getOpenTrackSize() const { return openTrack; }
    int getTargetPercent() const { return targetPercent; }
    int getShownPercent() const { return shownPercent; }

protected:
    PointTask() = default;

private:
    bool bubbleTouchBegan(engine::Touch* touch, engine::Event* event);
    void bubbleTouchEnded(engine::Touch* touch, engine::Event* event);
    // Nothing left to spend: the pointer is full.
    bool isSpent() const;
    int percentOf(float width) const;
    std::string fillImage() const;

    std::shared_ptr<PData> data;
    engine::Scale9Sprite* bubble = nullptr; // the parts are children of the container
    engine::Scale9Sprite* track = nullptr;
    ProgressNode* fill = nullptr;
    engine::Sprite* staminaIcon = nullptr;
    engine::Label* staminaLabel = nullptr;
    engine::Label* titleLabel = nullptr;
    engine::Size closedBubble, openBubble, closedTrack, openTrack;
    int targetPercent = 0;
    int shownPercent = 0;
    std::string title;
    bool reported = false;
};
