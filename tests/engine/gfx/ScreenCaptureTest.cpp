/*
 * Captures the running scene and checks the pixels, the file and the moment the completion is
 * heard. A capture asked for inside a tick is drawn in that tick's render phase; one asked for
 * between ticks is drawn at once, though its completion still waits for the next frame. The tests
 * step frames by hand and log events to tell these two paths apart. Others call the render
 * functions directly, with no file or completion, to check the canvas kept between captures. Scene
 * points have y up while image rows run down, so probes of a capture go through one converting
 * helper.
 */
#include "engine/gfx/ScreenCapture.h"

#include "engine/base/EngineQueue.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/PngFixture.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/gfx/Texture2D.h"
#include "engine/scene/LayerColor.h"
#include "tests/engine/gfx/GfxTestSupport.h"

namespace {

using engine::Color3B;
using engine::Color4B;
using engine::Image;
using engine::Rect;
using engine::RefPtr;
using engine::ScreenCapture;
using engine::Size;
using engine::Sprite;
using engine::Vec2;

constexpr uint32_t kRed = 0xff0000ff, kGreen = 0x00ff00ff, kBlue = 0x0000ffff, kBlack = 0x000000ff, kWhite = 0xffffffff,
                   kGray = 0x808080ff;

class ScreenCaptureTest : public gfxtest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // 4 x 2: left half red, right half green.
        ASSERT_TRUE(engine::PngFixture::write(
            path("res/hero.png"), engine::PngFixture::quadrantPixels(4, 2, kRed, kGreen, kRed, kGreen), 4, 2));
        // 3 x 3 nine-slice picture: red corners, green edges, black centre.
        std::vector<uint8_t> box = engine::PngFixture::solidPixels(3, 3, kGreen);
        // Writes one packed colour into the byte buffer, top byte first. Pixel (1, 1) starts at
        // byte (1 * 3 + 1) * 4 = 16, and the shifts 24, 16, 8 and 0 yield red, green, blue and
        // alpha.
        auto put = [&](int x, int y, uint32_t c) {
            for (int i = 0; i < 4; ++i)
                box[size_t(y * 3 + x) * 4 + size_t(i)] = uint8_t(c >> (24 - 8 * i));
        };
        // The four cells not overwritten here stay green and become the edges.
        put(0, 0, kRed), put(2, 0, kRed), put(0, 2, kRed), put(2, 2, kRed), put(1, 1, kBlack);
        ASSERT_TRUE(engine::PngFixture::write(path("res/box.png"), box, 3, 3));
        ASSERT_TRUE(engine::PngFixture::writeSolid(path("res/white.png"), 2, 2, kWhite));
        engine::SpriteFrameCache::getInstance()->addBlankFrame("missing.png", Size(4, 4));
    }

    // The pixel under the engine point (x, y), y up, of a saved capture.
    static uint32_t at(const Image& image, float x, float y) {
        // Row 0 is the top of the image: with 12 rows, y = 5 reads row 12 - 1 - 5 = 6. The casts
        // truncate, so a coordinate of 21.5 belongs to pixel 21 of its axis before the flip.
        return image.getPixel(int(x), image.getHeight() - 1 - int(y));
    }

    // A blue window with sprites (plain, mirrored, rotated, tinted, faded by a parent), a
    // nine-slice and a sprite whose image is missing.
    void buildScene() {
        engine::Scene* scene = runScene();
        // Order -1 puts the blue fill behind the sprites, which are added at the default order.
        scene->addChild(engine::LayerColor::create(Color4B(0, 0, 255, 255)), -1);

        Sprite* hero = Sprite::create("hero.png");
        hero->setPosition(10, 10);
        // Doubled to 8 x 4 around (10, 10), the picture covers x 6 to 14 and y 8 to 12: red up to
        // x = 10, green beyond it, and background again past x = 14.
        hero->setScale(2);
        scene->addChild(hero);

        Sprite* mirrored = Sprite::create("hero.png");
        mirrored->setPosition(30, 10);
        // The negative x scale flips the picture about its centre, so x 26 to 30 shows green and x
        // 30 to 34 shows red.
        mirrored->setScale(-2, 2);
        scene->addChild(mirrored);

        Sprite* turned = Sprite::create("hero.png");
        turned->setPosition(10, 20);
        // A positive angle turns clockwise, which brings the left half to the top: the picture now
        // covers x 9 to 11, with red at y 20 to 22 and green at y 18 to 20.
        turned->setRotation(90);
        scene->addChild(turned);

        auto* box = engine::Scale9Sprite::create("box.png", Rect::ZERO, Rect(1, 1, 1, 1));
        // The inset (1, 1, 1, 1) is the middle cell of the 3 x 3 picture, so the borders are one
        // pixel wide. At 10 x 6 around (20, 24) the box covers x 15 to 25 and y 21 to 27; the
        // corners stay 1 x 1 while the edges and centre stretch.
        box->setPreferredSize(Size(10, 6));
        box->setPosition(20, 24);
        scene->addChild(box);

        Sprite* placeholder = Sprite::createWithSpriteFrameName("missing.png");
        placeholder->setPosition(4, 26);
        scene->addChild(placeholder);

        engine::Node* faded = engine::Node::create();
        // The child keeps its own full opacity, so it disappears only if the parent's zero is
        // passed down to it. The probe at (36, 26) then sees the blue background.
        faded->setCascadeOpacityEnabled(true);
        faded->setCascadeColorEnabled(true);
        faded->setOpacity(0);
        faded->setPosition(36, 26);
        Sprite* hidden = Sprite::create("white.png");
        faded->addChild(hidden);
        scene->addChild(faded);

        Sprite* tinted = Sprite::create("white.png");
        // The tint multiplies the picture's colour, so a white picture comes out as exactly the
        // tint.
        tinted->setColor(Color3B(255, 0, 0));
        tinted->setPosition(30, 26);
        scene->addChild(tinted);
    }
};

TEST_F(ScreenCaptureTest, CaptureDrawsTheSceneAndCompletesInThisTicksRenderPhase) {
    buildScene();
    std::vector<std::string> events;
    bool fileThereForTheTimer = false;
    // Asked from inside a tick, like a tap handler's work posted to the engine thread.
    engine::runOnEngineThread([&] {
        // The capture and the delay-0 timer are asked for in the same block. The capture finishes
        // in this tick while the timer fires in the next, which is why the flag is false after the
        // first frame and true after the second.
        ScreenCapture::getInstance()->captureScreen(
            [&](bool ok, const std::string& full) { events.push_back((ok ? "ok " : "fail ") + full); }, "shot.png");
        engine::Director::getInstance()->getRunningScene()->scheduleOnce(
            [&](float) { fileThereForTheTimer = std::filesystem::exists(path("writable/shot.png")); }, 0, "screenshot");
    });
    frame();
    ASSERT_EQ(events, (std::vector<std::string>{"ok " + path("writable/shot.png")}));
    EXPECT_FALSE(fileThereForTheTimer);
    frame();
    EXPECT_TRUE(fileThereForTheTimer);

    RefPtr<Image> image(Image::createWithImageFile(path("writable/shot.png")));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getWidth(), kWidth);
    EXPECT_EQ(image->getHeight(), kHeight);
    // The points are scene coordinates placed inside an area, not on its border, so edge rounding
    // cannot decide the result. The label tells which point failed.
    struct Probe {
        const char* what;
        float x, y;
        uint32_t expected;
    } probes[] = {
        {"background", 1, 1, kBlue},
        {"sprite left half", 7, 9, kRed},
        {"sprite right half", 13, 11, kGreen},
        {"outside the sprite", 15, 10, kBlue},
        {"mirrored left half", 27, 9, kGreen},
        {"mirrored right half", 33, 11, kRed},
        {"rotated: left half on top", 10, 21.5f, kRed},
        {"rotated: right half below", 10, 18.5f, kGreen},
        {"nine-slice corner", 15.5f, 21.5f, kRed},
        {"nine-slice top-right corner", 24.5f, 26.5f, kRed},
        {"nine-slice stretched edge", 20, 21.5f, kGreen},
        {"nine-slice side edge", 24.5f, 24, kGreen},
        {"nine-slice centre", 20, 24, kBlack},
        {"placeholder", 4, 26, kGray},
        {"faded by its parent", 36, 26, kBlue},
        {"tinted", 30, 26, kRed},
    };
    for (const auto& p : probes)
        EXPECT_EQ(at(*image, p.x, p.y), p.expected) << p.what;
    ASSERT_EQ(ScreenCapture::getInstance()->getRecords().size(), 1u);
    EXPECT_TRUE(ScreenCapture::getInstance()->getRecords()[0].succeeded);
}

// Asked between ticks (a tap), the capture is drawn at once: the coming tick runs a delay-0 timer
// before its render phase, and that timer must find the file. The completion still waits for it.
TEST_F(ScreenCaptureTest, CaptureAskedBetweenTicksIsInPlaceForTheNextTicksTimer) {
    buildScene();
    std::vector<std::string> events;
    ScreenCapture::getInstance()->captureScreen(
        [&](bool ok, const std::string&) { events.push_back(ok ? "completed" : "failed"); }, "shot.png");
    engine::Director::getInstance()->getRunningScene()->scheduleOnce(
        [&](float) {
            // Both callbacks write to one list, so it also records their order: the timer runs
            // first and finds the file, and the completion follows in the render phase.
            events.push_back(std::filesystem::exists(path("writable/shot.png")) ? "timer, file there"
                                                                                : "timer, no file");
        },
        0, "screenshot");
    EXPECT_TRUE(events.empty());
    frame();
    EXPECT_EQ(events, (std::vector<std::string>{"timer, file there", "completed"}));
    RefPtr<Image> image(Image::createWithImageFile(path("writable/shot.png")));
    ASSERT_TRUE(image);
    EXPECT_EQ(at(*image, 7, 9), kRed);
}

TEST_F(ScreenCaptureTest, AFailingCaptureReportsFalseAndWritesNothing) {
    runScene();
    ScreenCapture::getInstance()->setFailing(true);
    std::vector<std::string> events;
    // Asked between ticks: tried at once, reported in the coming tick.
    ScreenCapture::getInstance()->captureScreen(
        [&](bool ok, const std::string&) { events.push_back(ok ? "ok" : "fail"); }, "shot.png");
    EXPECT_TRUE(events.empty());
    frame();
    EXPECT_EQ(events, (std::vector<std::string>{"fail"}));
    EXPECT_FALSE(std::filesystem::exists(path("writable/shot.png")));
}

TEST_F(ScreenCaptureTest, NamesOutsideTheWritableFolderAreRefused) {
    runScene();
    std::vector<std::string> events;
    // A refused name must still have its completion called once, with false; otherwise a caller
    // waiting for the answer would never hear back.
    for (const char* name : {"../escape.png", ""})
        ScreenCapture::getInstance()->captureScreen(
            [&](bool ok, const std::string&) { events.push_back(ok ? "ok" : "fail"); }, name);
    frame();
    EXPECT_EQ(events, (std::vector<std::string>{"fail", "fail"}));
    // Seen from the writable folder, ../escape.png would land here.
    EXPECT_FALSE(std::filesystem::exists(path("escape.png")));
}

// The canvas is kept between captures: each one starts from black, whatever the one before drew, and a new
// window size gets a canvas of that size.
TEST_F(ScreenCaptureTest, EachCaptureStartsFromBlackOnAKeptCanvas) {
    engine::Scene* scene = runScene();
    engine::LayerColor* red = engine::LayerColor::create(engine::Color4B(255, 0, 0, 255), 10, 10);
    scene->addChild(red);
    frame();
    ScreenCapture* capture = ScreenCapture::getInstance();
    RefPtr<Image> first(capture->renderRunningScene());
    EXPECT_EQ(at(*first, 5, 5), kRed);
    // The same unchanged scene is drawn again, this time returned as a texture, so its bytes have
    // to equal those of the first image.
    RefPtr<engine::Texture2D> shot(capture->renderRunningSceneTexture());
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->getPixels(), first->pixels());
    // The 10 x 10 square now spans x 20 to 30, which uncovers (5, 5) and covers (25, 5). A canvas
    // that was not cleared would still show red at the old place.
    red->setPosition(20, 0);
    RefPtr<Image> second(capture->renderRunningScene());
    EXPECT_EQ(at(*second, 5, 5), kBlack) << "nothing left of the first capture";
    EXPECT_EQ(at(*second, 25, 5), kRed);
    EXPECT_EQ(at(*first, 5, 5), kRed) << "an image handed out keeps its pixels";
    EXPECT_EQ(shot->getPixels(), first->pixels()) << "so does a texture";
    // Frame and design size change together, and the expected size is then taken from the
    // director, so the check follows whatever window size results.
    engine::Director::getInstance()->getOpenGLView()->setFrameSize(20, 12);
    engine::Director::getInstance()->getOpenGLView()->setDesignResolutionSize(20, 12,
                                                                              engine::ResolutionPolicy::ExactFit);
    RefPtr<Image> smaller(capture->renderRunningScene());
    EXPECT_EQ(smaller->getWidth(), int(engine::Director::getInstance()->getWinSize().width));
    EXPECT_EQ(smaller->getHeight(), int(engine::Director::getInstance()->getWinSize().height));
}

TEST_F(ScreenCaptureTest, WithoutARunningSceneTheCaptureIsBlack) {
    // This test runs no scene, and the capture still returns an image as wide as the window
    // instead of null.
    RefPtr<Image> image(ScreenCapture::getInstance()->renderRunningScene());
    EXPECT_EQ(image->getWidth(), kWidth);
    EXPECT_EQ(at(*image, 20, 15), kBlack);
}

} // namespace
