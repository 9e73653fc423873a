#pragma once
// Small helpers for file tests: plain writes and reads that bypass FileUtils (a write drops the look-ups it
// may change, as every writer outside FileUtils must), and a log catcher.

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/fs/FileUtils.h"

namespace testsupport {

inline void putFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
    engine::FileUtils::invalidateLookup(path);
}

inline std::string getFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Captures log lines while alive.
class LogCatcher {
public:
    LogCatcher() {
        previous_ = engine::setLogSink([this](engine::LogLevel, const std::string& tag, const std::string& message) {
            lines.push_back(tag + ": " + message);
        });
    }
    ~LogCatcher() { engine::setLogSink(previous_); }
    LogCatcher(const LogCatcher&) = delete;
    LogCatcher& operator=(const LogCatcher&) = delete;

    std::vector<std::string> lines;

private:
    engine::LogSink previous_;
};

} // namespace testsupport
