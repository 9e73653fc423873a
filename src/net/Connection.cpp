#include "src/net/Connection.h"

#include <charconv>
#include <string>
#include <utility>

#include <google/protobuf/stubs/logging.h>

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "proto/command.interface.pb.h"
#include "src/store/TextDB.h"
#include "src/util/Tools.h"

namespace {

const char* const kTag = "Connection";

// Text ids of the connection's error texts in the text database.
constexpr int kTextTimeOut = 50;
constexpr int kTextConnectFailed = 51;
constexpr int kTextUnknown = 52;
constexpr int kTextClosed = 53;

Connection* s_existing = nullptr;

// The replies a server sends without a request of the client behind them: the payment state, an account
// binding done outside the game and a user-data refresh (the client sends neither request).
bool isUnasked(int cmdId) {
    return cmdId == Connection::kPaymentStateCmdId || cmdId == Connection::kBindAccountCmdId ||
           cmdId == Connection::kUserDataCmdId;
}

// "reply <id>", the round-trip timing line's label, made without a temporary (it fits the string's own room).
std::string replyLabel(int cmdId) {
    char text[24] = "reply ";
    const char* end = std::to_chars(text + 6, text + sizeof text, cmdId).ptr;
    return std::string(text, static_cast<size_t>(end - text));
}

// libprotobuf's own lines, in the engine log under the tag "protobuf". Every body travels binary in the
// envelope's `string` field, so protobuf's note about invalid UTF-8 comes with nearly every reply: it goes
// at debug level.
void logFromProtobuf(google::protobuf::LogLevel level, const char* file, int line, const std::string& message) {
    engine::LogLevel ours = engine::LogLevel::Error;
    if (message.find("invalid UTF-8") != std::string::npos) {
        ours = engine::LogLevel::Debug;
    } else if (level == google::protobuf::LOGLEVEL_INFO) {
        ours = engine::LogLevel::Info;
    } else if (level == google::protobuf::LOGLEVEL_WARNING) {
        ours = engine::LogLevel::Warn;
    }
    ENGINE_LOG_AT(ours, "protobuf", "%s (%s:%d)", message.c_str(), file, line);
}

} // namespace

Connection* Connection::getInstance() {
    return engine::processSingleton<Connection>();
}

Connection* Connection::getExisting() {
    return s_existing;
}

Connection::Connection() {
    s_existing = this;
    // Once per process, before the first frame is read (protobuf's handler is not meant to change later).
    static const bool routed = (google::protobuf::SetLogHandler(&logFromProtobuf), true);
    (void)routed;
}

Connection::~Connection() {
    s_existing = nullptr;
    // Sockets go first: nothing is delivered for a deleted socket.
    _socket.reset();
    _retired.clear();
}

// --- requests ---

std::unique_ptr<protodata::CommandRequest> Connection::getCommandRequest(int cmdId, const std::string& body) const {
    auto request = std::make_unique<protodata::CommandRequest>();
    request->set_cmdid(cmdId);
    request->set_tokenstr(_tokenStr);
    request->set_serializedstring(body);
    return request;
}

int32_t Connection::sendMsg(std::unique_ptr<protodata::CommandRequest> request, const std::string& url,
                            BodyBuilder build) {
    if (!request) {
        ENGINE_LOGE(kTag, "sendMsg without a request, nothing queued");
        return 0;
    }
    const int32_t index = _nextIndex++;
    request->set_cmdindex(index);
    _queue.push_back(std::move(request));
    if (build)
        _bodyBuilders[index] = std::move(build);
    if (url.empty()) {
        return index;
    }
    if (_url.empty() || _url != url || !_socket) {
        // A request in flight would never hear back on the new socket: it goes out again there.
        if (url != _url && headInFlight()) {
            _sentIndex = kNoneSent;
        }
        // Another server: whether it echoes request numbers is learnt again. A reconnection to the same address
        // keeps what its server showed, so a late answer that comes first on the new socket is still told apart.
        if (url != _url)
            _serverEchoes = false;
        _url = url;
        ENGINE_LOGI(kTag, "send url change======== %s", _url.c_str());
        if (!initSocket()) {
            // Told at the next pump, not from inside the caller's request.
            _initFailurePending = true;
        }
    }
    return index;
}

// --- pump ---

void Connection::updateMe(float dt) {
    // Sockets replaced or closed inside notifications are freed here, outside every callback.
    _retired.clear();
    if (_url.empty()) {
        return;
    }
    if (_initFailurePending) {
        _initFailurePending = false;
        if (!_errorHold) {
            reportError(kErrorClosed, kTextConnectFailed);
        }
    }
    if (checkTimeOut(dt)) {
        return;
    }

    if (!_socket || _socket->getReadyState() == engine::WebSocket::State::CLOSING ||
        _socket->getReadyState() == engine::WebSocket::State::CLOSED) {
        // On hold the scenes decide: a few attempts at most, and none after a socket could not be set up.
        const bool skip = _errorHold && (_reconnects > 3 || _initFailed);
        if (!skip) {
            ++_reconnects;
            ENGINE_LOGI(kTag, "update me init socket");
            if (!initSocket() && !_errorHold) {
                reportError(kErrorClosed, kTextConnectFailed);
            }
        }
    }

    if (isOpen()) {
        _reconnects = 0;
        if (!_queue.empty() && !_errorHold && _queue.front()->cmdindex() != _sentIndex) {
            sendMessage();
        }
    }
}

int Connection::getWaitWebNum() const {
    return _errorHold ? 0 : static_cast<int>(_queue.size());
}

// --- the scenes' answers to an error ---

void Connection::reTry(bool resend) {
    // Off hold the error was answered already (by another live scene): nothing to do.
    if (!_errorHold) {
        return;
    }
    _errorHold = false;
    _reconnects = 0;
    if (_queue.empty()) {
        return;
    }
    if (resend) {
        _sentIndex = kNoneSent;
        ENGINE_LOGI(kTag, "re send message=====================");
        startCountDown();
    } else {
        ENGINE_LOGI(kTag, "not re send message");
        _bodyBuilders.erase(_queue.front()->cmdindex());
        _queue.pop_front();
    }
}

void Connection::cleanMessage() {
    if (!_errorHold) {
        return;
    }
    _errorHold = false;
    _queue.clear();
    _bodyBuilders.clear();
}

// --- handlers ---

void Connection::regHandler(uint16_t cmdId, NetHandler* target, NetHandler::Operation operation) {
    engine::softAssert(_handlers.find(cmdId) == _handlers.end(), kTag,
                       "Connection::regHandler: command id %d already has a handler, replacing it", cmdId);
    _handlers[cmdId] = Handler{target, operation};
}

void Connection::unregHandlers(NetHandler* target) {
    for (auto it = _handlers.begin(); it != _handlers.end();) {
        it = it->second.target == target ? _handlers.erase(it) : std::next(it);
    }
}

void Connection::debugCloseSocket() {
    if (_socket) {
        _socket->close();
    }
}

// --- engine notifications ---

void Connection::onOpen(engine::WebSocket* ws) {
    if (ws != _socket.get()) {
        return;
    }
    ENGINE_LOGI(kTag, "socket open %s", _url.c_str());
}

void Connection::onMessage(engine::WebSocket* ws, const engine::WebSocket::Data& data) {
    if (ws != _socket.get()) {
        ENGINE_LOGI(kTag, "frame from a replaced socket ignored");
        return;
    }
    // Only a whole envelope is read: a cut or foreign frame changes nothing, and a real loss is left to the
    // time-out. Its bytes are never printed (they may carry passwords).
    protodata::CommandResponse response;
    const bool whole =
        response.ParsePartialFromArray(data.bytes, static_cast<int>(data.len)) && response.IsInitialized();
    if (!whole) {
        ENGINE_LOGW(kTag, "frame of %zu bytes (command id %d read) is no whole reply envelope; dropped", data.len,
                    response.cmdid());
        return;
    }
    const int cmdId = response.cmdid();
    // The token and the body are never printed, only their lengths.
    ENGINE_LOGD(kTag, "reply id=%d index=%d status=%d text=%s token length=%zu body length=%zu", cmdId,
                response.cmdindex(), response.status().scode(), response.status().sstr().c_str(),
                response.tokenstr().size(), response.serializedstring().size());
    // Per-message trace lines are debug lines: at the default level a trip formats nothing.
    ENGINE_LOGD(kTag, "on message id=========%d     msg size =====%d", cmdId, static_cast<int>(data.len));

    // A frame is taken as the answer only when the request in flight expects it: a command's reply carries its
    // request's id and, from a server that echoes it, its number. Whether the server at this address echoes is
    // learnt from its replies: until one carried its request's own number, any number answers by the id alone (a server
    // may fill the field with a count of its own). Once it echoes, a reply numbered otherwise is a late answer to
    // an earlier request of the same command or a copy: taking it would give its body to the wrong request and
    // drop the real answer as a copy. Number 0 names no request (they count from 1) and answers by the id.
    const bool sameCommand = headInFlight() && _queue.front()->cmdid() == cmdId;
    const bool ownNumber = sameCommand && response.cmdindex() == _queue.front()->cmdindex();
    if (ownNumber && !_serverEchoes) {
        ENGINE_LOGD(kTag, "the server echoes request numbers (index %d): replies are matched by number from now on",
                    response.cmdindex());
        _serverEchoes = true;
    }
    const bool answers = sameCommand && (ownNumber || response.cmdindex() == 0 || !_serverEchoes);
    const bool success = response.status().scode() == 1;
    if (!answers && !isUnasked(cmdId)) {
        ENGINE_LOGW(kTag, "reply id %d index %d answers no request in flight (awaiting %d index %d); dropped", cmdId,
                    response.cmdindex(), headInFlight() ? _queue.front()->cmdid() : -1,
                    headInFlight() ? _queue.front()->cmdindex() : -1);
        return;
    }
    // The replies the server sends unasked are dispatched leaving the queue as it is, and only as a success: an
    // error under their id answers nothing, so it neither holds the connection nor reaches the scenes.
    if (!answers && !success) {
        ENGINE_LOGW(kTag, "unasked reply id %d with status %d answers no request; dropped", cmdId,
                    response.status().scode());
        return;
    }
    Tools::endTime(replyLabel(cmdId));

    if (!success) {
        errorEvent();
        auto error = getErrorResponse(response.status().scode(), response.status().sstr(), cmdId);
        dispatchMessage(*error);
        return;
    }
    if (cmdId < 0 || cmdId > 0xFFFF) {
        ENGINE_LOGE(kTag, "reply with command id %d out of range dropped", cmdId);
        return;
    }
    // The answered request is held until the dispatch returns, whatever the handler does to the queue.
    std::unique_ptr<protodata::CommandRequest> answered;
    if (answers) {
        if (_errorHold) {
            // The server answered the request after its error: it was applied after all. The error is withdrawn,
            // so the scenes neither resend it nor start over.
            ENGINE_LOGI(kTag, "reply id %d index %d answers the request its error held: applied, hold lifted", cmdId,
                        response.cmdindex());
            _errorHold = false;
            _reconnects = 0;
        }
        answered = std::move(_queue.front());
        _queue.pop_front();
        ++_answeredCount;
        endCountDown();
    }
    // The command client tells the player store which request this reply answers, or that it came unasked.
    const int32_t outer = _answeringIndex;
    const bool outerUnasked = _answeringUnasked;
    _answeringIndex = answered ? answered->cmdindex() : 0;
    _answeringUnasked = !answered;
    dispatchMessage(response);
    _answeringIndex = outer;
    _answeringUnasked = outerUnasked;
}

void Connection::onClose(engine::WebSocket* ws) {
    if (ws != _socket.get()) {
        ENGINE_LOGI(kTag, "diff socket");
        return;
    }
    _retired.push_back(std::move(_socket));
    ENGINE_LOGI(kTag, "socket close");
    reportError(kErrorClosed, kTextClosed);
}

void Connection::onError(engine::WebSocket* ws, const engine::WebSocket::ErrorCode& error) {
    ENGINE_LOGE(kTag, "web socket error=================================%d", static_cast<int>(error));
    if (ws != _socket.get()) {
        return;
    }
    switch (error) {
    case engine::WebSocket::ErrorCode::TIME_OUT:
        reportError(kErrorTimeOut, kTextTimeOut);
        break;
    case engine::WebSocket::ErrorCode::CONNECTION_FAILURE:
        reportError(kErrorClosed, kTextConnectFailed);
        break;
    case engine::WebSocket::ErrorCode::UNKNOWN:
        reportError(kErrorUnknown, kTextUnknown);
        break;
    }
}

// --- internals ---

bool Connection::initSocket() {
    ENGINE_LOGI(kTag, "socket init---%s", _url.c_str());
    if (_url.empty()) {
        return true;
    }
    if (_socket) {
        // The old socket is taken out first, so its close (delivered inside `close`, or never when it was
        // already closing) is not the current socket's and reports nothing. It is freed at the next pump.
        std::unique_ptr<engine::WebSocket> old = std::move(_socket);
        old->close();
        _retired.push_back(std::move(old));
    }
    _initFailed = false;
    startCountDown();
    std::unique_ptr<engine::WebSocket> ws = engine::WebSocket::create();
    if (!ws || !ws->init(*this, _url, nullptr)) {
        ENGINE_LOGE(kTag, "cannot set up a socket to %s", _url.c_str());
        _initFailed = true;
        return false;
    }
    _socket = std::move(ws);
    return true;
}

void Connection::sendMessage() {
    startCountDown();
    if (!isOpen()) {
        ENGINE_LOGW(kTag, "web socket not open===============");
        return;
    }
    protodata::CommandRequest& head = *_queue.front();
    auto builder = _bodyBuilders.find(head.cmdindex());
    if (builder != _bodyBuilders.end()) {
        const BodyBuilder build = std::move(builder->second);
        _bodyBuilders.erase(builder);
        head.set_serializedstring(build(head.cmdindex()));
    }
    _sentIndex = head.cmdindex();
    std::string bytes;
    head.SerializePartialToString(&bytes);
    Tools::startTime(); // the round trip, logged when the reply comes
    ENGINE_LOGD(kTag, "send id=%d index=%d size=%zu", head.cmdid(), head.cmdindex(), bytes.size());
    _socket->send(bytes.data(), bytes.size());
}

bool Connection::checkTimeOut(float dt) {
    // A request waiting on a socket that is still connecting always has a connect time-out: the timer may have
    // been stopped by an error before it was queued (after `cleanMessage`) or before the head was dropped
    // (`reTry(false)`), and it would otherwise wait for ever.
    if (!_timerRunning && !_errorHold && !_queue.empty() && _socket && !isOpen()) {
        startCountDown();
    }
    if (!timerCounts()) {
        return false;
    }
    _elapsed += dt;
    if (_elapsed < kReplyTimeOut) {
        return false;
    }
    ENGINE_LOGW(kTag, "time out event");
    _elapsed = 0.0f;
    if (isOpen()) {
        // Its close notification, delivered inside `close`, reports 10002.
        _socket->close();
    } else if (_socket) {
        initSocket();
        reportError(kErrorTimeOut, kTextTimeOut);
    }
    return true;
}

// The timer counts for a request in flight, and while a socket is being set up for a waiting request; never
// for an idle socket, and not on hold (the scenes decide what comes next).
bool Connection::timerCounts() const {
    if (!_timerRunning || _errorHold || _queue.empty()) {
        return false;
    }
    return isOpen() ? headInFlight() : true;
}

bool Connection::headInFlight() const {
    return !_queue.empty() && _queue.front()->cmdindex() == _sentIndex;
}

void Connection::startCountDown() {
    _elapsed = 0.0f;
    _timerRunning = true;
}

void Connection::endCountDown() {
    _elapsed = 0.0f;
    _timerRunning = false;
}

void Connection::errorEvent() {
    ENGINE_LOGW(kTag, "error event==========================");
    _errorHold = true;
    endCountDown();
}

void Connection::reportError(int code, int textId) {
    errorEvent();
    auto error = getErrorResponse(code, TextDB::getInstance()->getStringById(textId), -1);
    dispatchMessage(*error);
}

std::unique_ptr<protodata::CommandResponse> Connection::getErrorResponse(int code, const std::string& text,
                                                                         int cmdId) const {
    protodata::ErrorResponse error;
    error.set_weberrortype(code);
    error.set_sstr(text);
    error.set_cmdid(cmdId);
    auto envelope = std::make_unique<protodata::CommandResponse>();
    envelope->set_cmdid(kErrorCmdId);
    error.SerializePartialToString(envelope->mutable_serializedstring());
    ENGINE_LOGW(kTag, "message respone error ========id===%d   error type===%d    error str==%s", cmdId, code,
                text.c_str());
    return envelope;
}

void Connection::dispatchMessage(const protodata::CommandResponse& response) {
    const int cmdId = response.cmdid();
    ENGINE_LOGD(kTag, "dispatch message id=====%d", cmdId);
    auto it = _handlers.find(static_cast<uint16_t>(cmdId));
    if (it == _handlers.end()) {
        ENGINE_LOGI(kTag, "message not regist id====%d", cmdId);
        return;
    }
    // A copy: the handler may register, replace or remove handlers while it runs.
    const Handler handler = it->second;
    handler.target->dispatchReply(handler.operation, response);
}

bool Connection::isOpen() const {
    return _socket && _socket->getReadyState() == engine::WebSocket::State::OPEN;
}

bool Connection::isQueued(int32_t cmdIndex) const {
    for (const std::unique_ptr<protodata::CommandRequest>& request : _queue)
        if (request->cmdindex() == cmdIndex)
            return true;
    return false;
}

std::vector<int> Connection::getQueuedCommandIds() const {
    std::vector<int> ids;
    ids.reserve(_queue.size());
    for (const std::unique_ptr<protodata::CommandRequest>& request : _queue)
        ids.push_back(request->cmdid());
    return ids;
}
