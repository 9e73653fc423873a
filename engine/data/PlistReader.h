#pragma once
// Reads XML property lists (tinyxml2) into a PlistValue tree.
// Accepts dict, array, string, integer, real, true and false; data, date and a number outside the range of
// its type are kept as unreadable values (PlistValue::Type::Unreadable) for the reader of the tree to refuse
// where they lie. Any other element, and a number that is not one, fails the read.
// Thread-safe: every call parses its own document (sheets are read on a worker thread).

#include <memory>
#include <string>
#include <string_view>

#include "engine/data/PlistValue.h"

namespace engine {

class PlistReader {
public:
    // Parses a plist text: `<plist>` holding one value, or a bare value element as the root.
    // Null plus one log line when the XML or a value is malformed.
    static std::unique_ptr<PlistValue> parse(std::string_view xml);
    // Reads and parses the file at `fullPath`; null plus one log line when it cannot be read.
    static std::unique_ptr<PlistValue> readFile(const std::string& fullPath);
};

} // namespace engine
