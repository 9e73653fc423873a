/*
 * Writes a zip with minizip and can then spoil chosen entries in the finished file. All entries
 * are added first and the archive is closed; the damage step then reopens it to find where an
 * entry's data begins and overwrites bytes there through plain file access. The first failure
 * stops further entries and damage, and the result is false.
 */
#include "tests/support/zip/ZipFixture.h"

#include <cstdio>

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

namespace testsupport {
namespace {

bool addEntry(zipFile zf, const ZipFixtureEntry& entry) {
    zip_fileinfo info{};
    const char* password = entry.password.empty() ? nullptr : entry.password.c_str();
    // Taken over the plain data before the entry is opened, because minizip needs it up front when
    // a password is set.
    uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(entry.data.data()), static_cast<uInt>(entry.data.size()));
    int method = entry.deflate ? Z_DEFLATED : 0;
    int level = entry.deflate ? Z_DEFAULT_COMPRESSION : 0;
    if (zipOpenNewFileInZip3_64(zf, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method, level, 0,
                                -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, password, crc, 0) != ZIP_OK)
        return false;
    bool ok = entry.data.empty() ||
              zipWriteInFileInZip(zf, entry.data.data(), static_cast<unsigned>(entry.data.size())) == ZIP_OK;
    // The close stands first so that it also runs after a failed write.
    return zipCloseFileInZip(zf) == ZIP_OK && ok;
}

// Overwrites the first bytes of the named entry's data with 0xFF: a deflated stream then
// starts with a reserved block type, a stored one fails its CRC check.
bool damage(const std::string& path, const std::string& name, size_t dataSize) {
    unzFile uf = unzOpen64(path.c_str());
    if (!uf)
        return false;
    ZPOS64_T pos = 0;
    bool found = unzLocateFile(uf, name.c_str(), 1) == UNZ_OK && unzOpenCurrentFile(uf) == UNZ_OK;
    if (found) {
        // The position is known only while the entry is open, so it is read before the close.
        pos = unzGetCurrentFileZStreamPos64(uf);
        unzCloseCurrentFile(uf);
    }
    unzClose(uf);
    // An empty entry has no data to damage and counts as a failure.
    if (!found || dataSize == 0)
        return false;
    // This mode changes bytes in place; "wb" would empty the archive.
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    if (!f)
        return false;
    // Limits the write to the size of a short entry, so a stored one does not spill into what
    // follows it.
    size_t n = dataSize < 4 ? dataSize : 4;
    const unsigned char bad[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    bool ok = std::fseek(f, static_cast<long>(pos), SEEK_SET) == 0 && std::fwrite(bad, 1, n, f) == n;
    return std::fclose(f) == 0 && ok;
}

} // namespace

bool writeZip(const std::string& path, const std::vector<ZipFixtureEntry>& entries, const std::string& comment) {
    zipFile zf = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zf)
        return false;
    bool ok = true;
    for (const ZipFixtureEntry& entry : entries)
        ok = ok && addEntry(zf, entry);
    ok = zipClose(zf, comment.empty() ? nullptr : comment.c_str()) == ZIP_OK && ok;
    for (const ZipFixtureEntry& entry : entries) {
        if (ok && entry.corrupt)
            ok = damage(path, entry.name, entry.data.size());
    }
    return ok;
}

} // namespace testsupport
