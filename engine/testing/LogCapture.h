#pragma once
// Captures engine log lines (from any thread) while installed; restores the previous sink when removed.

#include <mutex>
#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace engine::testing {

struct LogLine {
    LogLevel level;
    std::string tag;
    std::string message;
};

class LogCapture {
public:
    LogCapture() = default;
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    void install();
    void uninstall();

    // A copy of the lines so far.
    std::vector<LogLine> lines() const;
    // Lines whose message contains `text` (and whose tag is `tag`, when given).
    size_t count(const std::string& text, const std::string& tag = "") const;
    bool contains(const std::string& text, const std::string& tag = "") const { return count(text, tag) > 0; }
    size_t countAtLeast(LogLevel level) const;
    // All lines as "L/tag: message\n", for failure messages.
    std::string text() const;
    void clear();
    // Also print lines to stderr as they come (off by default).
    void setEcho(bool echo) { echo_ = echo; }

private:
    mutable std::mutex mutex_;
    std::vector<LogLine> lines_;
    LogSink previous_;
    bool installed_ = false;
    bool echo_ = false;
};

} // namespace engine::testing
