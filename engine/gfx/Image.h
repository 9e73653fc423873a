#pragma once
// A picture in memory: straight RGBA8888, top row first.
//
// Made from a PNG file or body, from raw pixels, or blank; saved as PNG. An engine object
// (`Ref`): `create*` hands an autoreleased one, `new Image` + `init*` + `release` also works.
// Decoding itself is thread-safe (PngCodec); an Image is used on one thread at a time.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class Image : public Ref {
public:
    Image() = default;

    // Autoreleased image decoded from a PNG file (search paths applied); null + log.
    static Image* createWithImageFile(const std::string& path);
    // Autoreleased image decoded from a PNG body; null + log when the bytes are not a picture.
    static Image* createWithImageData(const uint8_t* data, size_t size);
    // Autoreleased image of w x h RGBA8888 pixels copied from `rgba`; null + log on a bad size.
    static Image* createWithRawData(const uint8_t* rgba, size_t size, int width, int height);
    // Autoreleased transparent image of w x h.
    static Image* createBlank(int width, int height);

    bool initWithImageFile(const std::string& name);
    bool initWithImageData(const uint8_t* data, size_t size);
    bool initWithRawData(const uint8_t* rgba, size_t size, int width, int height);
    bool initBlank(int width, int height);
    // Takes decoded pixels as they are (loader hand-over).
    bool initWithPixels(int width, int height, std::vector<uint8_t> rgba);

    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    // Row-major RGBA8888, top row first; getDataLen() == width * height * 4.
    uint8_t* getData() { return pixels_.data(); }
    const uint8_t* getData() const { return pixels_.data(); }
    size_t getDataLen() const { return pixels_.size(); }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    // Hands the pixels over and leaves the image empty (0 x 0): for an owner about to drop it, which saves the
    // copy of a large picture.
    std::vector<uint8_t> takePixels();
    // The pixel at (x, y), y counted from the top row, as 0xRRGGBBAA; 0 outside.
    uint32_t getPixel(int x, int y) const;

    // Writes the image as PNG to `path` (as given) through a temporary file and a rename.
    // False + log when empty, unencodable or unwritable.
    bool saveToFile(const std::string& path) const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
};

} // namespace engine
