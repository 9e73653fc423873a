#pragma once
// An off-screen RGBA8888 render target of w x h pixels, drawn in software.
//
// begin (optionally clearing), draw nodes, end; read the pixels back into an image; save them
// as PNG. Nodes are drawn like the screen capture draws them (sprites from their pixels with
// position, anchor, scale, rotation, opacity and tint), placed by their own transform as if the
// texture were their parent (ancestors are not applied): pixel (0, 0) is the point (0, 0), y up.
// As a node itself it shows its pixels over its content box (w x h, anchor (0.5, 0.5)).
// Engine thread only.

#include <functional>
#include <string>

#include "engine/gfx/Canvas.h"
#include "engine/gfx/CanvasDrawable.h"
#include "engine/scene/Node.h"

namespace engine {

class Image;

class RenderTexture : public Node, public CanvasDrawable {
public:
    ~RenderTexture() override;

    using SaveCompletion = std::function<void(bool succeeded, const std::string& fullPath)>;

    // Autoreleased; null + log for sizes below 1.
    static RenderTexture* create(int width, int height);
    bool initWithWidthAndHeight(int width, int height);

    // ---- drawing ------------------------------------------------------------------------
    void begin();
    // begin, then clear to (r, g, b, a), each 0..1.
    void beginWithClear(float r, float g, float b, float a);
    void clear(float r, float g, float b, float a);
    // Draws `node` and its visible subtree, placed by its transform in its parent.
    void drawNode(Node* node);
    void end();
    bool isDrawing() const { return drawing_; }

    // ---- read-back and save -------------------------------------------------------------
    // A new image of the pixels, rows top first. The caller owns it (release when done).
    Image* newImage() const;
    const Canvas& getCanvas() const { return canvas_; }
    // Saves the pixels as PNG at `fileName` relative to the writable path (no ".." or absolute
    // names): they are taken in the render phase of the next tick (the texture stays alive until
    // then) and encoded and written on a worker, so no frame waits for the disk; then
    // `completion(success, full path)` on the engine thread, in a later tick. False (and a log
    // line) when the name is refused.
    bool saveToFile(const std::string& fileName, SaveCompletion completion = SaveCompletion());

    void drawOnCanvas(Canvas& canvas, const AffineTransform& nodeToCanvas) const override;

protected:
    RenderTexture() : canvas_(0, 0) {}

private:
    Canvas canvas_;
    bool drawing_ = false;
};

} // namespace engine
