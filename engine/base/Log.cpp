/*
 * Formats printf-style lines and hands them to one process-wide sink, or to stderr when none is
 * set. `log` checks the level, formats before any lock is taken and passes the text to `emit`,
 * which holds the sink mutex while the line goes out. `softAssert` takes the same path without the
 * level check and counts the failure first. The level and the counter are atomics, so reading them
 * needs no lock.
 */
#include "engine/base/Log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

namespace engine {

namespace detail {
std::atomic<int> g_logLevel{static_cast<int>(LogLevel::Info)};
}

namespace {

std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

LogSink& currentSink() {
    static LogSink sink;
    return sink;
}

std::atomic<int> g_softAsserts{0};

// One formatting pass for lines that fit a stack buffer, a second one only for longer lines.
std::string vformat(const char* format, va_list args) {
    char small[512];
    va_list copy;
    // The first pass uses up the list it reads, so it gets a copy and `args` stays whole for the
    // second.
    va_copy(copy, args);
    int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n <= 0)
        return {};
    // `n` leaves out the terminator: 511 characters still fit with it, 512 go on to a buffer of
    // 513.
    if (static_cast<size_t>(n) < sizeof small)
        return std::string(small, static_cast<size_t>(n));
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), format, args);
    return std::string(buf.data(), static_cast<size_t>(n));
}

char levelLetter(LogLevel level) {
    switch (level) {
    case LogLevel::Debug:
        return 'D';
    case LogLevel::Info:
        return 'I';
    case LogLevel::Warn:
        return 'W';
    case LogLevel::Error:
        return 'E';
    }
    return '?';
}

// The mutex stays held while the sink runs, so lines from several threads come out one at a time.
// A sink must not log or replace the sink itself: the mutex is not recursive.
void emit(LogLevel level, const char* tag, const std::string& message) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    LogSink& sink = currentSink();
    if (sink) {
        sink(level, tag ? tag : "", message);
        return;
    }
    std::fprintf(stderr, "%s\n", formatLogLine(level, tag ? tag : "", message).c_str());
}

} // namespace

std::string formatLogLine(LogLevel level, const std::string& tag, const std::string& message) {
    std::string line(1, levelLetter(level));
    line += '/';
    line += tag + ": " + message;
    return line;
}

void log(LogLevel level, const char* tag, const char* format, ...) {
    if (!isLogShown(level))
        return;
    va_list args;
    va_start(args, format);
    std::string message = vformat(format, args);
    va_end(args);
    emit(level, tag, message);
}

LogSink setLogSink(LogSink sink) {
    std::lock_guard<std::mutex> lock(sinkMutex());
    LogSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

void setLogLevel(LogLevel level) {
    detail::g_logLevel.store(static_cast<int>(level), std::memory_order_relaxed);
}

LogLevel getLogLevel() {
    return static_cast<LogLevel>(detail::g_logLevel.load(std::memory_order_relaxed));
}

// Being a function and not a macro, it has its arguments evaluated even when `condition` holds.
bool softAssert(bool condition, const char* tag, const char* format, ...) {
    if (condition)
        return true;
    va_list args;
    va_start(args, format);
    std::string message = vformat(format, args);
    va_end(args);
    ++g_softAsserts;
    emit(LogLevel::Error, tag, "assertion failed: " + message);
    return false;
}

int softAssertCount() {
    return g_softAsserts.load();
}

void resetSoftAssertCount() {
    g_softAsserts = 0;
}

} // namespace engine
