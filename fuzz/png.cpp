// The PNG decoder, as downloaded pictures and package images reach it through `Image`. A picture it
// decodes, encoded again, decodes to the same pixels (checked up to a million pixels, which keeps each
// input quick: the decoder itself takes pictures up to its own limit). The size read from the header alone,
// which refuses pictures from outside before they are decoded, is the size the decoder finds.

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/PngCodec.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::engine();
    engine::Image* image = engine::Image::createWithImageData(data, size);
    int headerWidth = 0;
    int headerHeight = 0;
    const bool sized = engine::PngCodec::readSize(data, size, headerWidth, headerHeight);
    fuzz::check(!sized || (headerWidth > 0 && headerHeight > 0), "a size read from the header is positive");
    if (image != nullptr) {
        fuzz::check(image->getDataLen() == static_cast<size_t>(image->getWidth()) * image->getHeight() * 4,
                    "a decoded picture holds width * height RGBA pixels");
        fuzz::check(sized && headerWidth == image->getWidth() && headerHeight == image->getHeight(),
                    "a decoded picture has the size its header says");
    }
    if (image != nullptr && image->getDataLen() <= 4u << 20) {
        std::vector<uint8_t> encoded;
        std::string error;
        fuzz::check(engine::PngCodec::encode(image->getData(), image->getWidth(), image->getHeight(), encoded, error),
                    "a decoded picture encodes");
        engine::DecodedPicture again;
        fuzz::check(engine::PngCodec::decode(encoded.data(), encoded.size(), again, error),
                    "an encoded picture decodes");
        fuzz::check(again.width == image->getWidth() && again.height == image->getHeight() &&
                        again.rgba == image->pixels(),
                    "encoded and decoded again, a picture keeps its pixels");
    }
    engine::AutoreleasePool::drain();
    return 0;
}
