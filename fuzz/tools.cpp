// The text helpers that read server and table texts (`Tools`): delimiter splits, place ids, placeholder
// filling, the name filter and the frame text conversions. The input holds up to three parts separated by
// zero bytes: a text, a delimiter set or key, and a value.

#include "src/util/Tools.h"

#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::engine();
    const std::string_view input = fuzz::text(data, size);
    const size_t first = input.find('\0');
    const std::string text(input.substr(0, first));
    const std::string_view rest = first == std::string_view::npos ? std::string_view() : input.substr(first + 1);
    const size_t second = rest.find('\0');
    const std::string key(rest.substr(0, second));
    const std::string value(second == std::string_view::npos ? std::string_view() : rest.substr(second + 1));

    for (const std::string& piece : Tools::getDelimitedVec(text, key.empty() ? "|" : key))
        fuzz::check(!piece.empty(), "split pieces are never empty");
    Tools::getPlaceId(text);
    Tools::replaceStr(text, key, value);
    Tools::nameFilter(text);

    // A text turned into frame bytes (key '0': unshifted) and read back is itself again.
    std::vector<unsigned char> bytes = Tools::getBytesByString(text, '0');
    fuzz::check(!bytes.empty() && bytes.back() == 0, "frame bytes end with a zero byte");
    fuzz::check(Tools::getStringByBytes(bytes.data(), static_cast<int>(bytes.size()) - 1) == text,
                "frame bytes read back to the text");

    int packedLength = 0;
    const char shift = key.empty() ? '0' : key[0];
    std::string packed = Tools::encryptAndCompress(text, packedLength, shift);
    unsigned long unpackedLength = 0;
    std::vector<unsigned char> unpacked =
        Tools::unEncryptAndUnCompress(packed.c_str(), packedLength, unpackedLength, shift);
    fuzz::check(unpackedLength == text.size() && unpacked.size() == text.size() + 1 &&
                    std::string(unpacked.begin(), unpacked.end() - 1) == text,
                "a packed text unpacks to itself");
    unsigned long rawLength = 0;
    Tools::unEncryptAndUnCompress(text.c_str(), static_cast<int>(text.size()), rawLength, shift);
    return 0;
}
