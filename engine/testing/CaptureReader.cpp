/*
 * Reads pixels from a rendered scene or a PNG by engine points. Both constructors fill the one
 * image, which the queries then only read. Points have y going up while image rows go down, so
 * each lookup flips y. The counting methods share one loop that clips the area to the image and
 * visits nothing when there is no image.
 */
#include "engine/testing/CaptureReader.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/gfx/ScreenCapture.h"

namespace engine::testing {
namespace {

// Calls fn(column, row) for each pixel whose centre lies in `area`, rows counted from the top.
template <class Fn> void forEachPixel(const Image* image, const Rect& area, Fn fn) {
    if (!image)
        return;
    const int w = image->getWidth(), h = image->getHeight();
    // Pixel i has its centre at i + 0.5 and is taken when min <= centre < max. An area from x =
    // 10.5 to 12.5 covers pixels 10 and 11, so areas that touch never share a pixel.
    const int x0 = std::max(0, int(std::ceil(area.getMinX() - 0.5f)));
    const int x1 = std::min(w, int(std::ceil(area.getMaxX() - 0.5f)));
    const int y0 = std::max(0, int(std::ceil(area.getMinY() - 0.5f)));
    const int y1 = std::min(h, int(std::ceil(area.getMaxY() - 0.5f)));
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            fn(x, h - 1 - y);
}

} // namespace

CaptureReader::CaptureReader() : image_(ScreenCapture::getInstance()->renderRunningScene()) {}

CaptureReader::CaptureReader(const std::string& pngPath) : image_(Image::createWithImageFile(pngPath)) {}

uint32_t CaptureReader::at(float x, float y) const {
    // Negatives are turned away before the casts, since int(-0.5) is 0 and would read an edge
    // pixel.
    if (!image_ || x < 0 || y < 0)
        return 0;
    const int px = int(x), row = image_->getHeight() - 1 - int(y);
    if (px >= image_->getWidth() || row < 0)
        return 0;
    return image_->getPixel(px, row);
}

size_t CaptureReader::countOtherThan(const Rect& area, uint32_t colour) const {
    size_t n = 0;
    forEachPixel(image_.get(), area, [&](int x, int row) { n += image_->getPixel(x, row) != colour ? 1 : 0; });
    return n;
}

size_t CaptureReader::countColours(const Rect& area) const {
    std::set<uint32_t> colours;
    forEachPixel(image_.get(), area, [&](int x, int row) { colours.insert(image_->getPixel(x, row)); });
    return colours.size();
}

size_t CaptureReader::countDiffering(const CaptureReader& a, const CaptureReader& b, const Rect& area) {
    const Image* ia = a.image();
    const Image* ib = b.image();
    // False also when either image is missing; `!same` is then tested first below, so a null image
    // is never read and each pixel visited counts as different.
    const bool same = ia && ib && ia->getWidth() == ib->getWidth() && ia->getHeight() == ib->getHeight();
    size_t n = 0;
    forEachPixel(ia ? ia : ib, area,
                 [&](int x, int row) { n += !same || ia->getPixel(x, row) != ib->getPixel(x, row) ? 1 : 0; });
    return n;
}

} // namespace engine::testing
