#pragma once
// A clipping node: its children show only where its stencil draws (or, inverted, everywhere
// but there). The stencil is held by the node, not a child, and placed in the node's space.
//
// Recorded for tests; a capture applies the simple case: not inverted, children clipped to the
// bounding box of the stencil (a shape node's polygons, else the stencil's content box).
// Touches are not affected. Engine thread only.

#include "engine/core/Ref.h"
#include "engine/gfx/CanvasDrawable.h"
#include "engine/scene/Node.h"

namespace engine {

class ClippingNode : public Node, public CanvasDrawable {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);
    ~ClippingNode() override;

    void setStencil(Node* stencil) { stencil_ = stencil; }
    Node* getStencil() const { return stencil_.get(); }
    void setInverted(bool inverted) { inverted_ = inverted; }
    bool isInverted() const { return inverted_; }
    void setAlphaThreshold(float threshold) { alphaThreshold_ = threshold; }
    float getAlphaThreshold() const { return alphaThreshold_; }

    // The stencil's bounding box in this node's space (zero without a stencil).
    Rect getStencilRect() const;

    void drawOnCanvas(Canvas&, const AffineTransform&) const override {}
    bool beginCanvasSubtree(Canvas& canvas, const AffineTransform& nodeToCanvas) const override;
    void endCanvasSubtree(Canvas& canvas, const AffineTransform& nodeToCanvas) const override;
    std::string describe() const override;

protected:
    ClippingNode() = default;

private:
    RefPtr<Node> stencil_;
    bool inverted_ = false;
    float alphaThreshold_ = 1;
    mutable bool clipPushed_ = false;
};

} // namespace engine
