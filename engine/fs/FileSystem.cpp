/*
 * Forwards file operations to POSIX calls and keeps one process-wide pointer choosing the
 * implementation `current()` returns. Descriptors from `openForWrite` are not tracked here, so the
 * caller must close them.
 */
#include "engine/fs/FileSystem.h"

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace engine {
namespace {

class DeviceFileSystem final : public FileSystem {
public:
    int openForWrite(const std::string& path) override {
        return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    }
    bool write(int fd, const char* data, size_t size) override {
        // One call may take fewer bytes than asked: if 6 of 10 go, `data` advances by 6 and 4
        // remain. Size 0 succeeds without a call.
        while (size > 0) {
            ssize_t n = ::write(fd, data, size);
            if (n < 0) {
                // Interrupted by a signal before any byte was written, so the same range is
                // retried.
                if (errno == EINTR)
                    continue;
                return false;
            }
            data += n;
            size -= static_cast<size_t>(n);
        }
        return true;
    }
    bool sync(int fd) override { return ::fsync(fd) == 0; }
    bool close(int fd) override { return ::close(fd) == 0; }
    bool rename(const std::string& from, const std::string& to) override {
        return ::rename(from.c_str(), to.c_str()) == 0;
    }
    bool syncFolder(const std::string& folder) override {
        int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return false;
        bool ok = ::fsync(fd) == 0;
        // `close` may overwrite `errno`, which must still carry the reason `fsync` failed.
        int savedErrno = errno;
        ::close(fd);
        errno = savedErrno;
        return ok;
    }
    bool remove(const std::string& path) override { return ::unlink(path.c_str()) == 0; }
};

std::atomic<FileSystem*> installed{nullptr};

} // namespace

FileSystem* FileSystem::device() {
    static DeviceFileSystem* fs = new DeviceFileSystem(); // never destroyed: writers may run during exit
    return fs;
}

FileSystem* FileSystem::current() {
    FileSystem* fs = installed.load(std::memory_order_acquire);
    return fs ? fs : device();
}

void FileSystem::install(FileSystem* fs) {
    // Pairs with the acquire load in `current()`: a thread seeing this pointer also sees the
    // object's construction finished before it.
    installed.store(fs, std::memory_order_release);
}

} // namespace engine
