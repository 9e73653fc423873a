#include "engine/gfx/PngCodec.h"

#include <cstring>
#include <fstream>

#include <png.h>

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

struct FastWrite {
    std::vector<uint8_t>* out;
    std::string message;
};

void appendBytes(png_structp png, png_bytep data, size_t length) {
    auto* write = static_cast<FastWrite*>(png_get_io_ptr(png));
    write->out->insert(write->out->end(), data, data + length);
}

void noFlush(png_structp) {}

[[noreturn]] void fastError(png_structp png, png_const_charp message) {
    static_cast<FastWrite*>(png_get_error_ptr(png))->message = message ? message : "libpng error";
    png_longjmp(png, 1);
}

void fastWarning(png_structp, png_const_charp) {}

// The capture's encoder: each row filtered against its left neighbour (flat screen areas become runs of
// zeros) and deflated at the lowest level: about half the time of the simplified API's fast setting, and a
// smaller file.
bool encodeFast(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& out, std::string& error) {
    FastWrite write{&out, {}};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &write, fastError, fastWarning);
    if (!png) {
        error = "libpng could not start";
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        error = write.message.empty() ? "libpng could not start" : write.message;
        out.clear();
        return false;
    }
    out.reserve(size_t(width) * size_t(height) + 1024);
    png_set_write_fn(png, &write, appendBytes, noFlush);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(rgba + size_t(y) * size_t(width) * 4));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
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
