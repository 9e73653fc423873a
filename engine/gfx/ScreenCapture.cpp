#include "engine/gfx/ScreenCapture.h"

#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "engine/fs/FileUtils.h"
#include "engine/gfx/Canvas.h"
#include "engine/gfx/CanvasRenderer.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/RenderQueue.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

constexpr const char* kTag = "gfx";

Canvas renderScene() {
    Director* director = Director::getInstance();
    const Size win = director->getWinSize();
    Canvas canvas(int(std::lround(win.width)), int(std::lround(win.height)));
    canvas.clear(Color4B::BLACK);
    if (Scene* scene = director->getRunningScene())
        CanvasRenderer::drawTree(canvas, *scene, AffineTransform::IDENTITY);
    return canvas;
}

} // namespace

ScreenCapture* ScreenCapture::getInstance() {
    return processSingleton<ScreenCapture>();
}

void ScreenCapture::captureScreen(Completion completion, const std::string& fileName) {
    std::string fullPath;
    if (FileUtils::isAbsolute(fileName)) {
        fullPath = fileName;
    } else {
        const std::string writable = FileUtils::getInstance()->writablePath();
        if (!writable.empty())
            fullPath = FileUtils::confinedPath(writable.substr(0, writable.size() - 1), fileName);
    }
    records_.push_back({fullPath.empty() ? fileName : fullPath, false, false});
    const size_t record = records_.size() - 1;
    if (fullPath.empty())
        ENGINE_LOGE(kTag, "screen capture to \"%s\" refused: not a file name below the writable path",
                    fileName.c_str());
    RenderQueue::getInstance()->post(
        [this, record, completion = std::move(completion)] {
            // The queue and this object are reset together, so the record is still there.
            run(record, completion);
        },
        0);
}

void ScreenCapture::run(size_t index, const Completion& completion) {
    if (index >= records_.size())
        return;
    Record& record = records_[index];
    bool ok = false;
    if (!FileUtils::isAbsolute(record.fullPath)) {
        ok = false; // refused name, logged when asked
    } else if (failing_) {
        ENGINE_LOGE(kTag, "screen capture to %s failed (failing on purpose)", record.fullPath.c_str());
    } else {
        ok = saveRunningScene(record.fullPath);
    }
    record.finished = true;
    record.succeeded = ok;
    const std::string path = record.fullPath;
    if (completion)
        completion(ok, path);
}

Image* ScreenCapture::renderRunningScene() const {
    const Canvas canvas = renderScene();
    Image* image = canvas.newImage();
    return image ? image : Image::createBlank(1, 1);
}

bool ScreenCapture::saveRunningScene(const std::string& fullPath) const {
    return renderScene().saveToFile(fullPath);
}

} // namespace engine
