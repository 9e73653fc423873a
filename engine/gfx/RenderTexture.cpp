/*
 * Keeps an off-screen picture in a software canvas that is also a scene node. Nodes drawn into the
 * canvas can be read back as an image, saved as PNG or shown by drawing the canvas onto another
 * one. A save crosses threads: a render queue task copies the pixels on the engine thread, a
 * worker encodes and writes the copy, and the result returns to the engine thread for the
 * callback.
 */
#include "engine/gfx/RenderTexture.h"

#include <memory>
#include <vector>

#include "engine/base/EngineQueue.h"
#include "engine/base/Log.h"
#include "engine/base/Workers.h"
#include "engine/core/Ref.h"
#include "engine/fs/FileUtils.h"
#include "engine/gfx/CanvasRenderer.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/PngCodec.h"
#include "engine/gfx/RenderQueue.h"

namespace engine {
namespace {
constexpr const char* kTag = "gfx";
} // namespace

RenderTexture::~RenderTexture() = default;

RenderTexture* RenderTexture::create(int width, int height) {
    return makeObject(new RenderTexture(), [&](RenderTexture& r) { return r.initWithWidthAndHeight(width, height); });
}

bool RenderTexture::initWithWidthAndHeight(int width, int height) {
    if (width < 1 || height < 1) {
        ENGINE_LOGE(kTag, "render texture of %dx%d refused", width, height);
        return false;
    }
    if (!Node::init())
        return false;
    canvas_ = Canvas(width, height);
    setContentSize(Size(float(width), float(height)));
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    return true;
}

// ---- drawing ---------------------------------------------------------------------------------

void RenderTexture::begin() {
    // Only raises the flag that isDrawing reports; clear and drawNode work on the canvas whether
    // or not it is set.
    drawing_ = true;
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    clear(r, g, b, a);
}

void RenderTexture::clear(float r, float g, float b, float a) {
    canvas_.clear(Color4B(Color4F(r, g, b, a)));
}

void RenderTexture::drawNode(Node* node) {
    if (!node)
        return;
    CanvasRenderer::drawTree(canvas_, *node, AffineTransform::IDENTITY);
}

void RenderTexture::end() {
    drawing_ = false;
}

// ---- read-back and save ----------------------------------------------------------------------

Image* RenderTexture::newImage() const {
    Image* image = new Image();
    image->initWithRawData(canvas_.pixels().data(), canvas_.pixels().size(), canvas_.getWidth(), canvas_.getHeight());
    return image;
}

bool RenderTexture::saveToFile(const std::string& fileName, SaveCompletion completion) {
    const std::string writable = FileUtils::getInstance()->writablePath();
    // An empty writable path skips the substr, where size() - 1 would wrap around, and gives the
    // empty path that is refused below.
    const std::string fullPath =
        writable.empty() ? std::string() : FileUtils::confinedPath(writable.substr(0, writable.size() - 1), fileName);
    if (fullPath.empty()) {
        ENGINE_LOGE(kTag, "render texture save to \"%s\" refused: not a file name below the writable path",
                    fileName.c_str());
        return false;
    }
    RefPtr<RenderTexture> self(this); // alive until its pixels are taken
    // With 1 tick ahead, a call made inside tick 10 is due in tick 11, so drawing done before that
    // render phase still reaches the file.
    RenderQueue::getInstance()->post(
        [self, fullPath, completion = std::move(completion)] {
            // The encode and the write (with its syncs) run on a worker from a copy of the pixels.
            auto pixels = std::make_shared<const std::vector<uint8_t>>(self->canvas_.pixels());
            const int width = self->canvas_.getWidth();
            const int height = self->canvas_.getHeight();
            // The worker captures the shared pixel copy and plain values but not self, so it holds
            // no reference to the node, and later drawing cannot change what is encoded.
            Workers::start([pixels, width, height, fullPath, completion] {
                std::string error;
                const bool ok =
                    PngCodec::saveFile(fullPath, pixels->data(), width, height, error, PngCodec::Compression::Fast);
                if (!ok)
                    ENGINE_LOGE(kTag, "cannot save render texture to %s: %s", fullPath.c_str(), error.c_str());
                runOnEngineThread([ok, fullPath, completion] {
                    if (completion)
                        completion(ok, fullPath);
                });
            });
        },
        1);
    // True means the save was queued; a failed encode or write shows only in the log and in the
    // completion's flag.
    return true;
}

void RenderTexture::drawOnCanvas(Canvas& canvas, const AffineTransform& nodeToCanvas) const {
    // The region spans the canvas's own pixel size, not the node's content size.
    canvas.drawPixels(canvas_.pixels().data(), canvas_.getWidth(), canvas_.getHeight(),
                      Rect(0, 0, float(canvas_.getWidth()), float(canvas_.getHeight())), nodeToCanvas,
                      getDisplayedOpacity() / 255.f, getDisplayedColor());
}

} // namespace engine
