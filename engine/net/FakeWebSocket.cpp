/*
 * Replaces the network for tests: a peer action is queued as a closure, and a later drain of the
 * engine queue runs it through the deliver methods of QueuedWebSocket. A process-wide hub holds
 * the settings that init reads and two parallel lists, one of shared records and one of raw socket
 * pointers. make appends to both lists; the destructor nulls the pointer, while the record stays
 * readable. Nothing here is locked, so all calls must come from one thread.
 */
#include "engine/net/FakeWebSocket.h"

#include <algorithm>
#include <set>

#include "engine/base/EngineQueue.h"
#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"

namespace engine {
namespace {

const char* kTag = "FakeWebSocket";

// Entries are not erased singly, so an index names the same fake in both lists until clear empties
// them.
struct Hub {
    std::vector<std::shared_ptr<FakeWebSocketRecord>> records;
    std::vector<FakeWebSocket*> sockets; // same index as records; null once deleted
    FakeWebSocketHub::OpenMode openMode = FakeWebSocketHub::OpenMode::Now;
    int openDrains = 1;
    std::set<std::string> failingUrls;
};

Hub& hub() {
    static Hub h;
    return h;
}

} // namespace

// --- FakeWebSocket ---

FakeWebSocket::FakeWebSocket() : record_(std::make_shared<FakeWebSocketRecord>()) {}

FakeWebSocket::~FakeWebSocket() {
    record_->deleted = true;
    Hub& h = hub();
    // The slot is nulled, not erased, so the indexes of later sockets do not shift. After a clear
    // the pointer is no longer listed and this changes nothing.
    std::replace(h.sockets.begin(), h.sockets.end(), this, static_cast<FakeWebSocket*>(nullptr));
}

bool FakeWebSocket::init(Delegate& delegate, const std::string& url, const std::vector<std::string>* protocols) {
    record_->url = url;
    // Tested before beginInit, so a refused socket has its URL on record but takes no delegate and
    // queues no notification.
    if (hub().failingUrls.count(url)) {
        ENGINE_LOGE(kTag, "init refused for \"%s\" (test setting)", url.c_str());
        return false;
    }
    WebSocketUrl parts;
    if (!beginInit(delegate, url, protocols, parts, kTag))
        return false;
    record_->initOk = true;

    Hub& h = hub();
    // The mode and drain count are read once, here; a later setOpenMode does not affect this
    // socket.
    switch (h.openMode) {
    case FakeWebSocketHub::OpenMode::Now:
        openAfter(1);
        break;
    case FakeWebSocketHub::OpenMode::AfterTicks:
        openAfter(h.openDrains);
        break;
    case FakeWebSocketHub::OpenMode::Never:
        break;
    case FakeWebSocketHub::OpenMode::Refuse:
        // This only queues the error, so init still returns true and the delegate hears of the
        // failure from a drain.
        raiseError(ErrorCode::CONNECTION_FAILURE);
        break;
    }
    return true;
}

// Re-posting from inside a drain defers to the next drain, so this counts drains.
void FakeWebSocket::openAfter(int drains) {
    // With drains = 3, the first drain re-posts with 2, the second with 1, and the third delivers
    // the open. If the socket was closed or failed meanwhile, deliverOpen ignores it.
    later([drains](FakeWebSocket* s) {
        if (drains <= 1)
            s->deliverOpen();
        else
            s->openAfter(drains - 1);
    });
}

void FakeWebSocket::send(const void* bytes, size_t len) {
    if (getReadyState() != State::OPEN) {
        ++record_->sendsRefused;
        ENGINE_LOGW(kTag, "send of %zu bytes on a socket that is not open", len);
        return;
    }
    // The bytes are copied with their length, so zero bytes survive and the caller may reuse its
    // buffer.
    record_->sent.emplace_back(static_cast<const char*>(bytes), len);
}

void FakeWebSocket::close() {
    ++record_->closeCalls;
    State before = getReadyState();
    // Counted before the base call, since the delegate may delete this socket there. The test
    // mirrors the one in the base close: after an error the state is CLOSING and no onClose comes
    // from inside the call.
    if (before == State::CONNECTING || before == State::OPEN)
        ++record_->closeNotifiedInCall;
    QueuedWebSocket::close(); // may delete this
}

void FakeWebSocket::noteEvent(const char* event) {
    record_->events.push_back(event);
}

void FakeWebSocket::acceptOpen() {
    later([](FakeWebSocket* s) { s->deliverOpen(); });
}

// The frame is captured as a string of its own, not as a copy of the const argument: a const member could not
// be moved as the event travels into the queue, and would be copied at each step.
void FakeWebSocket::receiveBinary(const std::string& bytes) {
    later([frame = bytes](FakeWebSocket* s) { s->deliverMessage(frame.data(), frame.size(), true); });
}

void FakeWebSocket::receiveText(const std::string& text) {
    later([frame = text](FakeWebSocket* s) { s->deliverMessage(frame.data(), frame.size(), false); });
}

void FakeWebSocket::receiveGarbage(size_t len) {
    std::string bytes(len, '\0');
    // Gives 0xff, 0xda, 0xb5 and so on; the modulo keeps the subtracted part within 0 to 255.
    for (size_t i = 0; i < len; ++i)
        bytes[i] = static_cast<char>(0xff - (i * 37) % 256);
    receiveBinary(bytes);
}

void FakeWebSocket::peerClose() {
    later([](FakeWebSocket* s) { s->deliverClose(); });
}

void FakeWebSocket::raiseError(ErrorCode kind) {
    later([kind](FakeWebSocket* s) { s->deliverError(kind); });
}

// --- FakeWebSocketHub ---

void FakeWebSocketHub::install() {
    clear();
    WebSocket::setBackend(WebSocket::Backend::Fake);
    ResetRegistry::add([] {
        clear();
        WebSocket::setBackend(WebSocket::Backend::Real);
    });
}

// A live fake shares its record and goes on writing to it. A reference obtained from record()
// dangles once neither the hub nor the socket holds that record.
void FakeWebSocketHub::clear() {
    Hub& h = hub();
    h.records.clear();
    h.sockets.clear();
    h.openMode = OpenMode::Now;
    h.openDrains = 1;
    h.failingUrls.clear();
}

void FakeWebSocketHub::setOpenMode(OpenMode mode, int drains) {
    hub().openMode = mode;
    // A count of zero or less becomes 1, the earliest drain that can open a socket.
    hub().openDrains = std::max(1, drains);
}

void FakeWebSocketHub::failInitFor(const std::string& url) {
    hub().failingUrls.insert(url);
}

size_t FakeWebSocketHub::created() {
    return hub().records.size();
}

size_t FakeWebSocketHub::alive() {
    const auto& s = hub().sockets;
    return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](FakeWebSocket* p) { return p != nullptr; }));
}

FakeWebSocket* FakeWebSocketHub::socket(size_t index) {
    const auto& s = hub().sockets;
    return index < s.size() ? s[index] : nullptr;
}

FakeWebSocket* FakeWebSocketHub::last() {
    const auto& s = hub().sockets;
    return s.empty() ? nullptr : s.back();
}

const FakeWebSocketRecord& FakeWebSocketHub::record(size_t index) {
    // An index out of range throws std::out_of_range, unlike socket(), which returns null.
    return *hub().records.at(index);
}

std::unique_ptr<WebSocket> FakeWebSocketHub::make() {
    // The constructor is private and open to the hub as a friend, so std::make_unique could not
    // call it.
    std::unique_ptr<FakeWebSocket> socket(new FakeWebSocket());
    hub().records.push_back(socket->record_);
    hub().sockets.push_back(socket.get());
    return socket;
}

} // namespace engine
