#pragma once
// Reads XML property lists into a PlistValue tree, straight from libxml2's streaming parser (no document
// tree is built).
// Accepts dict, array, string, integer, real, true and false; data, date and a number outside the range of
// its type are kept as unreadable values (PlistValue::Type::Unreadable) for the reader of the tree to refuse
// where they lie. Any other element, a number that is not one, XML that is not well-formed, elements nested
// deeper than 98, an entity declaration (a DOCTYPE's internal subset may not declare any; nothing is
// expanded or fetched) and a reference to an undeclared entity fail the read.
// Thread-safe: every call parses with a parser of its own (sheets are read on a worker thread).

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

private:
    class Builder;
};

} // namespace engine
