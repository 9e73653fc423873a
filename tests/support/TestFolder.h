#pragma once
// Test helpers: file copies, a fresh folder under /tmp removed afterwards, and the log lines written
// meanwhile. Link engine_testing. The writers here drop the file look-ups they may change, as every writer
// outside FileUtils must.

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "engine/fs/FileUtils.h"
#include "engine/testing/LogCapture.h"

namespace testing_support {

inline bool pathExists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// Copies `from` to `to`, making `to`'s folders and replacing a file already there.
inline bool copyFile(const std::string& from, const std::string& to) {
    std::error_code ec;
    const std::filesystem::path target(to);
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), ec);
    const bool copied =
        std::filesystem::copy_file(from, target, std::filesystem::copy_options::overwrite_existing, ec) && !ec;
    engine::FileUtils::invalidateLookup(to);
    return copied;
}

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A folder of its own (path ends with "/") plus the captured log; the constructor throws std::runtime_error with
// the reason when no folder can be made.
class TestFolder {
public:
    TestFolder() {
        // Without a folder of its own the test stops with the reason: an empty path would put its files in the
        // working folder, which every test process shares.
        char pattern[] = "/tmp/grove-test-XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            throw std::runtime_error(std::string("no temporary folder /tmp/grove-test-XXXXXX: ") +
                                     std::strerror(errno));
        path = std::string(pattern) + "/";
        log.install();
    }
    ~TestFolder() {
        log.uninstall();
        if (!path.empty()) {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
            engine::FileUtils::invalidateLookups();
            EXPECT_FALSE(ec) << ec.message();
        }
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    // Writes `text` at `name` below the folder, making its folders.
    void write(const std::string& name, const std::string& text) const {
        for (size_t slash = name.find('/'); slash != std::string::npos; slash = name.find('/', slash + 1)) {
            ::mkdir((path + name.substr(0, slash)).c_str(), 0755);
        }
        std::ofstream(path + name, std::ios::binary) << text;
        engine::FileUtils::invalidateLookup(path + name);
    }
    // Makes the folder the writable path, searched before the packaged resources at `resourceRoot`.
    void useAsWritablePath(const std::string& resourceRoot) const {
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setResourceRoot(resourceRoot);
        files->setWritablePath(path);
        files->addSearchPath(path, true);
    }
    bool logged(const std::string& fragment) const { return log.contains(fragment); }

    std::string path;
    engine::testing::LogCapture log;
};

} // namespace testing_support
