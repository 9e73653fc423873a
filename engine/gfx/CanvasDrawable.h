#pragma once
// What a node class implements to appear in software renders (screen capture, render texture).
//
// A node type that can depend on this module derives from CanvasDrawable next to Node and
// overrides what it needs; node types below this module (the colour layer) get a drawer
// registered with CanvasRenderer instead. `nodeToCanvas` maps the node's local space (content
// box from (0, 0) to its content size, y up) to canvas points. Read displayed opacity and colour
// from the node itself (cascades are applied there).

#include "engine/core/AffineTransform.h"

namespace engine {

class Canvas;

class CanvasDrawable {
public:
    virtual ~CanvasDrawable() = default;

    // Draws the node's own content, at its place in drawing order (after children with z < 0,
    // before the others).
    virtual void drawOnCanvas(Canvas& canvas, const AffineTransform& nodeToCanvas) const = 0;
    // Before anything of the subtree (the node and its children) is drawn: push clips here.
    // False skips the whole subtree (endCanvasSubtree is then not called).
    virtual bool beginCanvasSubtree(Canvas&, const AffineTransform&) const { return true; }
    // After the subtree: pop what beginCanvasSubtree pushed.
    virtual void endCanvasSubtree(Canvas&, const AffineTransform&) const {}

protected:
    CanvasDrawable() = default;
    CanvasDrawable(const CanvasDrawable&) = default;
    CanvasDrawable& operator=(const CanvasDrawable&) = default;
};

} // namespace engine
