/*
 * Turns code points into RGBA bitmaps of a requested box size with FreeType and keeps the results.
 * A lookup opens the fonts on first use, picks the first opened font that has the character, and
 * then returns the stored glyph or renders it. One map remembers the font chosen for each
 * character, the other the finished glyphs. Both depend on positions in the list of opened faces,
 * so changing the font files empties them together. A null result tells the caller that there is
 * no bitmap to draw.
 */
#include "engine/text/GlyphCache.h"

#include <algorithm>
#include <cmath>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"

namespace engine {
namespace {

constexpr const char* kTag = "text";

// Font index, code point and box size in one key; box sides are at most kMaxBoxPixels (10 bits).
uint64_t keyOf(int font, char32_t codePoint, int width, int height) {
    // Height fills bits 0 to 9, width 10 to 19, the code point starts at bit 20 and the font at
    // 48. Font 0, code point 0x41 and a 16 by 32 box give 0x4104020. Unicode needs 21 bits of the
    // 28 available, so the fields do not overlap.
    return (uint64_t(font) << 48) | (uint64_t(codePoint) << 20) | (uint64_t(width) << 10) | uint64_t(height);
}
static_assert(GlyphCache::kMaxBoxPixels < 1024, "box sides must fit the key's 10 bits");

} // namespace

struct GlyphCache::Library {
    FT_Library ft = nullptr;
    std::vector<FT_Face> faces;

    ~Library() {
        // Faces go before the library, because FT_Done_FreeType also destroys the faces still open
        // and their handles would then be stale.
        for (FT_Face face : faces)
            FT_Done_Face(face);
        if (ft)
            FT_Done_FreeType(ft);
    }
};

GlyphCache* GlyphCache::getInstance() {
    return processSingleton<GlyphCache>();
}

GlyphCache::GlyphCache() : files_(defaultFontFiles()) {}

// Defined here because destroying the owned Library needs its complete type.
GlyphCache::~GlyphCache() = default;

std::vector<std::string> GlyphCache::defaultFontFiles() {
    return {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"};
}

// Raw pointers handed out by `find` are invalid after this. The new files are opened at the next
// lookup.
void GlyphCache::setFontFiles(std::vector<std::string> files) {
    files_ = std::move(files);
    glyphs_.clear();
    fontOf_.clear();
    library_.reset();
    opened_ = false;
}

size_t GlyphCache::fontCount() {
    if (!opened_)
        openFonts();
    return library_->faces.size();
}

void GlyphCache::openFonts() {
    // Set before the attempt, so a failure is not retried at every lookup; `setFontFiles` allows a
    // new try.
    opened_ = true;
    library_ = std::make_unique<Library>();
    if (FT_Init_FreeType(&library_->ft) != 0) {
        library_->ft = nullptr;
        ENGINE_LOGW(kTag, "FreeType did not start; text is drawn as boxes");
        return;
    }
    for (const std::string& file : files_) {
        FT_Face face = nullptr;
        const FT_Error error = FT_New_Face(library_->ft, file.c_str(), 0, &face);
        // Rendering needs outlines and divides by the units per em. A rejected file takes no place
        // in the list: if the first of two fails, the second becomes font 0.
        if (error != 0 || !FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
            // A face that opened but was rejected is not in the list yet, so the Library
            // destructor would not close it.
            if (face)
                FT_Done_Face(face);
            ENGINE_LOGW(kTag, "cannot open font %s (FreeType error %d); its text is drawn by the next font or as boxes",
                        file.c_str(), error);
            continue;
        }
        library_->faces.push_back(face);
    }
}

// The pointer is good only while the cache holds the glyph; a later lookup that empties a full
// cache can free it. Use `findShared` to keep a glyph longer.
const GlyphCache::Glyph* GlyphCache::find(char32_t codePoint, int width, int height) {
    return findShared(codePoint, width, height).get();
}

std::shared_ptr<const GlyphCache::Glyph> GlyphCache::findShared(char32_t codePoint, int width, int height) {
    if (!opened_)
        openFonts();
    const std::vector<FT_Face>& faces = library_->faces;
    if (faces.empty())
        return nullptr;
    auto known = fontOf_.find(codePoint);
    if (known == fontOf_.end()) {
        if (fontOf_.size() >= kMaxGlyphs)
            fontOf_.clear();
        int font = -1;
        for (size_t i = 0; i < faces.size() && font < 0; ++i)
            if (FT_Get_Char_Index(faces[i], FT_ULong(codePoint)) != 0)
                font = int(i);
        // A miss is stored as -1 too, so a character no font has is not searched for again.
        known = fontOf_.emplace(codePoint, font).first;
    }
    const int font = known->second;
    if (font < 0)
        return nullptr;

    // Clamped before the key is built, so both sides fit their 10 bits and equal effective sizes
    // share one entry. The glyph carries the clamped size, which may differ from the one asked
    // for.
    width = std::clamp(width, 1, kMaxBoxPixels);
    height = std::clamp(height, 1, kMaxBoxPixels);
    const uint64_t key = keyOf(font, codePoint, width, height);
    auto cached = glyphs_.find(key);
    if (cached != glyphs_.end())
        return cached->second;
    // A full cache is emptied whole; glyphs still held through shared pointers live on.
    if (glyphs_.size() >= kMaxGlyphs)
        glyphs_.clear();
    const unsigned index = FT_Get_Char_Index(faces[size_t(font)], FT_ULong(codePoint));
    // A glyph FreeType cannot render is kept as null: it is drawn as a box, and not tried again.
    return glyphs_.emplace(key, render(size_t(font), index, width, height)).first->second;
}

std::unique_ptr<GlyphCache::Glyph> GlyphCache::render(size_t font, unsigned glyphIndex, int width, int height) {
    FT_Face face = library_->faces[font];
    // The em that makes the font's full height (ascender to descender) the box height.
    const double fullHeight = double(face->ascender) - double(face->descender);
    const double unitsPerEm = face->units_per_EM;
    // With 2048 units per em, ascender 1900 and descender -500, a box 24 high gives an em of 24 *
    // 2048 / 2400 = 20.48 pixels and a descent of 5. A font without usable heights gets the box
    // height as its em and a fifth of it as descent.
    const double em = height * unitsPerEm / (fullHeight > 0 ? fullHeight : unitsPerEm);
    const double descent = fullHeight > 0 ? -double(face->descender) * em / unitsPerEm : 0.2 * height;
    const FT_F26Dot6 em64 = std::max<FT_F26Dot6>(1, FT_F26Dot6(std::lround(em * 64)));

    // Embedded bitmaps are refused, since the steps below measure and shift an outline.
    const FT_Int32 load = FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP;
    // At 72 dpi a point is a pixel, so the size is the em in 64ths of a pixel.
    if (FT_Set_Char_Size(face, em64, em64, 72, 72) != 0 || FT_Load_Glyph(face, glyphIndex, load) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return nullptr;
    // Condense what is wider than the box, keeping a pixel apart from the next box where there is room.
    const double room = width >= 6 ? width - 1 : width;
    FT_BBox ink;
    FT_Outline_Get_CBox(&face->glyph->outline, &ink);
    const double inkWidth = double(ink.xMax - ink.xMin) / 64;
    if (inkWidth > room) {
        // Only the horizontal size shrinks: em64 1280 with ink 20 wide and room for 15 becomes
        // 960. The glyph is loaded again because the new size does not change the outline already
        // loaded.
        const FT_F26Dot6 narrow = std::max<FT_F26Dot6>(1, FT_F26Dot6(std::floor(double(em64) * room / inkWidth)));
        if (FT_Set_Char_Size(face, narrow, em64, 72, 72) != 0 || FT_Load_Glyph(face, glyphIndex, load) != 0 ||
            face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
            return nullptr;
        FT_Outline_Get_CBox(&face->glyph->outline, &ink);
    }
    // Ink starting on a whole pixel covers no more columns than it is wide.
    FT_Outline_Translate(&face->glyph->outline, -ink.xMin, 0);
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return nullptr;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    // An empty bitmap, as for a space, is accepted and yields a fully transparent glyph.
    if (bitmap.width > 0 && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        return nullptr;

    auto glyph = std::make_unique<Glyph>();
    glyph->width = width;
    glyph->height = height;
    glyph->rgba.assign(size_t(width) * size_t(height) * 4, 0);
    // Every pixel is white and the coverage goes into alpha alone, so blending at the edges brings
    // in no black.
    for (size_t i = 0; i < glyph->rgba.size(); i += 4)
        glyph->rgba[i] = glyph->rgba[i + 1] = glyph->rgba[i + 2] = 255;

    const int rows = int(bitmap.rows), columns = int(bitmap.width);
    // Centres the ink: 9 columns in a box 16 wide start at column 3.
    const int left = (width - columns) / 2;
    const int baseline = height - int(std::lround(descent)); // the baseline's row, counted from the top
    // `bitmap_top` is the distance from the baseline up to the top row. With height 24 and descent
    // 5 the baseline is 19, so a `bitmap_top` of 15 starts the ink at row 4.
    const int top = baseline - face->glyph->bitmap_top;
    const int pitch = bitmap.pitch;
    for (int r = 0; r < rows; ++r) {
        const int y = top + r;
        // Rows outside the box, such as those of a tall accent, are cut off, as are columns below.
        if (y < 0 || y >= height)
            continue;
        // A negative pitch stores the rows bottom first.
        const unsigned char* row = bitmap.buffer + (pitch >= 0 ? r : rows - 1 - r) * std::abs(pitch);
        for (int c = 0; c < columns; ++c) {
            const int x = left + c;
            if (x >= 0 && x < width)
                glyph->rgba[(size_t(y) * size_t(width) + size_t(x)) * 4 + 3] = row[c];
        }
    }
    return glyph;
}

} // namespace engine
