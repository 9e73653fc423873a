#pragma once
// Tiny PNG files for tests and sample content: solid colours and 2 x 2 quadrant pictures.
// Colours are 0xRRGGBBAA.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class PngFixture {
public:
    // RGBA8888 rows of a w x h picture in one colour.
    static std::vector<uint8_t> solidPixels(int width, int height, uint32_t rgba);
    // RGBA8888 rows of a w x h picture split in four: top-left, top-right, bottom-left, bottom-right.
    static std::vector<uint8_t> quadrantPixels(int width, int height, uint32_t topLeft, uint32_t topRight,
                                               uint32_t bottomLeft, uint32_t bottomRight);
    // PNG bytes of the given rows; empty on a bad size.
    static std::vector<uint8_t> encode(const std::vector<uint8_t>& rgba, int width, int height);
    // Writes PNG bytes of the given rows to `path`. False when it cannot.
    static bool write(const std::string& path, const std::vector<uint8_t>& rgba, int width, int height);
    static bool writeSolid(const std::string& path, int width, int height, uint32_t rgba);
};

} // namespace engine
