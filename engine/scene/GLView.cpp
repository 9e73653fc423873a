/*
 * Works out how a design area maps onto a frame in pixels. Both setters end in refit, which
 * derives the two scales from frame and design size and, for the fixed policies, rewrites one
 * design side. The visible size and origin are computed on demand from those results.
 */
#include "engine/scene/GLView.h"

#include <algorithm>

namespace engine {
namespace {

Size g_defaultFrame{1136, 640};

} // namespace

GLView* GLView::create(const std::string& viewName) {
    return createWithRect(viewName, Rect(0, 0, g_defaultFrame.width, g_defaultFrame.height));
}

GLView* GLView::createWithRect(const std::string& viewName, const Rect& rect) {
    auto* view = new GLView;
    view->name_ = viewName;
    view->setFrameSize(rect.size.width, rect.size.height);
    view->autorelease();
    return view;
}

void GLView::setDefaultFrameSize(const Size& size) {
    g_defaultFrame = size;
}

Size GLView::getDefaultFrameSize() {
    return g_defaultFrame;
}

void GLView::setFrameSize(float width, float height) {
    frameSize_ = Size(width, height);
    // Until a policy is set the design size follows the frame, which also gives a new view its
    // first design size.
    if (policy_ == ResolutionPolicy::Unknown)
        designSize_ = frameSize_;
    refit();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    if (width <= 0 || height <= 0 || policy == ResolutionPolicy::Unknown)
        return;
    designSize_ = Size(width, height);
    policy_ = policy;
    refit();
}

// With a 1136 x 640 frame and a 960 x 640 design the raw scales are about 1.183 and 1. NoBorder
// takes 1.183 for both, ShowAll takes 1, and ExactFit keeps them separate.
void GLView::refit() {
    if (policy_ == ResolutionPolicy::Unknown || designSize_.width <= 0 || designSize_.height <= 0) {
        scaleX_ = scaleY_ = 1;
        return;
    }
    scaleX_ = frameSize_.width / designSize_.width;
    scaleY_ = frameSize_.height / designSize_.height;
    switch (policy_) {
    case ResolutionPolicy::NoBorder:
        scaleX_ = scaleY_ = std::max(scaleX_, scaleY_);
        break;
    case ResolutionPolicy::ShowAll:
        scaleX_ = scaleY_ = std::min(scaleX_, scaleY_);
        break;
    case ResolutionPolicy::FixedHeight:
        scaleX_ = scaleY_;
        // The requested height stays and the width is derived: 960 x 640 becomes 1136 x 640 on a
        // 1136 x 640 frame. A later frame change derives it again from the height.
        designSize_.width = frameSize_.width / scaleX_;
        break;
    case ResolutionPolicy::FixedWidth:
        scaleY_ = scaleX_;
        designSize_.height = frameSize_.height / scaleY_;
        break;
    default:
        break;
    }
}

Size GLView::getVisibleSize() const {
    if (policy_ == ResolutionPolicy::NoBorder)
        return Size(frameSize_.width / scaleX_, frameSize_.height / scaleY_);
    return designSize_;
}

// For a 960 x 640 design on a 1136 x 640 frame, NoBorder shows about 960 x 540.8, so the origin is
// about (0, 49.6).
Vec2 GLView::getVisibleOrigin() const {
    if (policy_ == ResolutionPolicy::NoBorder) {
        Size v = getVisibleSize();
        return Vec2((designSize_.width - v.width) / 2, (designSize_.height - v.height) / 2);
    }
    return Vec2::ZERO;
}

} // namespace engine
