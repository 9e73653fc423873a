#pragma once
// The sprite-sheet layout of this project's plist files, read and written in one place:
//
//     frames:   dict of frame name -> dict { x, y, w, h, offsetX, offsetY, originalWidth, originalHeight }
//     metadata: dict { textureFileName }
//
// x, y, w, h: the frame's rectangle in the texture, in pixels from the top-left corner;
// offsetX/offsetY: the trimmed rectangle's centre relative to the original image's centre;
// originalWidth/originalHeight: the untrimmed image size (the content size of a sprite made from it).
// Numbers may be written as <integer> or <real>. Frame names may hold "/".

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/data/PlistValue.h"

namespace engine {

struct SpriteSheetFrame {
    std::string name;
    float x = 0, y = 0, width = 0, height = 0;
    float offsetX = 0, offsetY = 0;
    float originalWidth = 0, originalHeight = 0;
};

struct SpriteSheet {
    // Texture file name as written in the metadata (relative to the sheet's folder or the search paths).
    std::string textureFileName;
    // Frames in document order.
    std::vector<SpriteSheetFrame> frames;

    // Reads the layout from a parsed plist root. Null plus one log line when "frames" is missing
    // or a frame lacks x, y, w or h; a missing original size defaults to the frame's size. A frame whose
    // number is not finite as a float (NaN, infinite, beyond the float range), or that holds an unreadable
    // value (a <data> or <date> element, a number out of range), is left out with one log line; the
    // other frames are read.
    static std::optional<SpriteSheet> fromPlist(const PlistValue& root);
    // Reads and parses a sheet file. Thread-safe.
    static std::optional<SpriteSheet> readFile(const std::string& fullPath);

    PlistValue toPlist() const;
    // Writes the sheet as a plist file (fixtures, tools); false plus a log line on failure.
    bool writeFile(const std::string& fullPath) const;

    // A frame with no trim: original size = rectangle size, offset 0.
    SpriteSheet& addFrame(std::string name, float x, float y, float width, float height);
    const SpriteSheetFrame* findFrame(const std::string& name) const;
};

} // namespace engine
