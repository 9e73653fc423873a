#pragma once
// Easing wrappers: the inner interval action's progress is remapped by a curve.
// Reverse = the time mirror: the reversed inner action under the mirrored curve (out <-> in).

#include "engine/actions/Action.h"

namespace engine {

class ActionEase : public ActionInterval {
public:
    ~ActionEase() override;
    bool initWithAction(ActionInterval* inner);
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* getInnerAction() const { return inner_; }
    // The curve: maps 0 -> 0 and 1 -> 1.
    virtual float ease(float t) const = 0;

protected:
    ActionInterval* inner_ = nullptr; // retained
};

// Overshoots past the end, then settles (overshoot 1.70158).
class EaseBackOut : public ActionEase {
public:
    static EaseBackOut* create(ActionInterval* inner);
    EaseBackOut* clone() const override;
    ActionEase* reverse() const override; // back-in of the reversed inner
    float ease(float t) const override;
};

// Pulls back before the start, then goes (overshoot 1.70158).
class EaseBackIn : public ActionEase {
public:
    static EaseBackIn* create(ActionInterval* inner);
    EaseBackIn* clone() const override;
    ActionEase* reverse() const override; // back-out of the reversed inner
    float ease(float t) const override;
};

class EaseSineOut : public ActionEase {
public:
    static EaseSineOut* create(ActionInterval* inner);
    EaseSineOut* clone() const override;
    ActionEase* reverse() const override; // sine-in of the reversed inner
    float ease(float t) const override;
};

class EaseSineIn : public ActionEase {
public:
    static EaseSineIn* create(ActionInterval* inner);
    EaseSineIn* clone() const override;
    ActionEase* reverse() const override; // sine-out of the reversed inner
    float ease(float t) const override;
};

class EaseSineInOut : public ActionEase {
public:
    static EaseSineInOut* create(ActionInterval* inner);
    EaseSineInOut* clone() const override;
    ActionEase* reverse() const override;
    float ease(float t) const override;
};

} // namespace engine
