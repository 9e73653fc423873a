/*
 * Checks percent encoding and base64 against expectations that are worked out here or written as
 * literals, so the encoder is not used to judge itself. Percent encoding is run over all 256 byte
 * values, singly and joined. Base64 is checked in one direction with fixed pairs, then in both
 * directions over every byte value, and last with damaged or shortened text given to the decoder.
 */
#include "src/util/Encoding.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Takes the byte as an int from 0 to 255, so values above 127 stay positive and fall outside all
// the ranges. Plain comparisons also keep the answer independent of the locale.
bool unreserved(int byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

// Every byte value in both forms: unreserved characters kept, a space "+" in the form variant, all else %XX.
TEST(EncodingTest, PercentEncodingOfEveryByte) {
    std::string all;
    std::string allEncoded;
    std::string allForm;
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        // The count and character constructor gives a string of length one even for byte 0, where
        // a C string would be empty.
        const std::string one(1, static_cast<char>(byte));
        // Room for the percent sign, two digits and the closing zero: byte 10 becomes "%0A".
        char hex[4];
        std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned>(byte));
        const std::string encoded = unreserved(byte) ? one : std::string(hex);
        const std::string form = byte == ' ' ? std::string("+") : encoded;
        EXPECT_EQ(Encoding::percentEncode(one), encoded);
        EXPECT_EQ(Encoding::percentEncodeForm(one), form);
        all += one;
        allEncoded += encoded;
        allForm += form;
    }
    // The joined string shows that the result for a byte does not depend on its neighbours, and
    // that a zero byte at the front does not end the input.
    EXPECT_EQ(Encoding::percentEncode(all), allEncoded);
    EXPECT_EQ(Encoding::percentEncodeForm(all), allForm);
    EXPECT_EQ(Encoding::percentEncode(""), "");
    EXPECT_EQ(Encoding::percentEncodeForm("100% a b"), "100%25+a+b"); // an encoded "%20" is no space
    EXPECT_EQ(Encoding::percentEncodeForm("%20"), "%2520");
}

std::string encoded(const std::string& bytes) {
    return Encoding::base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

TEST(EncodingTest, Base64OfTheStandardVectors) {
    // The last row reaches the two symbols beyond letters and digits: fb ff splits into the
    // six-bit values 62, 63 and 60, which give "+", "/" and "8", and the missing third byte gives
    // one "=".
    const struct {
        const char* bytes;
        const char* text;
    } cases[] = {{"", ""},
                 {"f", "Zg=="},
                 {"fo", "Zm8="},
                 {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="},
                 {"fooba", "Zm9vYmE="},
                 {"foobar", "Zm9vYmFy"},
                 {"\xfb\xff", "+/8="}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(encoded(c.bytes), c.text);
    }
}

// Every byte value, at each of the three places in a group, encodes and decodes back.
TEST(EncodingTest, Base64RoundTripOfEveryByte) {
    for (size_t lead = 0; lead < 3; ++lead) {
        // The filler moves each byte value along by one place per pass, so over three passes it
        // stands first, second and third in a group. The lengths 256, 257 and 258 also leave one,
        // two and no bytes over, which covers each padding case.
        std::string bytes(lead, 'x');
        for (int byte = 0; byte < 256; ++byte) {
            bytes += static_cast<char>(byte);
        }
        const std::string text = encoded(bytes);
        // Rounds up to whole groups of three: all three lengths give 86 groups, so 344 characters.
        ASSERT_EQ(text.size(), (bytes.size() + 2) / 3 * 4);
        std::vector<unsigned char> back;
        ASSERT_TRUE(Encoding::base64Decode(text.data(), text.size(), back));
        EXPECT_EQ(std::string(back.begin(), back.end()), bytes) << "lead " << lead;
    }
}

// What decoding accepts and what it gives: the text ends at the first "=", a short last group gives what its
// characters hold, and any character outside the alphabet refuses the whole text.
TEST(EncodingTest, Base64DecodingEdgeCases) {
    const struct {
        const char* why;
        // A std::string rather than a C string, because the row with the zero byte needs its
        // length of 4 kept.
        std::string text;
        bool ok;
        std::string bytes;
    } cases[] = {
        {"padded", "Zm8=", true, "fo"},
        {"padding left out", "Zm8", true, "fo"},
        {"one padding character of two", "Zg=", true, "f"},
        {"anything after the first = is not read", "Zg==!!!!", true, "f"},
        {"a lone last character holds no byte", "Zm9vY", true, "foo"},
        {"cut inside a group", "Zm9vYm", true, "foob"},
        {"empty", "", true, ""},
        {"only padding", "==", true, ""},
        {"character outside the alphabet", "Zm!v", false, ""},
        {"bad lone last character", "Zm9v!", false, ""},
        {"leading space", " Zm9v", false, ""},
        {"leading spaces filling a group", "    Zm9v", false, ""},
        {"trailing line end", "Zm9v\n", false, ""},
        {"trailing spaces filling a group", "Zm9v    ", false, ""},
        {"space inside", "Zm 9v", false, ""},
        {"minus", "Zm9-", false, ""},
        {"zero byte", std::string("Zm\0v", 4), false, ""},
        {"byte above 127", "Zm\xe9v", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Starts with one byte in it, so the comparison below also proves that old content is
        // dropped, both on refusal and for empty text.
        std::vector<unsigned char> out{'?'};
        EXPECT_EQ(Encoding::base64Decode(c.text.data(), c.text.size(), out), c.ok);
        EXPECT_EQ(std::string(out.begin(), out.end()), c.bytes);
    }
    std::vector<unsigned char> out;
    EXPECT_TRUE(Encoding::base64Decode("Zm9vYmFy", 4, out)); // only `length` characters are read
    EXPECT_EQ(std::string(out.begin(), out.end()), "foo");
    // A null pointer with a length above zero is refused, not read.
    EXPECT_FALSE(Encoding::base64Decode(nullptr, 4, out));
}

} // namespace
