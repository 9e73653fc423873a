#include "engine/text/TextMetrics.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include "engine/base/ResetRegistry.h"
#include "engine/core/Rect.h"
#include "engine/gfx/Canvas.h"
#include "engine/text/GlyphCache.h"

namespace engine {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
// Wrapping compares sums of halves and wholes of the size; this absorbs float drift.
constexpr float kWrapSlack = 1e-3f;

struct NominalSizes {
    std::map<std::string, float> sizes;
};

// Reads one code point at `i`, advancing it; invalid sequences yield U+FFFD for one byte.
char32_t nextCodePoint(const std::string& s, size_t& i) {
    const auto byte = [&s](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    size_t extra = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
        ++i;
        return kReplacement;
    }
    if (i + extra >= s.size()) {
        ++i;
        return kReplacement;
    }
    for (size_t k = 1; k <= extra; ++k) {
        const unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return kReplacement;
    }
    i += extra + 1;
    return cp;
}

// Spaces end a line unseen when it wraps there; no-break spaces are no spaces here.
bool isSpace(char32_t cp) {
    return cp != U'\n' && u_isWhitespace(UChar32(cp));
}

// breaks[i]: a line may start at glyph i, by the Unicode line-breaking rules. One iterator per
// thread, made on first use (making one loads ICU's rules).
std::vector<bool> breakOpportunities(const std::vector<WrapGlyph>& glyphs) {
    std::vector<bool> breaks(glyphs.size(), false);
    thread_local std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status))
            made.reset();
        return made;
    }();
    if (!iterator) {
        // No rules at hand: a line may start after a run of spaces.
        for (size_t i = 1; i < glyphs.size(); ++i)
            breaks[i] = isSpace(glyphs[i - 1].codePoint) && !isSpace(glyphs[i].codePoint);
        return breaks;
    }
    icu::UnicodeString text;
    std::vector<int32_t> starts; // UTF-16 offset of each glyph
    starts.reserve(glyphs.size());
    for (const WrapGlyph& g : glyphs) {
        starts.push_back(text.length());
        text.append(UChar32(g.codePoint));
    }
    iterator->setText(text);
    size_t k = 0;
    for (int32_t at = iterator->first(); at != icu::BreakIterator::DONE; at = iterator->next()) {
        while (k < starts.size() && starts[k] < at)
            ++k;
        if (k < starts.size() && starts[k] == at && k > 0)
            breaks[k] = true;
    }
    return breaks;
}

// A length in device pixels as a whole bitmap side; broken or vanishing lengths give 1.
int devicePixels(float length) {
    if (!(length >= 1))
        return 1;
    return int(std::lround(std::min(length, float(GlyphCache::kMaxBoxPixels))));
}

} // namespace

float TextMetrics::advance(char32_t codePoint, float size) {
    return codePoint < 0x80 ? 0.5f * size : size;
}

std::u32string TextMetrics::decode(const std::string& text) {
    std::u32string out;
    for (size_t i = 0; i < text.size();)
        out.push_back(nextCodePoint(text, i));
    return out;
}

std::string TextMetrics::encode(char32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
    return out;
}

size_t TextMetrics::length(const std::string& text) {
    size_t n = 0;
    for (size_t i = 0; i < text.size(); ++n)
        nextCodePoint(text, i);
    return n;
}

std::string TextMetrics::prefix(const std::string& text, size_t count) {
    size_t i = 0;
    for (size_t n = 0; n < count && i < text.size(); ++n)
        nextCodePoint(text, i);
    return text.substr(0, i);
}

std::vector<WrapPlace> TextMetrics::wrap(const std::vector<WrapGlyph>& glyphs, float maxWidth, size_t& lineCount) {
    std::vector<WrapPlace> places(glyphs.size());
    lineCount = glyphs.empty() ? 0 : 1;
    // Break opportunities are looked up only once a line overflows: most texts fit.
    std::vector<bool> breaks;
    size_t line = 0;
    size_t lineStart = 0; // the current line's first glyph
    float width = 0;
    bool hasGlyph = false;
    bool spaceDropped = false; // a space went past the edge: the next glyph wants a new line
    auto newLine = [&](size_t start) {
        ++line;
        lineStart = start;
        width = 0;
        hasGlyph = false;
        spaceDropped = false;
    };
    auto place = [&](size_t i) {
        places[i] = {line, true};
        width += glyphs[i].advance;
        hasGlyph = true;
    };
    auto fits = [&](float adv) { return !hasGlyph || width + adv <= maxWidth + kWrapSlack; };

    for (size_t i = 0; i < glyphs.size(); ++i) {
        const char32_t cp = glyphs[i].codePoint;
        const float adv = glyphs[i].advance;
        if (cp == U'\n') {
            places[i] = {line, false};
            newLine(i + 1);
            continue;
        }
        const bool overflows = maxWidth > 0 && !fits(adv);
        if (!overflows && !spaceDropped) {
            place(i);
            continue;
        }
        if (isSpace(cp)) {
            places[i] = {line, false};
            spaceDropped = true;
            continue;
        }
        if (breaks.empty())
            breaks = breakOpportunities(glyphs);
        // The last opportunity that leaves something visible on this line.
        size_t at = i;
        while (at > lineStart && !breaks[at])
            --at;
        bool keepsText = false;
        for (size_t j = lineStart; j < at && !keepsText; ++j)
            keepsText = places[j].shown && !isSpace(glyphs[j].codePoint);
        if (at > lineStart && keepsText) {
            for (size_t j = at; j > lineStart && isSpace(glyphs[j - 1].codePoint); --j)
                places[j - 1].shown = false;
            newLine(at);
            for (size_t j = at; j < i; ++j)
                place(j);
            if (!fits(adv)) // the word is longer than the line
                newLine(i);
        } else if (overflows) {
            newLine(i);
        }
        spaceDropped = false;
        place(i);
    }
    if (!glyphs.empty())
        lineCount = line + 1;
    return places;
}

std::vector<TextLine> TextMetrics::layout(const std::string& text, float size, float maxWidth) {
    std::vector<WrapGlyph> glyphs;
    std::vector<size_t> starts; // byte offset of each code point, and the end
    for (size_t i = 0; i < text.size();) {
        starts.push_back(i);
        const char32_t cp = nextCodePoint(text, i);
        glyphs.push_back({cp, cp == U'\n' ? 0.f : advance(cp, size)});
    }
    starts.push_back(text.size());
    size_t count = 0;
    const std::vector<WrapPlace> places = wrap(glyphs, maxWidth, count);
    std::vector<TextLine> lines(count);
    for (size_t k = 0; k < glyphs.size(); ++k) {
        if (!places[k].shown)
            continue;
        TextLine& line = lines[places[k].line];
        // Invalid bytes are kept as they came; they still count as one wide code point.
        line.text.append(text, starts[k], starts[k + 1] - starts[k]);
        line.advances.push_back(glyphs[k].advance);
        line.width += glyphs[k].advance;
    }
    return lines;
}

Size TextMetrics::measure(const std::string& text, float size, float width, float height) {
    if (width > 0 && height > 0)
        return Size(width, height);
    const std::vector<TextLine> lines = layout(text, size, width);
    float widest = 0;
    for (const TextLine& l : lines)
        widest = std::max(widest, l.width);
    return Size(width > 0 ? width : widest, height > 0 ? height : float(lines.size()) * size);
}

float TextMetrics::nominalSize(const std::string& fontName) {
    const auto& sizes = processSingleton<NominalSizes>()->sizes;
    auto it = sizes.find(fontName);
    return it == sizes.end() ? kDefaultNominalSize : it->second;
}

void TextMetrics::setNominalSize(const std::string& fontName, float size) {
    processSingleton<NominalSizes>()->sizes[fontName] = size;
}

void TextMetrics::drawLine(Canvas& canvas, const AffineTransform& toCanvas, const Vec2& origin, const TextLine& line,
                           float size, const Color3B& color, float opacity) {
    const std::u32string cps = decode(line.text);
    // Device pixels per unit along each axis: glyphs are rasterised at the size they show at.
    const float sx = std::hypot(toCanvas.a, toCanvas.b), sy = std::hypot(toCanvas.c, toCanvas.d);
    GlyphCache* glyphs = GlyphCache::getInstance();
    float x = origin.x;
    for (size_t k = 0; k < cps.size() && k < line.advances.size(); ++k) {
        const float adv = line.advances[k];
        if (cps[k] > U' ' && cps[k] != 0x7F) {
            const std::shared_ptr<const GlyphCache::Glyph> glyph =
                glyphs->findShared(cps[k], devicePixels(adv * sx), devicePixels(size * sy));
            if (glyph) {
                // The bitmap fills the code point's whole box.
                const AffineTransform box =
                    toCanvas.concat(AffineTransform::translation(x, origin.y))
                        .concat(AffineTransform::scaling(adv / float(glyph->width), size / float(glyph->height)));
                // The bitmap is shared with the canvas, which a recorder keeps beyond the cache's drop.
                canvas.drawPixels(std::shared_ptr<const std::vector<uint8_t>>(glyph, &glyph->rgba), glyph->width,
                                  glyph->height, Rect(0, 0, float(glyph->width), float(glyph->height)), box, opacity,
                                  color);
            } else {
                // No font at hand: a box inset in the code point's box.
                const AffineTransform box =
                    toCanvas.concat(AffineTransform::translation(x + adv * 0.1f, origin.y + size * 0.1f));
                canvas.fillRect(box, Size(adv * 0.8f, size * 0.8f), Color4B(color, 255), opacity);
            }
        }
        x += adv;
    }
}

} // namespace engine
