/*
 * Loads sprite sheets into the frame cache and checks which frames appear, over which texture, and
 * when. The sheet's picture goes through the texture cache under its path, and frames are then
 * found by name alone, so a later sheet can take a name over. Both caches are singletons that keep
 * what earlier steps loaded, which is why two of the loops empty both before each case.
 * Asynchronous loads use a loader thread and complete on a tick, and switches on the texture cache
 * can hold them midway.
 */
#include "engine/gfx/SpriteFrameCache.h"

#include <algorithm>
#include <fstream>
#include <functional>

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

// Gives each test a 16 x 8 atlas and a sheet with two frames on it, one whole and one trimmed.
// Nothing is loaded yet: the tests choose how the sheet enters the cache.
class SpriteFrameCacheTest : public gfxtest::GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        // The folder has to exist before the picture and the sheet are written into it.
        std::filesystem::create_directories(dir_ / "ui");
        ASSERT_TRUE(engine::PngFixture::writeSolid(path("ui/atlas.png"), 16, 8, 0xff0000ff));
        SpriteSheet sheet;
        sheet.textureFileName = "atlas.png"; // beside the sheet
        sheet.addFrame("star_04.png", 0, 0, 8, 8);
        sheet.addFrame("furniture/furniture_1_2_3.png", 8, 0, 6, 4);
        // The last frame is made a trimmed one: a 6 x 4 piece cut from a 10 x 6 original, its
        // centre shifted right by 1.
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
    // The sheet names just "atlas.png", which is resolved against the sheet's own folder. The
    // frame shares the cached texture instead of owning a second copy.
    EXPECT_EQ(star->getTexture(), engine::TextureCache::getInstance()->getTextureForKey(path("ui/atlas.png")));
    EXPECT_EQ(star->getRect(), Rect(0, 0, 8, 8));

    SpriteFrame* chair = frames()->getSpriteFrameByName("furniture/furniture_1_2_3.png");
    ASSERT_NE(chair, nullptr);
    EXPECT_EQ(chair->getRect(), Rect(8, 0, 6, 4));
    EXPECT_EQ(chair->getOriginalSize(), Size(10, 6));
    // The piece is centred in the original and then shifted: x = (10 - 6) / 2 + 1 = 3 and y = (6 -
    // 4) / 2 = 1.
    EXPECT_EQ(chair->getTrimmedRectInOriginal(), Rect(3, 1, 6, 4));
}

TEST_F(SpriteFrameCacheTest, AbsentNamesGiveNullAndAreRecorded) {
    // A miss is an ordinary answer here: the name goes into the list of misses, and no error is
    // logged.
    EXPECT_EQ(frames()->getSpriteFrameByName("rank_7.png"), nullptr);
    EXPECT_EQ(frames()->getFrameMisses(), (std::vector<std::string>{"rank_7.png"}));
    EXPECT_TRUE(errors_.empty());
}

TEST_F(SpriteFrameCacheTest, FailedSheetsAddNothing) {
    // Each case fails at a later stage than the one before: opening, parsing, finding frames,
    // finding the picture. The last sheet has a valid frame but names no texture, and no picture
    // lies beside it.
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
            // The stream is local to this block, so it is flushed and closed before the sheet is
            // read below.
            std::ofstream out(c.sheet);
            out << c.contents;
        }
        // Errors are counted per case; leftovers from the case before would let a silent failure
        // pass.
        errors_.clear();
        EXPECT_FALSE(frames()->addSpriteFramesWithFile(c.sheet)) << c.what;
        EXPECT_GE(errors_.size(), 1u) << c.what;
        EXPECT_EQ(frames()->getSpriteFrameCount(), 0u) << c.what;
    }
}

// A frame of broken numbers or a data element never becomes a sprite frame; the sheet's others do.
TEST_F(SpriteFrameCacheTest, ABadFrameIsLeftOutAndTheRestAdded) {
    // Valid geometry shared by two frames, so blob.png differs from good.png only by its data
    // element and is rejected for that alone.
    const std::string xywh = "<key>x</key><integer>0</integer><key>y</key><integer>0</integer>"
                             "<key>w</key><integer>4</integer><key>h</key><integer>4</integer>";
    {
        std::ofstream out(path("ui/mixed.plist"));
        out << "<plist><dict><key>frames</key><dict>"
               "<key>good.png</key><dict>"
            << xywh
            << "</dict><key>nan.png</key><dict><key>x</key><integer>0</integer><key>y</key><integer>0</integer>"
               "<key>w</key><real>nan</real><key>h</key><integer>4</integer></dict>"
               "<key>blob.png</key><dict>"
            << xywh
            << "<key>hash</key><data>AAEC</data></dict>"
               "</dict><key>metadata</key><dict><key>textureFileName</key><string>atlas.png</string></dict>"
               "</dict></plist>";
    }
    // Every way in lays the sheet out once: each bad frame is logged once.
    engine::TextureCache* textures = engine::TextureCache::getInstance();
    // One entry for each way of adding the sheet, reduced to a function that returns whether the
    // frames were added. The loop below can then hold them all to the same result.
    struct Way {
        const char* what;
        std::function<bool()> add;
    } const ways[] = {
        {"file", [&] { return frames()->addSpriteFramesWithFile(path("ui/mixed.plist")); }},
        {"file and texture file",
         [&] { return frames()->addSpriteFramesWithFile(path("ui/mixed.plist"), path("ui/atlas.png")); }},
        {"file and texture",
         [&] {
             return frames()->addSpriteFramesWithFile(path("ui/mixed.plist"), textures->addImage(path("ui/atlas.png")));
         }},
        {"dictionary",
         [&] {
             auto dict = engine::PlistReader::readFile(path("ui/mixed.plist"));
             // A file that does not read counts as not added. No texture is passed, and the good
             // frame must be added all the same.
             return dict && frames()->addSpriteFramesWithDictionary(*dict, nullptr);
         }},
        {"asynchronously",
         [&] {
             std::vector<bool> heard;
             frames()->addSpriteFramesWithFileAsync(path("ui/mixed.plist"),
                                                    [&](bool added) { heard.push_back(added); });
             // The callback writes to the local list by reference, so the tick that runs it has to
             // come before this function returns. Comparing with a single true also rules out a
             // second call.
             tick();
             return heard == std::vector<bool>{true};
         }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        // Both caches are emptied so that each way lays the sheet out afresh. A sheet still known
        // with its texture cached would be put back without being read, and its bad frames would
        // not be logged again.
        frames()->removeSpriteFrames();
        textures->removeAllTextures();
        errors_.clear();
        ASSERT_TRUE(way.add());
        EXPECT_NE(frames()->getSpriteFrameByName("good.png"), nullptr);
        EXPECT_EQ(frames()->getSpriteFrameByName("nan.png"), nullptr);
        EXPECT_EQ(frames()->getSpriteFrameByName("blob.png"), nullptr);
        EXPECT_EQ(frames()->getSpriteFrameCount(), 1u);
        // The names are searched for with their quotes, as the log messages write them. A count of
        // 2 would mean the sheet was laid out twice.
        for (const char* bad : {"\"nan.png\"", "\"blob.png\""})
            EXPECT_EQ(std::count_if(errors_.begin(), errors_.end(),
                                    [&](const std::string& e) { return e.find(bad) != std::string::npos; }),
                      1)
                << bad;
    }
}

TEST_F(SpriteFrameCacheTest, RemovingASheetDropsOnlyItsFramesAlsoWhenAddedAsADictionary) {
    // This frame belongs to no sheet, so it has to survive the removal. With the sheet's two
    // frames it makes the count of 3.
    frames()->addBlankFrame("badPng.png", Size(40, 40));
    auto dict = engine::PlistReader::readFile(path("ui/preload.plist"));
    ASSERT_TRUE(dict);
    engine::Texture2D* atlas = engine::TextureCache::getInstance()->addImage(path("ui/atlas.png"));
    // The cache gets only the dictionary and the texture, not the path. The removal below names
    // the file and must still find these frames.
    ASSERT_TRUE(frames()->addSpriteFramesWithDictionary(*dict, atlas));
    EXPECT_EQ(frames()->getSpriteFrameCount(), 3u);

    frames()->removeSpriteFramesFromFile(path("ui/preload.plist"));
    EXPECT_EQ(frames()->getSpriteFrameByName("star_04.png"), nullptr);
    EXPECT_EQ(frames()->getSpriteFrameByName("furniture/furniture_1_2_3.png"), nullptr);
    ASSERT_NE(frames()->getSpriteFrameByName("badPng.png"), nullptr);
    EXPECT_EQ(frames()->getSpriteFrameByName("badPng.png")->getOriginalSize(), Size(40, 40));
    // A blank frame has a size but no texture, so code that draws frames must allow for null here.
    EXPECT_EQ(frames()->getSpriteFrameByName("badPng.png")->getTexture(), nullptr);
}

TEST_F(SpriteFrameCacheTest, FramesOutliveTheCacheEntriesThatHeldThem) {
    ASSERT_TRUE(frames()->addSpriteFramesWithFile(path("ui/preload.plist")));
    // This reference keeps the frame alive once the cache lets go of it.
    engine::RefPtr<SpriteFrame> star(frames()->getSpriteFrameByName("star_04.png"));
    frames()->removeSpriteFrames();
    // With the texture cache emptied as well, the frame's own reference is what keeps the texture
    // usable.
    engine::TextureCache::getInstance()->removeAllTextures();
    ASSERT_NE(star->getTexture(), nullptr); // the frame keeps its texture alive
    EXPECT_EQ(star->getTexture()->getPixel(0, 0), 0xff0000ffu);
}

} // namespace

namespace {

// A sheet added again is not read again while it was not removed and its texture is cached: its frames go
// back under their names, also over a later sheet's frame of the same name. Once removed, the file is read.
TEST_F(SpriteFrameCacheTest, ASheetAddedAgainPutsItsFramesBackWithoutReadingTheFile) {
    const std::string plist = path("ui/preload.plist");
    ASSERT_TRUE(frames()->addSpriteFramesWithFile(plist));
    // Kept to compare identity: getting this same object back later proves that the frame was not
    // built again from the file.
    SpriteFrame* first = frames()->getSpriteFrameByName("star_04.png");
    // The file changes on disk, and another sheet takes the name over.
    SpriteSheet changed;
    changed.textureFileName = "atlas.png";
    // The new rectangle differs from the old (0, 0, 8, 8), so a frame's rectangle tells which
    // contents of the file it came from.
    changed.addFrame("star_04.png", 4, 4, 2, 2);
    ASSERT_TRUE(changed.writeFile(plist));
    ASSERT_TRUE(changed.writeFile(path("ui/other.plist")));
    // The second sheet has the same frame name under another path, and the later one wins the
    // name.
    ASSERT_TRUE(frames()->addSpriteFramesWithFile(path("ui/other.plist")));
    EXPECT_NE(frames()->getSpriteFrameByName("star_04.png"), first);

    ASSERT_TRUE(frames()->addSpriteFramesWithFile(plist));
    EXPECT_EQ(frames()->getSpriteFrameByName("star_04.png"), first) << "put back, not read";
    EXPECT_NE(frames()->getSpriteFrameByName("furniture/furniture_1_2_3.png"), nullptr);

    // Removing the sheet also makes the cache forget that it was loaded, so the next add reads the
    // changed file.
    frames()->removeSpriteFramesFromFile(plist);
    ASSERT_TRUE(frames()->addSpriteFramesWithFile(plist));
    EXPECT_EQ(frames()->getSpriteFrameByName("star_04.png")->getRect(), Rect(4, 4, 2, 2)) << "read anew";

    // A texture gone from the cache is loaded again with the file.
    engine::TextureCache::getInstance()->removeTextureForKey(path("ui/atlas.png"));
    ASSERT_TRUE(frames()->addSpriteFramesWithFile(plist));
    EXPECT_NE(engine::TextureCache::getInstance()->getTextureForKey(path("ui/atlas.png")), nullptr);
}

// A sheet beside its picture of the same name, as the game's sheets are.
void writeIconSheet(const std::string& plist, const std::string& png) {
    // A failed ASSERT leaves only this helper, not the calling test, which would go on and fail at
    // its own checks.
    ASSERT_TRUE(engine::PngFixture::writeSolid(png, 8, 8, 0x00ff00ff));
    SpriteSheet sheet;
    // The name is fixed, so the png argument has to be a file called icons.png in the sheet's
    // folder.
    sheet.textureFileName = "icons.png";
    sheet.addFrame("star_04.png", 0, 0, 8, 8);
    ASSERT_TRUE(sheet.writeFile(plist));
}

// The asynchronous form: nothing is added inside the call; the sheet is read and its picture decoded on the
// loader thread, and the frames are in place when the completion runs, at the next drain.
TEST_F(SpriteFrameCacheTest, AsyncSheetAddsItsFramesAtTheNextDrain) {
    engine::TextureCache* textures = engine::TextureCache::getInstance();
    writeIconSheet(path("ui/icons.plist"), path("ui/icons.png"));
    struct Case {
        const char* what;
        std::string plist;
        bool added;
        std::string picture; // the texture of its frames
    };
    std::filesystem::create_directories(dir_ / "bare");
    SpriteSheet bare;
    bare.addFrame("bare_1.png", 0, 0, 2, 2);
    ASSERT_TRUE(bare.writeFile(path("bare/nopicture.plist"))); // names no texture, and bare/nopicture.png is missing
    // The text breaks off inside a key, so it cannot be parsed. The temporary stream closes the
    // file at the end of the statement.
    std::ofstream(path("bare/broken.plist")) << "<plist><dict><key>frames";
    const std::vector<Case> cases = {
        {"a sheet and its picture", path("ui/icons.plist"), true, path("ui/icons.png")},
        {"a sheet naming another picture: loaded at completion", path("ui/preload.plist"), true, path("ui/atlas.png")},
        {"a missing sheet", path("ui/none.plist"), false, ""},
        {"a sheet without its picture", path("bare/nopicture.plist"), false, ""},
        {"a sheet that does not read", path("bare/broken.plist"), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this a sheet or picture left from the case before could complete inside the
        // call, and the checks right after it would fail.
        frames()->removeSpriteFrames();
        textures->removeAllTextures();
        std::vector<bool> heard;
        frames()->addSpriteFramesWithFileAsync(c.plist, [&](bool added) { heard.push_back(added); });
        EXPECT_TRUE(heard.empty());
        EXPECT_EQ(frames()->getSpriteFrameCount(), 0u);
        tick();
        // Comparing the whole list checks two things: the value passed, and that the completion
        // ran exactly once. Failures are reported the same way, with false.
        EXPECT_EQ(heard, std::vector<bool>{c.added});
        EXPECT_EQ(frames()->isSpriteFramesWithFileLoaded(c.plist), c.added);
        if (c.added) {
            // Both sheets that load contain this name, so one lookup serves them, and the texture
            // tells which picture lies behind it.
            SpriteFrame* star = frames()->getSpriteFrameByName("star_04.png");
            ASSERT_NE(star, nullptr);
            EXPECT_EQ(star->getTexture(), textures->getTextureForKey(c.picture));
            // Loaded now: a second load completes inside the call.
            heard.clear();
            // The completion can thus run before the call returns or on a later tick, so a caller
            // must have everything the callback uses ready beforehand.
            frames()->addSpriteFramesWithFileAsync(c.plist, [&](bool added) { heard.push_back(added); });
            EXPECT_EQ(heard, std::vector<bool>{true});
        }
    }
}

// While the texture cache holds completions, the sheet's load waits with the picture's: the engine thread
// adds nothing until it is released.
TEST_F(SpriteFrameCacheTest, AsyncSheetWaitsForItsPicture) {
    engine::TextureCache* textures = engine::TextureCache::getInstance();
    writeIconSheet(path("ui/icons.plist"), path("ui/icons.png"));
    // This holds the texture cache's completions, not the decoding, so the load stops at its last
    // step.
    textures->setHoldAsyncCompletions(true);
    bool heard = false;
    frames()->addSpriteFramesWithFileAsync(path("ui/icons.plist"), [&](bool added) { heard = added; });
    tick();
    EXPECT_FALSE(heard);
    // The pending load is listed under the picture's path, not the sheet's, and that path is also
    // the key for releasing it.
    EXPECT_EQ(textures->pendingAsyncLoads(), std::vector<std::string>{path("ui/icons.png")});
    ASSERT_TRUE(textures->releaseAsyncLoad(path("ui/icons.png")));
    // Releasing the load does not itself run the completion in this test's flow; the tick after it
    // is where the frames must have arrived.
    tick();
    EXPECT_TRUE(heard);
    EXPECT_NE(frames()->getSpriteFrameByName("star_04.png"), nullptr);
}

// While the loader thread is held (a slow decode), frames go on without the sheet; it is added, and its
// completion heard once, in the frame after the loader is done.
TEST_F(SpriteFrameCacheTest, AsyncSheetArrivesInALaterFrameWhenItsDecodeIsSlow) {
    engine::TextureCache* textures = engine::TextureCache::getInstance();
    writeIconSheet(path("ui/icons.plist"), path("ui/icons.png"));
    // Unlike holding completions, this stops the loader before the picture is decoded, so there is
    // no result for a tick to deliver.
    textures->setHoldDecodes(true);
    std::vector<bool> heard;
    frames()->addSpriteFramesWithFileAsync(path("ui/icons.plist"), [&](bool added) { heard.push_back(added); });
    for (int i = 0; i < 3; ++i)
        tick();
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(frames()->getSpriteFrameByName("star_04.png"), nullptr);
    textures->setHoldDecodes(false);
    // The second tick leaves room for a completion that arrives a frame later, and the single
    // entry in the list shows that the extra tick did not repeat it.
    tick();
    tick();
    EXPECT_EQ(heard, std::vector<bool>{true});
    EXPECT_NE(frames()->getSpriteFrameByName("star_04.png"), nullptr);
}

} // namespace
