/*
 * Keeps a width and a percent and turns them into the stencil's x scale. Both setters end in
 * `setPWidth`, so either value can change later without the other being passed again.
 */
#include "src/scenery/ProgressNode.h"

#include "engine/core/Color.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/ui/DrawNode.h"

ProgressNode* ProgressNode::create() {
    return engine::createWithInit(new ProgressNode);
}

void ProgressNode::set9Sprite(const std::string& name, const engine::Rect& capInsets) {
    fill = engine::Scale9Sprite::createWithSpriteFrameName(name, capInsets);
    if (fill) {
        addChild(fill);
        imageWidth = fill->getContentSize().width;
        fill->setAnchorPoint(engine::Vec2(0, 0));
    }
    stencil = engine::DrawNode::create();
    const std::vector<engine::Vec2> corners = {engine::Vec2(0, 0), engine::Vec2(0, 200), engine::Vec2(imageWidth, 200),
                                               engine::Vec2(imageWidth, 0)};
    stencil->drawPolygon(corners, engine::Color4F(0, 1, 0, 1), 0, engine::Color4F(0, 1, 0, 1));
    setStencil(stencil);
}

// For an image 40 wide, a width of 200 at 50 % gives a scale of 200 * 50 / 100 / 40 = 2.5, which
// stretches the 40 wide stencil to uncover 100.
void ProgressNode::setPWidth(float w) {
    width = w;
    // An image without width cannot be scaled to a width: the stencil keeps its scale.
    if (stencil && imageWidth > 0)
        stencil->setScaleX(width * percent / 100 / imageWidth);
    if (fill)
        fill->setPreferredSize(engine::Size(width, fill->getContentSize().height));
}

void ProgressNode::setPro(float p) {
    percent = p >= 100 ? 100 : p;
    setPWidth(width);
}
