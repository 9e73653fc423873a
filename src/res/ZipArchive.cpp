#include "src/res/ZipArchive.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include "engine/base/Log.h"
#include "engine/fs/FileUtils.h"
#include "engine/fs/ZipReader.h"
#include "engine/store/KeyValueStore.h"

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

bool startsWithNoCase(const std::string& text, const char* prefix) {
    const size_t length = std::strlen(prefix);
    return text.size() >= length && strncasecmp(text.c_str(), prefix, length) == 0;
}

bool endsWithNoCase(const std::string& text, const char* suffix) {
    const size_t length = std::strlen(suffix);
    return text.size() >= length && strcasecmp(text.c_str() + text.size() - length, suffix) == 0;
}

// "data_<digits>.db3", and anything named after it ("-journal", ".part", ...).
bool isContentDatabaseName(const std::string& name) {
    if (!startsWithNoCase(name, "data_"))
        return false;
    size_t i = 5;
    while (i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])))
        ++i;
    return i > 5 && startsWithNoCase(name.substr(i), ".db3");
}

// The current entry's name; false (logged) when it can not be read, would not fit the customary 512-byte
// name buffer, leaves the target folder, names the client's own state or is compressed by a method not read.
bool readEntryName(const engine::ZipReader& zip, std::string& name, uint64_t* size = nullptr) {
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
    if (ZipArchive::isClientState(name)) {
        ENGINE_LOGE(kTag, "zip entry %s names the client's own state, refusing the package", name.c_str());
        return false;
    }
    if (!info.isDirectory() && !engine::ZipReader::isReadableMethod(info.method)) {
        ENGINE_LOGE(kTag,
                    "zip entry %s is compressed with method %d (%s), not stored or deflated, refusing the package",
                    name.c_str(), info.method, engine::ZipReader::methodName(info.method));
        return false;
    }
    if (size != nullptr)
        *size = info.uncompressedSize;
    return true;
}

// Streams the open current entry into `path`, adding its bytes to `written`; false (logged) on a failure or
// once `written` passes `cap`.
bool copyEntry(engine::ZipReader& zip, const std::string& name, const std::string& path, size_t chunk,
               uint64_t& written, uint64_t cap) {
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
        written += static_cast<uint64_t>(read);
        if (written > cap) {
            ENGINE_LOGE(kTag, "zip file %s unpacks past the cap of %llu bytes, refusing the package", name.c_str(),
                        static_cast<unsigned long long>(cap));
            return false;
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

// The files of one package unpacked into their temporaries, each beside its target: nothing replaces a file
// until every entry is whole, and a failure removes what it wrote.
class Unpacking {
public:
    Unpacking() = default;
    Unpacking(const Unpacking&) = delete;
    Unpacking& operator=(const Unpacking&) = delete;
    ~Unpacking() {
        for (const std::string& path : targets_)
            ::unlink(engine::FileUtils::tempPathOf(path).c_str());
    }

    // Unpacks the current entry (opened and closed here) into the temporary of `path`.
    bool add(engine::ZipReader& zip, const std::string& name, const std::string& path, uint64_t& written,
             uint64_t cap) {
        const std::string temp = engine::FileUtils::tempPathOf(path);
        if (std::find(targets_.begin(), targets_.end(), path) == targets_.end())
            targets_.push_back(path); // a name met twice: the later entry wins
        if (!zip.openEntry()) {
            ENGINE_LOGE(kTag, "can not open file %s", name.c_str());
            return false;
        }
        bool ok = copyEntry(zip, name, temp, 8192, written, cap);
        if (!zip.closeEntry() && ok) {
            ENGINE_LOGE(kTag, "zip file %s is damaged (checksum mismatch)", name.c_str());
            ok = false;
        }
        if (ok && !engine::FileUtils::syncFile(temp)) {
            ENGINE_LOGE(kTag, "can not flush destination file %s", temp.c_str());
            ok = false;
        }
        return ok;
    }

    // Renames every temporary over its target, then flushes the folders. Every target is checked first, so
    // that a file landing on a folder replaces nothing; false (logged) then, or at the first rename that still
    // fails, the files replaced before it staying whole.
    bool replace() {
        for (const std::string& path : targets_) {
            struct stat info;
            if (::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
                ENGINE_LOGE(kTag, "zip file %s lands on a folder, refusing the package", path.c_str());
                return false;
            }
        }
        std::vector<std::string> folders;
        for (const std::string& path : targets_) {
            if (std::rename(engine::FileUtils::tempPathOf(path).c_str(), path.c_str()) != 0) {
                ENGINE_LOGE(kTag, "can not replace %s: %s", path.c_str(), std::strerror(errno));
                return false;
            }
            engine::FileUtils::invalidateLookup(path);
            const std::string folder = path.substr(0, path.rfind('/') + 1);
            if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
                folders.push_back(folder);
            }
        }
        for (const std::string& folder : folders)
            engine::FileUtils::syncFolderOf(folder);
        targets_.clear();
        return true;
    }

private:
    std::vector<std::string> targets_;
};

uint64_t unpackedCap() {
    const double cap =
        engine::KeyValueStore::getInstance()->getDouble(ZipArchive::kMaxUnpackedKey, ZipArchive::kDefaultMaxUnpacked);
    return cap > 0 ? static_cast<uint64_t>(cap) : static_cast<uint64_t>(ZipArchive::kDefaultMaxUnpacked);
}

// Walks the central directory: every name acceptable and the sizes the archive declares within `cap`.
bool checkEntries(engine::ZipReader& zip, uint64_t count, uint64_t cap) {
    uint64_t declared = 0;
    bool ok = zip.firstEntry();
    for (uint64_t i = 0; ok && i < count; ++i) {
        std::string name;
        uint64_t size = 0;
        if (!readEntryName(zip, name, &size)) {
            return false;
        }
        declared += std::min<uint64_t>(size, cap + 1);
        if (declared > cap) {
            ENGINE_LOGE(kTag, "zip entries declare more than the cap of %llu bytes, refusing the package",
                        static_cast<unsigned long long>(cap));
            return false;
        }
        ok = i + 1 == count || zip.nextEntry();
    }
    if (!ok) {
        ENGINE_LOGE(kTag, "can not read next file");
    }
    return ok && zip.firstEntry();
}

bool extractEntry(engine::ZipReader& zip, const std::string& targetDir, Unpacking& unpacking, uint64_t& written,
                  uint64_t cap) {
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
    return makeFolders(targetDir, name) && unpacking.add(zip, name, path, written, cap);
}

} // namespace

bool ZipArchive::isClientState(const std::string& name) {
    // "./settings.kv" and ".//settings.kv" land on the same file as "settings.kv": the top is the first
    // component that names something.
    size_t from = 0;
    for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', from)) {
        const std::string part = name.substr(from, slash - from);
        if (!part.empty() && part != ".")
            break;
        from = slash + 1;
    }
    const std::string top = name.substr(from, name.find('/', from) - from);
    // The settings, the save files and the base data the game writes, the databases it copies or downloads
    // apart, and its screenshots.
    static const char* const kOwnedPrefixes[] = {engine::KeyValueStore::kFileName, "textDB.db3", "baseData", "udata",
                                                 "brightmoortakephoto_"};
    for (const char* owned : kOwnedPrefixes) {
        if (startsWithNoCase(top, owned))
            return true;
    }
    // The player's photos and the activity pictures, each a folder of files fetched apart.
    static const char* const kOwnedFolders[] = {"photo", "act_img"};
    for (const char* owned : kOwnedFolders) {
        if (strcasecmp(top.c_str(), owned) == 0)
            return true;
    }
    // The downloaded packages themselves and the voice recordings lie at the top; the temporaries every file is
    // written through and the part files downloads resume from lie anywhere.
    return isContentDatabaseName(top) || endsWithNoCase(top, ".zip") || endsWithNoCase(top, ".amr") ||
           endsWithNoCase(name, ".tmp") || endsWithNoCase(name, ".part");
}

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
    const uint64_t cap = unpackedCap();
    if (!checkEntries(zip, global.entryCount, cap)) {
        return false;
    }
    ENGINE_LOGI(kTag, "start uncompressing");
    Unpacking unpacking;
    uint64_t written = 0;
    for (uint64_t i = 0; i < global.entryCount; ++i) {
        if (!extractEntry(zip, targetDir, unpacking, written, cap)) {
            return false;
        }
        if (i + 1 < global.entryCount && !zip.nextEntry()) {
            ENGINE_LOGE(kTag, "can not read next file");
            return false;
        }
    }
    if (!unpacking.replace()) {
        return false;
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
        // A file that can not be written is skipped; one that is replaces the old one whole.
        const std::string path = targetDir + name;
        const std::string temp = engine::FileUtils::tempPathOf(path);
        uint64_t written = 0;
        if (copyEntry(zip, name, temp, 4096, written, unpackedCap()) && engine::FileUtils::syncFile(temp) &&
            std::rename(temp.c_str(), path.c_str()) == 0) {
            engine::FileUtils::invalidateLookup(path);
            engine::FileUtils::syncFolderOf(path);
        } else {
            ::unlink(temp.c_str());
        }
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
