/*
 * Each update draws fresh offsets and adds them to the position saved by startWithTarget, never to
 * the current one, so the jitter cannot drift and stop can undo it.
 */
#include "src/ui/ActionShake.h"

#include "engine/base/Random.h"
#include "engine/scene/Node.h"

float fgRangeRand(float min, float max) {
    // The product is taken in double: min -4, max 4 and r 0.75 give 2.
    const double r = engine::Random::rangeRand();
    return min + static_cast<float>(r * (max - min));
}

ActionShake* ActionShake::create(float duration, float strength) {
    return create(duration, strength, strength);
}

ActionShake* ActionShake::create(float duration, float strengthX, float strengthY) {
    auto* action = new ActionShake();
    if (!action->initWithDuration(duration, strengthX, strengthY)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

bool ActionShake::initWithDuration(float duration, float x, float y) {
    if (!ActionInterval::initWithDuration(duration))
        return false;
    strengthX = x;
    strengthY = y;
    return true;
}

ActionShake::~ActionShake() = default;

ActionShake* ActionShake::clone() const {
    return create(duration_, strengthX, strengthY);
}

ActionShake* ActionShake::reverse() const {
    // Negated strengths swap min and max in update: 5 gives the range 5 to -5, whose draws cover
    // the same span.
    return create(duration_, -strengthX, -strengthY);
}

void ActionShake::startWithTarget(engine::Node* target) {
    ActionInterval::startWithTarget(target);
    startX = target->getPositionX();
    startY = target->getPositionY();
}

void ActionShake::stop() {
    // Restores before the base stop, while target_ is still at hand; moves made by others during
    // the shake are lost.
    if (target_)
        target_->setPosition(startX, startY);
    ActionInterval::stop();
}

void ActionShake::update(float t) {
    (void)t;
    const float dx = fgRangeRand(-strengthX, strengthX);
    const float dy = fgRangeRand(-strengthY, strengthY);
    if (target_)
        target_->setPosition(startX + dx, startY + dy);
}
