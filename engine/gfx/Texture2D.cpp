/*
 * Checks pixel data against its dimensions and keeps it in a shared read-only buffer; image and
 * vector input both end in the PixelBuffer overload, the one place that sets size and pixels.
 */
#include "engine/gfx/Texture2D.h"

#include "engine/base/Log.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/PngCodec.h"

namespace engine {

Texture2D* Texture2D::createWithImage(Image* image, const std::string& key) {
    return makeObject(new Texture2D(), [&](Texture2D& t) {
        if (!t.initWithImage(image))
            return false;
        t.setKey(key);
        return true;
    });
}

bool Texture2D::initWithImage(Image* image) {
    if (!image || image->getDataLen() == 0) {
        ENGINE_LOGE("gfx", "texture from %s image refused", image ? "an empty" : "a null");
        return false;
    }
    return initWithPixels(image->getWidth(), image->getHeight(), image->pixels());
}

bool Texture2D::initWithPixels(int width, int height, std::vector<uint8_t> rgba) {
    // The vector moves into the shared buffer: no copy.
    return initWithPixels(width, height, std::make_shared<const std::vector<uint8_t>>(std::move(rgba)));
}

bool Texture2D::initWithPixels(int width, int height, PixelBuffer rgba) {
    const size_t size = rgba ? rgba->size() : 0;
    // The sign test must come first: as size_t, -1 by -1 would wrap to 4 bytes and match a 4-byte
    // buffer. A null buffer counts as 0 bytes, so it fails here too.
    if (width <= 0 || height <= 0 || size != size_t(width) * size_t(height) * 4) {
        ENGINE_LOGE("gfx", "texture of %dx%d with %zu bytes refused", width, height, size);
        return false;
    }
    // Written only after the check, so a refused call leaves the earlier size and pixels in place.
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
    return true;
}

const std::vector<uint8_t>& Texture2D::getPixels() const {
    // Static because the caller gets a reference, which must outlive this call.
    static const std::vector<uint8_t> kNone;
    return pixels_ ? *pixels_ : kNone;
}

uint32_t Texture2D::getPixel(int x, int y) const {
    return PngCodec::readPixel(getPixels(), width_, height_, x, y);
}

} // namespace engine
