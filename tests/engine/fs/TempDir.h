#pragma once
// A fresh folder under the system temp folder, removed with everything in it at the end; the constructor throws
// std::runtime_error with the reason when none can be made.

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>

namespace testsupport {

class TempDir {
public:
    TempDir() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/grove-test-XXXXXX";
        // Without a folder of its own the test stops with the reason: an empty path would put its files in
        // the working folder, which every test process shares.
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("no temporary folder " + pattern + ": " + std::strerror(errno));
        path_ = pattern + "/";
    }
    ~TempDir() {
        if (!path_.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(path_, ec);
        }
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The folder, ending with "/".
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

} // namespace testsupport
