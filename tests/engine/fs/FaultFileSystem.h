#pragma once
// A file layer for tests of the write path: it passes every call on to the device, records it, can fail any
// call on purpose or hold it (a device that is slow), and knows what a power cut would leave on the device.
//
// Its model of the device: a file's data is there once synced (what was written after the last sync is lost);
// a folder's names (made, renamed, removed) are there once the folder is synced. Files present before the
// layer first touched a name count as wholly on the device. Installed for its lifetime. Thread-safe.

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/fs/FileSystem.h"
#include "engine/fs/FileUtils.h"

namespace fstest {

class FaultFileSystem final : public engine::FileSystem {
public:
    enum class Op { Open, Write, Sync, Close, Rename, SyncFolder, Remove };

    FaultFileSystem() { install(this); }
    ~FaultFileSystem() override { install(nullptr); }
    FaultFileSystem(const FaultFileSystem&) = delete;
    FaultFileSystem& operator=(const FaultFileSystem&) = delete;

    // ---- faults ------------------------------------------------------------------------------
    // The call of `op` after the next `skip` ones fails once (errno EIO), doing nothing.
    void failNext(Op op, int skip = 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        failAt_[op].push_back(count_[op] + skip);
    }
    // Calls of `op` wait (before they act) until `release`.
    void holdAt(Op op) {
        std::lock_guard<std::mutex> lock(mutex_);
        held_[op] = true;
    }
    // Lets every held call go on, and holds no more.
    void release() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            held_.clear();
        }
        changed_.notify_all();
    }
    // Lets the held calls of `op` go on.
    void releaseOne(Op op) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            held_[op] = false;
        }
        changed_.notify_all();
    }
    // Waits (real time) until a call of `op` is held; false at the timeout.
    bool waitUntilHeld(Op op, std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, timeout, [this, op] { return waiting_[op] > 0; });
    }

    // ---- what happened -----------------------------------------------------------------------
    // One line per call, names without their folder: "write settings.kv.tmp", "rename a.tmp a",
    // "sync folder writable"; a failed call ends with " failed".
    std::vector<std::string> trace() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return trace_;
    }
    void clearTrace() {
        std::lock_guard<std::mutex> lock(mutex_);
        trace_.clear();
    }
    // What a power cut now leaves at `path`: its data on the device, or nothing when its name is not there.
    std::optional<std::string> afterPowerCut(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex_);
        touch(path);
        auto found = durableNames_.find(path);
        if (found == durableNames_.end())
            return std::nullopt;
        return files_[found->second].synced;
    }
    // Puts what a power cut leaves at `path` on the real disk (the file removed when its name is lost).
    void powerCut(const std::string& path) {
        std::optional<std::string> left = afterPowerCut(path);
        if (left)
            std::ofstream(path, std::ios::binary | std::ios::trunc) << *left;
        else
            std::remove(path.c_str());
    }

    // ---- the layer ---------------------------------------------------------------------------
    int openForWrite(const std::string& path) override {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!begin(lock, Op::Open, "open " + name(path)))
            return -1;
        touch(path);
        const int fd = device()->openForWrite(path);
        if (fd < 0)
            return -1;
        auto found = names_.find(path);
        const int file = found != names_.end() ? found->second : nextFile_++;
        files_[file].data.clear(); // emptied; what the device had stays until a sync
        names_[path] = file;
        open_[fd] = file;
        return fd;
    }
    bool write(int fd, const char* data, size_t size) override {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!begin(lock, Op::Write, "write " + nameOf(fd)))
            return false;
        if (!device()->write(fd, data, size))
            return false;
        files_[open_[fd]].data.append(data, size);
        return true;
    }
    bool sync(int fd) override {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!begin(lock, Op::Sync, "sync " + nameOf(fd)))
            return false;
        if (!device()->sync(fd))
            return false;
        auto found = open_.find(fd); // a file opened elsewhere is not in the model
        if (found != open_.end())
            files_[found->second].synced = files_[found->second].data;
        return true;
    }
    bool close(int fd) override {
        std::unique_lock<std::mutex> lock(mutex_);
        const std::string what = "close " + nameOf(fd);
        open_.erase(fd);
        if (!begin(lock, Op::Close, what)) {
            device()->close(fd); // the descriptor goes anyway, as a failed close leaves it
            errno = EIO;
            return false;
        }
        return device()->close(fd);
    }
    bool rename(const std::string& from, const std::string& to) override {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!begin(lock, Op::Rename, "rename " + name(from) + " " + name(to)))
            return false;
        touch(from);
        touch(to);
        if (!device()->rename(from, to))
            return false;
        names_[to] = names_[from];
        names_.erase(from);
        return true;
    }
    bool syncFolder(const std::string& folder) override {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!begin(lock, Op::SyncFolder, "sync folder " + name(folder)))
            return false;
        if (!device()->syncFolder(folder))
            return false;
        for (auto it = durableNames_.begin(); it != durableNames_.end();) {
            if (engine::FileUtils::folderOf(it->first) == folder && !names_.count(it->first))
                it = durableNames_.erase(it);
            else
                ++it;
        }
        for (const auto& [path, file] : names_) {
            if (engine::FileUtils::folderOf(path) == folder)
                durableNames_[path] = file;
        }
        return true;
    }
    bool remove(const std::string& path) override {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!begin(lock, Op::Remove, "remove " + name(path)))
            return false;
        touch(path);
        if (!device()->remove(path))
            return false;
        names_.erase(path);
        return true;
    }

private:
    struct File {
        std::string data;   // as the file reads now
        std::string synced; // as the device has it
    };

    static std::string name(const std::string& path) {
        std::string trimmed = path;
        while (trimmed.size() > 1 && trimmed.back() == '/')
            trimmed.pop_back();
        const size_t slash = trimmed.rfind('/');
        return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
    }
    std::string nameOf(int fd) const {
        for (const auto& [path, file] : names_) {
            auto found = open_.find(fd);
            if (found != open_.end() && found->second == file)
                return name(path);
        }
        return "?";
    }

    // Records the call, waits while it is held, and says whether it goes ahead (false: failed on purpose).
    bool begin(std::unique_lock<std::mutex>& lock, Op op, const std::string& what) {
        if (held_[op]) {
            ++waiting_[op];
            changed_.notify_all();
            changed_.wait(lock, [this, op] { return !held_[op]; });
            --waiting_[op];
        }
        const int index = count_[op]++;
        std::vector<int>& failing = failAt_[op];
        for (auto it = failing.begin(); it != failing.end(); ++it) {
            if (*it == index) {
                failing.erase(it);
                trace_.push_back(what + " failed");
                errno = EIO;
                return false;
            }
        }
        trace_.push_back(what);
        return true;
    }

    // A name first seen: what the disk has there is on the device already.
    void touch(const std::string& path) {
        if (!seen_.emplace(path, true).second)
            return;
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return;
        std::ostringstream text;
        text << in.rdbuf();
        const int file = nextFile_++;
        files_[file] = File{text.str(), text.str()};
        names_[path] = file;
        durableNames_[path] = file;
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<Op, int> count_;
    std::map<Op, std::vector<int>> failAt_;
    std::map<Op, bool> held_;
    std::map<Op, int> waiting_; // calls held now
    std::vector<std::string> trace_;
    std::map<std::string, bool> seen_;
    std::map<int, File> files_;
    std::map<std::string, int> names_;        // the folder entries as they read now
    std::map<std::string, int> durableNames_; // the folder entries the device has
    std::map<int, int> open_;                 // descriptor -> file
    int nextFile_ = 1;
};

} // namespace fstest
