/*
 * Records canvas calls as commands and replays them later on a real canvas. The Recorder's
 * overrides append to the list they were given, while paint only reads that list and builds a
 * fresh canvas on each call. Pixel data ends up in a shared buffer owned by the command, whether
 * it came in shared or had to be copied first.
 */
#include "engine/gfx/DrawList.h"

#include <algorithm>

#include "engine/gfx/Texture2D.h"

namespace engine {

// A negative side is stored as 0, so -5 x 20 becomes 0 x 20.
DrawList::DrawList(int width, int height) : width_(std::max(width, 0)), height_(std::max(height, 0)) {}

Canvas DrawList::paint() const {
    Canvas canvas(width_, height_);
    for (const Command& c : commands_) {
        switch (c.kind) {
        case Kind::Clear:
            canvas.clear(c.color);
            break;
        case Kind::Fill:
            canvas.fillRect(c.transform, c.rect.size, c.color, c.opacity);
            break;
        case Kind::Pixels:
            // The buffer is non-null and long enough here, because recording drops a pixel command
            // that fails either test.
            canvas.drawPixels(c.pixels->data(), c.width, c.height, c.rect, c.transform, c.opacity, c.tint);
            break;
        case Kind::PushClip:
            canvas.pushClip(c.rect);
            break;
        case Kind::PopClip:
            canvas.popClip();
            break;
        }
    }
    return canvas;
}

// The reference holds only until the next add, which may reallocate the vector, so callers fill in
// the command at once.
DrawList::Command& DrawList::add(Kind kind) {
    commands_.emplace_back();
    commands_.back().kind = kind;
    return commands_.back();
}

void DrawList::Recorder::clear(const Color4B& color) {
    list_.add(Kind::Clear).color = color;
}

void DrawList::Recorder::fillRect(const AffineTransform& transform, const Size& size, const Color4B& color,
                                  float opacity) {
    Command& c = list_.add(Kind::Fill);
    c.transform = transform;
    c.rect = Rect(Vec2::ZERO, size);
    c.color = color;
    c.opacity = opacity;
}

// Passing the texture's shared buffer selects the overload that keeps a reference, so no texels
// are copied.
void DrawList::Recorder::drawTexture(const Texture2D& texture, const Rect& region, const AffineTransform& transform,
                                     float opacity, const Color3B& tint) {
    drawPixels(texture.getSharedPixels(), texture.getPixelsWide(), texture.getPixelsHigh(), region, transform, opacity,
               tint);
}

void DrawList::Recorder::drawPixels(const uint8_t* rgba, int width, int height, const Rect& region,
                                    const AffineTransform& transform, float opacity, const Color3B& tint) {
    if (!rgba || width <= 0 || height <= 0)
        return; // a canvas draws nothing of these either
    // Raw pixels may change after this call: the list keeps a copy.
    auto copy = std::make_shared<const std::vector<uint8_t>>(rgba, rgba + size_t(width) * size_t(height) * 4);
    // The shared pointer selects the other overload, so this is not a recursive call.
    drawPixels(copy, width, height, region, transform, opacity, tint);
}

void DrawList::Recorder::drawPixels(const std::shared_ptr<const std::vector<uint8_t>>& rgba, int width, int height,
                                    const Rect& region, const AffineTransform& transform, float opacity,
                                    const Color3B& tint) {
    // A 10 x 10 picture needs 400 bytes; a longer buffer is accepted. Widening before multiplying
    // keeps large sizes from overflowing int.
    if (!rgba || width <= 0 || height <= 0 || rgba->size() < size_t(width) * size_t(height) * 4)
        return;
    Command& c = list_.add(Kind::Pixels);
    c.transform = transform;
    c.rect = region;
    c.tint = tint;
    c.opacity = opacity;
    c.pixels = rgba;
    c.width = width;
    c.height = height;
}

void DrawList::Recorder::pushClip(const Rect& rect) {
    // The base class keeps the clip depth that popClip compares, so it must see each push as well.
    Canvas::pushClip(rect);
    list_.add(Kind::PushClip).rect = rect;
}

void DrawList::Recorder::popClip() {
    // Comparing depths shows whether the pop matched a push: 1 to 0 is recorded, 0 to 0 is not,
    // which keeps the replayed clip stack balanced.
    const size_t depth = clipDepth();
    Canvas::popClip(); // a pop without a push is logged there and recorded as nothing
    if (clipDepth() < depth)
        list_.add(Kind::PopClip);
}

} // namespace engine
