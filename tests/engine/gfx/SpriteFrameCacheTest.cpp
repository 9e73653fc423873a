#include "engine/gfx/SpriteFrameCache.h"

#include <fstream>

#include "engine/data/PlistReader.h"
#include "engine/data/SpriteSheet.h"
#include "engine/gfx/PngFixture.h"
#include "engine/gfx/SpriteFrame.h"
#include "engine/gfx/Texture2D.h"
#include "engine/gfx/TextureCache.h"
#include "tests/engine/gfx/GfxTestSupport.h"

namespace {

using engine::Rect;
using engine::Size;
using engine::SpriteFrame;
using engine::SpriteFrameCache;
using engine::SpriteSheet;

class SpriteFrameCacheTest : public gfxtest::GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        std::filesystem::create_directories(dir_ / "ui");
        ASSERT_TRUE(engine::PngFixture::writeSolid(path("ui/atlas.png"), 16, 8, 0xff0000ff));
        SpriteSheet sheet;
        sheet.textureFileName = "atlas.png"; // beside the sheet
        sheet.addFrame("star_04.png", 0, 0, 8, 8);
        sheet.addFrame("furniture/furniture_1_2_3.png", 8, 0, 6, 4);
        sheet.frames.back().originalWidth = 10;
        sheet.frames.back().originalHeight = 6;
        sheet.frames.back().offsetX = 1;
        ASSERT_TRUE(sheet.writeFile(path("ui/preload.plist")));
    }
    SpriteFrameCache* frames() { return SpriteFrameCache::getInstance(); }
};

TEST_F(SpriteFrameCacheTest, SheetFileAddsFramesOverItsTexture) {
    ASSERT_TRUE(frames()->addSpriteFramesWithFile(path("ui/preload.plist")));
    EXPECT_TRUE(frames()->isSpriteFramesWithFileLoaded(path("ui/preload.plist")));

    SpriteFrame* star = frames()->getSpriteFrameByName("star_04.png");
    ASSERT_NE(star, nullptr);
    ASSERT_NE(star->getTexture(), nullptr);
    EXPECT_EQ(star->getTexture(), engine::TextureCache::getInstance()->getTextureForKey(path("ui/atlas.png")));
    EXPECT_EQ(star->getRect(), Rect(0, 0, 8, 8));

    SpriteFrame* chair = frames()->getSpriteFrameByName("furniture/furniture_1_2_3.png");
    ASSERT_NE(chair, nullptr);
    EXPECT_EQ(chair->getRect(), Rect(8, 0, 6, 4));
    EXPECT_EQ(chair->getOriginalSize(), Size(10, 6));
    EXPECT_EQ(chair->getTrimmedRectInOriginal(), Rect(3, 1, 6, 4));
}

TEST_F(SpriteFrameCacheTest, AbsentNamesGiveNullAndAreRecorded) {
    EXPECT_EQ(frames()->getSpriteFrameByName("rank_7.png"), nullptr);
    EXPECT_EQ(frames()->getFrameMisses(), (std::vector<std::string>{"rank_7.png"}));
    EXPECT_TRUE(errors_.empty());
}

TEST_F(SpriteFrameCacheTest, FailedSheetsAddNothing) {
    struct Case {
        const char* what;
        std::string sheet;
        std::string contents; // written when not empty
    } cases[] = {
        {"missing file", path("ui/none.plist"), ""},
        {"not a plist", path("ui/bad.plist"), "<html/>"},
        {"no frames", path("ui/empty.plist"), "<plist><dict/></plist>"},
        {"texture missing", path("ui/lost.plist"),
         "<plist><dict><key>frames</key><dict><key>a.png</key><dict><key>x</key><integer>0</integer>"
         "<key>y</key><integer>0</integer><key>w</key><integer>1</integer><key>h</key><integer>1</integer>"
         "</dict></dict></dict></plist>"},
    };
    for (const auto& c : cases) {
        if (!c.contents.empty()) {
            std::ofstream out(c.sheet);
            out << c.contents;
        }
        errors_.clear();
        EXPECT_FALSE(frames()->addSpriteFramesWithFile(c.sheet)) << c.what;
        EXPECT_GE(errors_.size(), 1u) << c.what;
        EXPECT_EQ(frames()->getSpriteFrameCount(), 0u) << c.what;
    }
}

TEST_F(SpriteFrameCacheTest, RemovingASheetDropsOnlyItsFramesAlsoWhenAddedAsADictionary) {
    frames()->addBlankFrame("badPng.png", Size(40, 40));
    auto dict = engine::PlistReader::readFile(path("ui/preload.plist"));
    ASSERT_TRUE(dict);
    engine::Texture2D* atlas = engine::TextureCache::getInstance()->addImage(path("ui/atlas.png"));
    ASSERT_TRUE(frames()->addSpriteFramesWithDictionary(*dict, atlas));
    EXPECT_EQ(frames()->getSpriteFrameCount(), 3u);

    frames()->removeSpriteFramesFromFile(path("ui/preload.plist"));
    EXPECT_EQ(frames()->getSpriteFrameByName("star_04.png"), nullptr);
    EXPECT_EQ(frames()->getSpriteFrameByName("furniture/furniture_1_2_3.png"), nullptr);
    ASSERT_NE(frames()->getSpriteFrameByName("badPng.png"), nullptr);
    EXPECT_EQ(frames()->getSpriteFrameByName("badPng.png")->getOriginalSize(), Size(40, 40));
    EXPECT_EQ(frames()->getSpriteFrameByName("badPng.png")->getTexture(), nullptr);
}

TEST_F(SpriteFrameCacheTest, FramesOutliveTheCacheEntriesThatHeldThem) {
    ASSERT_TRUE(frames()->addSpriteFramesWithFile(path("ui/preload.plist")));
    engine::RefPtr<SpriteFrame> star(frames()->getSpriteFrameByName("star_04.png"));
    frames()->removeSpriteFrames();
    engine::TextureCache::getInstance()->removeAllTextures();
    ASSERT_NE(star->getTexture(), nullptr); // the frame keeps its texture alive
    EXPECT_EQ(star->getTexture()->getPixel(0, 0), 0xff0000ffu);
}

} // namespace
