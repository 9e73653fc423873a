#include "engine/gfx/PngCodec.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <system_error>
#include <thread>

#include <png.h>
#include <zlib.h>

#include "engine/fs/FileUtils.h"

namespace engine {

bool PngCodec::readSize(const uint8_t* bytes, size_t size, int& width, int& height) {
    // The signature, then the IHDR chunk: its length (13), its type, the width and the height, big-endian.
    static const uint8_t kHeader[] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    if (!bytes || size < 24 || png_sig_cmp(bytes, 0, 8) != 0 || std::memcmp(bytes + 8, kHeader, 8) != 0)
        return false;
    auto word = [bytes](size_t at) {
        return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
               uint32_t(bytes[at + 3]);
    };
    const uint32_t w = word(16), h = word(20);
    if (w == 0 || h == 0 || w > 0x7FFFFFFFu || h > 0x7FFFFFFFu)
        return false;
    width = int(w);
    height = int(h);
    return true;
}

bool PngCodec::decode(const uint8_t* bytes, size_t size, DecodedPicture& out, std::string& error) {
    out = DecodedPicture();
    if (!bytes || size < 8 || png_sig_cmp(bytes, 0, 8) != 0) {
        error = "not a PNG body";
        return false;
    }
    // A PNG opens with its IHDR. libpng also reads one that comes after other chunks, but then `readSize`,
    // which caps pictures from outside before they are decoded, would find no size where the decoder finds one.
    int headerWidth = 0;
    int headerHeight = 0;
    if (!readSize(bytes, size, headerWidth, headerHeight)) {
        error = "no IHDR chunk first";
        return false;
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes, size)) {
        error = image.message;
        png_image_free(&image);
        return false;
    }
    if (image.width == 0 || image.height == 0 || image.width > unsigned(kMaxSide) ||
        image.height > unsigned(kMaxSide) || int64_t(image.width) * image.height > kMaxPixels) {
        error = "picture of " + std::to_string(image.width) + "x" + std::to_string(image.height) + " refused";
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        error = image.message;
        png_image_free(&image);
        return false;
    }
    out.width = int(image.width);
    out.height = int(image.height);
    out.rgba = std::move(pixels);
    png_image_free(&image);
    return true;
}

namespace {

// Big-endian 32-bit word, as PNG writes every length and number.
void putWord(std::vector<uint8_t>& out, uint32_t v) {
    const uint8_t bytes[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    out.insert(out.end(), bytes, bytes + 4);
}

// One chunk: its length, type and data, and the CRC of type and data.
void putChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
    putWord(out, uint32_t(size));
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data, data + size);
    putWord(out, uint32_t(crc32(0, out.data() + typeAt, uInt(size + 4))));
}

// One horizontal strip of the picture: its rows filtered and deflated on their own.
struct Strip {
    int firstRow = 0;
    int rows = 0;
    bool last = false;
    std::vector<uint8_t> deflated;
    uLong adler = 0;
    size_t filteredSize = 0;
    bool ok = false;
};

// Filters each row of the strip against its left neighbour (PNG's Sub filter: flat screen areas become runs of
// zeros) and deflates them at the lowest level: a raw deflate run that ends on a byte boundary (a sync flush),
// or finishes the stream for the last strip, so the strips joined in order make one deflate stream.
void encodeStrip(const uint8_t* rgba, int width, Strip& strip) {
    const size_t rowBytes = size_t(width) * 4;
    const size_t stride = rowBytes + 1;
    std::vector<uint8_t> filtered(stride * size_t(strip.rows));
    for (int y = 0; y < strip.rows; ++y) {
        const uint8_t* row = rgba + size_t(strip.firstRow + y) * rowBytes;
        uint8_t* f = filtered.data() + size_t(y) * stride;
        f[0] = 1; // Sub
        std::memcpy(f + 1, row, 4);
        for (size_t i = 4; i < rowBytes; ++i)
            f[1 + i] = uint8_t(row[i] - row[i - 4]);
    }
    strip.filteredSize = filtered.size();
    strip.adler = adler32(adler32(0, nullptr, 0), filtered.data(), uInt(filtered.size()));
    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return;
    strip.deflated.resize(deflateBound(&z, uLong(filtered.size())) + 16);
    z.next_in = filtered.data();
    z.avail_in = uInt(filtered.size());
    z.next_out = strip.deflated.data();
    z.avail_out = uInt(strip.deflated.size());
    const int result = deflate(&z, strip.last ? Z_FINISH : Z_SYNC_FLUSH);
    strip.ok = z.avail_in == 0 && (strip.last ? result == Z_STREAM_END : result == Z_OK);
    strip.deflated.resize(strip.deflated.size() - z.avail_out);
    deflateEnd(&z);
}

// The capture's encoder: the picture in horizontal strips, each filtered and deflated at the lowest level on a
// thread of its own (the calling thread takes the first), joined into one PNG. A screen's capture deflates in
// about a third of the time it took on one thread; the file is a few bytes longer (no match crosses a strip).
bool encodeFast(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& out, std::string& error) {
    constexpr int kRowsPerStrip = 64; // below this a strip is not worth a thread
    const int threads = int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    const int count = std::clamp(height / kRowsPerStrip, 1, threads);
    std::vector<Strip> strips(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        strips[size_t(k)].firstRow = int(int64_t(height) * k / count);
        strips[size_t(k)].rows = int(int64_t(height) * (k + 1) / count) - strips[size_t(k)].firstRow;
        strips[size_t(k)].last = k == count - 1;
    }
    // Strips whose thread could not start are encoded here after the first.
    std::vector<std::thread> helpers;
    try {
        for (int k = 1; k < count; ++k)
            helpers.emplace_back(encodeStrip, rgba, width, std::ref(strips[size_t(k)]));
    } catch (const std::system_error&) {
    }
    encodeStrip(rgba, width, strips[0]);
    for (size_t k = helpers.size() + 1; k < strips.size(); ++k)
        encodeStrip(rgba, width, strips[k]);
    for (std::thread& helper : helpers)
        helper.join();
    if (!std::all_of(strips.begin(), strips.end(), [](const Strip& s) { return s.ok; })) {
        error = "zlib could not compress the picture";
        return false;
    }

    size_t total = 64;
    for (const Strip& s : strips)
        total += s.deflated.size() + 12;
    out.reserve(total);
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    out.insert(out.end(), kSignature, kSignature + 8);
    std::vector<uint8_t> header;
    putWord(header, uint32_t(width));
    putWord(header, uint32_t(height));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, adaptive filters, not interlaced
    putChunk(out, "IHDR", header.data(), header.size());
    // The zlib stream: its header (32 KB window, fastest level), the strips, the checksum of what they hold.
    static const uint8_t kZlibHeader[2] = {0x78, 0x01};
    putChunk(out, "IDAT", kZlibHeader, 2);
    uLong adler = strips[0].adler;
    for (size_t k = 0; k < strips.size(); ++k) {
        putChunk(out, "IDAT", strips[k].deflated.data(), strips[k].deflated.size());
        if (k > 0)
            adler = adler32_combine(adler, strips[k].adler, z_off_t(strips[k].filteredSize));
    }
    std::vector<uint8_t> checksum;
    putWord(checksum, uint32_t(adler));
    putChunk(out, "IDAT", checksum.data(), checksum.size());
    putChunk(out, "IEND", nullptr, 0);
    return true;
}

} // namespace

bool PngCodec::encode(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& out, std::string& error,
                      Compression compression) {
    out.clear();
    if (!rgba || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
        error = "bad picture size " + std::to_string(width) + "x" + std::to_string(height);
        return false;
    }
    if (compression == Compression::Fast)
        return encodeFast(rgba, width, height, out, error);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    // One pass into room for the largest possible result (the size asked first would cost a second pass).
    png_alloc_size_t bytes = PNG_IMAGE_PNG_SIZE_MAX(image);
    out.resize(bytes);
    if (!png_image_write_to_memory(&image, out.data(), &bytes, 0, rgba, 0, nullptr)) {
        error = image.message;
        png_image_free(&image);
        out.clear();
        return false;
    }
    out.resize(bytes);
    png_image_free(&image);
    return true;
}

bool PngCodec::writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    return FileUtils::replaceFile(path, bytes.data(), bytes.size(), &error);
}

bool PngCodec::saveFile(const std::string& path, const uint8_t* rgba, int width, int height, std::string& error,
                        Compression compression) {
    std::vector<uint8_t> png;
    return encode(rgba, width, height, png, error, compression) && writeFileAtomically(path, png, error);
}

bool PngCodec::readFile(const std::string& path, std::vector<uint8_t>& out) {
    out.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0)
        return false;
    in.seekg(0, std::ios::beg);
    out.resize(size_t(size));
    if (size > 0 && !in.read(reinterpret_cast<char*>(out.data()), size))
        return false;
    return true;
}

} // namespace engine
