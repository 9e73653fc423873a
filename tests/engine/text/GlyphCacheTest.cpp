#include "engine/text/GlyphCache.h"

#include <cstdlib>
#include <utility>

#include <gtest/gtest.h>

#include "engine/fs/FileUtils.h"
#include "engine/testing/EngineTest.h"

namespace engine {
namespace {

class GlyphCacheTest : public testing::EngineTest {
protected:
    GlyphCache* glyphs() { return GlyphCache::getInstance(); }

    // The first and last columns holding ink (-1, -1 for none).
    static std::pair<int, int> inkColumns(const GlyphCache::Glyph& g) {
        int first = -1, last = -1;
        for (int x = 0; x < g.width; ++x)
            for (int y = 0; y < g.height; ++y)
                if (g.rgba[(size_t(y) * size_t(g.width) + size_t(x)) * 4 + 3] != 0) {
                    first = first < 0 ? x : first;
                    last = x;
                }
        return {first, last};
    }
};

// The packaged fonts are there (scripts/setup installs them): the rest of these tests need them.
TEST_F(GlyphCacheTest, DefaultFontsOpen) {
    EXPECT_EQ(glyphs()->fontCount(), GlyphCache::defaultFontFiles().size()) << log().text();
}

// One bitmap per font, box size and code point: asked again, the same glyph comes back.
TEST_F(GlyphCacheTest, KeepsOneGlyphPerCodePointAndBoxSize) {
    const GlyphCache::Glyph* a = glyphs()->find(U'a', 10, 20);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(glyphs()->find(U'a', 10, 20), a);
    EXPECT_EQ(glyphs()->size(), 1u);
    EXPECT_NE(glyphs()->find(U'a', 20, 40), nullptr);
    EXPECT_NE(glyphs()->find(U'b', 10, 20), nullptr);
    EXPECT_NE(glyphs()->find(U'中', 20, 20), nullptr);
    EXPECT_EQ(glyphs()->size(), 4u);
}

// Every glyph is exactly its box, white, with its coverage in alpha; wide glyphs are condensed into the
// box (not cut), narrow ones centred, and a pixel is kept free for the next box.
TEST_F(GlyphCacheTest, FitsEachGlyphIntoItsBox) {
    struct Case {
        const char* what;
        char32_t codePoint;
        int width, height;
        int minInk, maxInk; // columns the ink spans
    } cases[] = {
        {"a wide capital, condensed", U'W', 10, 20, 8, 9},
        {"a wide lower case, condensed", U'm', 10, 20, 8, 9},
        {"a narrow letter, centred", U'i', 10, 20, 1, 4},
        {"an ideograph from the fallback font", U'金', 20, 20, 14, 19},
        {"a large box", U'W', 50, 100, 40, 49},
        {"a tiny box", U'A', 2, 4, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GlyphCache::Glyph* g = glyphs()->find(c.codePoint, c.width, c.height);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->width, c.width);
        EXPECT_EQ(g->height, c.height);
        ASSERT_EQ(g->rgba.size(), size_t(c.width) * size_t(c.height) * 4);
        EXPECT_EQ(g->rgba[0], 255);
        const auto [first, last] = inkColumns(*g);
        ASSERT_GE(first, 0) << "some ink";
        EXPECT_GE(last - first + 1, c.minInk);
        EXPECT_LE(last - first + 1, c.maxInk);
        // Centred: the free columns on either side differ by one at most.
        EXPECT_LE(std::abs(first - (c.width - 1 - last)), 1);
    }
}

// A code point no font maps has no glyph (the caller draws a box); neither does a font list without fonts.
TEST_F(GlyphCacheTest, NoGlyphWhereNoFontMapsTheCodePoint) {
    EXPECT_EQ(glyphs()->find(0x10FFFD, 10, 20), nullptr) << "a private-use code point";
    glyphs()->setFontFiles({GlyphCache::defaultFontFiles()[0]});
    EXPECT_NE(glyphs()->find(U'a', 10, 20), nullptr);
    EXPECT_EQ(glyphs()->find(U'中', 20, 20), nullptr) << "DejaVu Sans has no ideographs";
    glyphs()->setFontFiles({});
    EXPECT_EQ(glyphs()->find(U'a', 10, 20), nullptr);
    EXPECT_EQ(glyphs()->size(), 0u);
}

// A font that cannot be opened is skipped with one line; the next one draws.
TEST_F(GlyphCacheTest, SkipsAFontThatCannotBeOpened) {
    const std::string broken = writablePath() + "broken.ttf";
    ASSERT_TRUE(FileUtils::getInstance()->writeText(broken, "not a font"));
    glyphs()->setFontFiles({writablePath() + "missing.ttf", broken, GlyphCache::defaultFontFiles()[1]});
    EXPECT_EQ(glyphs()->fontCount(), 1u);
    EXPECT_NE(glyphs()->find(U'a', 10, 20), nullptr) << "the fallback font has Latin letters too";
    EXPECT_NE(glyphs()->find(U'b', 10, 20), nullptr);
    EXPECT_EQ(log().count("cannot open font", "text"), 2u) << log().text();
}

// Broken box sizes are held to 1 .. kMaxBoxPixels.
TEST_F(GlyphCacheTest, HoldsBoxSizesInRange) {
    const GlyphCache::Glyph* g = glyphs()->find(U'a', 0, 100000);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->width, 1);
    EXPECT_EQ(g->height, GlyphCache::kMaxBoxPixels);
}

} // namespace
} // namespace engine
