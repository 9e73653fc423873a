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

} // namespace
