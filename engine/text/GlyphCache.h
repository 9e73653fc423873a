#pragma once
// Real glyphs for software renders: FreeType rasterises code points from font files of the system,
// each fitted into the box the fixed text metric gives it (TextMetrics.h), anti-aliased.
//
// Layout never asks this: sizes, positions and line breaks stay the metric's. Only drawing does.
//
//   Fonts     defaultFontFiles, setFontFiles, fontCount
//   Glyphs    find, size
//
// Fonts are tried in order for each code point: the first that maps it draws it (by default DejaVu Sans
// for Latin text, then WenQuanYi Micro Hei for Chinese). A font file that cannot be opened is skipped
// with one log line; a code point no font maps has no glyph, and the caller draws a box instead.
//
// A glyph is a bitmap exactly as large as its box in device pixels (the box's size after the transform
// to the canvas): white, its coverage in alpha, top row first. The font's full height (ascender to
// descender) spans the box height with the baseline where the descender ends; a glyph wider than the
// box is condensed to fit it, and every glyph is centred across its box. Bitmaps are kept per font, box
// size and code point; the cache drops everything once it holds kMaxGlyphs.
//
// A process singleton, reset with the others (fonts reopen on the next draw). Engine thread only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

struct SingletonAccess;

class GlyphCache {
public:
    static constexpr size_t kMaxGlyphs = 8192;
    // Box sides above this many device pixels are drawn at this size and stretched.
    static constexpr int kMaxBoxPixels = 512;

    struct Glyph {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> rgba; // width x height, top row first
    };

    static GlyphCache* getInstance();
    ~GlyphCache();
    GlyphCache(const GlyphCache&) = delete;
    GlyphCache& operator=(const GlyphCache&) = delete;

    // ---- fonts --------------------------------------------------------------------------------------
    // The Debian font files used unless told otherwise: DejaVu Sans, then WenQuanYi Micro Hei.
    static std::vector<std::string> defaultFontFiles();
    // Uses `files` from now on (in order), dropping every glyph made so far. Opened on the next draw.
    void setFontFiles(std::vector<std::string> files);
    // How many of the font files could be opened (opens them when not yet tried).
    size_t fontCount();

    // ---- glyphs -------------------------------------------------------------------------------------
    // The glyph of `codePoint` for a box of width x height device pixels (each at least 1), or null when
    // no font maps the code point. The pointer stays valid until the next `find` or `setFontFiles`.
    const Glyph* find(char32_t codePoint, int width, int height);
    // The same glyph, shared: it stays alive and unchanged for its holder after the cache drops it (a recorded
    // render painted on a worker).
    std::shared_ptr<const Glyph> findShared(char32_t codePoint, int width, int height);
    // Glyphs held now.
    size_t size() const { return glyphs_.size(); }

private:
    friend struct SingletonAccess;
    GlyphCache();

    struct Library;
    void openFonts();
    std::unique_ptr<Glyph> render(size_t font, unsigned glyphIndex, int width, int height);

    std::vector<std::string> files_;
    std::unique_ptr<Library> library_; // the FreeType library and the faces that opened
    bool opened_ = false;
    std::unordered_map<uint64_t, std::shared_ptr<const Glyph>> glyphs_; // by code point and box size
    std::unordered_map<char32_t, int> fontOf_;                          // code point -> font index, -1 for none
};

} // namespace engine
