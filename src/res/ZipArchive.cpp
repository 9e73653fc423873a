#include "src/res/ZipArchive.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <zlib.h>

#include "engine/base/Log.h"
#include "engine/fs/FileUtils.h"
#include "engine/fs/ZipReader.h"

namespace {

const char* const kTag = "ZipArchive";
const size_t kNameBuffer = 512;

struct File {
    explicit File(const std::string& path) : handle(std::fopen(path.c_str(), "wb")) {}
    ~File() {
        if (handle != nullptr) {
            std::fclose(handle);
        }
    }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    FILE* handle;
};

bool exists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// The current entry's name; false (logged) when it can not be read, would not fit the customary 512-byte
// name buffer or leaves the target folder.
bool readEntryName(const engine::ZipReader& zip, std::string& name) {
    engine::ZipEntryInfo info;
    if (!zip.entryInfo(info)) {
        ENGINE_LOGE(kTag, "can not read file info");
        return false;
    }
    if (info.name.size() >= kNameBuffer || info.name.find('\0') != std::string::npos) {
        ENGINE_LOGE(kTag, "zip entry name of %zu bytes is too long or holds a zero byte, refusing the package",
                    info.name.size());
        return false;
    }
    name = info.name;
    if (!engine::FileUtils::isConfinedName(name)) {
        ENGINE_LOGE(kTag, "zip entry %s leaves the target folder, refusing the package", name.c_str());
        return false;
    }
    return true;
}

// Streams the open current entry into `path`; false (logged) on a failure.
bool copyEntry(engine::ZipReader& zip, const std::string& name, const std::string& path, size_t chunk) {
    File out(path);
    if (out.handle == nullptr) {
        ENGINE_LOGE(kTag, "can not open destination file %s", path.c_str());
        return false;
    }
    char buffer[8192];
    chunk = chunk < sizeof buffer ? chunk : sizeof buffer;
    for (;;) {
        int read = zip.read(buffer, chunk);
        if (read < 0) {
            ENGINE_LOGE(kTag, "can not read zip file %s, error code is %d", name.c_str(), read);
            return false;
        }
        if (read == 0) {
            return true;
        }
        if (std::fwrite(buffer, 1, static_cast<size_t>(read), out.handle) != static_cast<size_t>(read)) {
            ENGINE_LOGE(kTag, "can not write destination file %s", path.c_str());
            return false;
        }
    }
}

// Creates the folders of `name` below `targetDir`, left to right.
bool makeFolders(const std::string& targetDir, const std::string& name) {
    for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1)) {
        std::string folder = targetDir + name.substr(0, slash);
        if (exists(folder)) {
            continue;
        }
        if (!ZipArchive::createDirectory(folder.c_str())) {
            ENGINE_LOGE(kTag, "can not create directory %s", folder.c_str());
            return false;
        }
        ENGINE_LOGI(kTag, "create directory %s", folder.c_str());
    }
    return true;
}

bool extractEntry(engine::ZipReader& zip, const std::string& targetDir) {
    std::string name;
    if (!readEntryName(zip, name)) {
        return false;
    }
    const std::string path = targetDir + name;
    if (name.back() == '/') {
        if (!ZipArchive::createDirectory(path.c_str())) {
            ENGINE_LOGE(kTag, "can not create directory %s", path.c_str());
            return false;
        }
        return true;
    }
    if (!makeFolders(targetDir, name)) {
        return false;
    }
    if (!zip.openEntry()) {
        ENGINE_LOGE(kTag, "can not open file %s", name.c_str());
        return false;
    }
    bool ok = copyEntry(zip, name, path, 8192);
    if (!zip.closeEntry() && ok) {
        ENGINE_LOGE(kTag, "zip file %s is damaged (checksum mismatch)", name.c_str());
        ok = false;
    }
    return ok;
}

} // namespace

ZipArchive::ZipArchive() = default;

ZipArchive::~ZipArchive() = default;

bool ZipArchive::createDirectory(const char* path) {
    if (path == nullptr || *path == '\0') {
        return false;
    }
    if (::mkdir(path, 0755) == 0) {
        return true;
    }
    struct stat info;
    return errno == EEXIST && ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool ZipArchive::unZipFile(const std::string& zipPath, const std::string& targetDir) {
    engine::ZipReader zip;
    if (!zip.open(zipPath)) {
        ENGINE_LOGE(kTag, "can not open downloaded zip file %s", zipPath.c_str());
        return false;
    }
    engine::ZipGlobalInfo global;
    if (!zip.globalInfo(global)) {
        ENGINE_LOGE(kTag, "can not read file global info of %s", zipPath.c_str());
        return false;
    }
    ENGINE_LOGI(kTag, "start uncompressing");
    for (uint64_t i = 0; i < global.entryCount; ++i) {
        if (!extractEntry(zip, targetDir)) {
            return false;
        }
        if (i + 1 < global.entryCount && !zip.nextEntry()) {
            ENGINE_LOGE(kTag, "can not read next file");
            return false;
        }
    }
    ENGINE_LOGI(kTag, "end uncompressing");
    return true;
}

bool ZipArchive::unzipOpenFile(const char* path) {
    _zipFile = std::make_unique<engine::ZipReader>();
    if (path == nullptr || !_zipFile->open(path)) {
        _zipFile.reset();
        return false;
    }
    engine::ZipGlobalInfo global;
    if (_zipFile->globalInfo(global)) {
        ENGINE_LOGI(kTag, "%lu  entries in the zip file", static_cast<unsigned long>(global.entryCount));
    }
    return true;
}

bool ZipArchive::unzipFileToAndOverWrite(const std::string& targetDir, bool) {
    if (!_zipFile) {
        return false;
    }
    engine::ZipReader& zip = *_zipFile;
    bool ok = zip.firstEntry();
    while (ok) {
        if (!zip.openEntry(_password.empty() ? nullptr : _password.c_str())) {
            ok = false;
            break;
        }
        std::string name;
        if (!readEntryName(zip, name)) {
            zip.closeEntry();
            ok = false;
            break;
        }
        ENGINE_LOGI(kTag, "filename = %s", name.c_str());
        createDirectory(targetDir.c_str());
        copyEntry(zip, name, targetDir + name, 4096); // a file that can not be written is skipped
        zip.closeEntry();
        if (!zip.nextEntry()) {
            ok = zip.atEnd();
            break;
        }
    }
    _zipFile.reset();
    return ok;
}

int ZipArchive::compreBufferToZip(unsigned char* source, unsigned long sourceLength, unsigned char* destination,
                                  unsigned long& destinationLength) {
    if (source == nullptr || sourceLength == 0 || destination == nullptr) {
        return -1;
    }
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, MAX_WBITS + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        return -1;
    }
    stream.next_in = source;
    stream.avail_in = static_cast<uInt>(sourceLength);
    stream.next_out = destination;
    stream.avail_out = static_cast<uInt>(destinationLength);
    while (stream.avail_in != 0 && stream.total_out < destinationLength) {
        if (deflate(&stream, Z_NO_FLUSH) != Z_OK) {
            deflateEnd(&stream);
            return -1;
        }
    }
    if (stream.avail_in != 0) {
        int left = static_cast<int>(stream.avail_in);
        deflateEnd(&stream);
        return left;
    }
    for (;;) {
        int rc = deflate(&stream, Z_FINISH);
        if (rc == Z_STREAM_END) {
            break;
        }
        if (rc != Z_OK) {
            deflateEnd(&stream);
            return -1;
        }
    }
    if (deflateEnd(&stream) != Z_OK) {
        return -1;
    }
    destinationLength = stream.total_out;
    return 0;
}

int ZipArchive::compreZipToBuffer(unsigned char* source, unsigned long sourceLength, unsigned char* destination,
                                  unsigned long& destinationLength) {
    if (source == nullptr || destination == nullptr) {
        return -1;
    }
    // A zlib stream header, offered once when the data does not start as gzip.
    static unsigned char zlibHeader[2] = {0x78, 0x01};
    z_stream stream{};
    if (inflateInit2(&stream, MAX_WBITS + 16) != Z_OK) {
        return -1;
    }
    stream.next_out = destination;
    unsigned long consumed = 0;
    bool ended = false;
    // Once the output is full, input is still offered (with no room to write): an exact fit still has its
    // trailer to read, and a stream with more to write then fails.
    while (!ended && consumed < sourceLength) {
        stream.next_in = source + consumed;
        stream.avail_in = 1;
        stream.avail_out = stream.total_out < destinationLength ? 1 : 0;
        int rc = inflate(&stream, Z_NO_FLUSH);
        consumed += 1 - stream.avail_in;
        if (rc == Z_STREAM_END) {
            ended = true;
            break;
        }
        if (rc == Z_DATA_ERROR) {
            stream.next_in = zlibHeader;
            stream.avail_in = sizeof zlibHeader;
            rc = inflate(&stream, Z_NO_FLUSH);
        }
        if (rc != Z_OK) {
            if (rc == Z_BUF_ERROR && stream.avail_out == 0) {
                ENGINE_LOGE(kTag, "gzip stream does not fit in %lu bytes", destinationLength);
            }
            inflateEnd(&stream);
            return -1;
        }
    }
    if (inflateEnd(&stream) != Z_OK) {
        return -1;
    }
    if (!ended) {
        ENGINE_LOGE(kTag, "gzip buffer of %lu bytes ends before its stream does", sourceLength);
        return -1;
    }
    destinationLength = stream.total_out;
    return 0;
}
