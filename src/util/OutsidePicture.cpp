/*
 * Checks a picture's size from its PNG header before any pixels are decoded. The file check reads
 * just the header and hands it to the byte check, which compares the size with the configured cap;
 * a cap of zero or less falls back to the default.
 */
#include "src/util/OutsidePicture.h"

#include <cstdio>

#include "engine/base/Log.h"
#include "engine/gfx/PngCodec.h"
#include "engine/store/KeyValueStore.h"

namespace {
const char* const kTag = "OutsidePicture";
constexpr size_t kHeaderBytes = 24;
} // namespace

bool OutsidePicture::fits(int width, int height) {
    double cap = engine::KeyValueStore::getInstance()->getDouble(kMaxPixelsKey, kDefaultMaxPixels);
    if (cap <= 0)
        cap = kDefaultMaxPixels;
    // Multiplied as doubles, because 65536 x 65536 would already overflow an int.
    return width > 0 && height > 0 && static_cast<double>(width) * static_cast<double>(height) <= cap;
}

bool OutsidePicture::accept(const uint8_t* bytes, size_t size, const std::string& what) {
    int width = 0;
    int height = 0;
    if (!engine::PngCodec::readSize(bytes, size, width, height) || fits(width, height))
        return true;
    ENGINE_LOGW(kTag, "%s is a picture of %dx%d, past the cap: refused", what.c_str(), width, height);
    return false;
}

bool OutsidePicture::acceptFile(const std::string& path) {
    uint8_t header[kHeaderBytes];
    size_t read = 0;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
        read = std::fread(header, 1, sizeof header, file);
        std::fclose(file);
    }
    return accept(header, read, path);
}
