#pragma once
// MD5 digests (OpenSSL libcrypto) as 32 lowercase hex digits.

#include <cstddef>
#include <string>

namespace engine {

std::string md5Hex(const void* data, size_t len);
std::string md5Hex(const std::string& text);

} // namespace engine
