/*
 * Exercises how sprites and nine-slice sprites take their size from an image file, a sprite frame
 * or a texture, and what a failed creation or frame change leaves behind. The fixture writes one 6
 * by 4 image and registers two blank frames of other sizes, so the size of a sprite tells which
 * source it came from. Failures are judged by a null or false result together with the number of
 * entries in errors_, so each test's expected count covers the calls made before it.
 */
#include "engine/gfx/Sprite.h"

#include "engine/gfx/PngFixture.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/SpriteFrame.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/gfx/Texture2D.h"
#include "engine/gfx/TextureCache.h"
#include "tests/engine/gfx/GfxTestSupport.h"

namespace {

using engine::Rect;
using engine::Scale9Sprite;
using engine::Size;
using engine::Sprite;
using engine::SpriteFrameCache;
using engine::Vec2;

class SpriteTest : public gfxtest::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        ASSERT_TRUE(engine::PngFixture::writeSolid(path("res/badPng.png"), 6, 4, 0xffffffff));
        SpriteFrameCache::getInstance()->addBlankFrame("star_04.png", Size(20, 22));
        SpriteFrameCache::getInstance()->addBlankFrame("star_05.png", Size(8, 9));
    }
};

TEST_F(SpriteTest, CreationFormsGiveSizedSpritesOrNullWithOneLogLine) {
    engine::Texture2D* bad = engine::TextureCache::getInstance()->addImage("badPng.png");
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad->getKey(), path("res/badPng.png")); // keyed by full path
    EXPECT_EQ(engine::TextureCache::getInstance()->getTextureForKey(path("res/badPng.png")), bad);
    // The initialisers of this array run all the creation calls before the error count is read.
    // The three rows with made set to false (missing file, absent frame name, null frame) account
    // for the count of 3.
    struct Case {
        const char* what;
        Sprite* sprite;
        bool made;
        Size size;
    } cases[] = {
        {"file through the search paths", Sprite::create("badPng.png"), true, Size(6, 4)},
        {"missing file", Sprite::create("nothing.png"), false, Size()},
        {"frame name", Sprite::createWithSpriteFrameName("star_04.png"), true, Size(20, 22)},
        {"absent frame name", Sprite::createWithSpriteFrameName("rank_9.png"), false, Size()},
        {"frame", Sprite::createWithSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName("star_05.png")),
         true, Size(8, 9)},
        {"null frame", Sprite::createWithSpriteFrame(nullptr), false, Size()},
        {"texture", Sprite::createWithTexture(bad), true, Size(6, 4)},
        {"texture crop", Sprite::createWithTexture(bad, Rect(1, 1, 3, 2)), true, Size(3, 2)},
        {"empty", Sprite::create(), true, Size(0, 0)},
    };
    // Each failed form logged exactly one error line.
    EXPECT_EQ(errors_.size(), 3u);
    for (const auto& c : cases) {
        // The assertion ends the test on a mismatch, so a sprite that is unexpectedly null is not
        // dereferenced below.
        ASSERT_EQ(c.sprite != nullptr, c.made) << c.what;
        if (!c.sprite)
            continue;
        EXPECT_EQ(c.sprite->getContentSize(), c.size) << c.what;
        EXPECT_EQ(c.sprite->getAnchorPoint(), Vec2(0.5f, 0.5f)) << c.what;
    }
}

TEST_F(SpriteTest, SwappingFramesResizesAndAnAbsentNameKeepsTheFrame) {
    engine::RefPtr<Sprite> s(Sprite::createWithSpriteFrameName("star_04.png"));
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->setSpriteFrame("star_05.png"));
    EXPECT_EQ(s->getContentSize(), Size(8, 9));
    EXPECT_EQ(s->getSpriteFrameName(), "star_05.png");
    // The failed lookup must leave star_05.png in place and add the one error counted below.
    EXPECT_FALSE(s->setSpriteFrame("star_99.png"));
    EXPECT_EQ(s->getSpriteFrameName(), "star_05.png");
    EXPECT_EQ(errors_.size(), 1u);
}

TEST_F(SpriteTest, NineSliceKeepsNaturalSizeUntilPreferredAndAcrossFrameSwaps) {
    // The rectangle is the stretchable centre of a 20 by 22 frame. Across, 5 is left of it and 20
    // - 5 - 10 = 5 right of it; upwards, 22 - 5 - 12 = 5 remains as well.
    engine::RefPtr<Scale9Sprite> s(Scale9Sprite::createWithSpriteFrameName("star_04.png", Rect(5, 5, 10, 12)));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->getPreferredSize(), Size(20, 22)); // natural until set
    EXPECT_TRUE(s->isCascadeOpacityEnabled());
    EXPECT_TRUE(s->isCascadeColorEnabled());
    const auto slices = s->getSlices();
    EXPECT_EQ(slices.left, 5);
    EXPECT_EQ(slices.centre, 10);
    EXPECT_EQ(slices.right, 5);
    EXPECT_EQ(slices.bottom, 5);

    s->setPreferredSize(Size(100, 40));
    EXPECT_EQ(s->getContentSize(), Size(100, 40));
    // Only the original size follows the new frame; the preferred size, once set, outlives the
    // swap.
    s->setSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName("star_05.png"));
    EXPECT_EQ(s->getContentSize(), Size(100, 40));
    EXPECT_EQ(s->getOriginalSize(), Size(8, 9));

    EXPECT_EQ(Scale9Sprite::create("nothing.png"), nullptr);
    EXPECT_EQ(Scale9Sprite::createWithSpriteFrameName("nothing.png"), nullptr);
    EXPECT_EQ(errors_.size(), 2u);

    // The rectangle marks the centre and does not crop, so the natural size is the whole 6 by 4
    // image.
    engine::RefPtr<Scale9Sprite> fromFile(Scale9Sprite::create(Rect(1, 1, 4, 2), "badPng.png"));
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile->getPreferredSize(), Size(6, 4));
}

} // namespace
