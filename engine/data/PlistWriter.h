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
    // Writes the document to `fullPath` (the folder must exist) through a temporary file renamed into place
    // (FileUtils::replaceFile): the file is the old one or the new one, never a part. False plus a log line on
    // failure, the old file left as it was.
    static bool writeFile(const std::string& fullPath, const PlistValue& value);
};

} // namespace engine
