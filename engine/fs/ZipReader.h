#pragma once
// A thin reader of zip files on libzip, entry by entry. Zip64 archives (64-bit sizes and offsets, the zip64
// end of the central directory) read as any other.
//
//   open / close            the archive
//   globalInfo              entry count and comment
//   firstEntry / nextEntry  walk the central directory (atEnd tells the end from an error)
//   entryInfo / entryName   the current entry; names come raw, exactly as stored (up to a zero
//                           byte): deciding whether a name is safe to extract is the caller's job
//   openEntry / read / closeEntry   the current entry's bytes; only stored and deflated entries open
//                           (isReadableMethod), and the read that reaches an entry's end checks its CRC
//                           and size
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
    int method = 0;         // 0 stored, 8 deflated, others are refused
    bool encrypted = false; // needs a password
    bool isDirectory() const { return !name.empty() && name.back() == '/'; }
};

class ZipReader {
public:
    // The compression methods entries may use: stored (0) and deflate (8).
    static bool isReadableMethod(int method) { return method == 0 || method == 8; }
    // A method's usual name ("bzip2" for 12), "unknown" for one without.
    static const char* methodName(int method);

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
    // False (logged, naming the method) for an entry compressed otherwise than stored or deflated.
    bool openEntry(const char* password = nullptr);
    // Reads up to `size` bytes of the open entry: the count read, 0 at its end, -1 on error, on a damaged
    // stream and, at its end, on a CRC or size that does not match what the entry declares (-1 from then on).
    int read(void* buffer, size_t size);
    // Closes the open entry; false when a read failed, when an entry read up to its declared size fails the
    // checks of its end, or when one read to its end was shorter than it declares.
    bool closeEntry();

private:
    // Moves to the first entry or to the next one: the body of firstEntry and nextEntry.
    bool goToEntry(bool first);
    void takeFrom(ZipReader& other);

    void* handle_ = nullptr; // zip_t
    void* file_ = nullptr;   // zip_file_t of the open entry
    uint64_t count_ = 0;     // entries in the central directory
    uint64_t index_ = 0;     // the current entry
    bool atEnd_ = false;
    uint64_t expected_ = 0;  // the open entry's declared size
    uint64_t readBytes_ = 0; // read of it so far
    bool readToEnd_ = false; // a read found its end
    bool failed_ = false;    // a read of the open entry failed
    std::string path_;
};

} // namespace engine
