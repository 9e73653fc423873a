#include "engine/fs/FileUtils.h"

#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <set>
#include <shared_mutex>
#include <unordered_map>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "engine/fs/FileSystem.h"

namespace engine {
namespace {

const char* kTag = "fs";

std::string withSlash(const std::string& path) {
    if (path.empty() || path.back() == '/')
        return path;
    return path + "/";
}

bool isKind(const std::string& path, bool wantDirectory) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    return wantDirectory ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
}

// Reads a whole regular file; false when it cannot be opened or read.
template <class Buffer> bool readWhole(const std::string& path, Buffer& out) {
    out.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char chunk[16384];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
            break;
        }
        out.insert(out.end(), chunk, chunk + n);
    }
    ::close(fd);
    return ok;
}

// The paths being replaced now: a second writer of one path waits for the first, as they share its temporary.
struct PathTurns {
    std::mutex mutex;
    std::condition_variable freed;
    std::set<std::string> busy;
};

PathTurns& pathTurns() {
    static PathTurns* turns = new PathTurns(); // never destroyed: writers may run during exit
    return *turns;
}

class PathTurn {
public:
    explicit PathTurn(const std::string& path) : path_(path) {
        PathTurns& turns = pathTurns();
        std::unique_lock<std::mutex> lock(turns.mutex);
        turns.freed.wait(lock, [&] { return turns.busy.count(path_) == 0; });
        turns.busy.insert(path_);
    }
    ~PathTurn() {
        PathTurns& turns = pathTurns();
        {
            std::lock_guard<std::mutex> lock(turns.mutex);
            turns.busy.erase(path_);
        }
        turns.freed.notify_all();
    }
    PathTurn(const PathTurn&) = delete;
    PathTurn& operator=(const PathTurn&) = delete;

private:
    std::string path_;
};

// The last component of a path or name ("" when it ends with "/").
std::string lastPart(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Regular-file look-ups answered so far: name -> full path ("" for none). A look-up of a name can only end at a
// path with the same last component, whatever folders or links lie before it, so a change of one file drops the
// names sharing its last component.
struct LookupCache {
    // Shared by look-ups that find their name, so threads reading the cache at once never wait on each other.
    std::shared_mutex mutex;
    // Bumped by every drop: a look-up that ran across one does not keep its answer.
    unsigned long long generation = 0;
    std::unordered_map<std::string, std::string> found;
    std::unordered_map<std::string, std::vector<std::string>> byLastPart;
};

LookupCache& lookupCache() {
    static LookupCache* cache = new LookupCache(); // never destroyed: writers may run during exit
    return *cache;
}

// Whether a name's look-up may be kept: its last component names one folder entry.
bool keepable(const std::string& last) {
    return !last.empty() && last != "." && last != "..";
}

} // namespace

FileUtils::FileUtils() {
    invalidateLookups();
}

FileUtils* FileUtils::getInstance() {
    return processSingleton<FileUtils>();
}

// --- Paths ---

std::string FileUtils::writablePath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return writablePath_;
}

void FileUtils::setWritablePath(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    writablePath_ = withSlash(path);
}

std::string FileUtils::resourceRoot() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return resourceRoot_;
}

void FileUtils::setResourceRoot(const std::string& root) {
    std::lock_guard<std::mutex> lock(mutex_);
    resourceRoot_ = withSlash(root);
    searchPaths_.clear();
    if (!resourceRoot_.empty())
        searchPaths_.push_back(resourceRoot_);
    invalidateLookups();
}

std::vector<std::string> FileUtils::searchPaths() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return searchPaths_;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    std::lock_guard<std::mutex> lock(mutex_);
    searchPaths_ = paths;
    invalidateLookups();
}

void FileUtils::addSearchPath(const std::string& path, bool front) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (front)
        searchPaths_.insert(searchPaths_.begin(), path);
    else
        searchPaths_.push_back(path);
    invalidateLookups();
}

// --- Lookup ---

std::vector<std::string> FileUtils::resolvedEntries() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    out.reserve(searchPaths_.size());
    for (const std::string& entry : searchPaths_)
        out.push_back(isAbsolute(entry) ? withSlash(entry) : withSlash(resourceRoot_ + entry));
    return out;
}

std::string FileUtils::resolve(const std::string& name, Kind kind) const {
    if (name.empty())
        return {};
    if (isAbsolute(name))
        return name;
    return kind == Kind::File ? resolveFile(name) : searchFor(name, kind);
}

std::string FileUtils::searchFor(const std::string& name, Kind kind) const {
    const bool wantDirectory = kind == Kind::Directory;
    if (isAbsolute(name))
        return isKind(name, wantDirectory) ? name : std::string();
    for (const std::string& entry : resolvedEntries()) {
        std::string candidate = entry + name;
        if (isKind(candidate, wantDirectory))
            return candidate;
    }
    return {};
}

std::string FileUtils::resolveFile(const std::string& name) const {
    const std::string last = lastPart(name);
    if (!keepable(last))
        return searchFor(name, Kind::File);
    LookupCache& cache = lookupCache();
    unsigned long long generation = 0;
    {
        std::shared_lock<std::shared_mutex> lock(cache.mutex);
        auto it = cache.found.find(name);
        if (it != cache.found.end())
            return it->second;
        generation = cache.generation;
    }
    std::string path = searchFor(name, Kind::File);
    std::lock_guard<std::shared_mutex> lock(cache.mutex);
    if (cache.generation == generation && cache.found.emplace(name, path).second)
        cache.byLastPart[last].push_back(name);
    return path;
}

void FileUtils::invalidateLookup(const std::string& path) {
    const std::string last = lastPart(path);
    if (!keepable(last)) {
        invalidateLookups();
        return;
    }
    LookupCache& cache = lookupCache();
    std::lock_guard<std::shared_mutex> lock(cache.mutex);
    ++cache.generation;
    auto bucket = cache.byLastPart.find(last);
    if (bucket == cache.byLastPart.end())
        return;
    for (const std::string& name : bucket->second)
        cache.found.erase(name);
    cache.byLastPart.erase(bucket);
}

void FileUtils::invalidateLookups() {
    LookupCache& cache = lookupCache();
    std::lock_guard<std::shared_mutex> lock(cache.mutex);
    ++cache.generation;
    cache.found.clear();
    cache.byLastPart.clear();
}

std::string FileUtils::fullPath(const std::string& name) const {
    std::string path = resolve(name, Kind::File);
    if (path.empty())
        ENGINE_LOGW(kTag, "no file \"%s\" in the search paths", name.c_str());
    return path;
}

bool FileUtils::exists(const std::string& name) const {
    return !existingPath(name).empty();
}

std::string FileUtils::existingPath(const std::string& name) const {
    return name.empty() ? std::string() : resolveFile(name);
}

// --- Read ---

std::string FileUtils::readText(const std::string& name) const {
    std::string path = fullPath(name);
    std::string text;
    if (!path.empty() && !readWhole(path, text)) {
        const int savedErrno = errno;
        invalidateLookup(path); // gone since it was looked up, by a writer that did not say so
        ENGINE_LOGW(kTag, "cannot read \"%s\": %s", path.c_str(), std::strerror(savedErrno));
    }
    return text;
}

std::vector<uint8_t> FileUtils::readBytes(const std::string& name) const {
    std::string path = fullPath(name);
    std::vector<uint8_t> data;
    if (!path.empty() && !readWhole(path, data)) {
        const int savedErrno = errno;
        invalidateLookup(path); // gone since it was looked up, by a writer that did not say so
        ENGINE_LOGW(kTag, "cannot read \"%s\": %s", path.c_str(), std::strerror(savedErrno));
    }
    return data;
}

int64_t FileUtils::fileSize(const std::string& name) const {
    std::string path = resolve(name, Kind::File);
    struct stat st {};
    if (path.empty())
        return -1;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        invalidateLookup(path);
        return -1;
    }
    return static_cast<int64_t>(st.st_size);
}

// --- Change ---

bool FileUtils::writeText(const std::string& path, const std::string& text) const {
    return writeBytes(path, text.data(), text.size());
}

bool FileUtils::writeBytes(const std::string& path, const void* data, size_t size) const {
    std::string error;
    if (replaceFile(path, data, size, &error))
        return true;
    ENGINE_LOGE(kTag, "cannot write \"%s\": %s", path.c_str(), error.c_str());
    return false;
}

bool FileUtils::replaceFile(const std::string& path, const void* data, size_t size, std::string* error) {
    auto fail = [error](const char* reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (path.empty() || path.back() == '/')
        return fail("not a file name");
    PathTurn turn(path);
    FileSystem* fs = FileSystem::current();
    const std::string temp = tempPathOf(path);
    int fd = fs->openForWrite(temp);
    if (fd < 0)
        return fail(std::strerror(errno));
    // The data is on the device before the rename, so the name never points at a file a power cut empties.
    bool ok = fs->write(fd, static_cast<const char*>(data), size) && fs->sync(fd);
    int savedErrno = errno;
    ok = fs->close(fd) && ok;
    if (ok && fs->rename(temp, path)) {
        invalidateLookup(temp);
        invalidateLookup(path);
        // The rename lasts through a power cut only once the folder is on the device. The file is in place
        // either way, and some file systems cannot flush a folder at all: that is no failed write.
        fs->syncFolder(folderOf(path));
        return true;
    }
    savedErrno = ok ? errno : savedErrno;
    fs->remove(temp);
    invalidateLookup(temp);
    return fail(std::strerror(savedErrno));
}

bool FileUtils::syncFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = FileSystem::current()->sync(fd);
    const int savedErrno = errno;
    ::close(fd);
    errno = savedErrno;
    return ok;
}

bool FileUtils::syncFolderOf(const std::string& path) {
    return FileSystem::current()->syncFolder(folderOf(path));
}

std::string FileUtils::folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

bool FileUtils::remove(const std::string& path) const {
    const bool removed = ::unlink(path.c_str()) == 0;
    const int savedErrno = errno;
    invalidateLookup(path);
    errno = savedErrno;
    if (removed)
        return true;
    ENGINE_LOGW(kTag, "cannot remove \"%s\": %s", path.c_str(), std::strerror(errno));
    return false;
}

// A new folder is empty, so no regular file's look-up changes: nothing kept is dropped.
bool FileUtils::createDirectory(const std::string& path) const {
    if (path.empty()) {
        ENGINE_LOGE(kTag, "cannot create a folder with an empty name");
        return false;
    }
    // Each prefix ending before a "/", then the whole path.
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i < path.size() && path[i] != '/')
            continue;
        std::string prefix = path.substr(0, i);
        if (prefix.back() == '/' || isKind(prefix, true))
            continue;
        if (::mkdir(prefix.c_str(), 0755) != 0 && !(errno == EEXIST && isKind(prefix, true))) {
            ENGINE_LOGE(kTag, "cannot create folder \"%s\": %s", prefix.c_str(), std::strerror(errno));
            return false;
        }
    }
    return true;
}

bool FileUtils::directoryExists(const std::string& path) const {
    std::string resolved = resolve(path, Kind::Directory);
    return !resolved.empty() && isKind(resolved, true);
}

// --- Confinement ---

bool FileUtils::isConfinedName(const std::string& name) {
    if (name.empty() || name[0] == '/')
        return false;
    if (name.find('\\') != std::string::npos || name.find('\0') != std::string::npos)
        return false;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

std::string FileUtils::confinedPath(const std::string& folder, const std::string& name) {
    if (!isConfinedName(name))
        return {};
    return withSlash(folder) + name;
}

} // namespace engine
