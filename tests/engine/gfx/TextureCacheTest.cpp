#include "engine/gfx/TextureCache.h"

#include <chrono>
#include <fstream>

#include "engine/data/PlistValue.h"
#include "engine/gfx/PngFixture.h"
#include "engine/gfx/Texture2D.h"
#include "tests/engine/gfx/GfxTestSupport.h"

namespace {

using engine::Texture2D;
using engine::TextureCache;

class TextureCacheTest : public gfxtest::GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        for (const char* name : {"a.png", "b.png", "c.png"})
            ASSERT_TRUE(engine::PngFixture::writeSolid(path(name), 2, 3, 0x102030ff));
    }
    TextureCache* cache() { return TextureCache::getInstance(); }

    // Records each completion as "name:ok" or "name:null".
    TextureCache::Completion record(const std::string& name) {
        return [this, name](Texture2D* t) { done_.push_back(name + (t ? ":ok" : ":null")); };
    }
    std::vector<std::string> done_;
};

TEST_F(TextureCacheTest, SyncLoadCachesByFullPathAndMissingGivesNull) {
    Texture2D* a = cache()->addImage(path("a.png"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getPixelsWide(), 2);
    EXPECT_EQ(a->getPixelsHigh(), 3);
    EXPECT_EQ(a->getPixel(1, 2), 0x102030ffu);
    EXPECT_EQ(a->getKey(), path("a.png"));
    EXPECT_EQ(cache()->addImage(path("a.png")), a);
    EXPECT_EQ(cache()->getTextureForKey(path("a.png")), a);

    EXPECT_EQ(cache()->addImage(path("missing.png")), nullptr);
    EXPECT_EQ(errors_.size(), 1u);

    cache()->removeTextureForKey(path("a.png"));
    EXPECT_EQ(cache()->getTextureForKey(path("a.png")), nullptr);
    EXPECT_EQ(cache()->getTextureCount(), 0u);
}

TEST_F(TextureCacheTest, AsyncLoadOfACachedImageCompletesInsideTheCall) {
    ASSERT_NE(cache()->addImage(path("a.png")), nullptr);
    std::string handedBack;
    cache()->addImageAsync(
        path("a.png"), [&](Texture2D* t, const std::string& text) { handedBack = t ? text : "null"; },
        "ui/sheet.plist");
    EXPECT_EQ(handedBack, "ui/sheet.plist");
    EXPECT_EQ(engine::EngineQueue::pending(), 0u);
}

TEST_F(TextureCacheTest, AsyncLoadsCompleteAtTheNextDrainInRequestOrder) {
    cache()->addImageAsync(path("b.png"), record("b"));
    cache()->addImageAsync(path("missing.png"), record("missing"));
    cache()->addImageAsync(path("a.png"), record("a"));
    cache()->addImageAsync(path("b.png"), record("b again"));
    EXPECT_TRUE(done_.empty()); // never inside the call
    tick();
    EXPECT_EQ(done_, (std::vector<std::string>{"b:ok", "missing:null", "a:ok", "b again:ok"}));
    EXPECT_NE(cache()->getTextureForKey(path("b.png")), nullptr);
    EXPECT_EQ(cache()->getTextureCount(), 2u);
    EXPECT_TRUE(cache()->pendingAsyncLoads().empty());
}

TEST_F(TextureCacheTest, HeldCompletionsAreReleasedInTheChosenOrder) {
    cache()->setHoldAsyncCompletions(true);
    cache()->addImageAsync(path("a.png"), record("a"));
    cache()->addImageAsync(path("b.png"), record("b"));
    cache()->addImageAsync(path("c.png"), record("c"));
    tick();
    tick();
    EXPECT_TRUE(done_.empty());
    EXPECT_EQ(cache()->pendingAsyncLoads(), (std::vector<std::string>{path("a.png"), path("b.png"), path("c.png")}));

    EXPECT_TRUE(cache()->releaseAsyncLoad(path("c.png")));
    EXPECT_TRUE(cache()->releaseAsyncLoad(path("a.png")));
    EXPECT_FALSE(cache()->releaseAsyncLoad(path("nothing.png")));
    EXPECT_TRUE(done_.empty()); // completions still come from a drain
    tick();
    EXPECT_EQ(done_, (std::vector<std::string>{"c:ok", "a:ok"}));

    cache()->setHoldAsyncCompletions(false);
    tick();
    EXPECT_EQ(done_, (std::vector<std::string>{"c:ok", "a:ok", "b:ok"}));
}

TEST_F(TextureCacheTest, ReleasingBeforeTheFirstDrainStillCompletesOnce) {
    cache()->setHoldAsyncCompletions(true);
    cache()->addImageAsync(path("a.png"), record("a"));
    EXPECT_TRUE(cache()->releaseAsyncLoad(path("a.png")));
    tick();
    tick();
    EXPECT_EQ(done_, (std::vector<std::string>{"a:ok"}));
}

TEST_F(TextureCacheTest, AFailedPathCompletesWithNullAndSyncLoadsFailToo) {
    cache()->failPath(path("b.png"));
    cache()->addImageAsync(path("a.png"), record("a"));
    cache()->addImageAsync(path("b.png"), record("b"));
    tick();
    EXPECT_EQ(done_, (std::vector<std::string>{"a:ok", "b:null"}));
    EXPECT_EQ(cache()->addImage(path("b.png")), nullptr);

    cache()->clearFailedPaths();
    EXPECT_NE(cache()->addImage(path("b.png")), nullptr);
}

TEST_F(TextureCacheTest, UndecodableFileCompletesWithNull) {
    {
        std::ofstream out(path("text.png"));
        out << "not a picture";
    }
    cache()->addImageAsync(path("text.png"), record("text"));
    tick();
    EXPECT_EQ(done_, (std::vector<std::string>{"text:null"}));
    EXPECT_EQ(errors_.size(), 1u);
}

TEST_F(TextureCacheTest, DroppingTheCacheWithLoadsInFlightCallsNothingAndJoinsTheLoader) {
    cache()->addImageAsync(path("a.png"), record("a"));
    cache()->addImageAsync(path("b.png"), record("b"));
    engine::ResetRegistry::resetAll(); // joins the loader thread
    tick();
    EXPECT_TRUE(done_.empty());
}

TEST_F(TextureCacheTest, ACompletionMayStartAnotherLoadAndRemoveItsTexture) {
    cache()->addImageAsync(path("a.png"), [&](Texture2D* t) {
        ASSERT_NE(t, nullptr);
        cache()->removeTextureForKey(path("a.png"));
        EXPECT_EQ(t->getPixelsWide(), 2); // still alive for the rest of the call
        cache()->addImageAsync(path("b.png"), record("b"));
    });
    tick();
    EXPECT_TRUE(done_.empty());
    tick();
    EXPECT_EQ(done_, (std::vector<std::string>{"b:ok"}));
}

// Two loads share one decode: when the first one's completion drops the texture, the second still gets the
// pixels (the decode is handed over only to its last request).
TEST_F(TextureCacheTest, ASharedDecodeKeepsItsPixelsForTheLaterLoad) {
    std::vector<int> widths;
    cache()->addImageAsync(path("a.png"), [&](Texture2D* t) {
        ASSERT_NE(t, nullptr);
        widths.push_back(t->getPixelsWide());
        cache()->removeTextureForKey(path("a.png"));
    });
    cache()->addImageAsync(path("a.png"), [&](Texture2D* t) {
        ASSERT_NE(t, nullptr);
        widths.push_back(t->getPixelsWide());
        EXPECT_EQ(t->getPixel(1, 2), 0x102030ffu);
    });
    tick();
    EXPECT_EQ(widths, (std::vector<int>{2, 2}));
}

// The engine thread never waits for a decode: while the loader is held, frames go on and nothing completes;
// once it runs, the loads complete in a later frame, each once, in request order (a missing file asked behind a
// running decode waits its turn).
TEST_F(TextureCacheTest, FramesGoOnWhileADecodeRunsAndItsLoadsCompleteLaterInOrder) {
    cache()->setHoldDecodes(true);
    cache()->addImageAsync(path("a.png"), record("a"));
    cache()->addImageAsync(path("missing.png"), record("missing"));
    cache()->addImageAsync(path("a.png"), record("a again"));
    for (int i = 0; i < 3; ++i)
        tick();
    EXPECT_TRUE(done_.empty());
    EXPECT_TRUE(cache()->decodesInFlight());
    EXPECT_FALSE(cache()->waitForDecodes(std::chrono::milliseconds(1)));

    cache()->setHoldDecodes(false);
    tick();
    EXPECT_EQ(done_, (std::vector<std::string>{"a:ok", "missing:null", "a again:ok"}));
    EXPECT_FALSE(cache()->decodesInFlight());
    tick();
    EXPECT_EQ(done_.size(), 3u);
}

// Loads sharing one decode get one texture, even when the first completion drops it from the cache: the
// pixels moved into it once, and the second load files that same texture again.
TEST_F(TextureCacheTest, LoadsSharingADecodeGetOneTexture) {
    std::vector<Texture2D*> heard;
    cache()->addImageAsync(path("a.png"), [&](Texture2D* t) {
        heard.push_back(t);
        cache()->removeTextureForKey(path("a.png"));
    });
    cache()->addImageAsync(path("a.png"), [&](Texture2D* t) { heard.push_back(t); });
    tick();
    ASSERT_EQ(heard.size(), 2u);
    ASSERT_NE(heard[0], nullptr);
    EXPECT_EQ(heard[1], heard[0]);
    EXPECT_EQ(cache()->getTextureForKey(path("a.png")), heard[0]);
    EXPECT_EQ(heard[1]->getPixel(1, 2), 0x102030ffu);
}

// A cache dropped while its decode is held calls nothing when that decode would finish; the next cache's loads
// go on as usual.
TEST_F(TextureCacheTest, ACacheDroppedWithADecodeHeldCallsNothingLater) {
    cache()->setHoldDecodes(true);
    cache()->addImageAsync(path("a.png"), record("a"));
    tick();
    engine::ResetRegistry::resetAll(); // joins the held loader
    cache()->addImageAsync(path("b.png"), record("b"));
    tick();
    tick();
    EXPECT_EQ(done_, (std::vector<std::string>{"b:ok"}));
}

// A sheet load that found its image cached, which left the cache before the sheet was read, has the image
// decoded on the loader too and completes with it once, in a later frame.
TEST_F(TextureCacheTest, ASheetWhoseCachedImageLeftGetsItDecodedOnTheLoader) {
    std::ofstream(path("a.plist")) << "<plist><dict><key>frames</key><dict/></dict></plist>";
    ASSERT_NE(cache()->addImage(path("a.png")), nullptr);
    cache()->setHoldDecodes(true);
    Texture2D* texture = nullptr;
    bool sheetRead = false;
    int calls = 0;
    cache()->addSheetAsync(path("a.plist"), path("a.png"),
                           [&](Texture2D* t, std::shared_ptr<engine::PlistValue> sheet) {
                               ++calls;
                               texture = t;
                               sheetRead = sheet != nullptr;
                           });
    cache()->removeAllTextures();
    cache()->setHoldDecodes(false);
    tick(); // the sheet is read; the image is asked of the loader
    tick();
    EXPECT_EQ(calls, 1);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixel(1, 2), 0x102030ffu);
    EXPECT_TRUE(sheetRead);
}

} // namespace
