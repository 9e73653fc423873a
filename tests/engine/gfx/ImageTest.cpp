#include "engine/gfx/Image.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <zlib.h>

#include "engine/gfx/PngCodec.h"
#include "engine/gfx/PngFixture.h"
#include "tests/engine/gfx/GfxTestSupport.h"

namespace {

using engine::Image;
using engine::PngFixture;

class ImageTest : public gfxtest::GfxTest {};

TEST_F(ImageTest, PngRoundTripKeepsEveryPixelTopRowFirst) {
    const auto rows = PngFixture::quadrantPixels(4, 2, 0xff000080, 0x00ff00ff, 0x0000ffff, 0x12345600);
    ASSERT_TRUE(PngFixture::write(path("q.png"), rows, 4, 2));

    engine::RefPtr<Image> image(Image::createWithImageFile(path("q.png")));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->getWidth(), 4);
    EXPECT_EQ(image->getHeight(), 2);
    EXPECT_EQ(image->pixels(), rows);
    EXPECT_EQ(image->getPixel(0, 0), 0xff000080u); // top-left, half alpha kept straight
    EXPECT_EQ(image->getPixel(3, 1), 0x12345600u); // fully transparent keeps its colour
    EXPECT_EQ(image->getPixel(4, 0), 0u);

    ASSERT_TRUE(image->saveToFile(path("again.png")));
    engine::RefPtr<Image> again(Image::createWithImageFile(path("again.png")));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->pixels(), rows);
    // No temporary file is left next to the saved one.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 2);
}

TEST_F(ImageTest, NonPictureBodiesFailWithOneLogLine) {
    const std::string text = "<html>404 not found</html>";
    const auto png = PngFixture::encode(PngFixture::solidPixels(3, 3, 0xffffffff), 3, 3);
    const std::vector<uint8_t> truncated(png.begin(), png.begin() + long(png.size() / 2));
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"text", std::vector<uint8_t>(text.begin(), text.end())},
        {"signature only", std::vector<uint8_t>(png.begin(), png.begin() + 8)},
        {"truncated", truncated},
    };
    for (const auto& c : cases) {
        errors_.clear();
        EXPECT_EQ(Image::createWithImageData(c.bytes.data(), c.bytes.size()), nullptr) << c.what;
        EXPECT_EQ(errors_.size(), 1u) << c.what;
    }
    errors_.clear();
    EXPECT_EQ(Image::createWithImageFile(path("absent.png")), nullptr);
    EXPECT_EQ(errors_.size(), 1u);
}

TEST_F(ImageTest, SaveFailsCleanlyIntoAMissingFolder) {
    engine::RefPtr<Image> image(Image::createBlank(2, 2));
    ASSERT_TRUE(image);
    EXPECT_FALSE(image->saveToFile(path("no/such/folder/x.png")));
    EXPECT_EQ(errors_.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(path("no")));
}

// The size comes from the header alone; bytes that do not start as a PNG have none.
TEST_F(ImageTest, SizeIsReadFromTheHeaderAlone) {
    auto png = PngFixture::encode(PngFixture::solidPixels(30, 7, 0xffffffff), 30, 7);
    int width = 0;
    int height = 0;
    ASSERT_TRUE(engine::PngCodec::readSize(png.data(), 24, width, height));
    EXPECT_EQ(width, 30);
    EXPECT_EQ(height, 7);
    EXPECT_FALSE(engine::PngCodec::readSize(png.data(), 23, width, height));
    png[12] = 'X'; // the first chunk is no IHDR
    EXPECT_FALSE(engine::PngCodec::readSize(png.data(), png.size(), width, height));
    const std::string text = "<html>not a picture at all</html>";
    EXPECT_FALSE(engine::PngCodec::readSize(reinterpret_cast<const uint8_t*>(text.data()), text.size(), width, height));
}

// A chunk ahead of the IHDR hides the picture's size from `readSize`, which caps pictures from outside before
// they are decoded: such a body does not decode either.
TEST_F(ImageTest, ChunkBeforeTheHeaderIsRefused) {
    const auto png = PngFixture::encode(PngFixture::solidPixels(4, 4, 0xffffffff), 4, 4);
    // An ancillary "tEXt" chunk, whole with its CRC, between the signature and the IHDR.
    std::vector<uint8_t> chunk = {0, 0, 0, 3, 't', 'E', 'X', 't', 'a', 0, 'b'};
    const uLong crc = crc32(0, chunk.data() + 4, 7);
    for (int i = 0; i < 4; ++i)
        chunk.push_back(uint8_t(crc >> (24 - 8 * i)));
    std::vector<uint8_t> moved(png.begin(), png.begin() + 8);
    moved.insert(moved.end(), chunk.begin(), chunk.end());
    moved.insert(moved.end(), png.begin() + 8, png.end());
    int width = 0;
    int height = 0;
    EXPECT_FALSE(engine::PngCodec::readSize(moved.data(), moved.size(), width, height));
    engine::DecodedPicture picture;
    std::string error;
    EXPECT_FALSE(engine::PngCodec::decode(moved.data(), moved.size(), picture, error));
    EXPECT_EQ(error, "no IHDR chunk first");
    EXPECT_TRUE(picture.rgba.empty());
    EXPECT_TRUE(engine::PngCodec::decode(png.data(), png.size(), picture, error));
}

TEST_F(ImageTest, OversizedHeaderIsRefusedBeforeAllocating) {
    // A valid 1x1 PNG whose header claims 100000 x 100000 pixels.
    auto png = PngFixture::encode(PngFixture::solidPixels(1, 1, 0xffffffff), 1, 1);
    ASSERT_GT(png.size(), 24u);
    const uint8_t big[4] = {0x00, 0x01, 0x86, 0xa0};
    std::copy(big, big + 4, png.begin() + 16);
    std::copy(big, big + 4, png.begin() + 20);
    const uLong crc = crc32(0, png.data() + 12, 17); // over "IHDR" and its 13 bytes
    for (int i = 0; i < 4; ++i)
        png[29 + size_t(i)] = uint8_t(crc >> (24 - 8 * i));
    engine::DecodedPicture picture;
    std::string error;
    EXPECT_FALSE(engine::PngCodec::decode(png.data(), png.size(), picture, error));
    EXPECT_TRUE(picture.rgba.empty());
}

// The data of every IDAT chunk of a PNG body, joined: its zlib stream.
std::vector<uint8_t> imageData(const std::vector<uint8_t>& png) {
    std::vector<uint8_t> data;
    for (size_t at = 8; at + 12 <= png.size();) {
        const size_t length =
            size_t(png[at]) << 24 | size_t(png[at + 1]) << 16 | size_t(png[at + 2]) << 8 | png[at + 3];
        if (std::equal(png.begin() + long(at) + 4, png.begin() + long(at) + 8, "IDAT"))
            data.insert(data.end(), png.begin() + long(at) + 8, png.begin() + long(at + 8 + length));
        at += 12 + length;
    }
    return data;
}

// The capture's encoder deflates the picture in strips apart: at every height, from one row to several strips
// and a remainder, the pixels come back as they were, and the strips make one whole zlib stream whose checksum
// holds.
TEST_F(ImageTest, FastEncodingKeepsEveryPixelAtEverySize) {
    const struct Case {
        int width;
        int height;
    } cases[] = {{1, 1}, {3, 63}, {2, 64}, {5, 129}, {7, 255}, {33, 1000}, {1136, 640}};
    uint32_t seed = 12345;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // Flat runs (which deflate far) between noise (which does not).
        std::vector<uint8_t> rgba(size_t(c.width) * size_t(c.height) * 4);
        for (size_t i = 0; i < rgba.size(); ++i) {
            seed = seed * 1103515245u + 12345u;
            rgba[i] = (i / 256) % 3 == 0 ? uint8_t(seed >> 24) : uint8_t(i / 1024);
        }
        std::vector<uint8_t> png;
        std::string error;
        ASSERT_TRUE(
            engine::PngCodec::encode(rgba.data(), c.width, c.height, png, error, engine::PngCodec::Compression::Fast))
            << error;
        engine::DecodedPicture picture;
        ASSERT_TRUE(engine::PngCodec::decode(png.data(), png.size(), picture, error)) << error;
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
        EXPECT_TRUE(picture.rgba == rgba);

        const std::vector<uint8_t> data = imageData(png);
        std::vector<uint8_t> rows(size_t(c.height) * (size_t(c.width) * 4 + 1));
        uLongf size = uLongf(rows.size());
        EXPECT_EQ(uncompress(rows.data(), &size, data.data(), uLong(data.size())), Z_OK);
        EXPECT_EQ(size, rows.size());
    }
}

} // namespace
