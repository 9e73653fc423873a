#pragma once
// Unpacking of downloaded resource packages, cache-folder creation and gzip buffer compression.
//
// `unZipFile` runs on the download worker thread: it touches only its own locals, the zip reader, the file
// system and one setting. An entry whose name is absolute, holds a backslash or climbs out with ".." is
// refused, so a package can only write below its target folder; so is one naming the client's own files
// (`isClientState`), one compressed otherwise than stored or deflated, and a package that unpacks past the
// size cap. Zip64 packages read as any other.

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
    // Unpacked bytes one package may hold (key-value store); past it the package is refused.
    static constexpr const char* kMaxUnpackedKey = "unzipMaxBytes";
    static constexpr double kDefaultMaxUnpacked = 512.0 * 1024 * 1024;

    // Extracts every entry of the archive below `targetDir` (a prefix ending with "/"), replacing files: each
    // is written to its temporary beside its target and flushed, and only when all are whole are they renamed
    // into place (then their folders flushed). On a failure (a refused name or method, the declared or the real
    // sizes past the cap, a damaged entry, a file that would land on a folder) no file is replaced and the
    // temporaries go; folders made stay.
    static bool unZipFile(const std::string& zipPath, const std::string& targetDir);
    // Whether an entry name, below the writable folder, would replace what the client keeps there of its own
    // rather than content a package ships: the settings, the save files and base data, the text and content
    // databases, the player's photos ("photo/"), the activity pictures ("act_img/"), the downloaded packages
    // ("*.zip"), the screenshots and voice recordings, and, at any depth, the temporaries ("*.tmp") files are
    // written through and the part files ("*.part") downloads resume from.
    static bool isClientState(const std::string& name);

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
