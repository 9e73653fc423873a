#pragma once
// Unpacking of downloaded resource packages, cache-folder creation and gzip buffer compression.
//
// `unZipFile` runs on the download worker thread: it touches only its own locals, the zip reader and the
// file system. An entry whose name is absolute, holds a backslash or climbs out with ".." is refused, so a
// package can only write below its target folder.

#include <memory>
#include <string>

namespace engine {
class ZipReader;
}

class ZipArchive {
public:
    ZipArchive();
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Creates one folder (mode 0755, parents not created); true when it was made or already is a folder.
    static bool createDirectory(const char* path);
    // Extracts every entry of the archive below `targetDir` (a prefix ending with "/"), overwriting files.
    // False on the first failure; entries written before it stay.
    static bool unZipFile(const std::string& zipPath, const std::string& targetDir);

    // Older archive-at-a-time path: opens the archive for `unzipFileToAndOverWrite`.
    bool unzipOpenFile(const char* path);
    // Extracts the opened archive's entries directly into `targetDir` (sub-folders are not made).
    // `overwrite` has no effect.
    bool unzipFileToAndOverWrite(const std::string& targetDir, bool overwrite);

    // Gzip-compresses `source` into `destination` (capacity `destinationLength`, then the output length).
    // 0 on success, -1 on error or empty input, else the number of input bytes that did not fit.
    static int compreBufferToZip(unsigned char* source, unsigned long sourceLength, unsigned char* destination,
                                 unsigned long& destinationLength);
    // Inflates a gzip stream from `source` into `destination` (same length convention); 0 or -1.
    static int compreZipToBuffer(unsigned char* source, unsigned long sourceLength, unsigned char* destination,
                                 unsigned long& destinationLength);

private:
    std::unique_ptr<engine::ZipReader> _zipFile; // the archive opened by unzipOpenFile
    std::string _password;
};
