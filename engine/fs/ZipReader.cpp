#include "engine/fs/ZipReader.h"

#include <utility>
#include <vector>

#include <minizip/unzip.h>

#include "engine/base/Log.h"

namespace engine {
namespace {

const char* kTag = "zip";

unzFile asUnz(void* handle) {
    return static_cast<unzFile>(handle);
}

} // namespace

ZipReader::~ZipReader() {
    close();
}

ZipReader::ZipReader(ZipReader&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), entryOpen_(std::exchange(other.entryOpen_, false)),
      atEnd_(std::exchange(other.atEnd_, false)), path_(std::move(other.path_)) {}

ZipReader& ZipReader::operator=(ZipReader&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, nullptr);
        entryOpen_ = std::exchange(other.entryOpen_, false);
        atEnd_ = std::exchange(other.atEnd_, false);
        path_ = std::move(other.path_);
    }
    return *this;
}

bool ZipReader::open(const std::string& path) {
    close();
    handle_ = unzOpen64(path.c_str());
    if (!handle_) {
        ENGINE_LOGE(kTag, "cannot open zip \"%s\"", path.c_str());
        return false;
    }
    path_ = path;
    atEnd_ = false;
    return true;
}

void ZipReader::close() {
    if (!handle_)
        return;
    if (entryOpen_)
        unzCloseCurrentFile(asUnz(handle_));
    unzClose(asUnz(handle_));
    handle_ = nullptr;
    entryOpen_ = false;
    atEnd_ = false;
}

bool ZipReader::globalInfo(ZipGlobalInfo& out) const {
    if (!handle_) {
        ENGINE_LOGE(kTag, "global info of a zip that is not open");
        return false;
    }
    unz_global_info64 info{};
    if (unzGetGlobalInfo64(asUnz(handle_), &info) != UNZ_OK) {
        ENGINE_LOGE(kTag, "cannot read the directory of zip \"%s\"", path_.c_str());
        return false;
    }
    out.entryCount = info.number_entry;
    out.comment.clear();
    if (info.size_comment > 0) {
        std::vector<char> comment(info.size_comment + 1);
        int n = unzGetGlobalComment(asUnz(handle_), comment.data(), static_cast<uLong>(comment.size()));
        if (n > 0)
            out.comment.assign(comment.data(), static_cast<size_t>(n));
    }
    return true;
}

bool ZipReader::firstEntry() {
    return goToEntry(true);
}

bool ZipReader::nextEntry() {
    return goToEntry(false);
}

bool ZipReader::goToEntry(bool first) {
    const char* which = first ? "first" : "next";
    if (!handle_) {
        ENGINE_LOGE(kTag, "%s entry of a zip that is not open", which);
        return false;
    }
    if (entryOpen_)
        closeEntry();
    int rc = first ? unzGoToFirstFile(asUnz(handle_)) : unzGoToNextFile(asUnz(handle_));
    atEnd_ = rc == UNZ_END_OF_LIST_OF_FILE;
    if (rc != UNZ_OK && !atEnd_)
        ENGINE_LOGE(kTag, "cannot go to the %s entry of zip \"%s\" (%d)", which, path_.c_str(), rc);
    return rc == UNZ_OK;
}

bool ZipReader::entryInfo(ZipEntryInfo& out) const {
    if (!handle_) {
        ENGINE_LOGE(kTag, "entry info of a zip that is not open");
        return false;
    }
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(asUnz(handle_), &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
        ENGINE_LOGE(kTag, "cannot read an entry of zip \"%s\"", path_.c_str());
        return false;
    }
    std::vector<char> name(info.size_filename + 1);
    if (unzGetCurrentFileInfo64(asUnz(handle_), &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0,
                                nullptr, 0) != UNZ_OK) {
        ENGINE_LOGE(kTag, "cannot read an entry name of zip \"%s\"", path_.c_str());
        return false;
    }
    out.name.assign(name.data(), info.size_filename);
    out.compressedSize = info.compressed_size;
    out.uncompressedSize = info.uncompressed_size;
    out.crc = static_cast<uint32_t>(info.crc);
    out.method = static_cast<int>(info.compression_method);
    out.encrypted = (info.flag & 1u) != 0;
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
    if (entryOpen_)
        closeEntry();
    const char* pass = (password && *password) ? password : nullptr;
    ZipEntryInfo info;
    if (!entryInfo(info))
        return false;
    // Read without its key, an encrypted entry is noise that may still pass for a short entry.
    if (info.encrypted && !pass) {
        ENGINE_LOGE(kTag, "an entry of zip \"%s\" is encrypted and no password was given", path_.c_str());
        return false;
    }
    int rc = unzOpenCurrentFilePassword(asUnz(handle_), pass);
    if (rc != UNZ_OK) {
        ENGINE_LOGE(kTag, "cannot open an entry of zip \"%s\" (%d)", path_.c_str(), rc);
        return false;
    }
    entryOpen_ = true;
    expected_ = info.uncompressedSize;
    readBytes_ = 0;
    readToEnd_ = false;
    return true;
}

int ZipReader::read(void* buffer, size_t size) {
    if (!handle_ || !entryOpen_) {
        ENGINE_LOGE(kTag, "read of a zip entry that is not open");
        return -1;
    }
    unsigned chunk = size > 0x7FFFFFFFu ? 0x7FFFFFFFu : static_cast<unsigned>(size);
    int n = unzReadCurrentFile(asUnz(handle_), buffer, chunk);
    if (n < 0) {
        ENGINE_LOGE(kTag, "cannot read an entry of zip \"%s\" (%d)", path_.c_str(), n);
        return -1;
    }
    readBytes_ += static_cast<uint64_t>(n);
    readToEnd_ = readToEnd_ || (n == 0 && size > 0);
    return n;
}

bool ZipReader::closeEntry() {
    if (!handle_ || !entryOpen_)
        return false;
    entryOpen_ = false;
    int rc = unzCloseCurrentFile(asUnz(handle_));
    // The CRC is only checked once the declared size was read: a stream that ends before it is damaged too.
    if (rc == UNZ_OK && readToEnd_ && readBytes_ < expected_) {
        ENGINE_LOGE(kTag, "entry of zip \"%s\" ends after %llu of its %llu bytes", path_.c_str(),
                    static_cast<unsigned long long>(readBytes_), static_cast<unsigned long long>(expected_));
        return false;
    }
    if (rc == UNZ_CRCERROR) {
        ENGINE_LOGE(kTag, "entry of zip \"%s\" failed its CRC check", path_.c_str());
        return false;
    }
    if (rc != UNZ_OK) {
        ENGINE_LOGE(kTag, "cannot close an entry of zip \"%s\" (%d)", path_.c_str(), rc);
        return false;
    }
    return true;
}

} // namespace engine
