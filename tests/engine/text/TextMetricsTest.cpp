/*
 * Pins down how TextMetrics measures and wraps text using nothing but the character widths its
 * rules give, so the numbers can be worked out by hand. A table of strings goes through measure
 * for the outer size, then layout is checked for the lines, their widths and the advance of each
 * character. The wrapping tests share a helper that joins the laid-out lines into one string. The
 * last tests cover float rounding at an exact fit and the code point helpers. No fixture or shared
 * state is involved, so the tests can run in any order.
 */
#include "engine/text/TextMetrics.h"

#include <gtest/gtest.h>

#include "engine/testing/TextReaders.h"

namespace {

using engine::Size;
using engine::TextMetrics;

struct MetricCase {
    const char* what;
    std::string text;
    // Height of one line, and the base for widths: an ASCII character takes half of it, while a
    // CJK character, a four-byte code point or a byte that can't be decoded takes the whole.
    float size;
    // Zero means no limit, so the result is as wide as the widest line; otherwise the result takes
    // this width even when the text is narrower.
    float width;
    Size expected;
};

// The content size for dimensions (width, 0): the rule every label, rich text and test shares.
TEST(TextMetricsTest, ContentSizeTable) {
    // For "abcde\nf" at size 20 and width 30, three 10-wide characters fit on a line, giving abc,
    // de and f: three lines of 20, so 60 high.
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
        // The measure in engine::testing has to agree with the engine's on the same table, so a
        // change to the rule must reach both.
        EXPECT_EQ(engine::testing::measure(c.text, c.size, c.width), c.expected) << c.what;
    }
}

TEST(TextMetricsTest, FixedBoxIsTheBoxWhateverTheText) {
    EXPECT_EQ(TextMetrics::measure("a very long text that wraps", 20, 60, 30), Size(60, 30));
    EXPECT_EQ(TextMetrics::measure("", 20, 60, 30), Size(60, 30));
    // The width comes from the text, 3 x 10 = 30, but the height is the given 30, not the line
    // height of 20.
    EXPECT_EQ(TextMetrics::measure("abc", 20, 0, 30), Size(30, 30)) << "height only: free width";
}

TEST(TextMetricsTest, LayoutKeepsTheLinesAndAdvances) {
    // After "ab" the line is 20 wide, and adding the CJK character would make it 40, over the
    // limit of 35, so it wraps; the newline then starts the third line.
    const auto lines = TextMetrics::layout("ab中\ncd", 20, 35);
    // Stops the test here on a wrong count, since the checks below index into the lines.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "ab");
    EXPECT_EQ(lines[1].text, "中");
    EXPECT_EQ(lines[2].text, "cd");
    // Advances go by code point, not by byte: this character is three bytes in UTF-8 but has a
    // single advance.
    EXPECT_EQ(lines[1].advances, (std::vector<float>{20}));
    EXPECT_FLOAT_EQ(lines[0].width, 20);
}

// The lines of `text` joined by "|".
std::string wrapped(const std::string& text, float size, float width) {
    std::string out;
    for (const engine::TextLine& line : TextMetrics::layout(text, size, width))
        out += (out.empty() ? "" : "|") + line.text;
    return out;
}

// Where a line breaks: at the last break opportunity that fits, by character only inside a word longer than
// the line or between CJK characters. At size 20 an ASCII character is 10 wide, a CJK one 20.
TEST(TextMetricsTest, WordBreakTable) {
    struct Case {
        const char* why;
        std::string text;
        float width;
        std::string lines;
    };
    // In the closing punctuation case the first two characters fill the 40 exactly, and the full
    // stop would begin the next line, so the character before it moves down as well. In "  abcdef"
    // the two spaces use 20 of the 40, which leaves room for just two letters.
    const Case cases[] = {
        {"the word that overflows moves whole", "say hello", 50, "say|hello"},
        {"every word that overflows moves", "Tap OK now", 50, "Tap|OK|now"},
        {"a space past the edge is dropped, not carried", "hello world", 50, "hello|world"},
        {"spaces at a wrap are dropped", "ab   cd", 40, "ab|cd"},
        {"a word longer than the line is cut by character", "photographer", 50, "photo|graph|er"},
        {"a long word after a short one starts its own line", "a photographer", 50, "a|photo|graph|er"},
        {"leading spaces alone never make a line", "  abcdef", 40, "  ab|cdef"},
        {"a line may break after a hyphen", "well-kept", 60, "well-|kept"},
        {"CJK breaks between any two characters", "中文字", 50, "中文|字"},
        {"CJK after Latin breaks at the CJK", "ok中文", 40, "ok中|文"},
        {"no line starts with closing punctuation", "中文。", 40, "中|文。"},
        {"spaces before a newline stay", "a \nb", 0, "a |b"},
        {"text that fits is one line", "say hello", 90, "say hello"},
        {"no limit, no wrap", "say hello", 0, "say hello"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(wrapped(c.text, 20, c.width), c.lines);
    }
}

TEST(TextMetricsTest, DroppedSpacesTakeNoWidth) {
    const auto lines = TextMetrics::layout("ab   cd", 20, 40);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_FLOAT_EQ(lines[0].width, 20);
    // The three spaces at the wrap leave no advances either, so text and advances stay in step.
    EXPECT_EQ(lines[0].advances.size(), 2u);
    EXPECT_EQ(TextMetrics::measure("say hello", 20, 0), Size(90, 20));
    EXPECT_EQ(TextMetrics::measure("say hello", 20, 50), Size(50, 40));
}

// Sums of halves must not push an exact fit to the next line through float drift.
TEST(TextMetricsTest, ManyHalvesFitExactly) {
    const std::string text(37, 'x');
    // The limit is the exact width of 37 half-size characters. If rounding made the sum come out a
    // little larger, the last one would wrap and the height would double to 27.4.
    EXPECT_EQ(TextMetrics::measure(text, 13.7f, 37 * 0.5f * 13.7f).height, 13.7f);
}

TEST(TextMetricsTest, CodePointHelpers) {
    // The string is 8 bytes long but has 4 code points.
    EXPECT_EQ(TextMetrics::length("ab中文"), 4u);
    EXPECT_EQ(TextMetrics::prefix("ab中文", 3), "ab中");
    // Asking for more characters than there are gives the whole string.
    EXPECT_EQ(TextMetrics::prefix("ab", 5), "ab");
    EXPECT_EQ(TextMetrics::encode(U'中'), "中");
    EXPECT_EQ(TextMetrics::decode("a中"), U"a中");
}

} // namespace
