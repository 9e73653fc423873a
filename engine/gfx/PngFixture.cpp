/*
 * Builds small RGBA8888 pictures in memory and turns them into PNG bytes or files through
 * PngCodec. A solid picture is a quadrant picture given one colour four times, so both share one
 * fill loop. Encoding and writing expect exactly width * height * 4 bytes and report failure
 * without the codec's reason.
 */
#include "engine/gfx/PngFixture.h"

#include "engine/gfx/PngCodec.h"

namespace engine {
namespace {

void putPixel(std::vector<uint8_t>& rows, size_t index, uint32_t rgba) {
    rows[index * 4 + 0] = uint8_t(rgba >> 24);
    rows[index * 4 + 1] = uint8_t(rgba >> 16);
    rows[index * 4 + 2] = uint8_t(rgba >> 8);
    rows[index * 4 + 3] = uint8_t(rgba);
}

} // namespace

std::vector<uint8_t> PngFixture::solidPixels(int width, int height, uint32_t rgba) {
    return quadrantPixels(width, height, rgba, rgba, rgba, rgba);
}

std::vector<uint8_t> PngFixture::quadrantPixels(int width, int height, uint32_t topLeft, uint32_t topRight,
                                                uint32_t bottomLeft, uint32_t bottomRight) {
    if (width <= 0 || height <= 0)
        return {};
    std::vector<uint8_t> rows(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Halves round up, so an odd side gives its middle row or column to the top or left:
            // at width 3, columns 0 and 1 are left and column 2 is right.
            const bool top = y < (height + 1) / 2;
            const bool left = x < (width + 1) / 2;
            const uint32_t c = top ? (left ? topLeft : topRight) : (left ? bottomLeft : bottomRight);
            putPixel(rows, size_t(y) * size_t(width) + size_t(x), c);
        }
    }
    return rows;
}

std::vector<uint8_t> PngFixture::encode(const std::vector<uint8_t>& rgba, int width, int height) {
    std::vector<uint8_t> png;
    std::string error;
    // The codec gets a bare pointer with no length, so the size test has to come first.
    if (rgba.size() != size_t(width) * size_t(height) * 4 || !PngCodec::encode(rgba.data(), width, height, png, error))
        png.clear();
    return png;
}

bool PngFixture::write(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height) {
    std::string error;
    return rgba.size() == size_t(width) * size_t(height) * 4 &&
           PngCodec::saveFile(path, rgba.data(), width, height, error);
}

bool PngFixture::writeSolid(const std::string& path, int width, int height, uint32_t rgba) {
    return write(path, solidPixels(width, height, rgba), width, height);
}

} // namespace engine
