#include "engine/gfx/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/base/Log.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/PngCodec.h"
#include "engine/gfx/Texture2D.h"

namespace engine {

namespace {

// A pixel coordinate from a whole float, held within one past the canvas on either side so far-off
// or broken (NaN) shapes cannot overflow the conversion.
int toPixel(float v, int limit) {
    if (!(v > -1.f))
        return -1;
    if (v > float(limit) + 1.f)
        return limit + 1;
    return int(v);
}

bool isFinite(const Rect& r) {
    return std::isfinite(r.origin.x) && std::isfinite(r.origin.y) && std::isfinite(r.size.width) &&
           std::isfinite(r.size.height);
}

// floor and ceil of a value already known to lie well within the int range, without a library call.
int floorToInt(double x) {
    const int i = int(x);
    return x < double(i) ? i - 1 : i;
}

int ceilToInt(double x) {
    const int i = int(x);
    return x > double(i) ? i + 1 : i;
}

// Narrows the columns [from, to) of a row to those whose centre may map inside [0, limit): the value at
// column px is slope * (px + 0.5) + base. The bounds keep one column of margin each way, so rounding can
// only widen them; false when no column is left.
bool narrowRow(double slope, double base, double limit, int& from, int& to) {
    if (slope == 0)
        return base >= 0 && base < limit && from < to;
    double lo = (0 - base) / slope - 0.5, hi = (limit - base) / slope - 0.5;
    if (slope < 0)
        std::swap(lo, hi);
    if (!(hi >= double(from) - 1) || !(lo <= double(to) + 1))
        return false;
    if (lo > double(from))
        from = std::max(from, int(lo) - 1);
    if (hi < double(to))
        to = std::min(to, int(hi) + 2);
    return from < to;
}

// Blending is source-over in integers on premultiplied terms, each pixel rounded once to the nearest byte.
// A source alpha is held in units of 1 / kAlphaOne (255 * 256: every byte alpha times an opacity of 1/2, 1/4
// ... is exact), a source colour channel in units of 1 / (255 * 255) (a texel byte times a tint byte), the
// pixel below in bytes (straight alpha).
constexpr uint32_t kAlphaOne = 255 * 256;

// An opacity held to [0, 1]; NaN counts as 0.
inline float unitOpacity(float opacity) {
    return opacity > 0 ? std::min(opacity, 1.f) : 0.f;
}

// A source alpha from a byte alpha and an opacity in [0, 1].
inline uint32_t sourceAlpha(uint32_t byteAlpha, float opacity) {
    return uint32_t(float(byteAlpha * 256) * opacity + 0.5f);
}

// Blends the source colour c (units of 1 / 65025) at alpha `alpha` (units of 1 / kAlphaOne) onto the pixel at
// d. Over an opaque pixel the divisor is the constant 255 * kAlphaOne; over a see-through one the colour is
// divided back out of the premultiplied sum by the resulting alpha. Every sum fits 32 bits: a colour is at most
// 255 * 255 and a byte at most 255, so a numerator is at most 255 times its divisor (plus half of it), and a
// divisor at most 255 * kAlphaOne; 32-bit divides cost a fraction of 64-bit ones.
// The pixel is read and written whole: four byte stores per pixel fill the store buffer while the canvas
// lines come in, and stall the walk.
inline void blendInto(uint8_t* d, uint32_t cr, uint32_t cg, uint32_t cb, uint32_t alpha) {
    if (alpha == 0)
        return;
    uint8_t px[4];
    std::memcpy(px, d, 4);
    const uint32_t keep = kAlphaOne - alpha;
    if (px[3] == 255) {
        constexpr uint32_t kWhole = 255 * kAlphaOne;
        const uint32_t under = 255 * keep;
        px[0] = uint8_t((cr * alpha + px[0] * under + kWhole / 2) / kWhole);
        px[1] = uint8_t((cg * alpha + px[1] * under + kWhole / 2) / kWhole);
        px[2] = uint8_t((cb * alpha + px[2] * under + kWhole / 2) / kWhole);
    } else {
        const uint32_t below = px[3] * keep; // the pixel's alpha left showing, units of 1 / (255 kAlphaOne)
        const uint32_t outA = 255 * alpha + below;
        px[0] = uint8_t((cr * alpha + px[0] * below + outA / 2) / outA);
        px[1] = uint8_t((cg * alpha + px[1] * below + outA / 2) / outA);
        px[2] = uint8_t((cb * alpha + px[2] * below + outA / 2) / outA);
        px[3] = uint8_t((outA + kAlphaOne / 2) / kAlphaOne);
    }
    std::memcpy(d, px, 4);
}

// Blends one texel p, tinted by (tr, tg, tb) (bytes) at `opacity`, onto the pixel at d. An opaque texel
// without tint or fade is copied, which is what the blend gives.
inline void blendTexel(uint8_t* d, const uint8_t* p, uint32_t tr, uint32_t tg, uint32_t tb, float opacity, bool plain) {
    if (p[3] == 0)
        return; // nothing to blend, as the blend finds
    if (plain) {
        if (p[3] == 255) {
            std::memcpy(d, p, 4);
            return;
        }
        blendInto(d, p[0] * 255u, p[1] * 255u, p[2] * 255u, uint32_t(p[3]) * 256);
        return;
    }
    blendInto(d, p[0] * tr, p[1] * tg, p[2] * tb, sourceAlpha(p[3], opacity));
}

// Rows a shape's walk asks for ahead of itself. A canvas is larger than the core's cache, so the lines of the
// row being blended mostly come from far away; asked for a few rows early, they arrive while the rows before
// are drawn.
constexpr int kRowsAhead = 4;

// Asks for the canvas lines of the columns [from, to) of the row starting at `row` (pixels), for writing.
inline void prefetchRow(uint8_t* row, int from, int to) {
    for (int x = from; x < to; x += 16)
        __builtin_prefetch(row + size_t(x) * 4, 1);
    __builtin_prefetch(row + size_t(to - 1) * 4, 1);
}

} // namespace

// What a covered pixel takes its colour from: a flat colour or a texture region.
struct Canvas::Source {
    // A flat colour: channels in units of 1 / 65025, alpha in units of 1 / kAlphaOne. Over texels: the tint
    // in bytes (alpha unused).
    uint32_t r = 255, g = 255, b = 255;
    uint32_t alpha = 0;
    float opacity = 1; // texels only, in [0, 1]
    const uint8_t* texels = nullptr;
    int texWidth = 0;
    int texHeight = 0;
    Rect region;

    bool empty() const { return texels ? opacity <= 0 : alpha == 0; }
    // Texels drawn as they are: no tint, no fade.
    bool plain() const { return opacity == 1 && r == 255 && g == 255 && b == 255; }
};

Canvas::Canvas(int width, int height)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), pixels_(size_t(width_) * size_t(height_) * 4, 0) {}

void Canvas::clear(const Color4B& color) {
    if (pixels_.empty())
        return;
    const uint8_t pixel[4] = {color.r, color.g, color.b, color.a};
    std::memcpy(pixels_.data(), pixel, 4);
    // Each copy doubles the filled part.
    for (size_t filled = 4; filled < pixels_.size(); filled *= 2)
        std::memcpy(pixels_.data() + filled, pixels_.data(), std::min(filled, pixels_.size() - filled));
}

void Canvas::fillRect(const AffineTransform& transform, const Size& size, const Color4B& color, float opacity) {
    Source s;
    s.r = color.r * 255u;
    s.g = color.g * 255u;
    s.b = color.b * 255u;
    s.alpha = sourceAlpha(color.a, unitOpacity(opacity));
    paint(transform, size.width, size.height, s);
}

void Canvas::fillRect(const Rect& rect, const Color4B& color, float opacity) {
    fillRect(AffineTransform::translation(rect.origin.x, rect.origin.y), rect.size, color, opacity);
}

void Canvas::drawTexture(const Texture2D& texture, const Rect& region, const AffineTransform& transform, float opacity,
                         const Color3B& tint) {
    drawPixels(texture.getPixels().data(), texture.getPixelsWide(), texture.getPixelsHigh(), region, transform, opacity,
               tint);
}

void Canvas::drawPixels(const uint8_t* rgba, int width, int height, const Rect& region,
                        const AffineTransform& transform, float opacity, const Color3B& tint) {
    if (!rgba || width <= 0 || height <= 0 || !isFinite(region))
        return;
    Source s;
    s.r = tint.r;
    s.g = tint.g;
    s.b = tint.b;
    s.opacity = unitOpacity(opacity);
    s.texels = rgba;
    s.texWidth = width;
    s.texHeight = height;
    s.region = region;
    paint(transform, region.size.width, region.size.height, s);
}

void Canvas::drawPixels(const std::shared_ptr<const std::vector<uint8_t>>& rgba, int width, int height,
                        const Rect& region, const AffineTransform& transform, float opacity, const Color3B& tint) {
    if (rgba && rgba->size() >= size_t(std::max(width, 0)) * size_t(std::max(height, 0)) * 4)
        drawPixels(rgba->data(), width, height, region, transform, opacity, tint);
}

void Canvas::pushClip(const Rect& rect) {
    Rect clip = rect;
    if (!clips_.empty()) {
        const Rect& top = clips_.back();
        const float x0 = std::max(top.getMinX(), rect.getMinX()), y0 = std::max(top.getMinY(), rect.getMinY());
        const float x1 = std::min(top.getMaxX(), rect.getMaxX()), y1 = std::min(top.getMaxY(), rect.getMaxY());
        clip = Rect(x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0));
    }
    clips_.push_back(clip);
}

void Canvas::popClip() {
    if (softAssert(!clips_.empty(), "gfx", "clip pop without a push"))
        clips_.pop_back();
}

Canvas::Span Canvas::clipSpan() const {
    Span span{0, 0, width_, height_};
    if (clips_.empty())
        return span;
    // Pixels whose centres lie in [min, max).
    const Rect& c = clips_.back();
    span.x0 = std::max(span.x0, toPixel(std::ceil(c.getMinX() - 0.5f), width_));
    span.y0 = std::max(span.y0, toPixel(std::ceil(c.getMinY() - 0.5f), height_));
    span.x1 = std::min(span.x1, toPixel(std::ceil(c.getMaxX() - 0.5f), width_));
    span.y1 = std::min(span.y1, toPixel(std::ceil(c.getMaxY() - 0.5f), height_));
    return span;
}

uint8_t* Canvas::rowAt(int py) {
    return pixels_.data() + size_t(height_ - 1 - py) * size_t(width_) * 4;
}

void Canvas::prefetchAhead(const Span& span, int py) {
    if (py == span.y0)
        for (int ahead = py; ahead < std::min(span.y1, py + kRowsAhead); ++ahead)
            prefetchRow(rowAt(ahead), span.x0, span.x1);
    if (py + kRowsAhead < span.y1)
        prefetchRow(rowAt(py + kRowsAhead), span.x0, span.x1);
}

void Canvas::paint(const AffineTransform& t, float w, float h, const Source& s) {
    if (!(w > 0) || !(h > 0) || s.empty())
        return;
    const double det = double(t.a) * t.d - double(t.b) * t.c;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12 || !std::isfinite(t.tx) || !std::isfinite(t.ty))
        return;
    // Inverse of the transform, in double so thin or far shapes stay exact at pixel centres.
    const double ia = t.d / det, ib = -t.b / det, ic = -t.c / det, id = t.a / det;
    const double itx = -(ia * t.tx + ic * t.ty), ity = -(ib * t.tx + id * t.ty);

    const Rect bounds = t.apply(Rect(0, 0, w, h));
    Span span = clipSpan();
    span.x0 = std::max(span.x0, toPixel(std::floor(bounds.getMinX()), width_));
    span.y0 = std::max(span.y0, toPixel(std::floor(bounds.getMinY()), height_));
    span.x1 = std::min(span.x1, toPixel(std::ceil(bounds.getMaxX()), width_));
    span.y1 = std::min(span.y1, toPixel(std::ceil(bounds.getMaxY()), height_));
    if (span.x0 >= span.x1 || span.y0 >= span.y1)
        return;
    if (t.b == 0 && t.c == 0) {
        paintAxisAligned(ia, itx, id, ity, w, h, span, s);
        return;
    }

    const bool plain = s.plain();
    const int regionY = floorToInt(s.region.origin.y);
    const double regionX = s.region.origin.x;
    for (int py = span.y0; py < span.y1; ++py) {
        prefetchAhead(span, py);
        const double cy = py + 0.5;
        // u and v are linear along the row: only the columns whose centres can fall inside the quad are
        // visited, with a pixel of margin on each side. The rounded u and v still move one way along the row,
        // so the covered columns are one run: the exact test trims the margin from its two ends, and the
        // columns between need none. (The products with cy are the ones the per-pixel sums add.)
        const double icy = ic * cy, idy = id * cy;
        int from = span.x0, to = span.x1;
        if (!narrowRow(ia, icy + itx, w, from, to) || !narrowRow(ib, idy + ity, h, from, to))
            continue;
        const auto covered = [&](int px) {
            const double cx = px + 0.5;
            const double u = ia * cx + icy + itx, v = ib * cx + idy + ity;
            return u >= 0 && v >= 0 && u < w && v < h;
        };
        while (from < to && !covered(from))
            ++from;
        while (from < to && !covered(to - 1))
            --to;
        uint8_t* out = rowAt(py);
        if (!s.texels) {
            for (int px = from; px < to; ++px)
                blendInto(out + size_t(px) * 4, s.r, s.g, s.b, s.alpha);
            continue;
        }
        for (int px = from; px < to; ++px) {
            const double cx = px + 0.5;
            const double u = ia * cx + icy + itx;
            const double v = ib * cx + idy + ity;
            // Local y runs up, texture rows run down: the top of the quad is the region's first row.
            const int tx = floorToInt(regionX + u);
            const int ty = regionY + ceilToInt(h - v) - 1;
            if (unsigned(tx) >= unsigned(s.texWidth) || unsigned(ty) >= unsigned(s.texHeight))
                continue;
            const uint8_t* p = s.texels + (size_t(ty) * size_t(s.texWidth) + size_t(tx)) * 4;
            blendTexel(out + size_t(px) * 4, p, s.r, s.g, s.b, s.opacity, plain);
        }
    }
}

// Without rotation or shear, u depends on the column only and v on the row only: both are worked out once
// per column and row, with the same arithmetic as the general walk (the cross terms are zero there), so
// every pixel comes out the same.
void Canvas::paintAxisAligned(double ia, double itx, double id, double ity, float w, float h, const Span& span,
                              const Source& s) {
    // Per column: the texel column, or -1 where the pixel is not covered (or falls off the texture). The
    // canvas keeps the room between shapes.
    std::vector<int>& columns = columns_;
    columns.resize(size_t(span.x1 - span.x0));
    for (int px = span.x0; px < span.x1; ++px) {
        const double u = ia * (px + 0.5) + itx;
        int tx = u < 0 || u >= w ? -1 : 0;
        if (tx == 0 && s.texels) {
            tx = int(std::floor(s.region.origin.x + u));
            if (tx >= s.texWidth)
                tx = -1;
        }
        columns[size_t(px - span.x0)] = tx;
    }
    const bool plain = s.plain();
    for (int py = span.y0; py < span.y1; ++py) {
        prefetchAhead(span, py);
        const double v = id * (py + 0.5) + ity;
        if (v < 0 || v >= h)
            continue;
        if (!s.texels) {
            uint8_t* out = rowAt(py);
            for (int px = span.x0; px < span.x1; ++px)
                if (columns[size_t(px - span.x0)] >= 0)
                    blendInto(out + size_t(px) * 4, s.r, s.g, s.b, s.alpha);
            continue;
        }
        const int ty = int(std::floor(s.region.origin.y)) + int(std::ceil(h - v)) - 1;
        if (ty < 0 || ty >= s.texHeight)
            continue;
        const uint8_t* row = s.texels + size_t(ty) * size_t(s.texWidth) * 4;
        uint8_t* out = rowAt(py);
        for (int px = span.x0; px < span.x1; ++px) {
            const int tx = columns[size_t(px - span.x0)];
            if (tx < 0)
                continue;
            blendTexel(out + size_t(px) * 4, row + size_t(tx) * 4, s.r, s.g, s.b, s.opacity, plain);
        }
    }
}

uint32_t Canvas::getPixel(int x, int y) const {
    return PngCodec::readPixel(pixels_, width_, height_, x, y);
}

uint32_t Canvas::getPixelAtPoint(float x, float y) const {
    if (!(x >= 0) || !(y >= 0) || x >= float(width_) || y >= float(height_))
        return 0;
    return getPixel(int(std::floor(x)), height_ - 1 - int(std::floor(y)));
}

std::vector<uint8_t> Canvas::takePixels() {
    width_ = height_ = 0;
    clips_.clear();
    std::vector<uint8_t> out;
    out.swap(pixels_);
    return out;
}

Image* Canvas::newImage() const {
    if (pixels_.empty())
        return nullptr;
    return Image::createWithRawData(pixels_.data(), pixels_.size(), width_, height_);
}

bool Canvas::saveToFile(const std::string& path) const {
    std::string error;
    if (!PngCodec::saveFile(path, pixels_.data(), width_, height_, error, PngCodec::Compression::Fast)) {
        ENGINE_LOGE("gfx", "cannot save canvas to %s: %s", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

} // namespace engine
