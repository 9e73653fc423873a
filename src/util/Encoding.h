#pragma once
// Text encodings on the libraries the game links: percent-encoding on libcurl, Base64 on OpenSSL.
//
//   Percent   percentEncode (a URL component), percentEncodeForm (a form field: space as "+")
//   Base64    base64Encode, base64Decode
//
// Stateless and thread-safe.

#include <cstddef>
#include <string>
#include <vector>

class Encoding {
public:
    Encoding() = delete;

    // Letters, digits and "-._~" kept, every other byte "%XX" (upper-case hex).
    static std::string percentEncode(const std::string& text);
    // The same, but a space becomes "+".
    static std::string percentEncodeForm(const std::string& text);

    // Standard Base64 with "=" padding and no line breaks.
    static std::string base64Encode(const unsigned char* data, size_t length);
    // Decodes the characters before the first "=" (or all `length` of them) into `out`: a last group of two or
    // three characters gives one or two bytes, a lone last character none. False, with `out` empty, when one
    // of them is outside the alphabet (white space included).
    static bool base64Decode(const char* text, size_t length, std::vector<unsigned char>& out);
};
