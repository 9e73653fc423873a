#pragma once
// The in-process fake WebSocket for tests, and the hub that configures and finds the fakes.
//
//   FakeWebSocketHub::install()      make `WebSocket::create()` return fakes (undone by the reset)
//   FakeWebSocketHub::setOpenMode()  how sockets made afterwards connect: now, after n drains,
//                                    never, or refused (CONNECTION_FAILURE, then close)
//   FakeWebSocketHub::failInitFor()  `init` returns false for this URL
//   FakeWebSocketHub::socket(i)      the i-th fake made (0-based), null once deleted
//   FakeWebSocketHub::record(i)      what happened to it; kept after the socket is deleted
//
// Peer actions on a FakeWebSocket (`receiveBinary`, `peerClose`, `raiseError`, ...) are delivered
// like the real client's: queued now, run by the next `EngineQueue::drain()`. `close()` and the
// notification rules are those of WebSocket.h: frames reach only an OPEN socket, nothing reaches
// a closed or deleted one. Engine thread only.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/QueuedWebSocket.h"

namespace engine {

// What a test can read about one fake socket, also after the owner deleted it.
struct FakeWebSocketRecord {
    std::string url;
    bool initOk = false;
    bool deleted = false;
    std::vector<std::string> sent; // every frame passed to `send` while OPEN, in order
    int sendsRefused = 0;          // `send` calls made while not OPEN
    int closeCalls = 0;            // every `close` call, in any state
    int closeNotifiedInCall = 0;   // `close` calls that delivered `onClose` before returning
    // Notifications delivered, in order: "open", "message", "error:TIME_OUT",
    // "error:CONNECTION_FAILURE", "error:UNKNOWN", "close".
    std::vector<std::string> events;
};

class FakeWebSocket : public QueuedWebSocket {
public:
    ~FakeWebSocket() override;

    bool init(Delegate& delegate, const std::string& url, const std::vector<std::string>* protocols) override;
    void send(const void* bytes, size_t len) override;
    void close() override;

    // --- peer and network actions (delivered at the next drain) ---
    // Completes a connection held by the `Never` open mode (or opens early).
    void acceptOpen();
    void receiveBinary(const std::string& bytes);
    void receiveText(const std::string& text);
    // A binary frame of `len` bytes that parse as nothing in particular (fixed pattern).
    void receiveGarbage(size_t len = 7);
    // The peer closes: `onClose` at the next drain.
    void peerClose();
    // `onError(kind)` at the next drain, `onClose` at the drain after.
    void raiseError(ErrorCode kind);

    const FakeWebSocketRecord& record() const { return *record_; }
    const std::vector<std::string>& sentFrames() const { return record_->sent; }

private:
    friend class FakeWebSocketHub;
    FakeWebSocket();

    // `fn(this)` at the next drain, unless deleted by then.
    template <class Fn> void later(Fn fn) {
        post(token(), [fn = std::move(fn)](QueuedWebSocket* s) mutable { fn(static_cast<FakeWebSocket*>(s)); });
    }
    void openAfter(int drains);
    void noteEvent(const char* event) override;

    std::shared_ptr<FakeWebSocketRecord> record_;
};

class FakeWebSocketHub {
public:
    enum class OpenMode {
        Now,        // `onOpen` at the first drain after `init`
        AfterTicks, // `onOpen` at the n-th drain after `init` (n >= 1)
        Never,      // stays CONNECTING until the test calls `acceptOpen` or raises an error
        Refuse,     // CONNECTION_FAILURE at the first drain, `onClose` at the next
    };

    // Switches `WebSocket::create()` to the fake and starts from an empty hub. The next
    // `ResetRegistry::resetAll()` switches back to the real client and forgets the records.
    static void install();
    // Forgets every record and setting (live fakes keep working, unlisted).
    static void clear();

    // Applies to sockets whose `init` runs afterwards. Default: Now.
    static void setOpenMode(OpenMode mode, int drains = 1);
    // `init` with exactly this URL returns false.
    static void failInitFor(const std::string& url);

    // Fakes made since the last install/clear, and how many of them are still alive.
    static size_t created();
    static size_t alive();
    // The i-th fake made, or null once deleted (or out of range).
    static FakeWebSocket* socket(size_t index);
    // The last fake made, or null when none or deleted.
    static FakeWebSocket* last();
    // The i-th fake's record; `index` must be below `created()`.
    static const FakeWebSocketRecord& record(size_t index);

private:
    friend class WebSocket;
    friend class FakeWebSocket;
    static std::unique_ptr<WebSocket> make();
};

} // namespace engine
