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

} // namespace
