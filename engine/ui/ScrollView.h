#pragma once
// A scroll view: a window of `viewSize` onto a container node that moves under it.
//
// The content offset is the container's position in the view (the container's lower-left
// corner; (0, 0) shows its lower-left part). The allowed range runs from `minContainerOffset`
// (view size - scaled container size) to `maxContainerOffset` (0, 0); along an axis where the
// container is smaller than the view the range is one value: left-aligned horizontally,
// top-aligned vertically. `setContentOffset` does not clamp (callers restore saved offsets);
// animated, it runs a short move action on the container.
//
// Touch (on with setTouchEnabled, claimed and swallowed): a touch that begins inside the view
// rectangle (and while the view is visible) is claimed; once it has moved more than kTapSlop
// points from where it began it is a drag, and the container follows the finger along the
// scroll direction; at release the offset is clamped into the range (no inertia, no bounce).
// A shorter touch is a tap (`onTap`). Touches outside the view are not claimed.
//
// The delegate hears `scrollViewDidScroll` after every change of the offset (sets, drag moves,
// animation frames, the clamp at release); `scrollViewDidZoom` is never called.
//
// Like a layer, the position is the lower-left corner; the content size is the view size.
// Captures clip the subtree to the view rectangle. Engine thread only.

#include "engine/core/Rect.h"
#include "engine/core/Size.h"
#include "engine/core/Vec2.h"
#include "engine/gfx/CanvasDrawable.h"
#include "engine/scene/Layer.h"

namespace engine {

class ScrollView;

// Fixed names: game classes override them. Not owned by the view.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView*) {}
    virtual void scrollViewDidZoom(ScrollView*) {}
};

class ScrollView : public Layer, public CanvasDrawable {
public:
    enum class Direction { NONE = -1, HORIZONTAL = 0, VERTICAL = 1, BOTH = 2 };

    // How far (points) a touch may move from where it began and still be a tap.
    static constexpr float kTapSlop = 5;
    // Duration of an animated offset change.
    static constexpr float kAnimationDuration = 0.15f;

    static ScrollView* create();
    // A null container makes an empty node the container.
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    bool init() override;
    bool initWithViewSize(const Size& viewSize, Node* container = nullptr);
    ~ScrollView() override;

    // ---- geometry -----------------------------------------------------------------------------
    virtual void setViewSize(const Size& size);
    const Size& getViewSize() const { return viewSize_; }
    // Replaces the container (a child of the view); its position becomes the offset.
    void setContainer(Node* container);
    Node* getContainer() const { return container_; }
    // The container's content size.
    void setContainerSize(const Size& size);
    Size getContainerSize() const;
    void setDirection(Direction direction) { direction_ = direction; }
    Direction getDirection() const { return direction_; }
    // Recorded only: the view never bounces.
    void setBounceable(bool bounceable) { bounceable_ = bounceable; }
    bool isBounceable() const { return bounceable_; }

    // ---- offset -------------------------------------------------------------------------------
    void setContentOffset(const Vec2& offset, bool animated = false);
    void setContentOffsetInDuration(const Vec2& offset, float duration);
    Vec2 getContentOffset() const;
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;
    // `offset` moved into the allowed range.
    virtual Vec2 clampOffset(const Vec2& offset) const;
    // True while an animated offset change runs.
    bool isAnimating() const;

    // ---- delegate and touch -------------------------------------------------------------------
    void setDelegate(ScrollViewDelegate* delegate) { delegate_ = delegate; }
    ScrollViewDelegate* getDelegate() const { return delegate_; }
    // The view rectangle in world coordinates (bounding box when rotated).
    Rect getViewRect() const;
    bool isTouchInside(const Vec2& world) const;
    bool isDragging() const { return dragging_; }
    bool isTouching() const { return touching_; }

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    // A view that leaves the scene or is paused mid-touch never hears that touch end: it forgets
    // it, so the next touch is taken.
    void onExit() override;
    void pause() override;

    // ---- drawing ------------------------------------------------------------------------------
    void drawOnCanvas(Canvas&, const AffineTransform&) const override {}
    bool beginCanvasSubtree(Canvas& canvas, const AffineTransform& nodeToCanvas) const override;
    void endCanvasSubtree(Canvas& canvas, const AffineTransform& nodeToCanvas) const override;
    std::string describe() const override;

protected:
    ScrollView() = default;

    // After every change of the offset; the base tells the delegate.
    virtual void onScroll();
    // A touch that ended without becoming a drag, at the world point `where`.
    virtual void onTap(const Vec2&) {}
    // Moves the container and reports the change (if any).
    void moveContainer(const Vec2& offset);
    void stopAnimation();

private:
    void watchAnimation(float dt);
    void endTouch();

    Size viewSize_;
    Node* container_ = nullptr; // a child
    Direction direction_ = Direction::BOTH;
    bool bounceable_ = true;
    ScrollViewDelegate* delegate_ = nullptr;
    bool touching_ = false;
    bool dragging_ = false;
    Vec2 touchStart_;  // in the view's space
    Vec2 offsetStart_; // the offset when the touch began
    Vec2 lastOffset_;  // as last reported
    mutable bool clipPushed_ = false;
};

} // namespace engine
