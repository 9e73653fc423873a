#pragma once
// The project's fixed text metric, shared by labels, rich text and the test harness.
//
// Layout opens no font. Every code point below U+0080 advances 0.5 x size, every other one
// 1.0 x size (bytes that are not valid UTF-8 count as one wide code point each); a line is `size`
// high. Lines break at "\n" and, with a width limit above 0, greedily at the last break opportunity
// that fits (ICU's line breaker: after a run of spaces, after a hyphen, between CJK characters but
// not before closing punctuation). The spaces at a wrap are dropped from both lines. A word longer
// than the line is cut by character (a line always takes at least one code point).
//
// Content size of a label with dimensions (w, h):
//   (0, 0) -> (widest line, lines x size);  (w, 0) -> (w, lines x size);  (w, h) -> (w, h);
//   (0, h) -> (widest line, h).
// The empty text has no lines, so its height is 0.
//
// Bitmap and system fonts have a nominal size per font name (default 20), kept for the process
// and reset with the other singletons.

#include <string>
#include <vector>

#include "engine/core/AffineTransform.h"
#include "engine/core/Color.h"
#include "engine/core/Size.h"
#include "engine/core/Vec2.h"

namespace engine {

class Canvas;

// One laid-out line: its code points (as UTF-8) and their advances.
struct TextLine {
    std::string text;
    std::vector<float> advances; // one per code point
    float width = 0;
};

// A code point to wrap and its advance; where it lands (`shown` is false for the "\n" that ends a
// line and for the spaces dropped at a wrap).
struct WrapGlyph {
    char32_t codePoint = 0;
    float advance = 0;
};
struct WrapPlace {
    size_t line = 0;
    bool shown = true;
};

class TextMetrics {
public:
    static constexpr float kDefaultNominalSize = 20;

    // The advance of one code point at `size`.
    static float advance(char32_t codePoint, float size);
    // The code points of UTF-8 `text`; each invalid byte becomes U+FFFD.
    static std::u32string decode(const std::string& text);
    static std::string encode(char32_t codePoint);
    // Number of code points (invalid bytes count one each).
    static size_t length(const std::string& text);
    // The first `count` code points of `text` (whole code points only).
    static std::string prefix(const std::string& text, size_t count);

    // Lines of `text` at `size`, wrapped at `maxWidth` when above 0.
    static std::vector<TextLine> layout(const std::string& text, float size, float maxWidth);
    // Where each of `glyphs` lands when they flow as one text wrapped at `maxWidth` (0: no limit),
    // by the rules above; `lineCount` gets the number of lines (a text ending in "\n" has an empty
    // last line). Labels and rich text share it, so both break at the same places.
    static std::vector<WrapPlace> wrap(const std::vector<WrapGlyph>& glyphs, float maxWidth, size_t& lineCount);
    // The content size for dimensions (width, height) (0 = free), by the rules above.
    static Size measure(const std::string& text, float size, float width = 0, float height = 0);

    // Nominal sizes of bitmap and system fonts by font name.
    static float nominalSize(const std::string& fontName);
    static void setNominalSize(const std::string& fontName, float size);

    // Draws each visible code point of `line` (spaces and controls leave a gap) as its glyph fitted into
    // its box (GlyphCache.h), or as a box inset in it where no font has the glyph; the line's lower-left
    // corner at `origin` in the space `toCanvas` maps from. Colour and opacity as given.
    static void drawLine(Canvas& canvas, const AffineTransform& toCanvas, const Vec2& origin, const TextLine& line,
                         float size, const Color3B& color, float opacity);
};

} // namespace engine
