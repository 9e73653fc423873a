/*
 * Limits the drawing of a subtree to a rectangle derived from a stencil node. The begin hook maps
 * the stencil's box to canvas space and pushes it as a clip; the end hook pops it once the subtree
 * is drawn, so the two must run as a pair. Without a stencil, or when inverted, the subtree is
 * drawn unclipped.
 */
#include "engine/ui/ClippingNode.h"

#include "engine/core/Ref.h"
#include "engine/gfx/Canvas.h"
#include "engine/ui/DrawNode.h"

namespace engine {

ClippingNode* ClippingNode::create() {
    return create(nullptr);
}

ClippingNode* ClippingNode::create(Node* stencil) {
    return makeObject(new ClippingNode(), [stencil](ClippingNode& c) {
        c.stencil_ = stencil;
        return c.init();
    });
}

ClippingNode::~ClippingNode() = default;

Rect ClippingNode::getStencilRect() const {
    if (!stencil_)
        return Rect::ZERO;
    Rect local;
    if (const auto* shape = dynamic_cast<const DrawNode*>(stencil_.get()))
        local = shape->getBounds();
    else
        local = Rect(Vec2::ZERO, stencil_->getContentSize());
    return stencil_->getNodeToParentTransform().apply(local);
}

bool ClippingNode::beginCanvasSubtree(Canvas& canvas, const AffineTransform& nodeToCanvas) const {
    // Remembered so that the end hook pops exactly when this one pushed, even if the stencil or
    // the inverted flag changes in between.
    clipPushed_ = stencil_ && !inverted_;
    if (clipPushed_)
        canvas.pushClip(nodeToCanvas.apply(getStencilRect()));
    return true;
}

void ClippingNode::endCanvasSubtree(Canvas& canvas, const AffineTransform&) const {
    if (clipPushed_)
        canvas.popClip();
    clipPushed_ = false;
}

std::string ClippingNode::describe() const {
    return Node::describe() + (inverted_ ? " inverted" : "") + (stencil_ ? "" : " no-stencil");
}

} // namespace engine
