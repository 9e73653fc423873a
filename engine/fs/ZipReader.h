#pragma once
// A thin reader of zip files on minizip, entry by entry.
//
//   open / close            the archive
//   globalInfo              entry count and comment
//   firstEntry / nextEntry  walk the central directory (atEnd tells the end from an error)
//   entryInfo / entryName   the current entry; names come raw, exactly as stored: deciding
//                           whether a name is safe to extract is the caller's job
//   openEntry / read / closeEntry   the current entry's bytes; closeEntry reports a CRC mismatch
//
// Failures return false (or -1) with one log line. One reader per thread at a time; separate
// readers may run on separate threads.

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

struct ZipGlobalInfo {
    uint64_t entryCount = 0;
    std::string comment;
};

struct ZipEntryInfo {
    std::string name;
    uint64_t compressedSize = 0;
    uint64_t uncompressedSize = 0;
    uint32_t crc = 0;
    int method = 0;         // 0 stored, 8 deflated
    bool encrypted = false; // needs a password
    bool isDirectory() const { return !name.empty() && name.back() == '/'; }
};

class ZipReader {
public:
    ZipReader() = default;
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;
    ZipReader(ZipReader&& other) noexcept;
    ZipReader& operator=(ZipReader&& other) noexcept;

    // Opens the archive at a full path (closing any open one); the current entry is the first.
    bool open(const std::string& path);
    bool isOpen() const { return handle_ != nullptr; }
    // Closes the archive (and an open entry). Safe to call twice.
    void close();

    bool globalInfo(ZipGlobalInfo& out) const;
    // Moves to the first / next entry; false at the end of the list (atEnd() true) or on error.
    bool firstEntry();
    bool nextEntry();
    bool atEnd() const { return atEnd_; }

    // The current entry's information; its name in full, however long.
    bool entryInfo(ZipEntryInfo& out) const;
    // The current entry's name; empty on error.
    std::string entryName() const;

    // Opens the current entry for reading; `password` null or empty for none (an encrypted entry then fails).
    bool openEntry(const char* password = nullptr);
    // Reads up to `size` bytes of the open entry: the count read, 0 at its end, -1 on error.
    int read(void* buffer, size_t size);
    // Closes the open entry; false on a CRC mismatch (the whole entry was read), an entry read to its end
    // that was shorter than it declares, or an error.
    bool closeEntry();

private:
    // Moves to the first entry or to the next one: the body of firstEntry and nextEntry.
    bool goToEntry(bool first);

    void* handle_ = nullptr; // unzFile
    bool entryOpen_ = false;
    bool atEnd_ = false;
    uint64_t expected_ = 0;  // the open entry's declared size
    uint64_t readBytes_ = 0; // read of it so far
    bool readToEnd_ = false; // a read found its end
    std::string path_;
};

} // namespace engine
