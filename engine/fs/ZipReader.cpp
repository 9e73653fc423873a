/*
 * Walks the entries of a zip archive through libzip and unpacks them one at a time. An archive
 * handle and an index form the cursor: opening sets it to entry 0, the moves go through goToEntry,
 * and entryInfo looks up whatever the index points at. openEntry builds on entryInfo to decide
 * whether the entry can be read, then opens a stream and resets the per-entry counters. read
 * advances those counters, and closeEntry judges the entry by them, so a caller must look at its
 * result as well as at read's.
 */
#include "engine/fs/ZipReader.h"

#include <utility>

#include <zip.h>

#include "engine/base/Log.h"

namespace engine {
namespace {

const char* kTag = "zip";

// The handles are members of type void*, so the header compiles without zip.h; these two casts
// restore their libzip types.
zip_t* asZip(void* handle) {
    return static_cast<zip_t*>(handle);
}

zip_file_t* asFile(void* file) {
    return static_cast<zip_file_t*>(file);
}

} // namespace

// Used for the message that refuses an entry. The results are string literals, so a caller may
// keep the pointer and must not free it.
const char* ZipReader::methodName(int method) {
    switch (method) {
    case ZIP_CM_STORE:
        return "stored";
    case ZIP_CM_SHRINK:
        return "shrink";
    case ZIP_CM_REDUCE_1:
    case ZIP_CM_REDUCE_2:
    case ZIP_CM_REDUCE_3:
    case ZIP_CM_REDUCE_4:
        return "reduce";
    case ZIP_CM_IMPLODE:
        return "implode";
    case ZIP_CM_DEFLATE:
        return "deflate";
    case ZIP_CM_DEFLATE64:
        return "deflate64";
    case ZIP_CM_BZIP2:
        return "bzip2";
    case ZIP_CM_LZMA:
        return "lzma";
    case 93:
        return "zstd";
    case ZIP_CM_XZ:
        return "xz";
    case ZIP_CM_PPMD:
        return "ppmd";
    default:
        return "unknown";
    }
}

ZipReader::~ZipReader() {
    close();
}

ZipReader::ZipReader(ZipReader&& other) noexcept {
    takeFrom(other);
}

ZipReader& ZipReader::operator=(ZipReader&& other) noexcept {
    // Without this test a self-move would discard the archive in close() and then take over an
    // empty reader.
    if (this != &other) {
        close();
        takeFrom(other);
    }
    return *this;
}

// Overwrites the handles without releasing them, so the target must hold none: the constructor
// starts empty and the assignment closes first. Nulling the other reader's handles leaves one
// owner, and its destructor then finds nothing to close.
void ZipReader::takeFrom(ZipReader& other) {
    handle_ = std::exchange(other.handle_, nullptr);
    file_ = std::exchange(other.file_, nullptr);
    count_ = std::exchange(other.count_, 0);
    index_ = std::exchange(other.index_, 0);
    atEnd_ = std::exchange(other.atEnd_, false);
    expected_ = std::exchange(other.expected_, 0);
    readBytes_ = std::exchange(other.readBytes_, 0);
    readToEnd_ = std::exchange(other.readToEnd_, false);
    failed_ = std::exchange(other.failed_, false);
    path_ = std::move(other.path_);
}

bool ZipReader::open(const std::string& path) {
    close();
    int code = 0;
    handle_ = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!handle_) {
        zip_error_t error;
        // There is no archive handle to ask after a failed open, so the text comes from the bare
        // code through a temporary error object, which zip_error_fini must release.
        zip_error_init_with_code(&error, code);
        ENGINE_LOGE(kTag, "cannot open zip \"%s\": %s", path.c_str(), zip_error_strerror(&error));
        zip_error_fini(&error);
        return false;
    }
    const zip_int64_t count = zip_get_num_entries(asZip(handle_), 0);
    // libzip's count is signed and negative on error; taken unsigned as it is, it would become a
    // huge entry count.
    count_ = count > 0 ? static_cast<uint64_t>(count) : 0;
    index_ = 0;
    path_ = path;
    // An empty archive opens successfully but is at its end at once, so entryInfo and openEntry
    // refuse it.
    atEnd_ = count_ == 0;
    return true;
}

// Drops an open entry without the end checks of closeEntry, so a caller that wants its verdict
// calls closeEntry first.
void ZipReader::close() {
    if (!handle_)
        return;
    if (file_)
        zip_fclose(asFile(file_));
    file_ = nullptr;
    // Discarding frees the archive without writing anything, which suits one opened read-only.
    zip_discard(asZip(handle_));
    handle_ = nullptr;
    count_ = 0;
    index_ = 0;
    atEnd_ = false;
}

bool ZipReader::globalInfo(ZipGlobalInfo& out) const {
    if (!handle_) {
        ENGINE_LOGE(kTag, "global info of a zip that is not open");
        return false;
    }
    out.entryCount = count_;
    out.comment.clear();
    int length = 0;
    const char* comment = zip_get_archive_comment(asZip(handle_), &length, ZIP_FL_ENC_RAW);
    // The text belongs to the archive and comes with a length, so it is copied by that length;
    // with no comment, the string cleared above stays empty.
    if (comment && length > 0)
        out.comment.assign(comment, static_cast<size_t>(length));
    return true;
}

bool ZipReader::firstEntry() {
    return goToEntry(true);
}

bool ZipReader::nextEntry() {
    return goToEntry(false);
}

bool ZipReader::goToEntry(bool first) {
    if (!handle_) {
        ENGINE_LOGE(kTag, "%s entry of a zip that is not open", first ? "first" : "next");
        return false;
    }
    // An entry left open is closed before the index moves. Its checks may log here, but their
    // result does not affect the move.
    if (file_)
        closeEntry();
    // The index stops at count_: with 3 entries it goes 0, 1, 2, 3, and further calls stay at 3
    // and return false. As opening already selects entry 0, calling nextEntry straight away skips
    // it.
    if (first)
        index_ = 0;
    else if (index_ < count_)
        ++index_;
    atEnd_ = index_ >= count_;
    return !atEnd_;
}

bool ZipReader::entryInfo(ZipEntryInfo& out) const {
    if (!handle_ || atEnd_) {
        ENGINE_LOGE(kTag, "entry info of a zip that is not open or past its last entry");
        return false;
    }
    zip_stat_t entry;
    zip_stat_init(&entry);
    // The name must be flagged valid, since building a std::string from a null name is undefined.
    if (zip_stat_index(asZip(handle_), index_, ZIP_FL_ENC_RAW, &entry) != 0 || !(entry.valid & ZIP_STAT_NAME)) {
        ENGINE_LOGE(kTag, "cannot read entry %llu of zip \"%s\": %s", static_cast<unsigned long long>(index_),
                    path_.c_str(), zip_strerror(asZip(handle_)));
        return false;
    }
    out.name = entry.name;
    out.compressedSize = entry.comp_size;
    out.uncompressedSize = entry.size;
    out.crc = entry.crc;
    out.method = entry.comp_method;
    out.encrypted = entry.encryption_method != ZIP_EM_NONE;
    return true;
}

std::string ZipReader::entryName() const {
    ZipEntryInfo info;
    return entryInfo(info) ? info.name : std::string();
}

bool ZipReader::openEntry(const char* password) {
    if (!handle_) {
        ENGINE_LOGE(kTag, "open entry of a zip that is not open");
        return false;
    }
    if (file_)
        closeEntry();
    // An empty password becomes null, so the encryption test below treats both alike.
    const char* pass = (password && *password) ? password : nullptr;
    ZipEntryInfo info;
    if (!entryInfo(info))
        return false;
    // Read as it stands, an entry of another method is its compressed bytes, and an encrypted one noise.
    if (!isReadableMethod(info.method)) {
        ENGINE_LOGE(kTag,
                    "entry %s of zip \"%s\" is compressed with method %d (%s); only stored and deflated "
                    "entries are read",
                    info.name.c_str(), path_.c_str(), info.method, methodName(info.method));
        return false;
    }
    if (info.encrypted && !pass) {
        ENGINE_LOGE(kTag, "an entry of zip \"%s\" is encrypted and no password was given", path_.c_str());
        return false;
    }
    // Flags of 0 ask libzip for unpacked data rather than the stored compressed bytes.
    file_ = zip_fopen_index_encrypted(asZip(handle_), index_, 0, pass);
    if (!file_) {
        ENGINE_LOGE(kTag, "cannot open entry %s of zip \"%s\": %s", info.name.c_str(), path_.c_str(),
                    zip_strerror(asZip(handle_)));
        return false;
    }
    // These belong to one stream; a failed_ left over from the previous entry would make every
    // read of this one return -1.
    expected_ = info.uncompressedSize;
    readBytes_ = 0;
    readToEnd_ = false;
    failed_ = false;
    return true;
}

int ZipReader::read(void* buffer, size_t size) {
    if (!handle_ || !file_) {
        ENGINE_LOGE(kTag, "read of a zip entry that is not open");
        return -1;
    }
    // A failure sticks until the entry is closed, and repeated reads add no further log lines.
    if (failed_)
        return -1;
    // The result is an int, so one call is capped at 2147483647 bytes; a larger request comes back
    // short and the caller reads on.
    const size_t chunk = size > 0x7FFFFFFFu ? 0x7FFFFFFFu : size;
    const zip_int64_t n = zip_fread(asFile(file_), buffer, chunk);
    if (n < 0) {
        failed_ = true;
        zip_error_t* error = zip_file_get_error(asFile(file_));
        const int code = zip_error_code_zip(error);
        if (code == ZIP_ER_CRC)
            ENGINE_LOGE(kTag, "entry of zip \"%s\" failed its CRC check", path_.c_str());
        else if (code == ZIP_ER_INCONS)
            ENGINE_LOGE(kTag, "entry of zip \"%s\" does not unpack to the %llu bytes it declares", path_.c_str(),
                        static_cast<unsigned long long>(expected_));
        else
            ENGINE_LOGE(kTag, "cannot read an entry of zip \"%s\": %s", path_.c_str(), zip_error_strerror(error));
        return -1;
    }
    readBytes_ += static_cast<uint64_t>(n);
    // A read of size 0 also returns 0, so only an empty result for a real request counts as the
    // end.
    readToEnd_ = readToEnd_ || (n == 0 && size > 0);
    return static_cast<int>(n);
}

bool ZipReader::closeEntry() {
    if (!handle_ || !file_)
        return false;
    // The checks run when the stream's end is read: an entry read up to its declared size is read to its end.
    if (!failed_ && !readToEnd_ && readBytes_ == expected_) {
        char probe[1];
        if (read(probe, sizeof probe) > 0 && !failed_) {
            ENGINE_LOGE(kTag, "entry of zip \"%s\" unpacks past the %llu bytes it declares", path_.c_str(),
                        static_cast<unsigned long long>(expected_));
            failed_ = true;
        }
    }
    zip_fclose(asFile(file_));
    file_ = nullptr;
    if (failed_)
        return false;
    // Applies only once the end was seen: 80 of 100 bytes followed by the end is an error, while
    // 80 bytes read by choice is not.
    if (readToEnd_ && readBytes_ < expected_) {
        ENGINE_LOGE(kTag, "entry of zip \"%s\" ends after %llu of its %llu bytes", path_.c_str(),
                    static_cast<unsigned long long>(readBytes_), static_cast<unsigned long long>(expected_));
        return false;
    }
    return true;
}

} // namespace engine
