/*
 * Swaps in a log sink that keeps Error messages and restores the earlier sink on destruction, so
 * nested captures must end in reverse order.
 */
#pragma once
// Collects log lines for the lifetime of the object.

#include <string>
#include <vector>

#include "engine/base/Log.h"

namespace engine {

class LogCapture {
public:
    LogCapture() {
        previous_ = setLogSink([this](LogLevel level, const std::string&, const std::string& message) {
            if (level == LogLevel::Error)
                errors.push_back(message);
        });
    }
    ~LogCapture() { setLogSink(previous_); }
    // The installed sink holds this object's address, which a copy would not share.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> errors;

private:
    LogSink previous_;
};

} // namespace engine
