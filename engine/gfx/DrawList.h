#pragma once
// A recorded software render: the drawing calls a node tree makes on a canvas, kept to be painted later, on
// another thread (the share's screenshot is recorded on the engine thread and painted on a worker).
//
//     auto list = std::make_shared<DrawList>(width, height);
//     DrawList::Recorder recorder(*list);
//     CanvasRenderer::drawTree(recorder, *scene, AffineTransform::IDENTITY);
//     ...
//     Canvas canvas = list->paint(); // any thread
//
// Each command holds what it paints by value or by sharing an immutable pixel buffer: a texture's own (see
// Texture2D), a glyph's, or a copy of raw pixels someone may still change (a render texture's). So the scene may
// change or go, its textures be released or given new pixels, once the list is recorded. Painting makes the same
// canvas calls in the same order as drawing the tree straight into a canvas, so the pixels are the same.
//
// Recording: where the tree lives (the engine thread). A recorded list is not changed by painting: paint it
// from any thread, from several at once.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/AffineTransform.h"
#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/gfx/Canvas.h"

namespace engine {

class DrawList {
public:
    // An empty list for a canvas of w x h pixels.
    DrawList(int width, int height);

    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    // Commands recorded.
    size_t size() const { return commands_.size(); }

    // A new transparent canvas of the list's size with every command painted into it, in order.
    Canvas paint() const;

    // A canvas without pixels that appends every drawing call to its list. It keeps the clip stack as a
    // canvas does (clipDepth, a pop without a push); reading pixels gives nothing.
    class Recorder final : public Canvas {
    public:
        explicit Recorder(DrawList& list) : Canvas(0, 0), list_(list) {}
        Recorder(const Recorder&) = delete;
        Recorder& operator=(const Recorder&) = delete;

        void clear(const Color4B& color) override;
        void fillRect(const AffineTransform& transform, const Size& size, const Color4B& color,
                      float opacity = 1.f) override;
        using Canvas::fillRect;
        void drawTexture(const Texture2D& texture, const Rect& region, const AffineTransform& transform,
                         float opacity = 1.f, const Color3B& tint = Color3B::WHITE) override;
        void drawPixels(const uint8_t* rgba, int width, int height, const Rect& region,
                        const AffineTransform& transform, float opacity = 1.f,
                        const Color3B& tint = Color3B::WHITE) override;
        void drawPixels(const std::shared_ptr<const std::vector<uint8_t>>& rgba, int width, int height,
                        const Rect& region, const AffineTransform& transform, float opacity = 1.f,
                        const Color3B& tint = Color3B::WHITE) override;
        void pushClip(const Rect& rect) override;
        void popClip() override;

    private:
        DrawList& list_;
    };

private:
    enum class Kind : uint8_t { Clear, Fill, Pixels, PushClip, PopClip };
    struct Command {
        Kind kind = Kind::Clear;
        AffineTransform transform;
        Rect rect;                                          // a fill's (0, 0, size), a texel region, a clip
        Color4B color;                                      // a clear's or a fill's
        Color3B tint = Color3B::WHITE;                      // texels'
        float opacity = 1.f;                                // a fill's or texels'
        std::shared_ptr<const std::vector<uint8_t>> pixels; // texels, width x height
        int width = 0;
        int height = 0;
    };
    // Appends a command of `kind`, the rest at its defaults.
    Command& add(Kind kind);

    int width_;
    int height_;
    std::vector<Command> commands_;
};

} // namespace engine
