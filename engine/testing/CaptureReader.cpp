#include "engine/testing/CaptureReader.h"

#include "engine/gfx/ScreenCapture.h"

namespace engine::testing {

CaptureReader::CaptureReader() : image_(ScreenCapture::getInstance()->renderRunningScene()) {}

CaptureReader::CaptureReader(const std::string& pngPath) : image_(Image::createWithImageFile(pngPath)) {}

uint32_t CaptureReader::at(float x, float y) const {
    if (!image_ || x < 0 || y < 0)
        return 0;
    const int px = int(x), row = image_->getHeight() - 1 - int(y);
    if (px >= image_->getWidth() || row < 0)
        return 0;
    return image_->getPixel(px, row);
}

} // namespace engine::testing
