/*
 * Gathers the game's stateless text, name and number helpers with a few that keep state. Gray
 * sprites go through a process-wide cache keyed by the frame's pixels and geometry, so a picture
 * is rendered on the first request and reused afterwards. The buffer functions form a pair: one
 * shifts bytes, deflates and encodes as Base64, the other runs the same steps backwards and needs
 * the same key. The timing calls share a single start value, so `startTime` has to precede
 * `endTime` and spans can not nest.
 */
#include "src/util/Tools.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include <zlib.h>

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "engine/base/WallClock.h"
#include "engine/core/Ref.h"
#include "engine/gfx/Image.h"
#include "engine/gfx/RenderTexture.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrame.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/gfx/Texture2D.h"
#include "src/store/TextDB.h"
#include "src/util/Encoding.h"

namespace {

const char* const kTag = "Tools";

// Searched in order: a general word, persons' names, vulgar terms, political, religious and territorial
// terms, then runs of one to four spaces (so any name with a space is refused).
const char* const kForbiddenWords[] = {
    "敏感词", "赵铁柱", "钱多多", "孙小美", "周扒皮", "吴老二", "郑三炮", "刘二狗", "马大哈",   "胡汉三",
    "黄世仁", "杨白劳", "林有德", "宋大宝", "傻逼",   "混蛋",   "王八蛋", "滚蛋",   "贱人",     "色情",
    "裸体",   "妓女",   "操你",   "他妈的", "暴动",   "示威",   "游行",   "颠覆",   "分裂",     "政变",
    "恐怖",   "邪教",   "反动",   "煽动",   "造反",   "暴乱",   "独裁",   "专制",   "起义",     "叛乱",
    "宗教",   "圣战",   "异端",   "传教",   "神棍",   "迷信",   "领土",   "主权",   "边界争端", "割据",
    "殖民",   "侵略",   "占领",   "国界",   " ",      "  ",     "   ",    "    ",
};

// Both the character '0' and a zero byte mean "no shift". Packing and unpacking both ask here, so
// they agree on which keys leave the bytes alone.
bool shifts(char key) {
    return key != '0' && key != '\0';
}

// The named frame drawn alone and turned gray: (0.3 B + 0.6 G) + 0.1 R in all three colour bytes.
engine::Texture2D* renderGray(engine::Sprite* sprite) {
    const engine::Size size = sprite->getContentSize();
    sprite->setPosition(size.width * 0.5f, size.height / 2);
    engine::RenderTexture* target =
        engine::RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
    if (target == nullptr) {
        return nullptr;
    }
    target->beginWithClear(0, 0, 0, 0);
    target->drawNode(sprite);
    target->end();
    engine::Image* image = target->newImage();
    if (image == nullptr) {
        return nullptr;
    }
    uint8_t* pixels = image->getData();
    // Walks whole four-byte pixels, and the `i + 3` bound ignores an incomplete tail. The fourth
    // byte, alpha, is left as drawn. Bytes 10, 20, 30 give 9 + 12 + 1 = 22 in all three colour
    // places.
    for (size_t i = 0; i + 3 < image->getDataLen(); i += 4) {
        const int gray = static_cast<int>((0.3 * pixels[i + 2] + 0.6 * pixels[i + 1]) + 0.1 * pixels[i]);
        pixels[i] = pixels[i + 1] = pixels[i + 2] = static_cast<uint8_t>(gray);
    }
    engine::Texture2D* texture = engine::Texture2D::createWithImage(image);
    image->release();
    return texture;
}

// Gray pictures already made, by the frame picture they show, so a card that opens again draws nothing. An
// entry knows its source by the texture's pixel buffer, held weakly: it never keeps a released sheet alive, and
// once the buffer is gone the entry is dropped and matches nothing.
struct GrayPictures {
    // One sheet holds many pictures, so the pixel buffer alone does not identify one; the
    // rectangle, offset and original size complete the key. `gray` is a strong reference that
    // keeps the rendered texture alive as long as its entry.
    struct Entry {
        std::weak_ptr<const std::vector<uint8_t>> source;
        int sourceWidth;
        engine::Rect rect;
        engine::Vec2 offset;
        engine::Size originalSize;
        engine::RefPtr<engine::Texture2D> gray;
    };

    // Purges entries with a dead source before searching, so the list does not grow with sheets
    // that are gone. The pointer returned is borrowed from the entry; null means the picture has
    // to be rendered.
    engine::Texture2D* find(const engine::SpriteFrame& frame) {
        entries.erase(std::remove_if(entries.begin(), entries.end(), [](const Entry& e) { return e.source.expired(); }),
                      entries.end());
        const engine::Texture2D* texture = frame.getTexture();
        if (texture == nullptr || !texture->getSharedPixels())
            return nullptr;
        for (const Entry& e : entries)
            if (e.source.lock() == texture->getSharedPixels() && e.sourceWidth == texture->getPixelsWide() &&
                e.rect == frame.getRect() && e.offset == frame.getOffset() && e.originalSize == frame.getOriginalSize())
                return e.gray.get();
        return nullptr;
    }
    // Does not look for an existing entry, so call it only after `find` has missed. A texture
    // without a shared pixel buffer can not be recognised later and is not kept; its gray picture
    // is rendered again on each request.
    void keep(const engine::SpriteFrame& frame, engine::Texture2D* gray) {
        const engine::Texture2D* texture = frame.getTexture();
        if (texture != nullptr && texture->getSharedPixels())
            entries.push_back({texture->getSharedPixels(), texture->getPixelsWide(), frame.getRect(), frame.getOffset(),
                               frame.getOriginalSize(), gray});
    }

    std::vector<Entry> entries;
};

} // namespace

double Tools::runtime = 0;

std::vector<std::string> Tools::getDelimitedVec(const std::string& text, const std::string& delimiters, bool) {
    // Going through `c_str` and `strlen` cuts the text at an embedded zero byte, which
    // `std::string` searches would otherwise step over.
    const std::string source = text.substr(0, std::strlen(text.c_str()));
    std::vector<std::string> pieces;
    size_t start = source.find_first_not_of(delimiters);
    while (start != std::string::npos) {
        size_t end = source.find_first_of(delimiters, start);
        pieces.push_back(source.substr(start, end == std::string::npos ? std::string::npos : end - start));
        // Jumps over a whole run of delimiters, which is why no piece is empty: "a##b#" split at
        // "#" gives "a" and "b".
        start = end == std::string::npos ? end : source.find_first_not_of(delimiters, end);
    }
    return pieces;
}

int Tools::getPlaceId(const std::string& text) {
    std::vector<std::string> pieces = getDelimitedVec(text, "#");
    if (pieces.empty()) {
        return 0;
    }
    // Read as atoi reads (blanks, a sign, digits), but summed in 64 bits and clamped, never overflowing.
    auto clampToInt = [](long long v) {
        return std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    };
    // Clamped before the multiplication, so the product stays near 21 billion at most and fits 64
    // bits. "12#3" gives 120 + 3 = 123 and "12" gives 120; a part above 9 carries into the city's
    // digits.
    long long id = clampToInt(std::strtoll(pieces[0].c_str(), nullptr, 10)) * 10;
    if (pieces.size() >= 2) {
        id += clampToInt(std::strtoll(pieces[1].c_str(), nullptr, 10));
    }
    return static_cast<int>(clampToInt(id));
}

std::string Tools::replaceStr(const std::string& text, const std::string& key, const std::string& value) {
    const std::string placeholder = "~" + key;
    std::string out = text;
    // Searching resumes after the inserted value, so a value that contains the placeholder does
    // not loop forever. The match is by prefix: key "1" also hits the start of "~10", so replace
    // the longer key first.
    for (size_t pos = out.find(placeholder); pos != std::string::npos;
         pos = out.find(placeholder, pos + value.size())) {
        out.replace(pos, placeholder.size(), value);
    }
    return out;
}

std::string Tools::GBKToUTF8(const std::string& text) {
    return text;
}

bool Tools::checkTextChineseOrNumberOrLetter(const std::string&) {
    return true;
}

bool Tools::nameFilter(const std::string& name) {
    if (!checkTextChineseOrNumberOrLetter(name)) {
        return false;
    }
    // A word is refused anywhere inside the name, not just as the whole name. Comparing bytes is
    // enough, since a UTF-8 match can not begin in the middle of a character.
    for (const char* word : kForbiddenWords) {
        if (name.find(word) != std::string::npos) {
            return false;
        }
    }
    return true;
}

// The byte limit leaves room for 27 bytes: nine Chinese characters of three bytes each pass, ten
// do not.
bool Tools::checkRoleName(const std::string& name) {
    return nameFilter(name) && !name.empty() && name.size() < kRoleNameMaxBytes;
}

std::string Tools::ramdonPrompt() {
    ENGINE_LOGD(kTag, "-------randName----##############");
    return TextDB::getInstance()->getRandomPrompt();
}

std::string Tools::ramdonName() {
    return TextDB::getInstance()->getRandomName();
}

// Adds half of the last decimal, scales to an integer and prints its two halves. For 1.236 with 2
// digits, p is 100 and h 0.005, so 1.241 becomes 124 and prints "1.24". The scaled value has to
// fit an int, which limits both `value` and `digits`.
std::string Tools::getFoundString(float value, int digits) {
    int p = 1;
    for (int i = 0; i < digits; ++i) {
        p *= 10;
    }
    const float h = digits == 0 ? 0.0f : static_cast<float>(5.0 / (10.0 * p));
    const float x = value + h;
    const float y = x * static_cast<float>(p);
    // The division and second multiplication are each rounded to float, so removing them as a
    // no-op could change the last digit for some values.
    const float z = y / static_cast<float>(p);
    const float w = z * static_cast<float>(p);
    const int n = static_cast<int>(w);
    char buffer[64];
    // Without decimals h is 0, so the fraction is cut rather than rounded and a fixed ".0" is
    // added: 7.8 gives "7.0".
    if (digits == 0) {
        std::snprintf(buffer, sizeof buffer, "%d.0", n / p);
    } else {
        // The remainder is padded with zeros to `digits` places; otherwise 105 with p = 100 would
        // print "1.5" instead of "1.05".
        std::snprintf(buffer, sizeof buffer, "%d.%0*d", n / p, digits, n % p);
    }
    return buffer;
}

// The unit is chosen from the unrounded count, largest first: 1500 gives "1.5k", and 999999 stays
// in thousands as "1000.0k". Anything below 1000, negative numbers included, is printed in full.
std::string Tools::get_K_String(int n) {
    const float f = static_cast<float>(n);
    if (n >= 1000000000) {
        return getFoundString(f / 1000000000.0f, 1) + "B";
    }
    if (n >= 1000000) {
        return getFoundString(f / 1000000.0f, 1) + "M";
    }
    if (n >= 1000) {
        return getFoundString(f / 1000.0f, 1) + "k";
    }
    return std::to_string(n);
}

engine::Sprite* Tools::createSpiteGray(const char* frameName) {
    // Made even when the gray picture is already cached: it shows that the frame exists, and it is
    // what `renderGray` draws on a miss.
    engine::Sprite* sprite = frameName != nullptr ? engine::Sprite::createWithSpriteFrameName(frameName) : nullptr;
    if (sprite == nullptr) {
        ENGINE_LOGE(kTag, "no sprite frame %s to make gray", frameName != nullptr ? frameName : "(null)");
        return nullptr;
    }
    const engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    GrayPictures& pictures = *engine::processSingleton<GrayPictures>();
    engine::Texture2D* texture = frame != nullptr ? pictures.find(*frame) : nullptr;
    if (texture == nullptr) {
        texture = renderGray(sprite);
        if (texture != nullptr && frame != nullptr)
            pictures.keep(*frame, texture);
    }
    return texture != nullptr ? engine::Sprite::createWithTexture(texture) : nullptr;
}

std::vector<unsigned char> Tools::getBytesByString(const std::string& text, char key) {
    // One byte longer than the text; the last stays zero and is not shifted, so callers must take
    // the length from the text, not from the vector.
    std::vector<unsigned char> bytes(text.size() + 1, 0);
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // The sum wraps at 256: byte 250 with key 10 becomes 4. The subtraction in
        // `unEncryptAndUnCompress` wraps the same way, so every byte value survives the round
        // trip.
        bytes[i] = shifts(key) ? static_cast<unsigned char>(c + static_cast<unsigned char>(key)) : c;
    }
    return bytes;
}

std::string Tools::getStringByBytes(const unsigned char* bytes, int length) {
    if (bytes == nullptr || length <= 0) {
        return std::string();
    }
    return std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
}

std::string Tools::encryptAndCompress(const std::string& text, int& outLength, char key) {
    // Cleared first, so the failure return leaves 0 here.
    outLength = 0;
    std::vector<unsigned char> shifted = getBytesByString(text, key);
    ENGINE_LOGD(kTag, "base buf ======%s   len====%d", reinterpret_cast<const char*>(shifted.data()),
                static_cast<int>(text.size()));
    // Sized by zlib's bound, so any text fits (a fixed buffer used to overflow on large ones).
    uLongf compressedLength = compressBound(static_cast<uLong>(text.size()));
    std::vector<unsigned char> compressed(compressedLength, 0);
    // Compresses `text.size()` bytes, leaving out the closing zero that `getBytesByString` adds;
    // the unpacking side appends its own. `compressedLength` goes in as the capacity and comes
    // back as the length used.
    if (compress(compressed.data(), &compressedLength, shifted.data(), static_cast<uLong>(text.size())) != Z_OK) {
        ENGINE_LOGE(kTag, "can not compress a text of %zu bytes", text.size());
        return std::string();
    }
    ENGINE_LOGD(kTag, "out buf============%.*s    len====%d", static_cast<int>(compressedLength),
                reinterpret_cast<const char*>(compressed.data()), static_cast<int>(compressedLength));
    std::string encoded = Encoding::base64Encode(compressed.data(), compressedLength);
    outLength = static_cast<int>(encoded.size());
    return encoded;
}

// Tell failure by the vector, not by `outLength`: a packed empty text comes back as a single zero
// byte with length 0, while a failure returns an empty vector.
std::vector<unsigned char> Tools::unEncryptAndUnCompress(const char* text, int length, unsigned long& outLength,
                                                         char key) {
    outLength = 0;
    std::vector<unsigned char> compressed;
    if (text == nullptr || length <= 0 || !Encoding::base64Decode(text, static_cast<size_t>(length), compressed)) {
        ENGINE_LOGE(kTag, "can not decode a Base64 text of %d characters", length);
        return {};
    }
    // Inflates into a growing buffer: any length fits, and a truncated stream is an error.
    std::vector<unsigned char> plain;
    // Zeroed before `inflateInit`, which reads the allocator and input fields; null allocators
    // select zlib's defaults.
    z_stream stream{};
    int rc = inflateInit(&stream);
    stream.next_in = compressed.data();
    stream.avail_in = static_cast<uInt>(compressed.size());
    unsigned char chunk[16384];
    // Runs until zlib reports the stream's end or an error; a failed `inflateInit` skips the loop
    // and is reported by the check below it.
    while (rc == Z_OK) {
        stream.next_out = chunk;
        stream.avail_out = sizeof chunk;
        rc = inflate(&stream, Z_NO_FLUSH);
        plain.insert(plain.end(), chunk, chunk + (sizeof chunk - stream.avail_out));
        // Used-up input alone does not prove truncation, because a full chunk may leave output
        // pending inside zlib. Only when the chunk also has room left is there nothing more to
        // come.
        if (rc == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) {
            rc = Z_DATA_ERROR; // input ended before the stream did
        }
    }
    inflateEnd(&stream);
    if (rc != Z_STREAM_END) {
        ENGINE_LOGE(kTag, "can not uncompress %zu bytes (zlib %d)", compressed.size(), rc);
        return {};
    }
    const uLongf plainLength = static_cast<uLongf>(plain.size());
    ENGINE_LOGD(kTag, "un compress ============%.*s    len====%d", static_cast<int>(plainLength),
                reinterpret_cast<const char*>(plain.data()), static_cast<int>(plainLength));
    std::vector<unsigned char> out(plainLength + 1, 0);
    for (uLongf i = 0; i < plainLength; ++i) {
        out[i] = shifts(key) ? static_cast<unsigned char>(plain[i] - static_cast<unsigned char>(key)) : plain[i];
    }
    outLength = plainLength;
    return out;
}

int Tools::getCurrentTime() {
    // Wraps modulo 2^32 instead of overflowing a signed value.
    return static_cast<int>(static_cast<uint32_t>(engine::WallClock::milliseconds()));
}

// The span is read from the coarse clock: every round trip is timed, and only a span over 200 ms is reported,
// so the clock's tick of a few milliseconds is fine enough and its read costs a fraction of a full one.
void Tools::startTime() {
    // The 32-bit reading is stored in a double, which holds any such value exactly, so `endTime`
    // gets the same bits back.
    runtime = static_cast<int>(static_cast<uint32_t>(engine::WallClock::coarseMilliseconds()));
}

void Tools::endTime(const std::string& message) {
    const uint32_t start = static_cast<uint32_t>(static_cast<int>(runtime));
    const uint32_t now = static_cast<uint32_t>(engine::WallClock::coarseMilliseconds());
    // Unsigned subtraction stays right across the 32-bit wrap: a start of 4294967290 and a reading
    // of 10 give 16 ms. The start value is not cleared, so further calls measure from the same
    // `startTime`.
    const int span = static_cast<int>(now - start);
    ENGINE_LOGD(kTag, "msg=%s,   run time =====%f", message.c_str(), static_cast<double>(span));
    if (span > 200) {
        ENGINE_LOGW(kTag, "slow: %s took %d ms", message.c_str(), span);
    }
}
