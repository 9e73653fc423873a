// Clothes sprite-sheet counts: one load per clothing and gender while counted, unloads on the last release,
// on removeAllClothes and on clearData (with an empty cache budget), sheet paths per gender, missing sheets;
// the cache of unworn sheets within its budget, least recently worn first; the preload of a location's sheets.

#include "src/figure/ClothesDataFileManager.h"

#include <string>

#include "engine/base/Log.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/gfx/Texture2D.h"
#include "engine/gfx/TextureCache.h"
#include "engine/testing/ArmatureFixture.h"
#include "tests/src/figure/ClothesFixture.h"

namespace {

constexpr auto Man = UserSkeletonModel::Man;
constexpr auto Lady = UserSkeletonModel::Lady;

class ClothesDataFileManagerTest : public clothestest::ClothesTest {
protected:
    void SetUp() override {
        ClothesTest::SetUp();
        usePackagedCatalog();
        files = ClothesDataFileManager::getInstance();
        files->setSheetBudgetBytes(budget());
    }
    // No cache: the last release unloads the sheet.
    virtual size_t budget() const { return 0; }
    static bool hasFrame(const std::string& name) {
        return engine::SpriteFrameCache::getInstance()->hasSpriteFrame(name);
    }
    static bool textureCached(const std::string& name) {
        return engine::TextureCache::getInstance()->getTextureForKey(name) != nullptr;
    }
    static const engine::Texture2D* texture(const std::string& name) {
        return engine::TextureCache::getInstance()->getTextureForKey(name);
    }
    static size_t bytesOf(const std::string& name) {
        const engine::Texture2D* t = texture(name);
        return t ? size_t(t->getPixelsWide()) * size_t(t->getPixelsHigh()) * 4 : 0;
    }
    ClothesDataFileManager* files = nullptr;
};

class ClothesSheetCacheTest : public ClothesDataFileManagerTest {
protected:
    size_t budget() const override { return ClothesDataFileManager::kDefaultSheetBudgetBytes; }
    bool loadedNow() { return log().contains("not preloaded; loading it now", "clothes"); }
};

TEST_F(ClothesDataFileManagerTest, SheetPathsFollowTheGender) {
    EXPECT_EQ(files->getClothesStrById(1001, Lady), "decoration/g_hair_1001");
    EXPECT_EQ(files->getClothesStrById(101, Man), "b_decoration/b_hair_101");
    EXPECT_EQ(files->getClothesStrById(9001, Man), "b_decoration/g_hair_1001"); // non-player clothing, man's folder
    EXPECT_EQ(files->getClothesStrById(12345, Lady), "decoration/");
}

// Two wearers: one load, count 2; the first release keeps the sheet, the second unloads frames and texture.
TEST_F(ClothesDataFileManagerTest, TwoWearersShareOneLoad) {
    files->addClothesFileByID(1001, Lady);
    EXPECT_TRUE(hasFrame("g_hair_1001.png"));
    engine::SpriteFrameCache::getInstance()->removeSpriteFrameByName("g_hair_1001.png");
    files->addClothesFileByID(1001, Lady);
    EXPECT_FALSE(hasFrame("g_hair_1001.png")) << "the second reference loads nothing";
    EXPECT_EQ(files->fileAddNum(1001, Lady), 2);
    EXPECT_EQ(files->getClothesCount(), 1u);

    files->addClothesFileByID(2001, Lady);
    files->removeClothesFileByID(1001, Lady);
    EXPECT_EQ(files->fileAddNum(1001, Lady), 1);
    EXPECT_TRUE(textureCached("decoration/g_hair_1001.png"));
    files->removeClothesFileByID(1001, Lady);
    EXPECT_EQ(files->fileAddNum(1001, Lady), 0);
    EXPECT_FALSE(textureCached("decoration/g_hair_1001.png"));
    EXPECT_TRUE(hasFrame("g_top_2001_a.png")) << "other sheets stay";
}

TEST_F(ClothesDataFileManagerTest, LoadUnloadLoad) {
    files->addClothesFileByID(2001, Lady);
    files->removeClothesFileByID(2001, Lady);
    EXPECT_FALSE(hasFrame("g_top_2001_a.png"));
    files->addClothesFileByID(2001, Lady);
    EXPECT_TRUE(hasFrame("g_top_2001_a.png"));
    EXPECT_TRUE(hasFrame("g_top_2001_b.png"));
    EXPECT_EQ(files->fileAddNum(2001, Lady), 1);
}

// A man's and a lady's clothing of the same id are different sheets: both load, both unload.
TEST_F(ClothesDataFileManagerTest, TheSameIdAcrossGendersLoadsBothSheets) {
    usePackagedCatalog("insert into tb_man_clothing values(7, 1, 1, '1', 'm7', 'i', 'same_m', '', 1, 0, 0, 0, 1, 0);"
                       "insert into tb_lady_clothing values(7, 1, 1, '1', 'l7', 'i', 'same_l', '', 1, 0, 0, 0, 1, 0);");
    ASSERT_TRUE(engine::testing::writeFrameSheet(resPath() + "b_decoration/same_m.plist", {{"m7.png"}}));
    ASSERT_TRUE(engine::testing::writeFrameSheet(resPath() + "decoration/same_l.plist", {{"l7.png"}}));

    files->addClothesFileByID(7, Man);
    files->addClothesFileByID(7, Lady);
    EXPECT_TRUE(hasFrame("m7.png"));
    EXPECT_TRUE(hasFrame("l7.png"));
    EXPECT_EQ(files->fileAddNum(7, Man), 1);
    EXPECT_EQ(files->fileAddNum(7, Lady), 1);

    files->removeClothesFileByID(7, Man);
    EXPECT_FALSE(hasFrame("m7.png"));
    EXPECT_TRUE(hasFrame("l7.png"));
    files->removeClothesFileByID(7, Man); // nothing counted any more
    EXPECT_TRUE(hasFrame("l7.png"));
}

// removeAllClothes unloads every counted sheet; a release afterwards does nothing.
TEST_F(ClothesDataFileManagerTest, RemoveAllUnloadsAndLaterReleasesDoNothing) {
    files->addClothesFileByID(1001, Lady);
    files->addClothesFileByID(1001, Lady);
    files->addClothesFileByID(101, Man);
    files->removeAllClothes();
    EXPECT_EQ(files->getClothesCount(), 0u);
    EXPECT_FALSE(hasFrame("g_hair_1001.png"));
    EXPECT_FALSE(hasFrame("b_hair_101.png"));
    EXPECT_FALSE(textureCached("b_decoration/b_hair_101.png"));

    // Another owner loads the same sheet; a stale release must not take it away.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("decoration/g_hair_1001.plist");
    files->removeClothesFileByID(1001, Lady);
    EXPECT_TRUE(hasFrame("g_hair_1001.png"));
    EXPECT_EQ(files->fileAddNum(1001, Lady), 0);
}

// The reset before a re-login unloads the sheets it forgets; removeAllClothes afterwards unloads nothing.
TEST_F(ClothesDataFileManagerTest, ClearDataUnloadsTheSheetsItForgets) {
    files->addClothesFileByID(2001, Lady);
    files->clearData();
    EXPECT_EQ(files->fileAddNum(2001, Lady), 0);
    EXPECT_FALSE(hasFrame("g_top_2001_a.png"));
    EXPECT_FALSE(textureCached("decoration/g_top_2001.png"));

    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("decoration/g_top_2001.plist");
    files->removeAllClothes();
    EXPECT_TRUE(hasFrame("g_top_2001_a.png"));
}

// The non-player hair 9001 is drawn from the lady's hair sheet of 1001: releasing one keeps the sheet
// for the other, the last release unloads it.
TEST_F(ClothesDataFileManagerTest, ASheetSharedByTwoIdsStaysWhileOneIsCounted) {
    ASSERT_EQ(files->getClothesStrById(9001, Lady), files->getClothesStrById(1001, Lady));
    files->addClothesFileByID(1001, Lady);
    files->addClothesFileByID(9001, Lady);
    files->removeClothesFileByID(1001, Lady);
    EXPECT_EQ(files->fileAddNum(1001, Lady), 0);
    EXPECT_TRUE(hasFrame("g_hair_1001.png"));
    EXPECT_TRUE(textureCached("decoration/g_hair_1001.png"));
    files->addClothesFileByID(9001, Lady); // a second wearer finds the frames
    EXPECT_TRUE(hasFrame("g_hair_1001.png"));
    files->changeReplyNum(9001, -2, Lady);
    EXPECT_FALSE(hasFrame("g_hair_1001.png"));
    EXPECT_FALSE(textureCached("decoration/g_hair_1001.png"));
}

// A missing sheet is reported through the non-fatal assertion and still counted.
TEST_F(ClothesDataFileManagerTest, MissingSheetIsCountedAllTheSame) {
    files->addClothesFileByID(555, Lady);
    EXPECT_EQ(softAssertCount(), 1);
    EXPECT_TRUE(log().contains("clothes res not fount =====decoration/.plist"));
    EXPECT_EQ(files->fileAddNum(555, Lady), 1);
    files->removeClothesFileByID(555, Lady);
    EXPECT_EQ(files->fileAddNum(555, Lady), 0);
    EXPECT_EQ(softAssertCount(), 1);
}

TEST_F(ClothesDataFileManagerTest, CountChangesAndIdStrings) {
    files->addClothesFileWithIDString(",101,,201,101", Man);
    EXPECT_EQ(files->fileAddNum(101, Man), 2);
    EXPECT_EQ(files->fileAddNum(201, Man), 1);

    files->changeReplyNum(101, 3, Man);
    EXPECT_EQ(files->fileAddNum(101, Man), 5);
    files->changeReplyNum(201, -1, Man);
    EXPECT_EQ(files->fileAddNum(201, Man), 0);
    EXPECT_FALSE(hasFrame("b_top_201_a.png"));
    files->changeReplyNum(301, 2, Man); // not counted: ignored
    EXPECT_EQ(files->fileAddNum(301, Man), 0);

    // Releasing by string releases nothing.
    files->removeClothesFileWithIDString("101,");
    EXPECT_EQ(files->fileAddNum(101, Man), 5);

    // A piece without digits is the id 0.
    files->addClothesFileWithIDString("x,", Lady);
    EXPECT_EQ(files->fileAddNum(0, Lady), 1);
}

// An unworn sheet stays decoded: wearing it again reuses its texture and reads nothing; removeAllClothes
// keeps it, the reset before a re-login unloads it.
TEST_F(ClothesSheetCacheTest, UnwornSheetsStayUntilTheReset) {
    files->addClothesFileByID(1001, Lady);
    const engine::Texture2D* decoded = texture("decoration/g_hair_1001.png");
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(files->getCachedSheetBytes(), bytesOf("decoration/g_hair_1001.png"));
    files->removeClothesFileByID(1001, Lady);
    EXPECT_TRUE(hasFrame("g_hair_1001.png"));
    EXPECT_TRUE(files->isSheetCached(1001, Lady));

    log().clear();
    engine::SpriteFrameCache::getInstance()->removeSpriteFrameByName("g_hair_1001.png"); // another sheet's frame
    files->addClothesFileByID(1001, Lady);
    EXPECT_FALSE(loadedNow());
    EXPECT_EQ(texture("decoration/g_hair_1001.png"), decoded);
    EXPECT_TRUE(hasFrame("g_hair_1001.png")) << "the frames go back in place";

    files->addClothesFileByID(2001, Lady);
    files->removeAllClothes();
    EXPECT_EQ(files->getClothesCount(), 0u);
    EXPECT_TRUE(files->isSheetCached(1001, Lady));
    EXPECT_TRUE(files->isSheetCached(2001, Lady));
    files->clearData();
    EXPECT_FALSE(hasFrame("g_hair_1001.png"));
    EXPECT_FALSE(textureCached("decoration/g_top_2001.png"));
    EXPECT_EQ(files->getCachedSheetBytes(), 0u);
}

// Past the budget the least recently worn unworn sheet goes first; a worn sheet never goes, whatever the budget.
TEST_F(ClothesSheetCacheTest, OverTheBudgetTheLeastRecentlyWornGoesFirst) {
    for (int id : {1001, 2001, 3001})
        files->addClothesFileByID(id, Lady);
    const size_t hair = bytesOf("decoration/g_hair_1001.png");
    const size_t top = bytesOf("decoration/g_top_2001.png");
    const size_t pants = bytesOf("decoration/g_pants_3001.png");
    ASSERT_GT(hair * top * pants, 0u);
    EXPECT_EQ(files->getCachedSheetBytes(), hair + top + pants);

    files->setSheetBudgetBytes(hair + top + pants - 1);
    EXPECT_TRUE(files->isSheetCached(2001, Lady)) << "worn sheets are kept over the budget";
    files->removeClothesFileByID(2001, Lady);
    files->removeClothesFileByID(1001, Lady);
    files->removeClothesFileByID(3001, Lady);
    EXPECT_FALSE(files->isSheetCached(2001, Lady));
    EXPECT_FALSE(textureCached("decoration/g_top_2001.png"));
    EXPECT_TRUE(files->isSheetCached(1001, Lady));
    EXPECT_TRUE(files->isSheetCached(3001, Lady));
    EXPECT_EQ(files->getCachedSheetBytes(), hair + pants);

    // Wearing the hair again makes it the most recent: the pants go next.
    files->addClothesFileByID(1001, Lady);
    files->removeClothesFileByID(1001, Lady);
    files->setSheetBudgetBytes(hair);
    EXPECT_TRUE(files->isSheetCached(1001, Lady));
    EXPECT_FALSE(files->isSheetCached(3001, Lady));

    files->addClothesFileByID(1001, Lady);
    files->setSheetBudgetBytes(0);
    EXPECT_TRUE(hasFrame("g_hair_1001.png"));
    EXPECT_EQ(files->getCachedSheetBytes(), hair);
}

// The location-change preload: the player's outfit and the sheets the location wore when last shown load off
// the engine thread; `done` waits for all of them; a clothing worn afterwards finds its sheet decoded.
TEST_F(ClothesSheetCacheTest, PreloadsTheOutfitAndWhatTheLocationShowedLastTime) {
    engine::ScopedLogLevel debugLines(engine::LogLevel::Debug); // a load not preloaded is a Debug line
    engine::TextureCache::getInstance()->setHoldAsyncCompletions(true);
    int done = 0;
    files->preloadLocation(7, "1001,,2001", Lady, [&done] { ++done; });
    EXPECT_TRUE(files->isSheetLoading(1001, Lady));
    EXPECT_TRUE(files->isSheetLoading(2001, Lady));
    EXPECT_FALSE(hasFrame("g_hair_1001.png"));
    drainQueue();
    EXPECT_EQ(done, 0) << "nothing has arrived yet";
    engine::TextureCache::getInstance()->setHoldAsyncCompletions(false);
    drainQueue();
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(files->isSheetCached(1001, Lady));
    EXPECT_TRUE(hasFrame("g_top_2001_a.png"));

    // Shown at location 7: a man's top; after a visit elsewhere and an empty cache, coming back preloads it.
    files->addClothesFileByID(1001, Lady);
    EXPECT_FALSE(loadedNow()) << "the preloaded sheet is not read again";
    files->addClothesFileByID(201, Man);
    EXPECT_TRUE(loadedNow());
    files->removeAllClothes();
    files->preloadLocation(8, "", Lady, [] {});
    files->setSheetBudgetBytes(0);
    files->setSheetBudgetBytes(ClothesDataFileManager::kDefaultSheetBudgetBytes);
    ASSERT_FALSE(files->isSheetCached(201, Man));
    int back = 0;
    files->preloadLocation(7, "", Lady, [&back] { ++back; });
    EXPECT_TRUE(files->isSheetLoading(201, Man));
    EXPECT_TRUE(files->isSheetLoading(1001, Lady));
    EXPECT_FALSE(files->isSheetLoading(2001, Lady)) << "not worn there";
    drainQueue();
    EXPECT_EQ(back, 1);

    // Everything cached: done runs inside the call.
    int atOnce = 0;
    files->preloadLocation(7, "1001,", Lady, [&atOnce] { ++atOnce; });
    EXPECT_EQ(atOnce, 1);
}

// A sheet nothing preloaded is loaded in the call, and the log says so at Debug; a missing sheet is no preload.
TEST_F(ClothesSheetCacheTest, ASheetNotPreloadedLoadsAtOnce) {
    engine::ScopedLogLevel debugLines(engine::LogLevel::Debug); // a load not preloaded is a Debug line
    files->addClothesFileByID(3001, Lady);
    EXPECT_TRUE(hasFrame("g_pants_3001_t.png"));
    EXPECT_TRUE(loadedNow());
    int done = 0;
    files->preloadLocation(3, "555,", Lady, [&done] { ++done; });
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(files->isSheetLoading(555, Lady));
}

} // namespace
