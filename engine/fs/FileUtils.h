#pragma once
// File utilities: the writable path, the search paths and file access.
//
//   paths     writablePath, resourceRoot, searchPaths / setSearchPaths / addSearchPath
//   lookup    fullPath, exists, existingPath, isAbsolute   (answers kept, see below)
//   read      readText, readBytes, fileSize            (thread-safe)
//   change    writeText, writeBytes (atomic), remove, createDirectory, directoryExists
//   confine   confinedPath: a relative name joined to a folder, or refused
//
// Names: an absolute name ("/...") is used as it is; a relative one is looked up in the search
// paths in order, and a relative search entry ("res") is taken below the resource root.
// Writes, removals and directories take the path as given (callers pass full paths, usually
// the writable path followed by a name).
//
// Look-ups of regular files are kept (name -> full path, or none) so a name already known costs no stat.
// Changing the search paths or the resource root drops them all; FileUtils' own writes and removals drop what
// they change. Code that creates, removes or renames a file any other way (a rename into place, an extraction,
// a database created by SQLite, a test's fixture) calls `invalidateLookup` with the file's path right after, or
// `invalidateLookups` when a whole folder came or went.
//
// One instance per process (`getInstance`, reset with the other singletons between tests).
// Reads and lookups may run on any thread; set the paths on the engine thread.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
public:
    static FileUtils* getInstance();

    // --- Paths ---
    // Where the game writes its files; always ends with "/" (empty until set).
    std::string writablePath() const;
    // Sets the writable path ("/" appended when missing). Does not create the folder.
    void setWritablePath(const std::string& path);
    // The packaged resources' root; ends with "/" (empty until set).
    std::string resourceRoot() const;
    // Sets the root and resets the search paths to [root], the start-up state.
    void setResourceRoot(const std::string& root);
    // The search entries as set (absolute, or relative to the resource root).
    std::vector<std::string> searchPaths() const;
    void setSearchPaths(const std::vector<std::string>& paths);
    // Appends an entry (or puts it first when `front`).
    void addSearchPath(const std::string& path, bool front = false);

    // --- Lookup ---
    static bool isAbsolute(const std::string& name) { return !name.empty() && name[0] == '/'; }
    // An absolute name unchanged; else the first search entry holding the file, joined with the
    // name; else empty, with one log line.
    std::string fullPath(const std::string& name) const;
    // Whether a regular file is there (search paths applied). Silent.
    bool exists(const std::string& name) const;
    // The full path of a regular file that is there: an absolute name as it is, else the first search entry
    // holding it joined with the name; empty when there is none. Silent; one look-up for `exists` and
    // `fullPath` together.
    std::string existingPath(const std::string& name) const;

    // --- Read (thread-safe) ---
    // The whole file (search paths applied); empty and one log line when it cannot be read.
    std::string readText(const std::string& name) const;
    std::vector<uint8_t> readBytes(const std::string& name) const;
    // Size in bytes (search paths applied); -1 when missing.
    int64_t fileSize(const std::string& name) const;

    // --- Change ---
    // Writes the whole file atomically (see replaceFile), so readers, a kill and a power cut see
    // the old file or the new one, never a part. The folder must exist.
    bool writeText(const std::string& path, const std::string& text) const;
    bool writeBytes(const std::string& path, const void* data, size_t size) const;
    // Writes `size` bytes to the fixed temporary `tempPathOf(path)` beside `path`, flushes it to the
    // device, renames it over `path` and then flushes the folder (where the file system can), all through
    // `FileSystem::current()`; a failed step removes the temporary and leaves `path` as it was. Writers of one path
    // take turns; a kill leaves at most that one temporary, which the next write of the path replaces. False with the
    // reason in `error` (when given). Any thread.
    static bool replaceFile(const std::string& path, const void* data, size_t size, std::string* error = nullptr);
    static std::string tempPathOf(const std::string& path) { return path + ".tmp"; }
    // Flushes a written file, or the folder holding `path` (after a rename into it), to the device.
    static bool syncFile(const std::string& path);
    static bool syncFolderOf(const std::string& path);
    // The folder holding `path` ("." for a bare name).
    static std::string folderOf(const std::string& path);
    // Removes one file; false (and a log line) when it was not there or could not go.
    bool remove(const std::string& path) const;
    // Creates the folder and its missing parents with mode 0755 (the process umask applies and
    // is left alone); true when it exists afterwards.
    bool createDirectory(const std::string& path) const;
    // Whether the folder exists (search paths applied to a relative name).
    bool directoryExists(const std::string& path) const;

    // --- Confinement ---
    // `folder` + "/" + `name` when `name` stays inside the folder: not empty, not absolute, no
    // ".." component, no backslash, no NUL. Otherwise empty (refused).
    static std::string confinedPath(const std::string& folder, const std::string& name);
    static bool isConfinedName(const std::string& name);

    // --- Kept look-ups ---
    // The file at `path` (a full path) appeared, went or was replaced: every kept look-up that may have
    // ended there is dropped. Any thread.
    static void invalidateLookup(const std::string& path);
    // Drops every kept look-up (a folder appeared, went or was renamed). Any thread.
    static void invalidateLookups();

private:
    friend struct SingletonAccess;
    FileUtils();

    enum class Kind { File, Directory };
    std::string resolve(const std::string& name, Kind kind) const;
    std::string resolveFile(const std::string& name) const;
    std::string searchFor(const std::string& name, Kind kind) const;
    std::vector<std::string> resolvedEntries() const;

    mutable std::mutex mutex_;
    std::string writablePath_;
    std::string resourceRoot_;
    std::vector<std::string> searchPaths_;
};

} // namespace engine
