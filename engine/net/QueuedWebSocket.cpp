/*
 * Keeps a socket's connection state and turns transport events into delegate calls, dropping those
 * that come too late for the state. beginInit comes first, since it stores the delegate that the
 * others call. A state change is made before the delegate is told, and the delegate call comes
 * last because it may delete the socket. An error takes two steps: deliverError moves to CLOSING
 * and queues the deliverClose that finishes it.
 */
#include "engine/net/QueuedWebSocket.h"

#include "engine/base/EngineQueue.h"
#include "engine/base/Log.h"

namespace engine {
namespace {

const char* errorEventName(WebSocket::ErrorCode kind) {
    switch (kind) {
    case WebSocket::ErrorCode::TIME_OUT:
        return "error:TIME_OUT";
    case WebSocket::ErrorCode::CONNECTION_FAILURE:
        return "error:CONNECTION_FAILURE";
    case WebSocket::ErrorCode::UNKNOWN:
        break;
    }
    return "error:UNKNOWN";
}

} // namespace

QueuedWebSocket::QueuedWebSocket() : alive_(std::make_shared<Alive>(Alive{this})) {}

QueuedWebSocket::~QueuedWebSocket() {
    // Queued events share this token, and the null tells them that the socket is gone.
    alive_->socket = nullptr;
}

bool QueuedWebSocket::beginInit(Delegate& delegate, const std::string& url, const std::vector<std::string>* protocols,
                                WebSocketUrl& parts, const char* tag) {
    // A stored delegate marks a successful init. The checks below fail before storing it, so init
    // may be tried again after a refusal.
    if (delegate_) {
        ENGINE_LOGE(tag, "init called twice on one socket");
        return false;
    }
    if (protocols && !protocols->empty()) {
        ENGINE_LOGE(tag, "subprotocols are not supported (%zu given)", protocols->size());
        return false;
    }
    if (!parseWebSocketUrl(url, parts)) {
        ENGINE_LOGE(tag, "not a usable ws:// address: \"%s\"", url.c_str());
        return false;
    }
    delegate_ = &delegate;
    url_ = url;
    state_ = State::CONNECTING;
    return true;
}

void QueuedWebSocket::close() {
    // In CLOSING the queued deliverClose will notify, so returning here keeps onClose from coming
    // twice.
    if (state_ != State::CONNECTING && state_ != State::OPEN)
        return;
    // Set before the transport closes, so events still queued find the socket CLOSED and are
    // dropped.
    state_ = State::CLOSED;
    closeTransport();
    noteEvent("close");
    // The delegate may delete this socket: nothing is touched after the call.
    delegate_->onClose(this);
}

void QueuedWebSocket::deliverOpen() {
    if (state_ != State::CONNECTING)
        return;
    state_ = State::OPEN;
    noteEvent("open");
    delegate_->onOpen(this);
}

void QueuedWebSocket::deliverMessage(const char* bytes, size_t len, bool isBinary) {
    if (state_ != State::OPEN)
        return;
    noteEvent("message");
    Data data;
    data.bytes = bytes;
    data.len = len;
    data.isBinary = isBinary;
    delegate_->onMessage(this, data);
}

void QueuedWebSocket::deliverError(ErrorCode kind) {
    if (state_ != State::CONNECTING && state_ != State::OPEN)
        return;
    // CLOSING stops further messages and a second error, yet still lets deliverClose through.
    state_ = State::CLOSING;
    noteEvent(errorEventName(kind));
    // Queued before the delegate runs: it may delete this socket.
    post(alive_, [](QueuedWebSocket* s) { s->deliverClose(); });
    delegate_->onError(this, kind);
}

void QueuedWebSocket::deliverClose() {
    // Covers a close that was queued before the socket was closed by other means.
    if (state_ == State::CLOSED)
        return;
    state_ = State::CLOSED;
    noteEvent("close");
    delegate_->onClose(this);
}

} // namespace engine
