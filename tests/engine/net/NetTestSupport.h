#pragma once
// Shared bits of the network tests: a delegate that records what it is told, and a bounded
// wait that drains the engine queue while real sockets and transfers work on their threads.

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/EngineQueue.h"
#include "engine/net/WebSocket.h"

namespace nettest {

inline const char* errorName(engine::WebSocket::ErrorCode e) {
    switch (e) {
    case engine::WebSocket::ErrorCode::TIME_OUT:
        return "error:TIME_OUT";
    case engine::WebSocket::ErrorCode::CONNECTION_FAILURE:
        return "error:CONNECTION_FAILURE";
    case engine::WebSocket::ErrorCode::UNKNOWN:
        break;
    }
    return "error:UNKNOWN";
}

struct RecordingDelegate : engine::WebSocket::Delegate {
    std::vector<std::string> events;
    std::vector<std::string> messages;
    std::vector<bool> binary;
    // Runs inside `onClose` (e.g. the owner deleting the socket).
    std::function<void(engine::WebSocket*)> closeAction;

    void onOpen(engine::WebSocket*) override { events.push_back("open"); }
    void onMessage(engine::WebSocket*, const engine::WebSocket::Data& data) override {
        events.push_back("message");
        messages.emplace_back(data.bytes, data.len);
        binary.push_back(data.isBinary);
    }
    void onClose(engine::WebSocket* ws) override {
        events.push_back("close");
        if (closeAction)
            closeAction(ws);
    }
    void onError(engine::WebSocket*, const engine::WebSocket::ErrorCode& error) override {
        events.push_back(errorName(error));
    }
};

// Drains the engine queue until `done` holds or `limitSeconds` of real time pass.
inline bool drainUntil(const std::function<bool()>& done, double limitSeconds = 5.0) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(limitSeconds * 1000));
    for (;;) {
        engine::EngineQueue::drain();
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Drains for a fixed real time (to show that nothing more arrives).
inline void drainFor(double seconds) {
    drainUntil([] { return false; }, seconds);
}

} // namespace nettest
