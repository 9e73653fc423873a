#pragma once
// A clipped nine-slice fill: the fill always spans the whole width, and a stencil rectangle uncovers its
// left `percent` of it (the stencil's x scale is width × percent / 100 / the image's own width). Set up in
// the order set9Sprite, setPWidth, setPro. Engine thread only.

#include <string>

#include "engine/core/Rect.h"
#include "engine/ui/ClippingNode.h"

namespace engine {
class DrawNode;
class Scale9Sprite;
} // namespace engine

class ProgressNode : public engine::ClippingNode {
public:
    static ProgressNode* create();

    // Builds the fill from the sprite frame (anchor (0, 0)) and the stencil (0, 0)-(image width, 200).
    void set9Sprite(const std::string& name, const engine::Rect& capInsets);
    void setPWidth(float width);
    // Held at 100 from above; no lower bound.
    void setPro(float percent);
    float getPro() const { return percent; }
    float getPWidth() const { return width; }
    bool isRuning() const { return true; }
    engine::Scale9Sprite* getFill() const { return fill; }
    engine::DrawNode* getStencilNode() const { return stencil; }

protected:
    ProgressNode() = default;

private:
    engine::Scale9Sprite* fill = nullptr; // a child
    engine::DrawNode* stencil = nullptr;  // held by the clipping node
    float imageWidth = 0;
    float width = 0;
    float percent = 0;
};
