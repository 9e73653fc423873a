#include "engine/gfx/CanvasRenderer.h"

#include "engine/gfx/Canvas.h"
#include "engine/gfx/CanvasDrawable.h"
#include "engine/scene/LayerColor.h"
#include "tests/engine/gfx/GfxTestSupport.h"

namespace {

using engine::AffineTransform;
using engine::Canvas;
using engine::CanvasRenderer;
using engine::Color4B;
using engine::Node;
using engine::Rect;
using engine::Size;

constexpr uint32_t kRed = 0xff0000ff, kGreen = 0x00ff00ff, kBlue = 0x0000ffff;

// A node that clips its subtree to its content box, the way a clipping node plugs in.
class ClipBox : public Node, public engine::CanvasDrawable {
public:
    static ClipBox* create() { return engine::createWithInit(new ClipBox()); }
    void drawOnCanvas(Canvas&, const AffineTransform&) const override {}
    bool beginCanvasSubtree(Canvas& canvas, const AffineTransform& t) const override {
        canvas.pushClip(t.apply(Rect(0, 0, getContentSize().width, getContentSize().height)));
        return true;
    }
    void endCanvasSubtree(Canvas& canvas, const AffineTransform&) const override { canvas.popClip(); }
};

// A node type drawn by a registered drawer rather than by itself.
class Marker : public Node {
public:
    static Marker* create() { return engine::createWithInit(new Marker()); }
};

class CanvasRendererTest : public gfxtest::SceneTest {};

TEST_F(CanvasRendererTest, DrawingOrderClipsInvisibilityAndRegisteredDrawers) {
    static bool registered = false;
    if (!registered) {
        registered = true;
        CanvasRenderer::registerDrawer<Marker>([](const Marker& m, Canvas& canvas, const AffineTransform& t) {
            canvas.fillRect(t, m.getContentSize(), Color4B(0, 255, 0, 255));
        });
    }
    engine::RefPtr<Node> root(Node::create());
    // Behind: a red layer at z -1 under the root's own (nothing) and a marker at z 1 on top.
    root->addChild(engine::LayerColor::create(Color4B(255, 0, 0, 255), 10, 10), -1);
    Marker* marker = Marker::create();
    marker->setContentSize(Size(2, 2));
    root->addChild(marker, 1);

    ClipBox* clip = ClipBox::create();
    clip->setContentSize(Size(3, 3));
    clip->setPosition(6, 6);
    clip->addChild(engine::LayerColor::create(Color4B(0, 0, 255, 255), 10, 10));
    root->addChild(clip, 2);

    auto* hidden = engine::LayerColor::create(Color4B(0, 0, 0, 255), 10, 10);
    hidden->setVisible(false);
    root->addChild(hidden, 3);

    Canvas canvas(10, 10);
    CanvasRenderer::drawTree(canvas, *root, AffineTransform::IDENTITY);
    EXPECT_EQ(canvas.getPixelAtPoint(1, 1), kGreen);  // marker over the layer
    EXPECT_EQ(canvas.getPixelAtPoint(4, 4), kRed);    // layer only
    EXPECT_EQ(canvas.getPixelAtPoint(7, 7), kBlue);   // inside the clip box
    EXPECT_EQ(canvas.getPixelAtPoint(9.5f, 7), kRed); // clipped away
    EXPECT_EQ(canvas.clipDepth(), 0u);
}

} // namespace
