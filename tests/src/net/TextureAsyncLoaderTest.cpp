// Batched texture preloading on the real texture and sprite-frame caches: what counts as loaded and when, and
// the paced progress the listener sees.

#include "src/net/TextureAsyncLoader.h"

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "engine/data/SpriteSheet.h"
#include "engine/gfx/PngFixture.h"
#include "engine/gfx/SpriteFrame.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/gfx/Texture2D.h"
#include "engine/gfx/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/sched/Scheduler.h"
#include "engine/testing/EngineTest.h"

namespace {

constexpr _TextureLoaderType kStart = TextureLoaderType_Start;

class Reports : public TextureAsyncLoader::Listener {
public:
    virtual ~Reports() = default;
    void onProgress(float loaded, float total) override { seen.emplace_back(loaded, total); }
    std::vector<std::pair<float, float>> seen;
};

class TextureAsyncLoaderTest : public engine::testing::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        loader = TextureAsyncLoader::getInstance();
        loader->setListener(&reports);
    }
    void TearDown() override {
        loader->removeListener();
        EngineTest::TearDown();
    }

    // "<name>.png" under res/.
    void image(const std::string& name) {
        std::filesystem::create_directories(std::filesystem::path(resPath() + name).parent_path());
        ASSERT_TRUE(engine::PngFixture::writeSolid(resPath() + name + ".png", 4, 4, 0x336699ffu));
    }
    // "<name>.plist" under res/ with one frame `frame` over "<name>.png".
    void sheet(const std::string& name, const std::string& frame) {
        engine::SpriteSheet layout;
        layout.textureFileName = std::filesystem::path(name).filename().string() + ".png";
        layout.addFrame(frame, 0, 0, 2, 2);
        ASSERT_TRUE(layout.writeFile(resPath() + name + ".plist"));
    }
    bool scheduled() const { return engine::Director::getInstance()->getScheduler()->isUpdateScheduled(loader); }

    TextureAsyncLoader* loader = nullptr;
    Reports reports;
};

TEST_F(TextureAsyncLoaderTest, BatchKeepsOneEntryPerName) {
    loader->pushTexture(kStart, "ui/game_ui");
    loader->pushTexture(kStart, "clothes/clothes_ico");
    loader->pushTexture(kStart, "ui/game_ui");
    EXPECT_EQ(loader->getCount(kStart), 2);
    EXPECT_EQ(loader->getPath(kStart, 1), "clothes/clothes_ico");
    EXPECT_EQ(loader->getPath(kStart, 2), "");
    EXPECT_EQ(loader->getCount(TextureLoaderType_Second), 0);
}

TEST_F(TextureAsyncLoaderTest, EmptyBatchReportsNothing) {
    loader->startLoading(kStart);
    runFrames(30);
    EXPECT_TRUE(reports.seen.empty());
    EXPECT_FALSE(scheduled());
}

// Five cached images count at once; the shown value still climbs by dt per frame to exactly the total.
TEST_F(TextureAsyncLoaderTest, CachedBatchReportsPacedProgress) {
    for (int i = 0; i < 5; ++i) {
        const std::string name = "ui/image" + std::to_string(i);
        image(name);
        ASSERT_NE(engine::TextureCache::getInstance()->addImage(name + ".png"), nullptr);
        loader->pushTexture(kStart, name);
    }
    loader->startLoading(kStart);
    EXPECT_EQ(loader->getLoadedCount(), 5);
    advance(6.0);
    ASSERT_GE(reports.seen.size(), 290u);
    EXPECT_NEAR(reports.seen.front().first, 1.0f / 60, 1e-4);
    for (size_t i = 1; i < reports.seen.size(); ++i)
        ASSERT_GT(reports.seen[i].first, reports.seen[i - 1].first);
    EXPECT_EQ(reports.seen.back(), std::make_pair(5.0f, 5.0f));
    EXPECT_FALSE(loader->getIsLoading());
    EXPECT_FALSE(scheduled());
}

// Reports stop while the shown value has caught up with the loaded count, and resume with the next texture.
TEST_F(TextureAsyncLoaderTest, NoReportWhileCaughtUp) {
    image("ui/cached");
    image("ui/late");
    ASSERT_NE(engine::TextureCache::getInstance()->addImage("ui/cached.png"), nullptr);
    loader->pushTexture(kStart, "ui/cached");
    loader->pushTexture(kStart, "ui/late");
    engine::TextureCache::getInstance()->setHoldAsyncCompletions(true);
    loader->startLoading(kStart);
    advance(2.0);
    const size_t before = reports.seen.size();
    EXPECT_GE(reports.seen.back().first, 1.0f); // stopped one frame past the one loaded texture
    EXPECT_LT(reports.seen.back().first, 1.0f + 1.0f / 60);
    advance(1.0);
    EXPECT_EQ(reports.seen.size(), before);
    ASSERT_TRUE(engine::TextureCache::getInstance()->releaseAsyncLoad("ui/late.png"));
    advance(2.0);
    EXPECT_GT(reports.seen.size(), before);
    EXPECT_EQ(reports.seen.back(), std::make_pair(2.0f, 2.0f));
}

// An entry with a sheet counts only once its frames are in the sprite-frame cache.
TEST_F(TextureAsyncLoaderTest, SheetCountsAfterItsFramesAreAdded) {
    image("ui/game_ui");
    sheet("ui/game_ui", "btn_ok.png");
    loader->pushTexture(kStart, "ui/game_ui");
    loader->startLoading(kStart);
    tick(); // the image completes at this drain; the sheet is parsed on a worker after it
    EXPECT_NE(engine::TextureCache::getInstance()->getTextureForKey("ui/game_ui.png"), nullptr);
    EXPECT_EQ(loader->getLoadedCount(), 0);
    EXPECT_FALSE(engine::SpriteFrameCache::getInstance()->hasSpriteFrame("btn_ok.png"));
    ASSERT_TRUE(waitUntil([&] { return loader->getLoadedCount() == 1; }));
    engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("btn_ok.png");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->getTexture(), engine::TextureCache::getInstance()->getTextureForKey("ui/game_ui.png"));
    ASSERT_TRUE(joinWorkers());
}

// Entries that fail still count, so the batch reaches its total; a sheet without texture adds no frames.
TEST_F(TextureAsyncLoaderTest, FailedEntriesStillCount) {
    image("ui/present");
    sheet("ui/broken", "broken_frame.png");
    image("ui/broken");
    engine::TextureCache::getInstance()->failPath("ui/broken.png");
    loader->pushTexture(kStart, "ui/present");
    loader->pushTexture(kStart, "ui/missing"); // no image at all
    loader->pushTexture(kStart, "ui/broken");
    loader->startLoading(kStart);
    ASSERT_TRUE(waitUntil([&] { return !loader->getIsLoading(); }, std::chrono::milliseconds(10000)));
    EXPECT_EQ(loader->getLoadedCount(), 3);
    EXPECT_EQ(reports.seen.back(), std::make_pair(3.0f, 3.0f));
    EXPECT_FALSE(engine::SpriteFrameCache::getInstance()->hasSpriteFrame("broken_frame.png"));
    EXPECT_TRUE(log().contains("no texture for the sheet"));
    EXPECT_TRUE(log().contains("did not load"));
}

TEST_F(TextureAsyncLoaderTest, UnLoadingRemovesFramesAndTextures) {
    image("ui/game_ui");
    sheet("ui/game_ui", "btn_ok.png");
    image("ui/plain");
    loader->pushTexture(kStart, "ui/game_ui");
    loader->pushTexture(kStart, "ui/plain");
    loader->startLoading(kStart);
    ASSERT_TRUE(waitUntil([&] { return loader->getLoadedCount() == 2; }));
    ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->hasSpriteFrame("btn_ok.png"));
    loader->unLoading(kStart);
    EXPECT_FALSE(engine::SpriteFrameCache::getInstance()->hasSpriteFrame("btn_ok.png"));
    EXPECT_EQ(engine::TextureCache::getInstance()->getTextureForKey("ui/game_ui.png"), nullptr);
    EXPECT_EQ(engine::TextureCache::getInstance()->getTextureForKey("ui/plain.png"), nullptr);
    EXPECT_EQ(loader->getCount(kStart), 0);
}

} // namespace
