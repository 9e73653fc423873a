#pragma once
// The file operations an atomic write goes through (open for writing, write, sync, close, rename, folder sync,
// remove), behind one interface so a test can record them or fail any of them on purpose.
//
// The process uses the device's (`device()`); `install` puts another in its place (tests; not owned, and it
// must outlive its use). Failures return false or -1 with `errno` set. Any thread.

#include <cstddef>
#include <string>

namespace engine {

class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Opens `path` for writing, created (mode 0644) or emptied. A descriptor, or -1.
    virtual int openForWrite(const std::string& path) = 0;
    // Writes all `size` bytes.
    virtual bool write(int fd, const char* data, size_t size) = 0;
    // Flushes the file's data to the device.
    virtual bool sync(int fd) = 0;
    virtual bool close(int fd) = 0;
    virtual bool rename(const std::string& from, const std::string& to) = 0;
    // Flushes the folder's entries (a rename into it) to the device.
    virtual bool syncFolder(const std::string& folder) = 0;
    virtual bool remove(const std::string& path) = 0;

    // The one in use: the installed one, else the device's.
    static FileSystem* current();
    static FileSystem* device();
    // Puts `fs` in use (null: the device's again).
    static void install(FileSystem* fs);
};

} // namespace engine
