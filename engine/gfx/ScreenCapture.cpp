/*
 * Draws the running scene in software, either onto one kept canvas that is then saved, copied into
 * an image or made into a texture, or into a draw list for later painting. A capture request
 * becomes a record plus a queued entry: the record is written at once between ticks, or by that
 * entry inside a tick, and the entry then reports the result. Records are addressed by index
 * because the vector can move as requests are added. The kept canvas is shared, so its pixels last
 * until the next render.
 */
#include "engine/gfx/ScreenCapture.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "engine/fs/FileUtils.h"
#include "engine/gfx/Canvas.h"
#include "engine/gfx/CanvasRenderer.h"
#include "engine/gfx/DrawList.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/RenderQueue.h"
#include "engine/gfx/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

constexpr const char* kTag = "gfx";

} // namespace

void ScreenCapture::windowPixels(int& width, int& height) {
    const Size win = Director::getInstance()->getWinSize();
    // Rounds to the nearest pixel rather than cutting off, so a width of 1135.6 gives 1136.
    width = int(std::lround(win.width));
    height = int(std::lround(win.height));
}

void ScreenCapture::drawScene(Canvas& canvas) {
    canvas.clear(Color4B::BLACK);
    if (Scene* scene = Director::getInstance()->getRunningScene())
        CanvasRenderer::drawTree(canvas, *scene, AffineTransform::IDENTITY);
}

// One canvas for every capture of the same window size: a new one would be allocated and faulted in each
// time (three megabytes at 1136x640).
const Canvas& ScreenCapture::renderScene() const {
    int width = 0, height = 0;
    windowPixels(width, height);
    // A canvas left with an open clip is replaced too, since the clip would cut off part of the
    // next drawing.
    if (!canvas_ || canvas_->getWidth() != width || canvas_->getHeight() != height || canvas_->clipDepth() != 0)
        canvas_ = std::make_unique<Canvas>(width, height);
    drawScene(*canvas_);
    return *canvas_;
}

std::shared_ptr<const DrawList> ScreenCapture::recordRunningScene() const {
    int width = 0, height = 0;
    windowPixels(width, height);
    auto list = std::make_shared<DrawList>(width, height);
    // The recorder stands in for a canvas, so a recording goes through the same clear and tree
    // walk as a real rendering.
    DrawList::Recorder recorder(*list);
    drawScene(recorder);
    return list;
}

ScreenCapture* ScreenCapture::getInstance() {
    return processSingleton<ScreenCapture>();
}

void ScreenCapture::captureScreen(Completion completion, const std::string& fileName) {
    std::string fullPath;
    if (FileUtils::isAbsolute(fileName)) {
        fullPath = fileName;
    } else {
        const std::string writable = FileUtils::getInstance()->writablePath();
        // The folder goes in without its last character, the separator. With no writable path the
        // full path stays empty and the request is refused.
        if (!writable.empty())
            fullPath = FileUtils::confinedPath(writable.substr(0, writable.size() - 1), fileName);
    }
    // A refused request keeps the name as asked; that name is not absolute, which is how write()
    // recognises it.
    records_.push_back({fullPath.empty() ? fileName : fullPath, false, false});
    const size_t record = records_.size() - 1;
    if (fullPath.empty())
        ENGINE_LOGE(kTag, "screen capture to \"%s\" refused: not a file name below the writable path",
                    fileName.c_str());
    // Between ticks the coming tick runs its timers (step 4) before its render phase: the screen is
    // drawn now, so that a delay-0 callback scheduled next to this call finds the file.
    if (!Director::getInstance()->isInTick())
        write(record);
    RenderQueue::getInstance()->post(
        [this, record, completion = std::move(completion)] {
            // The queue and this object are reset together, so the record is still there.
            if (record >= records_.size())
                return;
            if (!records_[record].finished)
                write(record);
            const bool ok = records_[record].succeeded;
            // Copied out, since the completion may ask for another capture and so move the
            // records.
            const std::string path = records_[record].fullPath;
            if (completion)
                completion(ok, path);
        },
        0);
}

void ScreenCapture::write(size_t index) {
    Record& record = records_[index];
    bool ok = false;
    if (!FileUtils::isAbsolute(record.fullPath)) {
        ok = false; // refused name, logged when asked
    } else if (failing_) {
        ENGINE_LOGE(kTag, "screen capture to %s failed (failing on purpose)", record.fullPath.c_str());
    } else {
        ok = saveRunningScene(record.fullPath);
    }
    // Set on failure as well, so that the queued entry does not try again.
    record.finished = true;
    record.succeeded = ok;
}

ScreenCapture::ScreenCapture() = default;
ScreenCapture::~ScreenCapture() = default;

Image* ScreenCapture::renderRunningScene() const {
    Image* image = renderScene().newImage();
    return image ? image : Image::createBlank(1, 1);
}

Texture2D* ScreenCapture::renderRunningSceneTexture() const {
    const Canvas& canvas = renderScene();
    auto* texture = new Texture2D();
    if (!texture->initWithPixels(canvas.getWidth(), canvas.getHeight(), canvas.pixels())) {
        // Not autoreleased yet, so a failed texture is deleted directly.
        delete texture;
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

bool ScreenCapture::saveRunningScene(const std::string& fullPath) const {
    return renderScene().saveToFile(fullPath);
}

} // namespace engine
