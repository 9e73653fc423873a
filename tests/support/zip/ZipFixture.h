#pragma once
// Writes small zip files for tests: good entries, damaged ones, and entries whose names try to
// leave the folder ("../x", "/abs/x"), since names are stored exactly as given.

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

struct ZipFixtureEntry {
    ZipFixtureEntry(std::string entryName, std::string entryData, bool deflated = true, bool damaged = false,
                    std::string entryPassword = {})
        : name(std::move(entryName)), data(std::move(entryData)), deflate(deflated), corrupt(damaged),
          password(std::move(entryPassword)) {}

    std::string name;
    std::string data;
    bool deflate = true;  // false: stored as is
    bool corrupt = false; // damage the entry's first data bytes after writing
    std::string password; // non-empty: encrypted with it
};

// Writes the zip at `path` with the entries in order; false when it could not be written.
bool writeZip(const std::string& path, const std::vector<ZipFixtureEntry>& entries, const std::string& comment = {});

} // namespace testsupport
