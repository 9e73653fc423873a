#pragma once
// A layer: a node the size of the window whose position is its lower-left corner, with optional touch
// handling bound to its virtual handlers.
//
// Touch: `setTouchEnabled(true)` registers a listener with the layer's scene-graph priority; in
// one-by-one mode (the default) it calls `onTouchBegan/Moved/Ended/Cancelled`, swallowing as set by
// `setSwallowsTouches` (default true); in all-at-once mode it calls the `onTouches*` handlers, which do
// nothing by default. Works with no running scene too (a layer used as a plain object).

#include <vector>

#include "engine/scene/Node.h"

namespace engine {

class Event;
class EventListener;

class Layer : public Node {
public:
    enum class TouchMode { AllAtOnce, OneByOne };

    static Layer* create();
    // Content size = window size, anchor (0.5, 0.5), position = lower-left corner.
    bool init() override;
    ~Layer() override;

    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchListener_ != nullptr; }
    void setTouchMode(TouchMode mode);
    TouchMode getTouchMode() const { return touchMode_; }
    void setSwallowsTouches(bool swallow);
    bool isSwallowsTouches() const { return swallow_; }

    // One-by-one handlers (began returns the claim).
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    // All-at-once handlers.
    virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event);

    std::string describe() const override;

protected:
    Layer();

private:
    void registerTouchListener();

    EventListener* touchListener_ = nullptr; // retained
    TouchMode touchMode_ = TouchMode::OneByOne;
    bool swallow_ = true;
};

} // namespace engine
