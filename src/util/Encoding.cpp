#include "src/util/Encoding.h"

#include <climits>

#include <curl/curl.h>
#include <openssl/evp.h>

#include "engine/base/Log.h"

namespace {

const char* const kTag = "Encoding";

bool inBase64Alphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

} // namespace

std::string Encoding::percentEncode(const std::string& text) {
    if (text.empty()) {
        return std::string();
    }
    if (text.size() > static_cast<size_t>(INT_MAX)) {
        ENGINE_LOGE(kTag, "can not percent-encode a text of %zu bytes", text.size());
        return std::string();
    }
    // libcurl needs no handle for this.
    char* escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
    if (escaped == nullptr) {
        ENGINE_LOGE(kTag, "can not percent-encode a text of %zu bytes", text.size());
        return std::string();
    }
    std::string out(escaped);
    curl_free(escaped);
    return out;
}

std::string Encoding::percentEncodeForm(const std::string& text) {
    std::string out = percentEncode(text);
    // Every "%" of the result starts a triple, so a "%20" found from the left is a space.
    for (size_t at = out.find("%20"); at != std::string::npos; at = out.find("%20", at + 1)) {
        out.replace(at, 3, "+");
    }
    return out;
}

std::string Encoding::base64Encode(const unsigned char* data, size_t length) {
    if (data == nullptr || length == 0) {
        return std::string();
    }
    if (length > static_cast<size_t>(INT_MAX / 4 * 3)) {
        ENGINE_LOGE(kTag, "can not Base64-encode %zu bytes", length);
        return std::string();
    }
    std::string out((length + 2) / 3 * 4 + 1, '\0'); // and the terminating zero OpenSSL writes
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&out[0]), data, static_cast<int>(length));
    out.resize(written > 0 ? static_cast<size_t>(written) : 0);
    return out;
}

bool Encoding::base64Decode(const char* text, size_t length, std::vector<unsigned char>& out) {
    out.clear();
    if (text == nullptr) {
        return false;
    }
    size_t used = 0;
    while (used < length && text[used] != '=') {
        ++used;
    }
    if (used == 0) {
        return true;
    }
    if (used > static_cast<size_t>(INT_MAX / 2)) {
        ENGINE_LOGE(kTag, "can not Base64-decode %zu characters", used);
        return false;
    }
    // OpenSSL skips white space before the text and white space and line ends after it: refused here.
    if (!inBase64Alphabet(text[0]) || !inBase64Alphabet(text[used - 1])) {
        return false;
    }
    // OpenSSL decodes whole groups of four and counts padding as bytes: pad the last group (a lone last
    // character with "A==", which checks it), then keep only the bytes the characters hold.
    static const char* const kPadding[] = {"", "A==", "==", "="};
    std::string groups(text, used);
    groups += kPadding[used % 4];
    std::vector<unsigned char> bytes(groups.size() / 4 * 3);
    const int decoded = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(groups.data()),
                                        static_cast<int>(groups.size()));
    if (decoded < 0) {
        return false;
    }
    bytes.resize(used * 6 / 8);
    out.swap(bytes);
    return true;
}
