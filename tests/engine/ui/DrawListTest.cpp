#include "engine/gfx/DrawList.h"

#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Ref.h"
#include "engine/gfx/Canvas.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/PngFixture.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/ScreenCapture.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture2D.h"
#include "engine/gfx/TextureCache.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "engine/testing/EngineTest.h"
#include "engine/text/GlyphCache.h"
#include "engine/text/Label.h"
#include "engine/ui/ClippingNode.h"
#include "engine/ui/DrawNode.h"
#include "engine/ui/ProgressTimer.h"
#include "engine/ui/ScrollView.h"

namespace engine {
namespace {

// A recorded capture painted later, elsewhere, against the capture drawn straight from the scene.
class DrawListTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // 16 x 16, every texel its own colour, alpha falling from opaque to clear across the columns: soft edges
        // and translucent texels on every blend path.
        std::vector<uint8_t> soft(16 * 16 * 4);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                uint8_t* p = &soft[size_t(y * 16 + x) * 4];
                p[0] = uint8_t(x * 16), p[1] = uint8_t(y * 16), p[2] = uint8_t(255 - x * 8),
                p[3] = uint8_t(255 - x * 17);
            }
        ASSERT_TRUE(PngFixture::write(resPath() + "soft.png", soft, 16, 16));
        ASSERT_TRUE(PngFixture::write(
            resPath() + "quad.png",
            PngFixture::quadrantPixels(8, 6, 0xff0000ffu, 0x00ff00ffu, 0x0000ffffu, 0xffff0080u), 8, 6));
        ASSERT_TRUE(PngFixture::writeSolid(resPath() + "panel.png", 3, 3, 0xc0c0c0ffu));
    }

    // Rotated, scaled, mirrored, translucent, tinted, clipped and nested sprites and labels, a nine-slice, a fill
    // bar, a scroll view and a render texture shown as a node, over a translucent layer.
    Scene* buildScene() {
        Scene* scene = runScene(Scene::create());
        scene->addChild(LayerColor::create(Color4B(20, 40, 60, 255)), -2);
        scene->addChild(LayerColor::create(Color4B(200, 100, 0, 90), 600, 300), -1);

        Sprite* turned = Sprite::create("soft.png");
        turned->setPosition(100, 100);
        turned->setRotation(33);
        turned->setScale(5.5f, 3.25f);
        turned->setOpacity(170);
        scene->addChild(turned, 2);

        Sprite* mirrored = Sprite::create("quad.png");
        mirrored->setPosition(260, 120);
        mirrored->setScale(-9, 7);
        mirrored->setColor(Color3B(255, 128, 64));
        quad = mirrored->getTexture();
        scene->addChild(mirrored, 1);

        // Nested: a turned, scaled parent fading its children, one of them turned again.
        Node* group = Node::create();
        group->setPosition(500, 300);
        group->setRotation(-20);
        group->setScale(1.7f);
        group->setCascadeOpacityEnabled(true);
        group->setCascadeColorEnabled(true);
        group->setOpacity(150);
        group->setColor(Color3B(200, 255, 180));
        scene->addChild(group, 3);
        Sprite* inner = Sprite::create("soft.png");
        inner->setScale(4);
        inner->setRotation(71);
        group->addChild(inner, -1);
        Label* caption = Label::createWithSystemFont("Grove 中文 ok", "Marker Felt", 22);
        caption->setPosition(30, -40);
        caption->setRotation(12);
        group->addChild(caption, 1);

        // Clipped: a clipping node and a scroll view over the same kind of content.
        DrawNode* stencil = DrawNode::create();
        const Vec2 rect[] = {Vec2(0, 0), Vec2(0, 60), Vec2(90, 60), Vec2(90, 0)};
        stencil->drawPolygon(rect, 4, Color4F(0, 1, 0, 1), 0, Color4F(0, 1, 0, 1));
        ClippingNode* clip = ClippingNode::create(stencil);
        clip->setPosition(700, 80);
        Sprite* clipped = Sprite::create("soft.png");
        clipped->setScale(8);
        clipped->setRotation(15);
        clipped->setPosition(45, 30);
        clip->addChild(clipped);
        Label* cut = Label::createWithSystemFont("clipped text", "Marker Felt", 30);
        cut->setPosition(60, 10);
        clip->addChild(cut);
        scene->addChild(clip, 4);

        ScrollView* scroll = ScrollView::create(Size(120, 80));
        scroll->setPosition(880, 400);
        Sprite* scrolled = Sprite::create("quad.png");
        scrolled->setScale(20);
        scrolled->setPosition(50, 30);
        scroll->getContainer()->addChild(scrolled);
        scene->addChild(scroll, 5);

        Scale9Sprite* panel = Scale9Sprite::create("panel.png", Rect::ZERO, Rect(1, 1, 1, 1));
        panel->setPreferredSize(Size(140, 50));
        panel->setPosition(300, 500);
        panel->setOpacity(200);
        scene->addChild(panel, 1);

        ProgressTimer* bar = ProgressTimer::create(Sprite::create("quad.png"));
        bar->setType(ProgressTimer::Type::BAR);
        bar->setMidpoint(Vec2(0, 0.5f));
        bar->setBarChangeRate(Vec2(1, 0));
        bar->setPercentage(60);
        bar->setScale(10);
        bar->setPosition(150, 400);
        scene->addChild(bar, 1);

        target = RenderTexture::create(40, 30);
        target->beginWithClear(0.2f, 0.9f, 0.4f, 0.7f);
        Sprite* stamp = Sprite::create("soft.png");
        stamp->setPosition(20, 15);
        target->drawNode(stamp);
        target->end();
        target->setPosition(1000, 150);
        target->setRotation(-45);
        scene->addChild(target, 6);
        return scene;
    }

    static std::vector<uint8_t> direct() {
        RefPtr<Image> image(ScreenCapture::getInstance()->renderRunningScene());
        return image->pixels();
    }

    static std::vector<uint8_t> painted(const DrawList& list) { return list.paint().takePixels(); }

    RenderTexture* target = nullptr;
    Texture2D* quad = nullptr;
};

// Same canvas calls in the same order: the painting of a recording is the direct capture, pixel for pixel.
TEST_F(DrawListTest, PaintingARecordingGivesTheDirectCapture) {
    buildScene();
    const std::vector<uint8_t> expected = direct();
    const std::shared_ptr<const DrawList> list = ScreenCapture::getInstance()->recordRunningScene();
    ASSERT_EQ(list->getWidth(), 1136);
    ASSERT_EQ(list->getHeight(), 640);
    EXPECT_GT(list->size(), 40u) << "sprites, nine-slice parts, glyphs and clips recorded";
    EXPECT_GT(GlyphCache::getInstance()->size(), 0u) << "labels drew real glyphs";
    const std::vector<uint8_t> pixels = painted(*list);
    ASSERT_EQ(pixels.size(), expected.size());
    size_t differing = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
        differing += std::memcmp(&pixels[i], &expected[i], 4) != 0;
    EXPECT_EQ(differing, 0u);
    EXPECT_TRUE(painted(*list) == expected) << "a list paints the same each time";
}

// Once recorded, the scene may go: nodes removed, textures released or given other pixels, glyphs dropped, the
// render texture drawn over. A worker painting the list then still paints the scene as it was.
TEST_F(DrawListTest, SceneChangedAfterTheRecordingLeavesThePaintingAlone) {
    Scene* scene = buildScene();
    const std::vector<uint8_t> expected = direct();
    std::shared_ptr<const DrawList> list = ScreenCapture::getInstance()->recordRunningScene();
    RefPtr<Texture2D> kept(quad);
    ASSERT_TRUE(kept);

    target->beginWithClear(1, 0, 0, 1);
    target->end();
    scene->removeAllChildren();
    TextureCache::getInstance()->removeAllTextures();
    kept->initWithPixels(8, 6, PngFixture::solidPixels(8, 6, 0xffffffffu));
    GlyphCache::getInstance()->setFontFiles(GlyphCache::defaultFontFiles());
    AutoreleasePool::drain();
    std::vector<uint8_t> painting;
    std::thread worker([&painting, list = std::move(list)] { painting = painted(*list); });
    worker.join();

    ASSERT_EQ(painting.size(), expected.size());
    EXPECT_TRUE(painting == expected);
    EXPECT_NE(direct(), expected) << "the scene itself did change";
}

} // namespace
} // namespace engine
