/*
 * Walks a node tree depth first and turns its visible nodes into canvas calls, composing each
 * node's transform with its parent's on the way down. A node's own content comes from its
 * CanvasDrawable override, or else from a process-wide list of drawers tried until one returns
 * true. Both ways share the canvas, so clips a node pushes before its subtree hold until its
 * closing hook runs.
 */
#include "engine/gfx/CanvasRenderer.h"

#include <vector>

#include "engine/core/Size.h"
#include "engine/gfx/Canvas.h"
#include "engine/gfx/CanvasDrawable.h"
#include "engine/gfx/SpriteFrame.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Node.h"

namespace engine {
namespace {

// The colour layer lives below this module, so it is drawn from here.
bool drawLayerColor(const Node& node, Canvas& canvas, const AffineTransform& t) {
    if (!dynamic_cast<const LayerColor*>(&node))
        return false;
    // Opacity travels as a separate factor, so the colour gets full alpha: a displayed opacity of
    // 51 fills at 0.2.
    canvas.fillRect(t, node.getContentSize(), Color4B(node.getDisplayedColor(), 255),
                    node.getDisplayedOpacity() / 255.f);
    return true;
}

// Built on first use, so a drawer registered during static initialisation finds the list ready.
// The colour layer's entry stays first and is therefore tried last.
std::vector<CanvasRenderer::Drawer>& drawers() {
    static std::vector<CanvasRenderer::Drawer> list{drawLayerColor};
    return list;
}

void drawSelf(const Node& node, Canvas& canvas, const AffineTransform& t) {
    if (const auto* drawable = dynamic_cast<const CanvasDrawable*>(&node)) {
        drawable->drawOnCanvas(canvas, t);
        return;
    }
    const auto& list = drawers();
    // Registered drawers accept derived types too, so one added later for a base class also takes
    // nodes that an older, more specific drawer would match.
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if ((*it)(node, canvas, t))
            return;
}

} // namespace

void CanvasRenderer::addDrawer(Drawer drawer) {
    // Calling an empty std::function throws, so none may enter the list.
    if (drawer)
        drawers().push_back(std::move(drawer));
}

void CanvasRenderer::drawTree(Canvas& canvas, const Node& node, const AffineTransform& parentToCanvas) {
    if (!node.isVisible())
        return;
    const AffineTransform t = parentToCanvas.concat(node.getNodeToParentTransform());
    const auto* drawable = dynamic_cast<const CanvasDrawable*>(&node);
    if (drawable && !drawable->beginCanvasSubtree(canvas, t))
        return;
    // A copy: drawing must not change the tree, but a drawer that does cannot break the walk.
    const std::vector<Node*> children = node.getChildren();
    // Both loops share this index and rely on children being sorted by z: with -2, -1, 0, 3 the
    // node draws between -1 and 0.
    size_t i = 0;
    for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i)
        drawTree(canvas, *children[i], t);
    drawSelf(node, canvas, t);
    for (; i < children.size(); ++i)
        drawTree(canvas, *children[i], t);
    if (drawable)
        drawable->endCanvasSubtree(canvas, t);
}

void CanvasRenderer::drawPlaceholder(Canvas& canvas, const AffineTransform& nodeToCanvas, const Node& node) {
    const Color3B tint = node.getDisplayedColor();
    // The product is computed as int before dividing: a tint of 100 gives 128 * 100 / 255 = 50.
    const Color4B c(uint8_t(kPlaceholderColor.r * tint.r / 255), uint8_t(kPlaceholderColor.g * tint.g / 255),
                    uint8_t(kPlaceholderColor.b * tint.b / 255), kPlaceholderColor.a);
    canvas.fillRect(nodeToCanvas, node.getContentSize(), c, node.getDisplayedOpacity() / 255.f);
}

const Texture2D* CanvasRenderer::frameTextureOrPlaceholder(Canvas& canvas, const AffineTransform& nodeToCanvas,
                                                           const Node& node, const SpriteFrame* frame) {
    if (!frame)
        return nullptr;
    const Texture2D* texture = frame->getTexture();
    if (!texture)
        drawPlaceholder(canvas, nodeToCanvas, node);
    return texture;
}

} // namespace engine
