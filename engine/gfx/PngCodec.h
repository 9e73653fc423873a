#pragma once
// PNG encoding and decoding on libpng, to and from straight (not premultiplied) RGBA8888 rows,
// top row first. Thread-safe: no shared state.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct DecodedPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // width * height * 4 bytes
};

class PngCodec {
public:
    // Largest side and pixel count accepted on decode; bigger pictures are refused rather than
    // allocated (a downloaded body is outside input).
    static constexpr int kMaxSide = 16384;
    static constexpr int64_t kMaxPixels = int64_t(8192) * 8192;

    // The size a PNG body says it has (its header alone, nothing decoded); false when the bytes do not start
    // as a PNG.
    static bool readSize(const uint8_t* bytes, size_t size, int& width, int& height);

    // Decodes a PNG body of any colour type, bit depth and interlace to its stored samples scaled to 8 bits:
    // gray spread to RGB, alpha from the alpha channel or the tRNS chunk (opaque without either), gamma and
    // colour chunks ignored (a texture is drawn as stored). False with a short reason in `error`, and `out`
    // empty, when the bytes are not a whole picture: their first chunk is not the IHDR (so the size `readSize`
    // finds is always the size decoded), a chunk runs past the end or there is no IEND (both found before any
    // memory is taken), the size is past the caps, or a pixel's palette index is past the palette.
    static bool decode(const uint8_t* bytes, size_t size, DecodedPicture& out, std::string& error);

    // How hard zlib works: Small for files that are shipped or kept, Fast (larger files, a fraction
    // of the time) for captures of the screen.
    enum class Compression { Small, Fast };

    // Encodes RGBA8888 rows (top first) as PNG. False with a reason on a bad size or a libpng error.
    static bool encode(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& out, std::string& error,
                       Compression compression = Compression::Small);

    // Encodes and writes in one go (see encode, writeFileAtomically).
    static bool saveFile(const std::string& path, const uint8_t* rgba, int width, int height, std::string& error,
                         Compression compression = Compression::Small);

    // Writes `bytes` to `path` through the file's fixed temporary and a rename (FileUtils::replaceFile),
    // so a reader never sees half a file. False with a reason when the folder is missing or full.
    static bool writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

    // The pixel at (x, y) of RGBA8888 rows (y from the top) as 0xRRGGBBAA; 0 outside.
    static uint32_t readPixel(const std::vector<uint8_t>& rgba, int width, int height, int x, int y) {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0;
        const uint8_t* p = rgba.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
    }

    // Reads a whole file. False when it cannot be opened or read.
    static bool readFile(const std::string& path, std::vector<uint8_t>& out);
};

} // namespace engine
