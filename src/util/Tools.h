#pragma once
// Static helpers used across the game.
//
//   Texts      getDelimitedVec, getPlaceId, replaceStr, GBKToUTF8
//   Names      checkTextChineseOrNumberOrLetter, nameFilter, checkRoleName, ramdonPrompt, ramdonName
//   Numbers    getFoundString, get_K_String
//   Sprites    createSpiteGray
//   Buffers    getBytesByString, getStringByBytes, encryptAndCompress, unEncryptAndUnCompress
//   Timing     getCurrentTime, startTime, endTime
//
// Texts are UTF-8 byte strings. Engine thread only (the timing span is shared).

#include <cstddef>
#include <string>
#include <vector>

namespace engine {
class Sprite;
}

class Tools {
public:
    Tools() = delete;

    // The non-empty pieces of `text` (up to its first zero byte) between any of the `delimiters` characters.
    // `flag` has no effect.
    static std::vector<std::string> getDelimitedVec(const std::string& text, const std::string& delimiters,
                                                    bool flag = false);
    // "city" -> city * 10; "city#part" -> city * 10 + part; 0 for a text without pieces. A result outside the
    // int range is clamped to it.
    static int getPlaceId(const std::string& text);
    // `text` with every "~" + `key` replaced by `value`, left to right; inserted text is not searched again.
    static std::string replaceStr(const std::string& text, const std::string& key, const std::string& value);
    // The text unchanged (there is no conversion).
    static std::string GBKToUTF8(const std::string& text);

    // Accepts every text.
    static bool checkTextChineseOrNumberOrLetter(const std::string& text);
    // True when the name holds none of the forbidden words (any space is one of them).
    static bool nameFilter(const std::string& name);
    // The rule for a role's name, at creation and at a rename: it passes `nameFilter`, is not empty and has fewer
    // than `kRoleNameMaxBytes` bytes (UTF-8 bytes, not characters).
    static bool checkRoleName(const std::string& name);
    static constexpr size_t kRoleNameMaxBytes = 28;
    // A random loading tip from the text store.
    static std::string ramdonPrompt();
    // A random role name from the text store.
    static std::string ramdonName();

    // `value` rounded half up to `digits` decimals, in single precision ("1.23").
    static std::string getFoundString(float value, int digits);
    // A short count text: "999", "1.0k", "2.5M", "2.1B".
    static std::string get_K_String(int n);

    // A new sprite (autoreleased) showing the named sprite frame in gray; null (logged) for an unknown frame.
    // The gray picture is drawn once per frame picture and shared by the sprites that show it.
    static engine::Sprite* createSpiteGray(const char* frameName);

    // The text's bytes shifted up by `key` (unchanged for key '0' or 0) plus a zero byte.
    static std::vector<unsigned char> getBytesByString(const std::string& text, char key);
    // Exactly `length` bytes of `bytes`, zero bytes included.
    static std::string getStringByBytes(const unsigned char* bytes, int length);
    // Shift by `key`, zlib-compress, Base64; `outLength` gets the Base64 length. Empty on failure.
    static std::string encryptAndCompress(const std::string& text, int& outLength, char key);
    // The inverse: Base64-decode `length` characters, inflate, shift back. The result is zero-terminated
    // (its size is `outLength` + 1). Empty with `outLength` 0 on failure.
    static std::vector<unsigned char> unEncryptAndUnCompress(const char* text, int length, unsigned long& outLength,
                                                             char key);

    // Wall-clock milliseconds, wrapping in 32 bits: only differences of close readings mean anything.
    static int getCurrentTime();
    // Starts the timed span (a second call restarts it).
    static void startTime();
    // Logs `message` with the milliseconds since `startTime`, and a warning when that is over 200.
    static void endTime(const std::string& message);

    // Start of the current timed span, as `getCurrentTime` would read it but from the coarse clock (a few
    // milliseconds fine); 0 before the first `startTime`.
    static double runtime;
};
