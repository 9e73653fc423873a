#include "engine/gfx/Canvas.h"

#include <algorithm>
#include <array>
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

// lround of a value in [0, 255]: for x >= 0 that is floor(x + 0.5), and x + 0.5 is exact in double.
uint8_t roundByte(float x) {
    return uint8_t(int(double(x) + 0.5));
}

// A channel of the unit value v in [0, 1] as a byte, as blending writes it.
uint8_t toByte(float v) {
    return roundByte(std::clamp(v, 0.f, 1.f) * 255.f);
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

// What blending an opaque, untinted texel channel p over anything writes: the blend's own arithmetic for
// source alpha 1, worked out once per byte value.
const std::array<uint8_t, 256>& opaqueChannel() {
    static const std::array<uint8_t, 256> table = [] {
        std::array<uint8_t, 256> t{};
        for (int p = 0; p < 256; ++p)
            t[size_t(p)] = toByte(p / 255.f * 1.f);
        return t;
    }();
    return table;
}

// p / 255.f for every byte value p: the unit value the blend reads a channel as, without a division.
const std::array<float, 256>& unitOfByte() {
    static const std::array<float, 256> table = [] {
        std::array<float, 256> t{};
        for (int p = 0; p < 256; ++p)
            t[size_t(p)] = p / 255.f;
        return t;
    }();
    return table;
}

// Blends the colour (r, g, b) at alpha a source-over onto the pixel at d (straight alpha); `unit` is
// unitOfByte().
inline void blendInto(uint8_t* d, float r, float g, float b, float a, const std::array<float, 256>& unit) {
    if (a <= 0)
        return;
    const float da = unit[d[3]];
    const float outA = a + da * (1 - a);
    const float keep = da * (1 - a);
    auto channel = [&](uint8_t& dst, float src) { dst = toByte((src * a + unit[dst] * keep) / outA); };
    channel(d[0], r);
    channel(d[1], g);
    channel(d[2], b);
    d[3] = toByte(outA);
}

// Blends one texel p, tinted by (r, g, b) at opacity a, onto the pixel at d. An opaque texel without tint is
// copied through `opaque` (opaqueChannel()), which gives what the blend would; `unit` is unitOfByte().
inline void blendTexel(uint8_t* d, const uint8_t* p, float r, float g, float b, float a, bool opaqueUntinted,
                       const std::array<uint8_t, 256>& opaque, const std::array<float, 256>& unit) {
    if (p[3] == 0)
        return; // nothing to blend, as the blend finds
    if (opaqueUntinted && p[3] == 255) {
        d[0] = opaque[p[0]];
        d[1] = opaque[p[1]];
        d[2] = opaque[p[2]];
        d[3] = 255;
        return;
    }
    blendInto(d, unit[p[0]] * r, unit[p[1]] * g, unit[p[2]] * b, unit[p[3]] * a, unit);
}

} // namespace

// What a covered pixel takes its colour from: a flat colour or a texture region.
struct Canvas::Source {
    float r = 1, g = 1, b = 1, a = 1; // flat colour, or the tint and opacity over texels
    const uint8_t* texels = nullptr;
    int texWidth = 0;
    int texHeight = 0;
    Rect region;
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
    s.r = color.r / 255.f;
    s.g = color.g / 255.f;
    s.b = color.b / 255.f;
    s.a = color.a / 255.f * std::clamp(opacity, 0.f, 1.f);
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
    s.r = tint.r / 255.f;
    s.g = tint.g / 255.f;
    s.b = tint.b / 255.f;
    s.a = std::clamp(opacity, 0.f, 1.f);
    s.texels = rgba;
    s.texWidth = width;
    s.texHeight = height;
    s.region = region;
    paint(transform, region.size.width, region.size.height, s);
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

void Canvas::paint(const AffineTransform& t, float w, float h, const Source& s) {
    if (!(w > 0) || !(h > 0) || s.a <= 0)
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

    const bool opaqueUntinted = s.texels && s.a == 1 && s.r == 1 && s.g == 1 && s.b == 1;
    const std::array<uint8_t, 256>& opaque = opaqueChannel();
    const std::array<float, 256>& unit = unitOfByte();
    const int regionY = floorToInt(s.region.origin.y);
    for (int py = span.y0; py < span.y1; ++py) {
        const double cy = py + 0.5;
        // u and v are linear along the row: only the columns whose centres can fall inside the quad are
        // visited, with a pixel of margin on each side; the exact test below decides each one as before.
        int from = span.x0, to = span.x1;
        const double u0 = ic * cy + itx, v0 = id * cy + ity;
        if (!narrowRow(ia, u0, w, from, to) || !narrowRow(ib, v0, h, from, to))
            continue;
        uint8_t* out = pixels_.data() + size_t(height_ - 1 - py) * size_t(width_) * 4;
        for (int px = from; px < to; ++px) {
            const double cx = px + 0.5;
            const double u = ia * cx + ic * cy + itx;
            const double v = ib * cx + id * cy + ity;
            if (u < 0 || v < 0 || u >= w || v >= h)
                continue;
            if (!s.texels) {
                blendInto(out + size_t(px) * 4, s.r, s.g, s.b, s.a, unit);
                continue;
            }
            // Local y runs up, texture rows run down: the top of the quad is the region's first row.
            const int tx = floorToInt(s.region.origin.x + u);
            const int ty = regionY + ceilToInt(h - v) - 1;
            if (tx < 0 || ty < 0 || tx >= s.texWidth || ty >= s.texHeight)
                continue;
            const uint8_t* p = s.texels + (size_t(ty) * size_t(s.texWidth) + size_t(tx)) * 4;
            blendTexel(out + size_t(px) * 4, p, s.r, s.g, s.b, s.a, opaqueUntinted, opaque, unit);
        }
    }
}

// Without rotation or shear, u depends on the column only and v on the row only: both are worked out once
// per column and row, with the same arithmetic as the general walk (the cross terms are zero there), so
// every pixel comes out the same.
void Canvas::paintAxisAligned(double ia, double itx, double id, double ity, float w, float h, const Span& span,
                              const Source& s) {
    // Per column: the texel column, or -1 where the pixel is not covered (or falls off the texture).
    std::vector<int> columns(size_t(span.x1 - span.x0));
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
    const bool opaqueUntinted = s.texels && s.a == 1 && s.r == 1 && s.g == 1 && s.b == 1;
    const std::array<uint8_t, 256>& opaque = opaqueChannel();
    const std::array<float, 256>& unit = unitOfByte();
    for (int py = span.y0; py < span.y1; ++py) {
        const double v = id * (py + 0.5) + ity;
        if (v < 0 || v >= h)
            continue;
        if (!s.texels) {
            uint8_t* out = pixels_.data() + size_t(height_ - 1 - py) * size_t(width_) * 4;
            for (int px = span.x0; px < span.x1; ++px)
                if (columns[size_t(px - span.x0)] >= 0)
                    blendInto(out + size_t(px) * 4, s.r, s.g, s.b, s.a, unit);
            continue;
        }
        const int ty = int(std::floor(s.region.origin.y)) + int(std::ceil(h - v)) - 1;
        if (ty < 0 || ty >= s.texHeight)
            continue;
        const uint8_t* row = s.texels + size_t(ty) * size_t(s.texWidth) * 4;
        uint8_t* out = pixels_.data() + size_t(height_ - 1 - py) * size_t(width_) * 4;
        for (int px = span.x0; px < span.x1; ++px) {
            const int tx = columns[size_t(px - span.x0)];
            if (tx < 0)
                continue;
            blendTexel(out + size_t(px) * 4, row + size_t(tx) * 4, s.r, s.g, s.b, s.a, opaqueUntinted, opaque, unit);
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
