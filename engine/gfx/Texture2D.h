#pragma once
// A texture: the pixels of an image kept in memory (nothing is uploaded anywhere), plus the key
// the texture cache files it under (the image's full path; empty for textures made from images).
// Engine thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Size.h"

namespace engine {

class Image;

// RGBA8888 rows, top first, never changed once shared.
using PixelBuffer = std::shared_ptr<const std::vector<uint8_t>>;

class Texture2D : public Ref {
public:
    Texture2D() = default;

    // Autoreleased texture holding a copy of the image's pixels; null + log for a null or empty image.
    static Texture2D* createWithImage(Image* image, const std::string& key = std::string());

    // Copies the image's pixels. False + log for a null or empty image.
    bool initWithImage(Image* image);
    // Takes decoded pixels as they are (w * h * 4 bytes of RGBA8888, top row first).
    bool initWithPixels(int width, int height, std::vector<uint8_t> rgba);
    // Shares a buffer of w * h * 4 bytes (nobody changes it any more).
    bool initWithPixels(int width, int height, PixelBuffer rgba);

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    // The size in points (one point per pixel).
    Size getContentSize() const { return Size(float(width_), float(height_)); }
    // RGBA8888, top row first.
    const std::vector<uint8_t>& getPixels() const;
    // The same buffer, shared: it stays alive and unchanged for whoever holds it.
    const PixelBuffer& getSharedPixels() const { return pixels_; }
    // The pixel at (x, y), y counted from the top row, as 0xRRGGBBAA; 0 outside.
    uint32_t getPixel(int x, int y) const;

    const std::string& getKey() const { return key_; }
    void setKey(const std::string& key) { key_ = key; }

private:
    int width_ = 0;
    int height_ = 0;
    PixelBuffer pixels_; // null until an init succeeds
    std::string key_;
};

} // namespace engine
