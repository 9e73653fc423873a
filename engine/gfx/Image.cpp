/*
 * Builds pictures from PNG files, PNG bodies, raw pixels or nothing, and saves them as PNG. The
 * create functions each run one init through makeObject, which deletes the object if the init
 * fails. Every init ends in initWithPixels, the one place that stores a size and its pixels
 * together, so an init refused earlier leaves the image as it was.
 */
#include "engine/gfx/Image.h"

#include "engine/base/Log.h"
#include "engine/core/Ref.h"
#include "engine/fs/FileUtils.h"
#include "engine/gfx/PngCodec.h"

namespace engine {
namespace {
constexpr const char* kTag = "gfx";

} // namespace

Image* Image::createWithImageFile(const std::string& path) {
    return makeObject(new Image(), [&](Image& i) { return i.initWithImageFile(path); });
}

Image* Image::createWithImageData(const uint8_t* data, size_t size) {
    return makeObject(new Image(), [&](Image& i) { return i.initWithImageData(data, size); });
}

Image* Image::createWithRawData(const uint8_t* rgba, size_t size, int width, int height) {
    return makeObject(new Image(), [&](Image& i) { return i.initWithRawData(rgba, size, width, height); });
}

Image* Image::createBlank(int width, int height) {
    return makeObject(new Image(), [&](Image& i) { return i.initBlank(width, height); });
}

bool Image::initWithImageFile(const std::string& name) {
    FileUtils* files = FileUtils::getInstance();
    // A name FileUtils does not find is tried as a plain path; if that cannot be opened either,
    // readFile fails and the log shows the path tried.
    const std::string path = files->exists(name) ? files->fullPath(name) : name;
    std::vector<uint8_t> bytes;
    if (!PngCodec::readFile(path, bytes)) {
        ENGINE_LOGE(kTag, "cannot read image file %s", path.c_str());
        return false;
    }
    DecodedPicture picture;
    std::string error;
    if (!PngCodec::decode(bytes.data(), bytes.size(), picture, error)) {
        ENGINE_LOGE(kTag, "image file %s does not decode: %s", path.c_str(), error.c_str());
        return false;
    }
    return initWithPixels(picture.width, picture.height, std::move(picture.rgba));
}

bool Image::initWithImageData(const uint8_t* data, size_t size) {
    DecodedPicture picture;
    std::string error;
    if (!PngCodec::decode(data, size, picture, error)) {
        ENGINE_LOGE(kTag, "image body of %zu bytes does not decode: %s", size, error.c_str());
        return false;
    }
    return initWithPixels(picture.width, picture.height, std::move(picture.rgba));
}

bool Image::initWithRawData(const uint8_t* rgba, size_t size, int width, int height) {
    // The sides are checked before the byte count, so the multiplication sees only positive,
    // bounded values. Surplus bytes are allowed and ignored: 2 x 2 needs 16, and of 20 given the
    // first 16 are copied.
    if (!rgba || width <= 0 || height <= 0 || width > PngCodec::kMaxSide || height > PngCodec::kMaxSide ||
        size < size_t(width) * size_t(height) * 4) {
        ENGINE_LOGE(kTag, "raw image of %dx%d from %zu bytes refused", width, height, size);
        return false;
    }
    return initWithPixels(width, height, std::vector<uint8_t>(rgba, rgba + size_t(width) * size_t(height) * 4));
}

bool Image::initBlank(int width, int height) {
    if (width <= 0 || height <= 0 || width > PngCodec::kMaxSide || height > PngCodec::kMaxSide) {
        ENGINE_LOGE(kTag, "blank image of %dx%d refused", width, height);
        return false;
    }
    // Zero in all four channels is fully transparent black.
    return initWithPixels(width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 4, 0));
}

// The size is cleared along with the pixels so that the two still agree. A second call returns an
// empty vector.
std::vector<uint8_t> Image::takePixels() {
    width_ = 0;
    height_ = 0;
    return std::move(pixels_);
}

bool Image::initWithPixels(int width, int height, std::vector<uint8_t> rgba) {
    // The length must match exactly, unlike for raw data: 17 bytes for 2 x 2 are refused. This
    // keeps getDataLen equal to width * height * 4, and nothing is assigned until the check has
    // passed.
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4) {
        ENGINE_LOGE(kTag, "pixels of %dx%d with %zu bytes refused", width, height, rgba.size());
        return false;
    }
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
    return true;
}

uint32_t Image::getPixel(int x, int y) const {
    return PngCodec::readPixel(pixels_, width_, height_, x, y);
}

bool Image::saveToFile(const std::string& path) const {
    std::string error;
    // An empty image has size 0 x 0, which the encoder refuses. Encoding comes before writing, so
    // a picture that fails to encode leaves an existing file at the path untouched.
    if (!PngCodec::saveFile(path, pixels_.data(), width_, height_, error)) {
        ENGINE_LOGE(kTag, "cannot save image to %s: %s", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

} // namespace engine
