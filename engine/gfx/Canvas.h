#pragma once
// A small software rasteriser over an RGBA8888 buffer, used by the screen capture and the
// render texture.
//
// Coordinates are engine points, one point per pixel: origin at the bottom-left, y up. Pixel
// rows are kept top row first (image order), so `getPixel(x, 0)` is the top row. A pixel is
// covered when its centre falls inside a shape. Drawing blends source-over (pixels are kept in
// straight alpha; the blend works in integers on premultiplied terms and rounds each channel once to
// the nearest byte), samples textures nearest-neighbour and honours the clip-rectangle stack.
//
// The drawing calls are virtual so that a DrawList's recorder can keep them to be painted later, elsewhere.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/AffineTransform.h"
#include "engine/core/Color.h"
#include "engine/core/Rect.h"

namespace engine {

class Image;
class Texture2D;

class Canvas {
public:
    // A transparent black canvas of w x h pixels (sizes below 0 count as 0).
    Canvas(int width, int height);
    virtual ~Canvas() = default;
    Canvas(const Canvas&) = default;
    Canvas(Canvas&&) = default;
    Canvas& operator=(const Canvas&) = default;
    Canvas& operator=(Canvas&&) = default;

    int getWidth() const { return width_; }
    int getHeight() const { return height_; }

    // Sets every pixel to `color`, ignoring the clip.
    virtual void clear(const Color4B& color);

    // Fills the rectangle (0, 0, size) mapped through `transform` with `color`, its alpha
    // multiplied by `opacity` (0..1).
    virtual void fillRect(const AffineTransform& transform, const Size& size, const Color4B& color,
                          float opacity = 1.f);
    // Fills an axis-aligned rectangle in canvas points.
    void fillRect(const Rect& rect, const Color4B& color, float opacity = 1.f);

    // Draws the texture region `region` (texture pixels, origin top-left, y down) as the
    // rectangle (0, 0, region size) mapped through `transform`; the region's top row lands at
    // the rectangle's top. Each texel's colour is multiplied by `tint`, its alpha by `opacity`.
    virtual void drawTexture(const Texture2D& texture, const Rect& region, const AffineTransform& transform,
                             float opacity = 1.f, const Color3B& tint = Color3B::WHITE);
    // The same from raw RGBA8888 rows (w x h, top first).
    virtual void drawPixels(const uint8_t* rgba, int width, int height, const Rect& region,
                            const AffineTransform& transform, float opacity = 1.f,
                            const Color3B& tint = Color3B::WHITE);
    // The same from a shared buffer of them (a recorder keeps the buffer rather than copying it).
    virtual void drawPixels(const std::shared_ptr<const std::vector<uint8_t>>& rgba, int width, int height,
                            const Rect& region, const AffineTransform& transform, float opacity = 1.f,
                            const Color3B& tint = Color3B::WHITE);

    // Clip rectangles in canvas points; each push intersects with the current clip.
    virtual void pushClip(const Rect& rect);
    virtual void popClip();
    size_t clipDepth() const { return clips_.size(); }

    // The pixel at (x, y), y counted from the top row, as 0xRRGGBBAA; 0 outside.
    uint32_t getPixel(int x, int y) const;
    // The pixel under the engine point (x, y) (y up), as 0xRRGGBBAA; 0 outside.
    uint32_t getPixelAtPoint(float x, float y) const;
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    // Moves the pixels out, leaving the canvas empty (0 x 0).
    std::vector<uint8_t> takePixels();

    // An autoreleased image of the pixels (null for an empty canvas).
    Image* newImage() const;
    // Saves the pixels as PNG at `path` (as given), with fast compression (a render is a capture, not a
    // shipped file). False + log on failure.
    bool saveToFile(const std::string& path) const;

private:
    struct Span {
        int x0, y0, x1, y1; // pixel bounds, rows counted from the bottom, exclusive ends
    };
    struct Source;

    void paint(const AffineTransform& transform, float w, float h, const Source& source);
    void paintAxisAligned(double ia, double itx, double id, double ity, float w, float h, const Span& span,
                          const Source& source);
    Span clipSpan() const;
    // The pixels of row py (counted from the bottom).
    uint8_t* rowAt(int py);
    // Asks for the canvas lines a few rows above py in the span, before the walk reaches them.
    void prefetchAhead(const Span& span, int py);

    int width_;
    int height_;
    std::vector<uint8_t> pixels_;
    std::vector<Rect> clips_;  // each already intersected with the one below
    std::vector<int> columns_; // the axis-aligned walk's texel columns, kept between shapes
};

} // namespace engine
