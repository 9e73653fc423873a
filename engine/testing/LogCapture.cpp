/*
 * Collects log lines by putting its own sink in place of the current one. While installed, lines
 * are stored here and are not passed on to the previous sink. The mutex guards the stored lines,
 * which any thread may add to while a test reads them. Lines stay readable after `uninstall`,
 * until `clear`.
 */
#include "engine/testing/LogCapture.h"

#include <cstdio>

namespace engine::testing {

LogCapture::~LogCapture() {
    // The sink holds `this`, so it must be gone before the object is.
    uninstall();
}

void LogCapture::install() {
    // A second install would save this object's own sink as the previous one and lose the real
    // one.
    if (installed_)
        return;
    installed_ = true;
    previous_ = setLogSink([this](LogLevel level, const std::string& tag, const std::string& message) {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back({level, tag, message});
        if (echo_)
            std::fprintf(stderr, "%s\n", formatLogLine(level, tag, message).c_str());
    });
}

void LogCapture::uninstall() {
    if (!installed_)
        return;
    installed_ = false;
    setLogSink(previous_);
    previous_ = nullptr;
}

std::vector<LogLine> LogCapture::lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
}

size_t LogCapture::count(const std::string& text, const std::string& tag) const {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t n = 0;
    // Counts lines, not occurrences: a message holding the text twice adds one. An empty text
    // matches every message.
    for (const LogLine& l : lines_)
        if ((tag.empty() || l.tag == tag) && l.message.find(text) != std::string::npos)
            ++n;
    return n;
}

size_t LogCapture::countAtLeast(LogLevel level) const {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t n = 0;
    for (const LogLine& l : lines_)
        if (static_cast<int>(l.level) >= static_cast<int>(level))
            ++n;
    return n;
}

std::string LogCapture::text() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string out;
    for (const LogLine& l : lines_)
        out += formatLogLine(l.level, l.tag, l.message) + "\n";
    return out;
}

void LogCapture::clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.clear();
}

} // namespace engine::testing
