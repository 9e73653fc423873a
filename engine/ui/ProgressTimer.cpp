/*
 * Shows part of a sprite by clipping it to a rectangle that grows with a percentage. The setters
 * clamp and store the inputs, getFillRect derives the box from them on demand, and drawOnCanvas
 * applies it, so a changed value needs no refresh call. Colour and opacity are passed on to the
 * sprite as well as kept on the node.
 */
#include "engine/ui/ProgressTimer.h"

#include <algorithm>
#include <cstdio>

#include "engine/base/Log.h"
#include "engine/core/Ref.h"
#include "engine/gfx/Canvas.h"

namespace engine {
namespace {

float clamp01(float v) {
    return std::min(1.f, std::max(0.f, v));
}

} // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    return makeObject(new ProgressTimer(), [&](ProgressTimer& p) { return p.initWithSprite(sprite); });
}

ProgressTimer::~ProgressTimer() = default;

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    if (!sprite) {
        ENGINE_LOGE("ui", "fill bar without a sprite");
        return false;
    }
    if (!Node::init())
        return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setSprite(sprite);
    return true;
}

// Null is ignored, so the bar keeps the sprite it has. The size is read once here, and getFillRect
// works from that stored content size.
void ProgressTimer::setSprite(Sprite* sprite) {
    if (!sprite)
        return;
    sprite_ = sprite;
    setContentSize(sprite->getContentSize());
}

void ProgressTimer::setMidpoint(const Vec2& midpoint) {
    midpoint_ = Vec2(clamp01(midpoint.x), clamp01(midpoint.y));
}

void ProgressTimer::setBarChangeRate(const Vec2& rate) {
    changeRate_ = Vec2(clamp01(rate.x), clamp01(rate.y));
}

void ProgressTimer::setPercentage(float percentage) {
    // Callers may pass more than full (150 %); the bar shows at most full.
    percentage_ = std::min(100.f, std::max(0.f, percentage));
}

// For a 200x40 bar at 25 % with rate (1, 0) and midpoint (0, 0.5), fx is 0.25 and fy is 1, giving
// x 0, width 50, full height. Reversing mirrors the midpoint to x 1, so the same 50 points start
// at 150.
Rect ProgressTimer::getFillRect() const {
    const Size s = getContentSize();
    const float p = percentage_ / 100.f;
    const float fx = changeRate_.x * p + (1 - changeRate_.x);
    const float fy = changeRate_.y * p + (1 - changeRate_.y);
    float mx = midpoint_.x, my = midpoint_.y;
    if (reverse_) {
        mx = 1 - mx;
        my = 1 - my;
    }
    return Rect(mx * (1 - fx) * s.width, my * (1 - fy) * s.height, fx * s.width, fy * s.height);
}

void ProgressTimer::setColor(const Color3B& color) {
    Node::setColor(color);
    if (sprite_)
        sprite_->setColor(color);
}

void ProgressTimer::setOpacity(uint8_t opacity) {
    Node::setOpacity(opacity);
    if (sprite_)
        sprite_->setOpacity(opacity);
}

void ProgressTimer::drawOnCanvas(Canvas& canvas, const AffineTransform& nodeToCanvas) const {
    // The zero check is needed besides the rectangle: with a change rate of (0, 0) getFillRect
    // returns the full box even at 0 %.
    if (!sprite_ || percentage_ <= 0)
        return;
    // The sprite's content box is the bar's.
    const AffineTransform& t = nodeToCanvas;
    if (type_ == Type::RADIAL) {
        sprite_->drawOnCanvas(canvas, t);
        return;
    }
    canvas.pushClip(nodeToCanvas.apply(getFillRect()));
    sprite_->drawOnCanvas(canvas, t);
    canvas.popClip();
}

std::string ProgressTimer::describe() const {
    char buf[64];
    std::snprintf(buf, sizeof buf, " %s %g%%", type_ == Type::BAR ? "bar" : "radial", double(percentage_));
    return Node::describe() + buf;
}

} // namespace engine
