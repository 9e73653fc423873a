/*
 * Hashes a buffer in one OpenSSL call and spells the digest out in lowercase hex.
 */
#include "engine/net/Md5.h"

#include <openssl/evp.h>

namespace engine {

std::string md5Hex(const void* data, size_t len) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // If libcrypto cannot compute the digest, the result is an empty string.
    if (EVP_Digest(data, len, digest, &size, EVP_md5(), nullptr) != 1)
        return {};
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (unsigned int i = 0; i < size; ++i) {
        // High half first: the byte 0xa3 becomes "a3".
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 0x0f]);
    }
    return out;
}

std::string md5Hex(const std::string& text) {
    return md5Hex(text.data(), text.size());
}

} // namespace engine
