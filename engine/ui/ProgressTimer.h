#pragma once
// A fill bar (the "progress timer") over a sprite: shows the part of the sprite that the
// percentage uncovers.
//
// Bar type: along each axis the shown fraction is rate x p + (1 - rate) (p = percentage / 100),
// placed at the midpoint: midpoint 0 grows from the left (bottom), 1 from the right (top), 0.5
// from the centre. The usual left-to-right bar is midpoint (0, 0.5), change rate (1, 0).
// Radial type is recorded; a capture draws the whole sprite while the percentage is above 0.
// The percentage is stored clamped to 0..100. Content size = the sprite's; anchor (0.5, 0.5).
// Colour and opacity set on the bar go to its sprite. Engine thread only.

#include "engine/core/Rect.h"
#include "engine/core/Ref.h"
#include "engine/core/Vec2.h"
#include "engine/gfx/CanvasDrawable.h"
#include "engine/gfx/Sprite.h"
#include "engine/scene/Node.h"

namespace engine {

class ProgressTimer : public Node, public CanvasDrawable {
public:
    enum class Type { RADIAL, BAR };

    // Null sprite -> null + log.
    static ProgressTimer* create(Sprite* sprite);
    bool initWithSprite(Sprite* sprite);
    ~ProgressTimer() override;

    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return sprite_.get(); }
    void setType(Type type) { type_ = type; }
    Type getType() const { return type_; }
    void setMidpoint(const Vec2& midpoint);
    const Vec2& getMidpoint() const { return midpoint_; }
    void setBarChangeRate(const Vec2& rate);
    const Vec2& getBarChangeRate() const { return changeRate_; }
    void setReverseDirection(bool reverse) { reverse_ = reverse; }
    bool isReverseDirection() const { return reverse_; }

    // Clamped to 0..100.
    void setPercentage(float percentage);
    float getPercentage() const { return percentage_; }

    // The shown part of the content box (bar type), in the bar's own space.
    Rect getFillRect() const;

    void setColor(const Color3B& color) override;
    void setOpacity(uint8_t opacity) override;

    void drawOnCanvas(Canvas& canvas, const AffineTransform& nodeToCanvas) const override;
    std::string describe() const override;

protected:
    ProgressTimer() = default;

private:
    RefPtr<Sprite> sprite_; // not a child: drawn as the bar's own content
    Type type_ = Type::RADIAL;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 changeRate_{1, 1};
    bool reverse_ = false;
    float percentage_ = 0;
};

} // namespace engine
