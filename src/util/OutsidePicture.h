#pragma once
// Pictures that come from outside (other players' photos, activity pictures): the decoded size one may have
// before it is refused unread, so that one picture cannot take the memory of many. The cap is a setting.

#include <cstddef>
#include <cstdint>
#include <string>

class OutsidePicture {
public:
    // The most pixels (width x height) one picture may decode to (key-value store).
    static constexpr const char* kMaxPixelsKey = "pictureMaxPixels";
    static constexpr double kDefaultMaxPixels = 2048.0 * 2048;

    // Whether a picture of width x height is within the cap.
    static bool fits(int width, int height);
    // False (logged with `what`) for a PNG body whose header says it is past the cap; bytes that are no PNG
    // pass, as nothing decodes them.
    static bool accept(const uint8_t* bytes, size_t size, const std::string& what);
    // The same for the file at `path` (its first bytes only).
    static bool acceptFile(const std::string& path);
};
