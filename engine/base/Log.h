#pragma once
// Logging and the non-fatal assertion. Thread-safe; lines go to stderr unless a sink is set.
//
// Lines below the log level (default Info, as the game runs) are dropped before they are formatted: the
// ENGINE_LOG macros check the level first, so a hidden line costs one load and evaluates no argument.

#include <atomic>
#include <functional>
#include <string>

namespace engine {

enum class LogLevel { Debug, Info, Warn, Error };

// Where formatted lines go. The harness installs one to capture lines.
using LogSink = std::function<void(LogLevel level, const std::string& tag, const std::string& message)>;

// printf-style log line under a module tag.
void log(LogLevel level, const char* tag, const char* format, ...) __attribute__((format(printf, 3, 4)));

// Replaces the sink (an empty function restores stderr). Returns the previous one.
LogSink setLogSink(LogSink sink);

// The lowest level shown; lower lines are dropped unformatted. The level is the job's choice for its whole
// run: the harness reset (ResetRegistry::resetAll) leaves it as it is.
void setLogLevel(LogLevel level);
LogLevel getLogLevel();

// Sets the level for its own lifetime and then puts back the one before: a test that needs Debug lines.
class ScopedLogLevel {
public:
    explicit ScopedLogLevel(LogLevel level) : previous_(getLogLevel()) { setLogLevel(level); }
    ~ScopedLogLevel() { setLogLevel(previous_); }
    ScopedLogLevel(const ScopedLogLevel&) = delete;
    ScopedLogLevel& operator=(const ScopedLogLevel&) = delete;

private:
    LogLevel previous_;
};

namespace detail {
extern std::atomic<int> g_logLevel;
}
// Whether a line at `level` is shown (checked by the macros before anything is formatted).
inline bool isLogShown(LogLevel level) {
    return static_cast<int>(level) >= detail::g_logLevel.load(std::memory_order_relaxed);
}

// A line as stderr shows it: "E/tag: message", the level as D, I, W or E (no newline).
std::string formatLogLine(LogLevel level, const std::string& tag, const std::string& message);

// The non-fatal assertion: when `condition` is false, logs an error line, counts it and carries on.
// Returns `condition` so callers can bail out.
bool softAssert(bool condition, const char* tag, const char* format, ...) __attribute__((format(printf, 3, 4)));

// How many non-fatal assertions failed since the last reset.
int softAssertCount();
void resetSoftAssertCount();

} // namespace engine

#define ENGINE_LOG_AT(level, tag, ...) (::engine::isLogShown(level) ? ::engine::log(level, tag, __VA_ARGS__) : void())
#define ENGINE_LOGD(tag, ...) ENGINE_LOG_AT(::engine::LogLevel::Debug, tag, __VA_ARGS__)
#define ENGINE_LOGI(tag, ...) ENGINE_LOG_AT(::engine::LogLevel::Info, tag, __VA_ARGS__)
#define ENGINE_LOGW(tag, ...) ENGINE_LOG_AT(::engine::LogLevel::Warn, tag, __VA_ARGS__)
#define ENGINE_LOGE(tag, ...) ENGINE_LOG_AT(::engine::LogLevel::Error, tag, __VA_ARGS__)
