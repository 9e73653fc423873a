/*
 * Unpacks zip archives to disk with minizip and converts memory buffers to and from gzip with
 * zlib. unZipFile opens, walks and closes an archive by itself and stops at the first entry that
 * fails; files written before that stay on disk. unzipOpenFile and unzipFileToAndOverWrite work as
 * a pair over _zipFile: the first opens it, the second extracts and closes it. Both walks rely on
 * minizip's current-entry cursor and check an entry's name before writing it. Names are appended
 * directly to targetDir, so it has to end in a slash.
 */
#include "src/ui/ZipArchive.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>
#include <unzip.h>
#include <zlib.h>

#include "engine/base/Log.h"
#include "engine/fs/FileUtils.h"

namespace {

const char* const kTag = "ZipArchive";
// Includes room for the terminating zero, so the longest accepted name has 511 bytes.
const size_t kNameBuffer = 512;

// Closes the file on every way out of copyEntry. Copying is deleted because two owners would close
// the same handle twice. Mode "wb" empties a file that already exists.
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

// True for a plain file as well as a folder. A file standing where makeFolders needs a folder
// therefore passes here and shows up later as a failed mkdir or fopen.
bool exists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// The current entry's name; false (logged) when it can not be read, was cut by the name buffer or is unsafe.
bool readEntryName(unzFile zip, std::string& name) {
    unz_file_info info;
    char buffer[kNameBuffer];
    if (unzGetCurrentFileInfo(zip, &info, buffer, sizeof buffer, nullptr, 0, nullptr, 0) != UNZ_OK) {
        ENGINE_LOGE(kTag, "can not read file info");
        return false;
    }
    // The size test must come first: minizip adds the terminating zero only when the name is
    // shorter than the buffer, and strlen needs that zero. A strlen below size_filename means a
    // zero byte inside the name.
    if (info.size_filename >= kNameBuffer || std::strlen(buffer) != info.size_filename) {
        ENGINE_LOGE(kTag, "zip entry name of %lu bytes is too long or holds a zero byte, refusing the package",
                    static_cast<unsigned long>(info.size_filename));
        return false;
    }
    name = buffer;
    if (!engine::FileUtils::isConfinedName(name)) {
        ENGINE_LOGE(kTag, "zip entry %s leaves the target folder, refusing the package", name.c_str());
        return false;
    }
    return true;
}

// Streams the open current entry into `path`; false (logged) on a failure.
bool copyEntry(unzFile zip, const std::string& name, const std::string& path, size_t chunk) {
    File out(path);
    if (out.handle == nullptr) {
        ENGINE_LOGE(kTag, "can not open destination file %s", path.c_str());
        return false;
    }
    char buffer[8192];
    // Keeps a read within the buffer: a chunk of 4096 stays as it is, 20000 becomes 8192.
    chunk = chunk < sizeof buffer ? chunk : sizeof buffer;
    for (;;) {
        int read = unzReadCurrentFile(zip, buffer, static_cast<unsigned>(chunk));
        if (read < 0) {
            ENGINE_LOGE(kTag, "can not read zip file %s, error code is %d", name.c_str(), read);
            return false;
        }
        if (read == 0) {
            return true;
        }
        // A short write, as on a full disk, counts as a failure.
        if (std::fwrite(buffer, 1, static_cast<size_t>(read), out.handle) != static_cast<size_t>(read)) {
            ENGINE_LOGE(kTag, "can not write destination file %s", path.c_str());
            return false;
        }
    }
}

// Creates the folders of `name` below `targetDir`, left to right.
bool makeFolders(const std::string& targetDir, const std::string& name) {
    // For "a/b/c.png" this makes "a" and then "a/b", parents first because mkdir makes one level
    // at a time. The part after the last slash is the file and is left to copyEntry.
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

bool extractEntry(unzFile zip, const std::string& targetDir) {
    std::string name;
    if (!readEntryName(zip, name)) {
        return false;
    }
    const std::string path = targetDir + name;
    // A trailing slash marks a folder entry, which has no data to copy. Its parent folder must
    // already exist, since makeFolders is not run for it.
    if (name.back() == '/') {
        if (!ZipArchive::createDirectory(path.c_str())) {
            ENGINE_LOGE(kTag, "can not create directory %s", path.c_str());
            return false;
        }
        return true;
    }
    // An archive may hold a file without an entry for its folder, so the folders are made from the
    // file's own name.
    if (!makeFolders(targetDir, name)) {
        return false;
    }
    if (unzOpenCurrentFile(zip) != UNZ_OK) {
        ENGINE_LOGE(kTag, "can not open file %s", name.c_str());
        return false;
    }
    // The result is kept so that the entry is closed after a failed copy too.
    bool ok = copyEntry(zip, name, path, 8192);
    unzCloseCurrentFile(zip);
    return ok;
}

} // namespace

// Closes an archive that was opened but not extracted. Extraction resets the handle to null, so it
// is not closed twice.
ZipArchive::~ZipArchive() {
    if (_zipFile != nullptr) {
        unzClose(_zipFile);
    }
}

bool ZipArchive::createDirectory(const char* path) {
    if (path == nullptr || *path == '\0') {
        return false;
    }
    if (::mkdir(path, 0755) == 0) {
        return true;
    }
    struct stat info;
    // A folder that already exists counts as success, a plain file of that name does not. errno is
    // read first because stat may overwrite it.
    return errno == EEXIST && ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool ZipArchive::unZipFile(const std::string& zipPath, const std::string& targetDir) {
    unzFile zip = unzOpen(zipPath.c_str());
    if (zip == nullptr) {
        ENGINE_LOGE(kTag, "can not open downloaded zip file %s", zipPath.c_str());
        return false;
    }
    unz_global_info global;
    if (unzGetGlobalInfo(zip, &global) != UNZ_OK) {
        ENGINE_LOGE(kTag, "can not read file global info of %s", zipPath.c_str());
        unzClose(zip);
        return false;
    }
    ENGINE_LOGI(kTag, "start uncompressing");
    // unzOpen leaves the cursor on the first entry, so the loop extracts before it moves. An
    // archive with no entries succeeds without writing anything.
    for (uLong i = 0; i < global.number_entry; ++i) {
        if (!extractEntry(zip, targetDir)) {
            unzClose(zip);
            return false;
        }
        // The cursor moves only while another entry remains; stepping past the last one would
        // return an end-of-list code and look like a failure.
        if (i + 1 < global.number_entry && unzGoToNextFile(zip) != UNZ_OK) {
            ENGINE_LOGE(kTag, "can not read next file");
            unzClose(zip);
            return false;
        }
    }
    ENGINE_LOGI(kTag, "end uncompressing");
    unzClose(zip);
    return true;
}

bool ZipArchive::unzipOpenFile(const char* path) {
    // The previous archive is closed even if the new one then fails to open, and a null path just
    // closes it.
    if (_zipFile != nullptr) {
        unzClose(_zipFile);
    }
    _zipFile = path != nullptr ? unzOpen(path) : nullptr;
    if (_zipFile == nullptr) {
        return false;
    }
    unz_global_info global;
    // The count is only logged; failing to read it does not change the result.
    if (unzGetGlobalInfo(_zipFile, &global) == UNZ_OK) {
        ENGINE_LOGI(kTag, "%lu  entries in the zip file", static_cast<unsigned long>(global.number_entry));
    }
    return true;
}

bool ZipArchive::unzipFileToAndOverWrite(const std::string& targetDir, bool) {
    if (_zipFile == nullptr) {
        return false;
    }
    bool ok = unzGoToFirstFile(_zipFile) == UNZ_OK;
    while (ok) {
        int opened =
            _password.empty() ? unzOpenCurrentFile(_zipFile) : unzOpenCurrentFilePassword(_zipFile, _password.c_str());
        if (opened != UNZ_OK) {
            ok = false;
            break;
        }
        std::string name;
        // The entry is already open here, so it is closed before the loop is left.
        if (!readEntryName(_zipFile, name)) {
            unzCloseCurrentFile(_zipFile);
            ok = false;
            break;
        }
        ENGINE_LOGI(kTag, "filename = %s", name.c_str());
        // Repeating this for each entry does no harm, as an existing folder is accepted. Only
        // targetDir itself is made: subfolders in an entry's name must already exist for its file
        // to be opened.
        createDirectory(targetDir.c_str());
        copyEntry(_zipFile, name, targetDir + name, 4096); // a file that can not be written is skipped
        unzCloseCurrentFile(_zipFile);
        // Reaching the end of the list leaves ok true, so the whole walk counts as a success.
        if (unzGoToNextFile(_zipFile) != UNZ_OK) {
            break;
        }
    }
    // Closed after success and failure alike, so another extraction needs unzipOpenFile first.
    unzClose(_zipFile);
    _zipFile = nullptr;
    return ok;
}

// Returns 0 on success, -1 on an error, or the number of source bytes not taken in when the
// destination fills up first. destinationLength is the capacity on entry and becomes the
// compressed size only on success. With a capacity of 0 the result is the whole sourceLength.
int ZipArchive::compreBufferToZip(unsigned char* source, unsigned long sourceLength, unsigned char* destination,
                                  unsigned long& destinationLength) {
    if (source == nullptr || sourceLength == 0 || destination == nullptr) {
        return -1;
    }
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer.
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
    // All input is taken in by now, but zlib may still hold output. Z_OK means more is to come and
    // Z_STREAM_END that the trailer is written. A destination that fills up here ends in
    // Z_BUF_ERROR and so in -1, not in a byte count.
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

// Returns 0 or -1. The result is also 0 when the loop ends because the destination is full or the
// source is used up; destinationLength then holds the bytes produced so far. An empty source gives
// 0 bytes and success.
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
    while (stream.total_out < destinationLength && consumed < sourceLength) {
        // One byte in and one byte out per call keeps inflate within both buffers and lets the
        // loop test the limits after each step.
        stream.next_in = source + consumed;
        stream.avail_in = 1;
        stream.avail_out = 1;
        int rc = inflate(&stream, Z_NO_FLUSH);
        // Adds 0 when inflate only wrote pending output and left the input byte, which is then
        // offered again.
        consumed += 1 - stream.avail_in;
        if (rc == Z_STREAM_END) {
            break;
        }
        if (rc == Z_DATA_ERROR) {
            stream.next_in = zlibHeader;
            stream.avail_in = sizeof zlibHeader;
            rc = inflate(&stream, Z_NO_FLUSH);
        }
        if (rc != Z_OK) {
            inflateEnd(&stream);
            return -1;
        }
    }
    if (inflateEnd(&stream) != Z_OK) {
        return -1;
    }
    destinationLength = stream.total_out;
    return 0;
}
