#pragma once
// Logging and the non-fatal assertion. Thread-safe; lines go to stderr unless a sink is set.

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

// A line as stderr shows it: "E/tag: message", the level as D, I, W or E (no newline).
std::string formatLogLine(LogLevel level, const std::string& tag, const std::string& message);

// The non-fatal assertion: when `condition` is false, logs an error line, counts it and carries on.
// Returns `condition` so callers can bail out.
bool softAssert(bool condition, const char* tag, const char* format, ...) __attribute__((format(printf, 3, 4)));

// How many non-fatal assertions failed since the last reset.
int softAssertCount();
void resetSoftAssertCount();

} // namespace engine

#define ENGINE_LOGD(tag, ...) ::engine::log(::engine::LogLevel::Debug, tag, __VA_ARGS__)
#define ENGINE_LOGI(tag, ...) ::engine::log(::engine::LogLevel::Info, tag, __VA_ARGS__)
#define ENGINE_LOGW(tag, ...) ::engine::log(::engine::LogLevel::Warn, tag, __VA_ARGS__)
#define ENGINE_LOGE(tag, ...) ::engine::log(::engine::LogLevel::Error, tag, __VA_ARGS__)
