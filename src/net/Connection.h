#pragma once
// The one WebSocket connection of the game, shared by the login gateway and the game server.
//
//   Requests    getCommandRequest, sendMsg, setTokenStr
//   Pump        updateMe (every scene update), getWaitWebNum
//   Errors      reTry, cleanMessage (the scenes' answers to an error)
//   Handlers    regHandler, unregHandlers (through NetHandler)
//   Socket      onOpen, onMessage, onClose, onError (engine notifications), debugCloseSocket
//
// Requests wait in a FIFO queue and go out one at a time: the pump sends the head once the socket is open,
// and the next one only after the head's reply was handled. The reply timer gives a request in flight 10 s
// of summed scene time (and a socket that is connecting for a waiting request the same); it never runs for an
// idle socket. A frame is read only when it parses as a whole envelope, and taken as the answer only when it
// carries the command id of the request in flight and, once the server at the current address has echoed a
// request's own `cmdIndex`, that request's number (or 0); until then the number is not compared, so a server that
// numbers its replies its own way is still answered by the id (another address is learnt again). Anything else is
// logged and dropped without touching the queue or the timer, so a cut frame, a copy, a late answer or a stray reply
// changes nothing and a real loss is left to the time-out; the replies the server sends unasked (13025, 10012, 10001)
// are dispatched, leaving the queue as it is, only with a success status. Every failure (a time-out, a close, a socket
// error, a socket that cannot be set up, a server status other than 1 on the awaited reply) becomes an `ErrorResponse`
// envelope dispatched under command id 10194 and puts the connection on hold: nothing is sent and `getWaitWebNum` is 0
// until the scenes call `reTry` or `cleanMessage`, which act only on hold, so an error reaching several live scenes is
// answered once. A success reply to the request whose error holds the connection (the server applied it after all)
// withdraws the error: the hold is lifted and the request is answered. Engine thread only; nothing is locked.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/net/WebSocket.h"
#include "src/net/NetHandler.h"

namespace engine {
struct SingletonAccess;
}

namespace protodata {
class CommandRequest;
class CommandResponse;
} // namespace protodata

class Connection : public engine::WebSocket::Delegate {
public:
    // Command id of the error envelopes made by the connection.
    static constexpr int kErrorCmdId = 10194;
    // Command ids of the replies the server sends unasked: the payment-state push, a binding and user data.
    static constexpr int kPaymentStateCmdId = 13025;
    static constexpr int kBindAccountCmdId = 10012;
    static constexpr int kUserDataCmdId = 10001;
    // Client error codes carried in `ErrorResponse.webErrorType`.
    static constexpr int kErrorTimeOut = 10001;
    static constexpr int kErrorClosed = 10002;
    static constexpr int kErrorUnknown = 10003;
    // Reply time-out in seconds of summed `dt`.
    static constexpr float kReplyTimeOut = 10.0f;

    // One registered reply handler.
    struct Handler {
        NetHandler* target = nullptr;
        NetHandler::Operation operation = nullptr;
    };

    // The process-wide connection, made on first use.
    static Connection* getInstance();
    // The connection if it exists, else null (never makes one).
    static Connection* getExisting();

    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() override;

    // --- requests ---
    // A new envelope for `cmdId` carrying the current session token and the serialized `body`; unnumbered
    // until it is queued. The caller hands it to `sendMsg`.
    std::unique_ptr<protodata::CommandRequest> getCommandRequest(int cmdId, const std::string& body) const;
    // Writes a queued request's body when it first goes out, given the request's number: a body that carries the
    // player's role reads it then, after the answers of the requests ahead of it. A resend keeps those bytes.
    using BodyBuilder = std::function<std::string(int32_t cmdIndex)>;
    // Numbers the request and queues it; when `url` is not empty and differs from the current one (or there
    // is no socket), the socket is replaced by one to `url`. Nothing is sent here: the pump sends, with the body
    // `build` writes when there is one. Returns the request's number (0 when there was no request).
    int32_t sendMsg(std::unique_ptr<protodata::CommandRequest> request, const std::string& url,
                    BodyBuilder build = BodyBuilder());
    // The token copied into envelopes built afterwards.
    void setTokenStr(const std::string& token) { _tokenStr = token; }

    // --- pump ---
    // Advances the reply timer by `dt` seconds, reconnects a missing socket and sends the next request.
    void updateMe(float dt);
    // Requests waiting for their reply (queued or in flight); 0 while on hold after an error.
    int getWaitWebNum() const;

    // --- the scenes' answers to an error ---
    // Each error is answered once: off hold (the error was answered already) both change nothing.
    // Leaves the hold; `resend` true sends the head again (same `cmdIndex`), false drops it.
    void reTry(bool resend);
    // Leaves the hold and drops every queued request.
    void cleanMessage();

    // --- handlers ---
    // Registers the reply handler of `cmdId`; a second registration replaces the first (with an assertion line).
    void regHandler(uint16_t cmdId, NetHandler* target, NetHandler::Operation operation);
    // Removes every handler registered on `target`.
    void unregHandlers(NetHandler* target);

    // Closes the current socket, if any.
    void debugCloseSocket();

    // --- engine notifications (engine thread) ---
    void onOpen(engine::WebSocket* ws) override;
    void onMessage(engine::WebSocket* ws, const engine::WebSocket::Data& data) override;
    void onClose(engine::WebSocket* ws) override;
    void onError(engine::WebSocket* ws, const engine::WebSocket::ErrorCode& error) override;

    // --- state, for the scenes and tests ---
    const std::string& getUrl() const { return _url; }
    bool isOnHold() const { return _errorHold; }
    // Whether the server at the current address has echoed a request's own number (replies are then matched by it
    // too); cleared when the address changes.
    bool serverEchoesNumbers() const { return _serverEchoes; }
    // Queued requests, also during the hold.
    size_t getQueueSize() const { return _queue.size(); }
    // The command ids of the queued requests, head first.
    std::vector<int> getQueuedCommandIds() const;
    // Whether the request numbered `cmdIndex` is still queued (in flight, waiting, or held by an error).
    bool isQueued(int32_t cmdIndex) const;
    // Whether the head of the queue went out and awaits its answer.
    bool isHeadSent() const { return headInFlight(); }
    // The number of the request whose reply is being handled; 0 outside a reply's handling and while an error or
    // a reply the server sent unasked is handled.
    int32_t getAnsweringIndex() const { return _answeringIndex; }
    // Whether a reply the server sent unasked (no request behind it) is being handled.
    bool isAnsweringUnasked() const { return _answeringUnasked; }
    // Replies that took their request off the queue, since construction (wraps around).
    uint32_t getAnsweredCount() const { return _answeredCount; }
    // The current socket (owned by the connection), or null.
    engine::WebSocket* getSocket() const { return _socket.get(); }

private:
    friend struct engine::SingletonAccess;
    Connection();

    bool initSocket();
    void sendMessage();
    bool checkTimeOut(float dt);
    bool timerCounts() const;
    bool headInFlight() const;
    void startCountDown();
    void endCountDown();
    void errorEvent();
    void reportError(int code, int textId);
    std::unique_ptr<protodata::CommandResponse> getErrorResponse(int code, const std::string& text, int cmdId) const;
    void dispatchMessage(const protodata::CommandResponse& response);
    bool isOpen() const;

    static constexpr int kNoneSent = -1;

    std::unique_ptr<engine::WebSocket> _socket;
    // Replaced or closed sockets, freed at the next pump (never inside their own notifications).
    std::vector<std::unique_ptr<engine::WebSocket>> _retired;
    std::string _tokenStr;
    std::string _url;
    std::map<uint16_t, Handler> _handlers;
    std::deque<std::unique_ptr<protodata::CommandRequest>> _queue;
    // The body builders of queued requests not sent yet, by request number.
    std::map<int32_t, BodyBuilder> _bodyBuilders;
    int32_t _nextIndex = 1;
    int32_t _sentIndex = kNoneSent;
    bool _timerRunning = false;
    float _elapsed = 0.0f;
    bool _errorHold = false;
    int32_t _reconnects = 0;
    bool _initFailed = false;         // the last socket could not be set up
    bool _initFailurePending = false; // ... and the scenes have not been told yet
    uint32_t _answeredCount = 0;
    int32_t _answeringIndex = 0;
    bool _answeringUnasked = false;
    // The server at `_url` has echoed a request's own number: replies are matched by number as well.
    bool _serverEchoes = false;
};
