#pragma once
// Reading what the screen shows in tests: the running scene rendered now, and pixels of it in
// engine points (origin bottom-left, y up) as 0xRRGGBBAA.
//
//     engine::testing::CaptureReader shot;
//     EXPECT_EQ(shot.at(105, 210), 0xff0000ffu);

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Rect.h"
#include "engine/core/Ref.h"
#include "engine/gfx/Image.h"

namespace engine::testing {

class CaptureReader {
public:
    // Renders the running scene now (window size; opaque black without a scene).
    CaptureReader();
    // Reads a saved capture (or any PNG); `loaded()` tells whether it could.
    explicit CaptureReader(const std::string& pngPath);

    bool loaded() const { return image_.get() != nullptr; }
    Image* image() const { return image_.get(); }
    // The pixel under the point (x, y); 0 outside or when nothing is loaded.
    uint32_t at(float x, float y) const;

    // Over the pixels whose centres lie in `area` (engine points, clipped to the image):
    // how many are not `colour`;
    size_t countOtherThan(const Rect& area, uint32_t colour) const;
    // how many colours they show;
    size_t countColours(const Rect& area) const;
    // how many differ between two captures of the same size (every one when the sizes differ).
    static size_t countDiffering(const CaptureReader& a, const CaptureReader& b, const Rect& area);

private:
    RefPtr<Image> image_;
};

} // namespace engine::testing
