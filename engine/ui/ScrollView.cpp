/*
 * Moves a container node under a fixed window, by direct offset changes, by a timed move action or
 * by a dragging finger. Direct and drag moves go through moveContainer; during an action the
 * container moves on its own, and a scheduled watcher compares its position with lastOffset_. Both
 * paths report through onScroll, which subclasses can extend. A touch passes from onTouchBegan
 * through onTouchMoved to an end or a cancel, and counts as a tap only if it never became a drag.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/actions/IntervalActions.h"
#include "engine/core/Ref.h"
#include "engine/gfx/Canvas.h"
#include "engine/input/Touch.h"

namespace engine {
namespace {

constexpr int kScrollActionTag = 0x5C011;
constexpr const char* kWatchKey = "scrollview.animation";

// The range is inverted (lo > hi) when the content is smaller than the view; a plain clamp has no
// valid answer there, so the caller names the edge to pin to.
float clampAxis(float v, float lo, float hi, float pinned) {
    if (lo > hi)
        return pinned;
    return std::min(hi, std::max(lo, v));
}

} // namespace

ScrollView* ScrollView::create() {
    return create(Size(200, 200));
}

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    return makeObject(new ScrollView(), [&](ScrollView& s) { return s.initWithViewSize(viewSize, container); });
}

ScrollView::~ScrollView() = default;

bool ScrollView::init() {
    return initWithViewSize(Size(200, 200));
}

bool ScrollView::initWithViewSize(const Size& viewSize, Node* container) {
    if (!Layer::init())
        return false;
    setContainer(container ? container : Node::create());
    // This call is virtual and reaches a subclass override while initialisation is still under
    // way, so the container is set first.
    setViewSize(viewSize);
    setTouchEnabled(true);
    return true;
}

void ScrollView::setViewSize(const Size& size) {
    viewSize_ = size;
    Layer::setContentSize(size);
}

// Null and the current container are ignored. The old container is removed with clean-up before
// the pointer changes.
void ScrollView::setContainer(Node* container) {
    if (!container || container == container_)
        return;
    stopAnimation();
    if (container_)
        removeChild(container_, true);
    container_ = container;
    container_->setIgnoreAnchorPointForPosition(true);
    addChild(container_);
    // Taking the new position as already reported keeps the swap itself from counting as a scroll.
    lastOffset_ = container_->getPosition();
}

void ScrollView::setContainerSize(const Size& size) {
    if (container_)
        container_->setContentSize(size);
}

Size ScrollView::getContainerSize() const {
    return container_ ? container_->getContentSize() : Size::ZERO;
}

// ---- offset ----------------------------------------------------------------------------------

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kAnimationDuration);
        return;
    }
    stopAnimation();
    moveContainer(offset);
}

// The move action changes the container's position without passing through moveContainer, so the
// watcher is scheduled to notice and report the movement. Stopping first leaves at most one tagged
// scroll action, which isAnimating and stopAnimation find by its tag.
void ScrollView::setContentOffsetInDuration(const Vec2& offset, float duration) {
    if (!container_)
        return;
    stopAnimation();
    Action* move = MoveTo::create(duration, offset);
    move->setTag(kScrollActionTag);
    container_->runAction(move);
    schedule([this](float dt) { watchAnimation(dt); }, kWatchKey);
}

Vec2 ScrollView::getContentOffset() const {
    return container_ ? container_->getPosition() : Vec2::ZERO;
}

// A 500-point container in a 200-point view gives -300 at scale 1 and -800 at scale 2. A 150-point
// one gives +50, above the maximum of 0, which clampOffset treats as the pinned case.
Vec2 ScrollView::minContainerOffset() const {
    const Size c = getContainerSize();
    const float sx = container_ ? container_->getScaleX() : 1, sy = container_ ? container_->getScaleY() : 1;
    return Vec2(viewSize_.width - c.width * sx, viewSize_.height - c.height * sy);
}

Vec2 ScrollView::maxContainerOffset() const {
    return Vec2::ZERO;
}

Vec2 ScrollView::clampOffset(const Vec2& offset) const {
    const Vec2 lo = minContainerOffset(), hi = maxContainerOffset();
    // The pinned edges differ by axis: x takes hi (0, left-aligned), while y takes lo. With
    // content 150 high in a 200-high view, lo is 50, which lifts the content to the top.
    return Vec2(clampAxis(offset.x, lo.x, hi.x, hi.x), clampAxis(offset.y, lo.y, hi.y, lo.y));
}

bool ScrollView::isAnimating() const {
    return container_ && container_->getActionByTag(kScrollActionTag) != nullptr;
}

void ScrollView::moveContainer(const Vec2& offset) {
    if (!container_)
        return;
    container_->setPosition(offset);
    // lastOffset_ is updated before onScroll, so a handler that moves the container again is
    // compared with the new offset, and setting the same offset twice reports once.
    if (offset != lastOffset_) {
        lastOffset_ = offset;
        onScroll();
    }
}

void ScrollView::stopAnimation() {
    if (container_)
        container_->stopActionByTag(kScrollActionTag);
    unschedule(kWatchKey);
}

// The position is compared even when the action has already gone, so the final step is still
// reported before the watcher removes itself.
void ScrollView::watchAnimation(float) {
    const bool running = isAnimating();
    if (container_ && container_->getPosition() != lastOffset_) {
        lastOffset_ = container_->getPosition();
        onScroll();
    }
    if (!running)
        unschedule(kWatchKey);
}

void ScrollView::onScroll() {
    if (delegate_)
        delegate_->scrollViewDidScroll(this);
}

// ---- touch -----------------------------------------------------------------------------------

Rect ScrollView::getViewRect() const {
    return getNodeToWorldTransform().apply(Rect(Vec2::ZERO, viewSize_));
}

bool ScrollView::isTouchInside(const Vec2& world) const {
    const Vec2 local = convertToNodeSpace(world);
    return Rect(Vec2::ZERO, viewSize_).containsPoint(local);
}

// One touch is followed at a time; a second is refused while touching_ is set. The animation is
// stopped before offsetStart_ is read, so the drag starts from a container that no action is still
// moving.
bool ScrollView::onTouchBegan(Touch* touch, Event*) {
    if (touching_ || !container_ || !isEffectivelyVisible() || !isTouchInside(touch->getLocation()))
        return false;
    stopAnimation();
    touching_ = true;
    dragging_ = false;
    // Measured in the view's space, not the container's: the container moves during the drag and
    // would shift the reference point.
    touchStart_ = convertToNodeSpace(touch->getLocation());
    offsetStart_ = getContentOffset();
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event*) {
    if (!touching_)
        return;
    const Vec2 d = convertToNodeSpace(touch->getLocation()) - touchStart_;
    // The distance counts both axes, before the direction filter. A move of (3, 4) is exactly 5
    // and still a tap; a sideways move of 6 in a vertical view is a drag that scrolls nothing, but
    // it does rule out a tap.
    if (!dragging_ && std::hypot(d.x, d.y) > kTapSlop)
        dragging_ = true;
    if (!dragging_)
        return;
    Vec2 step = d;
    if (direction_ == Direction::HORIZONTAL)
        step.y = 0;
    else if (direction_ == Direction::VERTICAL)
        step.x = 0;
    else if (direction_ == Direction::NONE)
        step = Vec2::ZERO;
    // Each move is applied to the starting offset, so steps do not add up errors. Nothing is
    // clamped here: content may be pulled past its range until release.
    moveContainer(offsetStart_ + step);
}

void ScrollView::onTouchEnded(Touch* touch, Event*) {
    if (!touching_)
        return;
    // endTouch clears dragging_, so the flag is saved first. Resetting before the callbacks lets
    // handlers see the view as idle.
    const bool wasDrag = dragging_;
    endTouch();
    if (wasDrag) {
        // With a range of -300 to 0, a drag released at 40 jumps back to 0.
        moveContainer(clampOffset(getContentOffset()));
        return;
    }
    // Keep this view alive while the tap handler runs: it may close the screen holding it.
    RefPtr<ScrollView> keep(this);
    onTap(touch->getLocation());
}

// A cancelled drag is still clamped, or the content could stay outside its range; a cancelled tap
// is dropped without calling onTap.
void ScrollView::onTouchCancelled(Touch*, Event*) {
    if (!touching_)
        return;
    const bool wasDrag = dragging_;
    endTouch();
    if (wasDrag)
        moveContainer(clampOffset(getContentOffset()));
}

void ScrollView::onExit() {
    endTouch();
    Layer::onExit();
}

void ScrollView::pause() {
    endTouch();
    Layer::pause();
}

void ScrollView::endTouch() {
    touching_ = false;
    dragging_ = false;
}

// ---- drawing ---------------------------------------------------------------------------------

bool ScrollView::beginCanvasSubtree(Canvas& canvas, const AffineTransform& nodeToCanvas) const {
    canvas.pushClip(nodeToCanvas.apply(Rect(Vec2::ZERO, viewSize_)));
    // Records that a clip was pushed, so endCanvasSubtree pops only a clip this view added. The
    // field is mutable because drawing is const.
    clipPushed_ = true;
    return true;
}

void ScrollView::endCanvasSubtree(Canvas& canvas, const AffineTransform&) const {
    if (clipPushed_)
        canvas.popClip();
    clipPushed_ = false;
}

std::string ScrollView::describe() const {
    char buf[96];
    const Vec2 o = getContentOffset();
    std::snprintf(buf, sizeof buf, " view=%gx%g offset=(%g,%g)", double(viewSize_.width), double(viewSize_.height),
                  double(o.x), double(o.y));
    return Layer::describe() + buf;
}

} // namespace engine
