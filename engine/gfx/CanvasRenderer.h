#pragma once
// Draws a node tree into a Canvas in drawing order: for each visible node, its children with
// z < 0, the node itself, then its other children. Invisible nodes hide their subtree.
//
// A node draws itself when it is a CanvasDrawable, else through the newest registered drawer
// whose type it has (by dynamic_cast), else not at all (plain nodes, layers, scenes).
// Drawers are module wiring: registered once per process, never reset. Engine thread only.
//
// The placeholder is what sprites and nine-slices draw where their image is missing: a flat
// rectangle of their size in kPlaceholderColor (tinted, with their opacity).

#include <functional>

#include "engine/core/AffineTransform.h"
#include "engine/core/Color.h"

namespace engine {

class Canvas;
class Node;
class SpriteFrame;
class Texture2D;

class CanvasRenderer {
public:
    static constexpr Color4B kPlaceholderColor{128, 128, 128, 255};

    using Drawer = std::function<bool(const Node& node, Canvas& canvas, const AffineTransform& nodeToCanvas)>;

    // Draws `node` and its subtree; `parentToCanvas` maps the node's parent space to the canvas
    // (identity for a scene drawn at window size).
    static void drawTree(Canvas& canvas, const Node& node, const AffineTransform& parentToCanvas);

    // Registers a drawer for nodes of type T (and types derived from it).
    template <class T> static void registerDrawer(std::function<void(const T&, Canvas&, const AffineTransform&)> fn) {
        addDrawer([fn](const Node& node, Canvas& canvas, const AffineTransform& t) {
            const T* typed = dynamic_cast<const T*>(&node);
            if (!typed)
                return false;
            fn(*typed, canvas, t);
            return true;
        });
    }
    static void addDrawer(Drawer drawer);

    // Fills the node's content box with the placeholder, tinted by its displayed colour and
    // faded by its displayed opacity.
    static void drawPlaceholder(Canvas& canvas, const AffineTransform& nodeToCanvas, const Node& node);
    // The texture a node showing `frame` draws with. Null when it draws nothing more: without a
    // frame, or with a frame that has no texture, for which this has drawn the node's placeholder.
    static const Texture2D* frameTextureOrPlaceholder(Canvas& canvas, const AffineTransform& nodeToCanvas,
                                                      const Node& node, const SpriteFrame* frame);
};

} // namespace engine
