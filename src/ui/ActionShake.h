#pragma once
// An interval action that jitters its target around its start position: every frame a fresh random offset
// within (±strength x, ±strength y), the same size all the way through. The target is put back at its start
// position when the action stops, at its end or early. Engine thread only.

#include "engine/actions/Action.h"

// min + r * (max - min) with r uniform in [0, 1), from the engine's 31-bit generator.
float fgRangeRand(float min, float max);

class ActionShake : public engine::ActionInterval {
public:
    // Autoreleased; the same strength on both axes.
    static ActionShake* create(float duration, float strength);
    static ActionShake* create(float duration, float strengthX, float strengthY);
    bool initWithDuration(float duration, float strengthX, float strengthY);

    ~ActionShake() override;
    ActionShake* clone() const override;
    // Both strengths negated, which shakes the same way.
    ActionShake* reverse() const override;
    void startWithTarget(engine::Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    ActionShake() = default;

    float startX = 0;
    float startY = 0;
    float strengthX = 0;
    float strengthY = 0;
};
