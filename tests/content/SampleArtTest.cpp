#include <gtest/gtest.h>

#include "engine/fs/FileUtils.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrame.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/testing/EngineTest.h"

namespace {

class SampleArtTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::FileUtils::getInstance()->addSearchPath(GROVE_RES_DIR);
    }
};

// The sample sheet's frames resolve by name and keep their sizes; its texture is the sheet's PNG.
TEST_F(SampleArtTest, SheetFramesAndImageLoad) {
    auto* cache = engine::SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile("sample/dots.plist"));
    for (const char* name : {"dot_red.png", "dot_blue.png"}) {
        engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(name);
        ASSERT_NE(sprite, nullptr) << name;
        EXPECT_EQ(sprite->getContentSize().width, 16);
        EXPECT_EQ(sprite->getContentSize().height, 16);
    }
    EXPECT_EQ(cache->getSpriteFrameByName("dot_green.png"), nullptr);

    engine::Image* image = engine::Image::createWithImageFile("sample/tile.png");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getWidth(), 24);
    EXPECT_EQ(image->getHeight(), 24);
}

// A dialogue choice draws its back from the home scene's sheets by what the choice costs, a travel list's locked
// entry its own: a back missing from the sheets leaves the button without a size, and a tap on it falls through to
// the button beneath.
TEST_F(SampleArtTest, TheHomeSheetsHoldEveryChoiceBack) {
    auto* cache = engine::SpriteFrameCache::getInstance();
    for (const char* sheet : {"ui/hud.plist", "ui/story.plist"})
        ASSERT_TRUE(cache->addSpriteFramesWithFile(sheet)) << sheet;
    for (const char* name : {"list_btn_front_01.png", "list_btn_back_01.png", "list_btn_back_02.png",
                             "list_btn_back_03.png", "list_btn_back_04.png", "list_btn_back_06.png"}) {
        SCOPED_TRACE(name);
        engine::SpriteFrame* frame = cache->getSpriteFrameByName(name);
        ASSERT_NE(frame, nullptr);
        EXPECT_GT(frame->getOriginalSize().width, 0);
        EXPECT_GT(frame->getOriginalSize().height, 0);
    }
}

// The frames the home scene's talk bubbles, calls and feed posts draw, in the sheets it loads: a story character's
// plate is the one of grade E, a visitor's of the first fans level the one of grade F, a phone talk has its own tail,
// the callers 2, 4, 5 and 8 their own heads, and each post of the content (a place's post, the first car's) and of a
// photo job (at its place, on the microblog) the avatar of its place. A missing one draws as an empty stand-in or as
// the plain plate.
TEST_F(SampleArtTest, TheHomeSheetsHoldTheBubbleCallAndPostFrames) {
    auto* cache = engine::SpriteFrameCache::getInstance();
    for (const char* sheet : {"ui/hud.plist", "ui/story.plist"})
        ASSERT_TRUE(cache->addSpriteFramesWithFile(sheet)) << sheet;
    for (const char* name : {"bubble_top.png", "bubble_top_e.png", "bubble_top_f.png", "ico_corner_mark_01.png",
                             "ico_corner_mark_02.png", "phone_head.png", "phone_head_02.png", "phone_head_04.png",
                             "phone_head_05.png", "phone_head_08.png", "logo_2_1002.png", "logo_1_10.png",
                             "logo_2_13.png", "logo_1_40.png", "logo_2_10.png", "logo_1_170.png", "logo_2_1001.png"}) {
        SCOPED_TRACE(name);
        engine::SpriteFrame* frame = cache->getSpriteFrameByName(name);
        ASSERT_NE(frame, nullptr);
        EXPECT_GT(frame->getOriginalSize().width, 0);
        EXPECT_GT(frame->getOriginalSize().height, 0);
    }
    // A grade's plate is as large as the plain one: the bubble lays its text out by the plate's height.
    for (const char* grade : {"bubble_top_e.png", "bubble_top_f.png"}) {
        SCOPED_TRACE(grade);
        EXPECT_EQ(cache->getSpriteFrameByName(grade)->getOriginalSize().height,
                  cache->getSpriteFrameByName("bubble_top.png")->getOriginalSize().height);
    }
}

} // namespace
