#include "engine/gfx/PngCodec.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <system_error>
#include <thread>

#include <png.h>
#include <zlib.h>

#include "engine/fs/FileUtils.h"

namespace engine {

namespace {

// Big-endian 32-bit word, as PNG writes every length and number.
uint32_t bigEndian(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

} // namespace

bool PngCodec::readSize(const uint8_t* bytes, size_t size, int& width, int& height) {
    // The signature, then the IHDR chunk: its length (13), its type, the width and the height, big-endian.
    static const uint8_t kHeader[] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    if (!bytes || size < 24 || png_sig_cmp(bytes, 0, 8) != 0 || std::memcmp(bytes + 8, kHeader, 8) != 0)
        return false;
    const uint32_t w = bigEndian(bytes + 16), h = bigEndian(bytes + 20);
    if (w == 0 || h == 0 || w > 0x7FFFFFFFu || h > 0x7FFFFFFFu)
        return false;
    width = int(w);
    height = int(h);
    return true;
}

namespace {

// Walks the chunks after the signature up to the IEND, reading only their lengths: false with a reason when a
// chunk runs past the end of the body or the body ends before its IEND. libpng takes a chunk's length on trust
// and allocates for it before it reads it, so a file of a few bytes could ask for gigabytes.
bool walkChunks(const uint8_t* bytes, size_t size, std::string& error) {
    for (size_t at = 8;;) {
        if (at == size) {
            error = "the body ends before its IEND chunk";
            return false;
        }
        const uint32_t length = size - at >= 12 ? bigEndian(bytes + at) : 0;
        if (size - at < 12 || length > 0x7FFFFFFFu || length > size - at - 12) {
            error = "a chunk at byte " + std::to_string(at) + " runs past the end of the body";
            return false;
        }
        const bool end = std::memcmp(bytes + at + 4, "IEND", 4) == 0;
        at += 12 + size_t(length);
        if (end)
            return true;
    }
}

// libpng's reader over a body in memory, and where its first error is kept.
struct Reader {
    const uint8_t* bytes = nullptr;
    size_t size = 0;
    size_t at = 0;
    char message[160] = "";
};

void readBytes(png_structp png, png_bytep into, size_t count) {
    Reader& reader = *static_cast<Reader*>(png_get_io_ptr(png));
    if (count > reader.size - reader.at)
        png_error(png, "read past the end of the body");
    std::memcpy(into, reader.bytes + reader.at, count);
    reader.at += count;
}

void onError(png_structp png, png_const_charp message) {
    Reader& reader = *static_cast<Reader*>(png_get_error_ptr(png));
    std::snprintf(reader.message, sizeof reader.message, "%s", message);
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// Reads the chunks up to the image data and sets the transforms that make every other kind of PNG 8-bit RGBA
// rows: low bit depths and the tRNS colour key expanded, 16-bit samples scaled to the nearest 8-bit value, gray
// spread to RGB, opaque alpha added. A palette picture is read as one index byte a pixel, mapped by the caller
// (who checks each index against the palette). Colour and gamma chunks are skipped unread: a texture is drawn as
// stored. False when libpng fails (its reason in the reader).
bool readHeader(png_structp png, png_infop info, bool& indexed) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    // Every ancillary chunk but tRNS is skipped without being kept or inflated.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info(png, info);
    const int type = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    indexed = type == PNG_COLOR_TYPE_PALETTE;
    if (indexed) {
        png_set_packing(png);
    } else {
        const bool keyed = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
        if (type == PNG_COLOR_TYPE_GRAY && depth < 8)
            png_set_expand_gray_1_2_4_to_8(png);
        if (keyed)
            png_set_tRNS_to_alpha(png);
        if (depth == 16)
            png_set_scale_16(png);
        if ((type & PNG_COLOR_MASK_COLOR) == 0)
            png_set_gray_to_rgb(png);
        if ((type & PNG_COLOR_MASK_ALPHA) == 0 && !keyed)
            png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return true;
}

// Reads every row (all passes of an interlaced picture) and the chunks after them up to the IEND.
bool readImage(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}

// Maps each row's index bytes, read into the last quarter of the row, to RGBA in place, left to right: pixel x's
// four bytes end at or before index x, which is read first. False at an index past the palette's last colour.
bool mapPalette(png_structp png, png_infop info, DecodedPicture& picture, std::string& error) {
    png_colorp palette = nullptr;
    int colours = 0;
    png_get_PLTE(png, info, &palette, &colours);
    png_bytep alphas = nullptr;
    int withAlpha = 0;
    if (!png_get_tRNS(png, info, &alphas, &withAlpha, nullptr))
        withAlpha = 0;
    const size_t width = size_t(picture.width);
    for (size_t y = 0; y < size_t(picture.height); ++y) {
        uint8_t* row = picture.rgba.data() + y * width * 4;
        for (size_t x = 0; x < width; ++x) {
            const int index = row[width * 3 + x];
            if (index >= colours) {
                error = "palette index " + std::to_string(index) + " past the palette's " + std::to_string(colours) +
                        " colours";
                return false;
            }
            row[x * 4] = palette[index].red;
            row[x * 4 + 1] = palette[index].green;
            row[x * 4 + 2] = palette[index].blue;
            row[x * 4 + 3] = index < withAlpha ? alphas[index] : 0xFF;
        }
    }
    return true;
}

// The decode proper, once the body's chunks and size have been checked.
bool decodeChecked(png_structp png, png_infop info, Reader& reader, DecodedPicture& out, std::string& error) {
    bool indexed = false;
    if (!readHeader(png, info, indexed)) {
        error = reader.message;
        return false;
    }
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    // The rows libpng writes must be exactly the rows given to it.
    if (png_get_bit_depth(png, info) != 8 || png_get_channels(png, info) != (indexed ? 1 : 4) ||
        png_get_rowbytes(png, info) != size_t(width) * (indexed ? 1 : 4)) {
        error = "unexpected row layout";
        return false;
    }
    DecodedPicture picture;
    picture.width = int(width);
    picture.height = int(height);
    picture.rgba.resize(size_t(width) * height * 4);
    std::vector<png_bytep> rows(height);
    for (size_t y = 0; y < height; ++y)
        rows[y] = picture.rgba.data() + y * width * 4 + (indexed ? width * 3 : 0);
    if (!readImage(png, rows.data())) {
        error = reader.message;
        return false;
    }
    if (indexed && !mapPalette(png, info, picture, error))
        return false;
    out = std::move(picture);
    return true;
}

} // namespace

bool PngCodec::decode(const uint8_t* bytes, size_t size, DecodedPicture& out, std::string& error) {
    out = DecodedPicture();
    if (!bytes || size < 8 || png_sig_cmp(bytes, 0, 8) != 0) {
        error = "not a PNG body";
        return false;
    }
    // A PNG opens with its IHDR. libpng also reads one that comes after other chunks, but then `readSize`,
    // which caps pictures from outside before they are decoded, would find no size where the decoder finds one.
    int width = 0;
    int height = 0;
    if (!readSize(bytes, size, width, height)) {
        error = "no IHDR chunk first";
        return false;
    }
    if (!walkChunks(bytes, size, error))
        return false;
    if (width > kMaxSide || height > kMaxSide || int64_t(width) * height > kMaxPixels) {
        error = "picture of " + std::to_string(width) + "x" + std::to_string(height) + " refused";
        return false;
    }
    Reader reader;
    reader.bytes = bytes;
    reader.size = size;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        error = "libpng could not start";
        return false;
    }
    png_set_read_fn(png, &reader, readBytes);
    const bool decoded = decodeChecked(png, info, reader, out, error);
    png_destroy_read_struct(&png, &info, nullptr);
    return decoded;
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
