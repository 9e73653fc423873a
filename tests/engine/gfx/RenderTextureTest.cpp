/*
 * Draws sprites into off-screen render textures and compares the resulting pixels with exact
 * values. A drawing pass runs from begin or beginWithClear through drawNode to end, and only then
 * are the pixels read, through an image, the canvas or a saved file. The fixture writes one small
 * picture before each test, and two tests derive their expected colours from its halves. Saving
 * spans several ticks, so that test steps the frames by hand and waits for the worker between
 * them.
 */
#include "engine/gfx/RenderTexture.h"

#include <chrono>

#include "engine/base/EngineQueue.h"
#include "engine/base/Workers.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/PngFixture.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture2D.h"
#include "tests/engine/gfx/GfxTestSupport.h"

namespace {

using engine::Image;
using engine::RefPtr;
using engine::RenderTexture;
using engine::Sprite;

constexpr uint32_t kRed = 0xff0000ff;

class RenderTextureTest : public gfxtest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // 4 x 2: left half red, right half half-transparent green.
        ASSERT_TRUE(engine::PngFixture::write(
            path("res/medal.png"), engine::PngFixture::quadrantPixels(4, 2, kRed, 0x00ff0080, kRed, 0x00ff0080), 4, 2));
    }
};

// The gray-copy recipe: sprite centred in a cleared texture, read back, grayed, shown again.
TEST_F(RenderTextureTest, ReadBackHoldsTheDrawnSpriteRowsInImageOrder) {
    Sprite* medal = Sprite::create("medal.png");
    ASSERT_NE(medal, nullptr);
    const engine::Size size = medal->getContentSize();
    medal->setPosition(size.width * 0.5f, size.height / 2);
    RenderTexture* rt = RenderTexture::create(int(size.width), int(size.height));
    ASSERT_NE(rt, nullptr);
    // The clear has to be fully transparent: over an opaque one the green half would blend and
    // lose its alpha of 0x80.
    rt->beginWithClear(0, 0, 0, 0);
    rt->drawNode(medal);
    rt->end();
    Image* image = rt->newImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getPixel(0, 0), kRed);
    EXPECT_EQ(image->getPixel(3, 1), 0x00ff0080u); // straight alpha kept over a transparent clear

    uint8_t* p = image->getData();
    for (size_t i = 0; i < image->getDataLen(); i += 4) {
        // Bytes run red, green, blue, alpha, and the cast truncates: red gives 0.1 * 255 = 25.5,
        // stored as 25 (0x19), and green gives 153 (0x99). The fourth byte is left alone.
        const auto gray = uint8_t(0.3 * p[i + 2] + 0.6 * p[i + 1] + 0.1 * p[i]);
        p[i] = p[i + 1] = p[i + 2] = gray;
    }
    RefPtr<engine::Texture2D> texture(new engine::Texture2D());
    // The RefPtr took a reference of its own, so the one from new is dropped here and the pointer
    // becomes the sole owner.
    texture->release();
    ASSERT_TRUE(texture->initWithImage(image));
    image->release();
    Sprite* gray = Sprite::createWithTexture(texture.get());
    ASSERT_NE(gray, nullptr);
    EXPECT_EQ(gray->getContentSize(), size);
    EXPECT_EQ(texture->getPixel(0, 0), 0x191919ffu); // 0.1 * 255
    EXPECT_EQ(texture->getPixel(3, 0), 0x99999980u); // 0.6 * 255, alpha kept
}

TEST_F(RenderTextureTest, OpacityAndScaleApplyWhenDrawing) {
    Sprite* medal = Sprite::create("medal.png");
    medal->setAnchorPoint(engine::Vec2::ZERO);
    medal->setScale(2);
    medal->setOpacity(0);
    RefPtr<RenderTexture> rt(RenderTexture::create(8, 4));
    rt->beginWithClear(0, 0, 1, 1);
    rt->drawNode(medal);
    rt->end();
    EXPECT_EQ(rt->getCanvas().getPixel(0, 0), 0x0000ffffu); // fully faded: nothing drawn
    medal->setOpacity(255);
    // Beginning without a clear keeps the blue of the first pass, which the half-transparent green
    // needs underneath: green 255 * 128 / 255 = 128 (0x80), blue 255 * 127 / 255 = 127 (0x7f).
    rt->begin();
    rt->drawNode(medal);
    rt->end();
    EXPECT_EQ(rt->getCanvas().getPixel(3, 3), kRed);        // scaled x2: the red half covers x 0..3
    EXPECT_EQ(rt->getCanvas().getPixel(4, 0), 0x00807fffu); // half green over blue
}

TEST_F(RenderTextureTest, SaveTakesThePixelsInTheNextTickAndCompletesOnceTheWorkerWroteThem) {
    std::vector<std::string> events;
    engine::runOnEngineThread([&] {
        RenderTexture* rt = RenderTexture::create(4, 2); // autoreleased: only the save holds it
        rt->beginWithClear(1, 0, 0, 1);
        rt->end();
        EXPECT_TRUE(rt->saveToFile(
            "photo.png", [&](bool ok, const std::string& full) { events.push_back((ok ? "ok " : "fail ") + full); }));
    });
    frame();
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(std::filesystem::exists(path("writable/photo.png")));
    frame(); // the render phase hands the pixels to the worker
    // Waiting here rules out a race: the worker is done, yet the completion must stay unheard
    // until the next frame.
    ASSERT_TRUE(engine::Workers::waitIdle(std::chrono::seconds(10)));
    EXPECT_TRUE(events.empty()); // the completion runs on the engine thread
    frame();
    EXPECT_EQ(events, (std::vector<std::string>{"ok " + path("writable/photo.png")}));
    RefPtr<Image> saved(Image::createWithImageFile(path("writable/photo.png")));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->getPixel(3, 1), kRed);

    RefPtr<RenderTexture> rt(RenderTexture::create(2, 2));
    EXPECT_FALSE(rt->saveToFile("../outside.png"));
    EXPECT_EQ(RenderTexture::create(0, 5), nullptr);
}

} // namespace
