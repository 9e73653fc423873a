#include "engine/gfx/PngCodec.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

// A PNG written sample by sample as the format lays it out, so that every colour type, bit depth and
// interlace can be made with known pixels (the project's encoder writes 8-bit RGBA only). Rows are not
// filtered (filter byte 0).
struct RawPng {
    int colorType = 6; // 0 gray, 2 RGB, 3 palette, 4 gray + alpha, 6 RGBA
    int bitDepth = 8;
    bool interlaced = false;
    int width = 1;
    int height = 1;
    std::vector<uint16_t> samples;                                   // channels per pixel, row by row
    std::vector<uint8_t> palette;                                    // PLTE data, 3 bytes a colour
    std::vector<uint8_t> transparency;                               // tRNS data
    std::vector<std::pair<std::string, std::vector<uint8_t>>> ahead; // chunks between the IHDR and the PLTE
};

int channels(int colorType) {
    switch (colorType) {
    case 2:
        return 3;
    case 4:
        return 2;
    case 6:
        return 4;
    default:
        return 1;
    }
}

void putWord(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

void putChunk(std::vector<uint8_t>& out, const std::string& type, const std::vector<uint8_t>& data) {
    putWord(out, uint32_t(data.size()));
    const size_t typeAt = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    putWord(out, uint32_t(crc32(0, out.data() + typeAt, uInt(data.size() + 4))));
}

std::vector<uint8_t> deflated(const std::vector<uint8_t>& raw) {
    uLongf size = compressBound(uLong(raw.size()));
    std::vector<uint8_t> out(size);
    EXPECT_EQ(compress2(out.data(), &size, raw.data(), uLong(raw.size()), 9), Z_OK);
    out.resize(size);
    return out;
}

// `count` zero bytes deflated a block at a time, so that no buffer of their size is ever held.
std::vector<uint8_t> deflatedZeros(size_t count) {
    z_stream z{};
    EXPECT_EQ(deflateInit(&z, 9), Z_OK);
    const std::vector<uint8_t> zeros(1 << 16, 0);
    std::vector<uint8_t> block(1 << 16);
    std::vector<uint8_t> out;
    for (int flush = Z_NO_FLUSH; flush != Z_FINISH;) {
        z.next_in = const_cast<Bytef*>(zeros.data());
        z.avail_in = uInt(std::min(count, zeros.size()));
        count -= z.avail_in;
        flush = count > 0 ? Z_NO_FLUSH : Z_FINISH;
        do {
            z.next_out = block.data();
            z.avail_out = uInt(block.size());
            deflate(&z, flush);
            out.insert(out.end(), block.data(), block.data() + (block.size() - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return out;
}

// The scanlines of a picture: one pass, or the seven passes of Adam7 (empty passes have no rows), each row a
// filter byte then the samples packed most significant bit first, 16-bit samples big-endian.
std::vector<uint8_t> scanlines(const RawPng& png) {
    struct Pass {
        int x0, y0, dx, dy;
    };
    static const Pass kAdam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                  {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    static const Pass kWhole[] = {{0, 0, 1, 1}};
    const int n = channels(png.colorType);
    std::vector<uint8_t> out;
    for (const Pass& pass :
         png.interlaced ? std::vector<Pass>(kAdam7, kAdam7 + 7) : std::vector<Pass>(kWhole, kWhole + 1)) {
        for (int y = pass.y0; y < png.height; y += pass.dy) {
            if (pass.x0 >= png.width)
                break;
            out.push_back(0);
            uint32_t bits = 0;
            int held = 0;
            for (int x = pass.x0; x < png.width; x += pass.dx) {
                for (int c = 0; c < n; ++c) {
                    const uint16_t v = png.samples[(size_t(y) * size_t(png.width) + size_t(x)) * size_t(n) + size_t(c)];
                    if (png.bitDepth == 16) {
                        out.push_back(uint8_t(v >> 8));
                        out.push_back(uint8_t(v));
                        continue;
                    }
                    bits = bits << png.bitDepth | v;
                    held += png.bitDepth;
                    if (held == 8) {
                        out.push_back(uint8_t(bits));
                        bits = 0;
                        held = 0;
                    }
                }
            }
            if (held > 0)
                out.push_back(uint8_t(bits << (8 - held)));
        }
    }
    return out;
}

// The PNG file: IHDR, the chunks ahead, PLTE and tRNS when set, the scanlines deflated and split over two IDATs,
// IEND.
std::vector<uint8_t> write(const RawPng& png, const std::vector<uint8_t>& lines) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    putWord(header, uint32_t(png.width));
    putWord(header, uint32_t(png.height));
    header.insert(header.end(), {uint8_t(png.bitDepth), uint8_t(png.colorType), 0, 0, uint8_t(png.interlaced)});
    putChunk(out, "IHDR", header);
    for (const auto& chunk : png.ahead)
        putChunk(out, chunk.first, chunk.second);
    if (!png.palette.empty())
        putChunk(out, "PLTE", png.palette);
    if (!png.transparency.empty())
        putChunk(out, "tRNS", png.transparency);
    const std::vector<uint8_t> data = deflated(lines);
    const size_t half = data.size() / 2;
    putChunk(out, "IDAT", std::vector<uint8_t>(data.begin(), data.begin() + long(half)));
    putChunk(out, "IDAT", std::vector<uint8_t>(data.begin() + long(half), data.end()));
    putChunk(out, "IEND", {});
    return out;
}

std::vector<uint8_t> write(const RawPng& png) {
    return write(png, scanlines(png));
}

// What a texture holds for the picture: every sample scaled to 8 bits as stored (no gamma), gray spread over
// red, green and blue, alpha from the alpha channel, from the tRNS colour key, or from the palette's tRNS.
std::vector<uint8_t> expectedRgba(const RawPng& png) {
    const uint32_t top = (1u << png.bitDepth) - 1;
    auto scaled = [&](uint32_t v) { return uint8_t((v * 255 + top / 2) / top); };
    const int n = channels(png.colorType);
    std::vector<uint8_t> out;
    for (size_t p = 0; p < size_t(png.width) * size_t(png.height); ++p) {
        const uint16_t* s = png.samples.data() + p * size_t(n);
        if (png.colorType == 3) {
            out.insert(out.end(), png.palette.begin() + s[0] * 3, png.palette.begin() + s[0] * 3 + 3);
            out.push_back(s[0] < png.transparency.size() ? png.transparency[s[0]] : 255);
            continue;
        }
        const bool gray = png.colorType == 0 || png.colorType == 4;
        for (int c = 0; c < 3; ++c)
            out.push_back(scaled(s[gray ? 0 : c]));
        if (png.colorType == 4 || png.colorType == 6) {
            out.push_back(scaled(s[n - 1]));
            continue;
        }
        bool keyed = !png.transparency.empty();
        for (int c = 0; c < n && keyed; ++c)
            keyed = s[c] == uint16_t(png.transparency[size_t(c) * 2] << 8 | png.transparency[size_t(c) * 2 + 1]);
        out.push_back(keyed ? 0 : 255);
    }
    return out;
}

// `file` decodes to exactly the RGBA bytes `rgba`.
void expectDecodedTo(const std::vector<uint8_t>& file, const std::vector<uint8_t>& rgba) {
    engine::DecodedPicture picture;
    std::string error;
    ASSERT_TRUE(engine::PngCodec::decode(file.data(), file.size(), picture, error)) << error;
    ASSERT_EQ(picture.rgba.size(), rgba.size());
    EXPECT_EQ(size_t(picture.width) * size_t(picture.height) * 4, rgba.size());
    for (size_t i = 0; i < rgba.size(); ++i)
        ASSERT_EQ(int(picture.rgba[i]), int(rgba[i])) << "pixel " << i / 4 << " channel " << i % 4;
}

uint16_t next(uint32_t& seed) {
    seed = seed * 1103515245u + 12345u;
    return uint16_t(seed >> 16);
}

// The body of a gAMA chunk of the given gamma times 100000, and of a cHRM chunk of the given numbers.
std::vector<uint8_t> words(std::initializer_list<uint32_t> values) {
    std::vector<uint8_t> out;
    for (uint32_t v : values)
        putWord(out, v);
    return out;
}

// A picture of random samples of the colour type and depth. Transparency 0 is none; 1 is, for gray and RGB, a
// colour key (the first pixel's colour, so at least one pixel is transparent), for a palette a tRNS covering
// half the palette; 2 is a palette's tRNS covering all of it.
RawPng randomPicture(int colorType, int depth, int transparency, int width, int height, uint32_t& seed) {
    RawPng png;
    png.colorType = colorType;
    png.bitDepth = depth;
    png.width = width;
    png.height = height;
    const int n = channels(colorType);
    const uint32_t colours = colorType == 3 ? std::min(1u << depth, 200u) : 0;
    for (int i = 0; i < width * height * n; ++i) {
        const uint16_t v = next(seed);
        png.samples.push_back(uint16_t(colorType == 3 ? v % colours : v & ((1u << depth) - 1)));
    }
    for (uint32_t i = 0; i < colours * 3; ++i)
        png.palette.push_back(uint8_t(next(seed)));
    if (transparency > 0 && colorType == 3) {
        for (uint32_t i = 0; i < (transparency == 1 ? (colours + 1) / 2 : colours); ++i)
            png.transparency.push_back(uint8_t(next(seed)));
    } else if (transparency > 0) {
        for (int c = 0; c < n; ++c) {
            png.transparency.push_back(uint8_t(png.samples[size_t(c)] >> 8));
            png.transparency.push_back(uint8_t(png.samples[size_t(c)]));
        }
    }
    return png;
}

// Every colour type at every bit depth it allows, interlaced and not, with and without transparency, with each
// kind of colour information: each decodes, byte for byte, to its stored samples.
TEST(PngCodecTest, EveryKindOfPngDecodesToItsStoredSamples) {
    const struct Kind {
        int colorType;
        std::vector<int> depths;
        int transparencies;
    } kinds[] = {{0, {1, 2, 4, 8, 16}, 2}, {2, {8, 16}, 2}, {3, {1, 2, 4, 8}, 3}, {4, {8, 16}, 1}, {6, {8, 16}, 1}};
    std::vector<uint8_t> profile = {'p', 'r', 'o', 'f', 'i', 'l', 'e', 0, 0};
    const std::vector<uint8_t> junkProfile = deflated(std::vector<uint8_t>(132, 7));
    profile.insert(profile.end(), junkProfile.begin(), junkProfile.end());
    const struct Colour {
        const char* what;
        std::vector<std::pair<std::string, std::vector<uint8_t>>> chunks;
    } colourChunks[] = {
        {"no colour chunk", {}},
        {"sRGB", {{"sRGB", {0}}, {"gAMA", words({45455})}}},
        {"gAMA 1.0", {{"gAMA", words({100000})}}},
        {"gAMA 0.2 with cHRM",
         {{"gAMA", words({20000})}, {"cHRM", words({31270, 32900, 64000, 33000, 30000, 60000, 15000, 6000})}}},
        {"iCCP", {{"iCCP", profile}}},
    };
    const struct Size { int width, height; } sizes[] = {{9, 7}, {17, 3}, {1, 1}};
    uint32_t seed = 2024;
    int decoded = 0;
    for (const Kind& kind : kinds)
        for (int depth : kind.depths)
            for (int transparency = 0; transparency < kind.transparencies; ++transparency)
                for (const Colour& colour : colourChunks)
                    for (bool interlaced : {false, true})
                        for (const Size& size : sizes) {
                            SCOPED_TRACE("colour type " + std::to_string(kind.colorType) + ", " +
                                         std::to_string(depth) + " bits, transparency " + std::to_string(transparency) +
                                         ", " + colour.what + (interlaced ? ", interlaced, " : ", ") +
                                         std::to_string(size.width) + "x" + std::to_string(size.height));
                            RawPng png =
                                randomPicture(kind.colorType, depth, transparency, size.width, size.height, seed);
                            png.interlaced = interlaced;
                            png.ahead = colour.chunks;
                            expectDecodedTo(write(png), expectedRgba(png));
                            if (HasFatalFailure())
                                return;
                            ++decoded;
                        }
    EXPECT_EQ(decoded, 900);
}

// Every 16-bit value, interlaced and not, comes out as the nearest 8-bit value (v * 255 / 65535 rounded).
TEST(PngCodecTest, EverySixteenBitSampleScalesToTheNearestEightBits) {
    for (bool interlaced : {false, true}) {
        SCOPED_TRACE(interlaced ? "interlaced" : "not interlaced");
        RawPng png;
        png.colorType = 0;
        png.bitDepth = 16;
        png.interlaced = interlaced;
        png.width = 256;
        png.height = 256;
        for (uint32_t v = 0; v < 65536; ++v)
            png.samples.push_back(uint16_t(v));
        const std::vector<uint8_t> file = write(png);
        engine::DecodedPicture picture;
        std::string error;
        ASSERT_TRUE(engine::PngCodec::decode(file.data(), file.size(), picture, error)) << error;
        ASSERT_EQ(picture.rgba.size(), size_t(65536) * 4);
        for (uint32_t v = 0; v < 65536; ++v)
            ASSERT_EQ(int(picture.rgba[v * 4]), int((v * 255 + 32767) / 65535)) << "stored " << v;
    }
}

// The highest the process's virtual memory has been, in bytes. A decode that takes more than the little the
// process has freed since its peak raises it.
int64_t peakMemory() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("VmPeak:", 0) == 0)
            return std::stoll(line.substr(7)) * 1024;
    }
    return 0;
}

// The decode of `file` fails, leaves no pixels, and raises the memory peak by less than `limit` bytes.
void expectRefusedWithin(const std::vector<uint8_t>& file, int64_t limit) {
    const int64_t before = peakMemory();
    ASSERT_GT(before, 0) << "no /proc/self/status";
    engine::DecodedPicture picture;
    std::string error;
    EXPECT_FALSE(engine::PngCodec::decode(file.data(), file.size(), picture, error));
    const int64_t grown = peakMemory() - before;
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(picture.rgba.empty());
    EXPECT_EQ(picture.width, 0);
    EXPECT_LT(grown, limit) << "peak memory grew by " << grown / 1024 << " KiB; " << error;
}

// A small valid picture: 4x4 of 8-bit RGBA.
RawPng smallPicture() {
    RawPng png;
    png.width = 4;
    png.height = 4;
    png.samples.assign(4 * 4 * 4, 200);
    return png;
}

// A PNG's signature and IHDR (a w x h 8-bit RGBA picture), then one chunk of `type` whose length field says
// `length` while only `data` follows it.
std::vector<uint8_t> headerThenChunk(int width, int height, const std::string& type, uint32_t length,
                                     const std::vector<uint8_t>& data) {
    RawPng png = smallPicture();
    png.width = width;
    png.height = height;
    std::vector<uint8_t> file = write(png, {});
    file.resize(33); // the signature and the IHDR chunk
    putWord(file, length);
    file.insert(file.end(), type.begin(), type.end());
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

// Bodies that lie about their chunks are refused before any memory is taken for them: a chunk whose length runs
// past the end of the file (the short files whose header says 1x1 or 4x4 and whose next chunk claims a gigabyte
// or two; one whose header size the caps allow, 256 MiB of pixels), a file cut in a chunk, or cut between chunks
// before its IEND.
TEST(PngCodecTest, ChunksRunningPastTheFileAreRefusedBeforeAllocating) {
    const std::vector<uint8_t> whole = write(smallPicture());
    const std::vector<uint8_t> zlibStart = {0x78, 0x9c, 0x62, 0x60, 0x00, 0x00, 0x00, 0x00,
                                            0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
    const struct Case {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"1x1, IDAT says 1 GiB", headerThenChunk(1, 1, "IDAT", 1u << 30, zlibStart)},
        {"4x4, IDAT says 2 GiB - 1", headerThenChunk(4, 4, "IDAT", 0x7FFFFFFF, zlibStart)},
        {"1x1, iCCP says 1 GiB", headerThenChunk(1, 1, "iCCP", 1u << 30, zlibStart)},
        {"4x4, zTXt says 1.5 GiB", headerThenChunk(4, 4, "zTXt", 3u << 29, zlibStart)},
        {"1x1, tEXt says 2 GiB - 1", headerThenChunk(1, 1, "tEXt", 0x7FFFFFFF, std::vector<uint8_t>(15, 'a'))},
        {"4x4, unknown chunk says 1 GiB", headerThenChunk(4, 4, "zzZz", 1u << 30, zlibStart)},
        {"8192x8192, IDAT says 1 GiB", headerThenChunk(8192, 8192, "IDAT", 1u << 30, zlibStart)},
        {"4x4, length past 2^31", headerThenChunk(4, 4, "IDAT", 0xFFFFFFF0u, zlibStart)},
        {"cut in the image data", std::vector<uint8_t>(whole.begin(), whole.end() - 20)},
        {"cut in the IEND", std::vector<uint8_t>(whole.begin(), whole.end() - 2)},
        {"no IEND", std::vector<uint8_t>(whole.begin(), whole.end() - 12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(c.file.size()) + " bytes");
        expectRefusedWithin(c.file, 4 << 20);
    }
    engine::DecodedPicture picture;
    std::string error;
    EXPECT_TRUE(engine::PngCodec::decode(whole.data(), whole.size(), picture, error)) << error;
}

// Text and colour chunks are skipped unread: four compressed texts that would each inflate to 7.5 MB (libpng
// keeps up to 8 MB of each), in a picture of 4x4, take none of that memory.
TEST(PngCodecTest, CompressedTextIsNotInflated) {
    RawPng png = smallPicture();
    std::vector<uint8_t> text = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};                   // keyword, deflate
    std::vector<uint8_t> international = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 1, 0, 0, 0}; // compressed, no language
    const std::vector<uint8_t> zeros = deflatedZeros(7500000);
    text.insert(text.end(), zeros.begin(), zeros.end());
    international.insert(international.end(), zeros.begin(), zeros.end());
    png.ahead = {{"zTXt", text}, {"zTXt", text}, {"zTXt", text}, {"iTXt", international}};
    const std::vector<uint8_t> file = write(png);
    const int64_t before = peakMemory();
    engine::DecodedPicture picture;
    std::string error;
    ASSERT_TRUE(engine::PngCodec::decode(file.data(), file.size(), picture, error)) << error;
    EXPECT_LT(peakMemory() - before, 4 << 20);
    EXPECT_EQ(picture.rgba, expectedRgba(png));
}

// A pixel whose palette index is past the palette's last colour is refused, at every index width, interlaced or
// not, wherever it sits; the last colour itself is fine.
TEST(PngCodecTest, PaletteIndexPastThePaletteIsRefused) {
    const struct Case {
        int depth;
        int colours;
        int index;
        bool interlaced;
        bool refused;
    } cases[] = {
        {1, 1, 1, false, true},    {2, 3, 3, false, true},  {2, 3, 3, true, true},    {4, 10, 15, false, true},
        {8, 16, 200, false, true}, {8, 16, 16, true, true}, {8, 16, 15, true, false}, {2, 3, 2, false, false},
    };
    for (const Case& c : cases) {
        for (int at : {0, 5 * 7 - 1, 17}) {
            SCOPED_TRACE(std::to_string(c.depth) + " bits, " + std::to_string(c.colours) + " colours, index " +
                         std::to_string(c.index) + (c.interlaced ? " interlaced" : "") + " at pixel " +
                         std::to_string(at));
            RawPng png;
            png.colorType = 3;
            png.bitDepth = c.depth;
            png.interlaced = c.interlaced;
            png.width = 7;
            png.height = 5;
            png.samples.assign(7 * 5, 0);
            png.samples[size_t(at)] = uint16_t(c.index);
            for (int i = 0; i < c.colours * 3; ++i)
                png.palette.push_back(uint8_t(i * 5));
            if (c.refused)
                expectRefusedWithin(write(png), 4 << 20);
            else
                expectDecodedTo(write(png), expectedRgba(png));
        }
    }
}

// The size caps hold on each side and on the pixel count, checked before the picture's memory is taken: a
// picture one past a cap is refused, one at the cap decodes. The files are whole and valid, so only the cap
// refuses them.
TEST(PngCodecTest, SizeCapsRefuseEachSideAndThePixelCount) {
    const struct Case {
        int width;
        int height;
        bool refused;
    } cases[] = {
        {engine::PngCodec::kMaxSide, 1, false},
        {1, engine::PngCodec::kMaxSide, false},
        {engine::PngCodec::kMaxSide + 1, 1, true},
        {1, engine::PngCodec::kMaxSide + 1, true},
        {engine::PngCodec::kMaxSide, int(engine::PngCodec::kMaxPixels / engine::PngCodec::kMaxSide) + 1, true},
        {int(engine::PngCodec::kMaxPixels / engine::PngCodec::kMaxSide) + 1, engine::PngCodec::kMaxSide, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        RawPng png;
        png.colorType = 0;
        png.bitDepth = 1;
        png.width = c.width;
        png.height = c.height;
        // Every pixel black: each row its filter byte and zero bits.
        const std::vector<uint8_t> lines(size_t(c.height) * (1 + (size_t(c.width) + 7) / 8), 0);
        const std::vector<uint8_t> file = write(png, lines);
        if (c.refused) {
            expectRefusedWithin(file, 4 << 20);
            continue;
        }
        std::vector<uint8_t> black;
        for (int i = 0; i < c.width * c.height; ++i)
            black.insert(black.end(), {0, 0, 0, 255});
        expectDecodedTo(file, black);
    }
}

} // namespace
