#include "engine/text/TextMetrics.h"

#include <gtest/gtest.h>

#include "engine/testing/TextReaders.h"

namespace {

using engine::Size;
using engine::TextMetrics;

struct MetricCase {
    const char* what;
    std::string text;
    float size;
    float width;
    Size expected;
};

// The content size for dimensions (width, 0): the rule every label, rich text and test shares.
TEST(TextMetricsTest, ContentSizeTable) {
    const MetricCase cases[] = {
        {"ASCII is half the size", "abc", 20, 0, Size(30, 20)},
        {"CJK is the whole size", "中文", 20, 0, Size(40, 20)},
        {"mixed", "a中", 10, 0, Size(15, 10)},
        {"newline starts a line; widest line wins", "ab\ncde", 20, 0, Size(30, 40)},
        {"trailing newline counts an empty line", "a\n", 20, 0, Size(10, 40)},
        {"newline only", "\n", 20, 0, Size(0, 40)},
        {"wrap by character", "abcdef", 20, 40, Size(40, 40)},
        {"exact fit stays on one line", "abcd", 20, 40, Size(40, 20)},
        {"CJK wraps by character", "中文字", 20, 50, Size(50, 40)},
        {"width below one glyph: one glyph a line", "中中", 20, 10, Size(10, 40)},
        {"width-only: content width is the width", "abc", 20, 100, Size(100, 20)},
        {"wrap plus newline", "abcde\nf", 20, 30, Size(30, 60)},
        {"empty has no height", "", 20, 0, Size(0, 0)},
        {"empty keeps the width", "", 20, 50, Size(50, 0)},
        {"four-byte code point", "\xF0\x9F\x98\x80", 20, 0, Size(20, 20)},
        {"invalid byte is one wide code point",
         "\xFF"
         "a",
         20, 0, Size(30, 20)},
        {"cut sequence is one wide code point per byte", "\xE4\xB8", 10, 0, Size(20, 10)},
    };
    for (const MetricCase& c : cases) {
        EXPECT_EQ(TextMetrics::measure(c.text, c.size, c.width), c.expected) << c.what;
        EXPECT_EQ(engine::testing::measure(c.text, c.size, c.width), c.expected) << c.what;
    }
}

TEST(TextMetricsTest, FixedBoxIsTheBoxWhateverTheText) {
    EXPECT_EQ(TextMetrics::measure("a very long text that wraps", 20, 60, 30), Size(60, 30));
    EXPECT_EQ(TextMetrics::measure("", 20, 60, 30), Size(60, 30));
    EXPECT_EQ(TextMetrics::measure("abc", 20, 0, 30), Size(30, 30)) << "height only: free width";
}

TEST(TextMetricsTest, LayoutKeepsTheLinesAndAdvances) {
    const auto lines = TextMetrics::layout("ab中\ncd", 20, 35);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "ab");
    EXPECT_EQ(lines[1].text, "中");
    EXPECT_EQ(lines[2].text, "cd");
    EXPECT_EQ(lines[1].advances, (std::vector<float>{20}));
    EXPECT_FLOAT_EQ(lines[0].width, 20);
}

// Sums of halves must not push an exact fit to the next line through float drift.
TEST(TextMetricsTest, ManyHalvesFitExactly) {
    const std::string text(37, 'x');
    EXPECT_EQ(TextMetrics::measure(text, 13.7f, 37 * 0.5f * 13.7f).height, 13.7f);
}

TEST(TextMetricsTest, CodePointHelpers) {
    EXPECT_EQ(TextMetrics::length("ab中文"), 4u);
    EXPECT_EQ(TextMetrics::prefix("ab中文", 3), "ab中");
    EXPECT_EQ(TextMetrics::prefix("ab", 5), "ab");
    EXPECT_EQ(TextMetrics::encode(U'中'), "中");
    EXPECT_EQ(TextMetrics::decode("a中"), U"a中");
}

} // namespace
