#pragma once
// Writes a PlistValue as an XML property list (tinyxml2 printer, so text is escaped).
// Thread-safe.

#include <string>

#include "engine/data/PlistValue.h"

namespace engine {

class PlistWriter {
public:
    // The whole document: XML declaration, `<plist version="1.0">` and the value.
    static std::string write(const PlistValue& value);
    // Writes the document to `fullPath` (the folder must exist); false plus a log line on failure.
    static bool writeFile(const std::string& fullPath, const PlistValue& value);
};

} // namespace engine
