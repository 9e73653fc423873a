#include "standin/GameServerStandIn.h"

#include "proto/command.interface.pb.h"

namespace standin {

GameServerStandIn::GameServerStandIn(double lifetimeSeconds) : _server(lifetimeSeconds) {
    _server.setHandler([this](const loopback::WsFrame& frame) { return answer(frame); });
}

GameServerStandIn::~GameServerStandIn() {
    _server.stop();
}

bool GameServerStandIn::start() {
    return _server.start();
}

void GameServerStandIn::stop() {
    _server.stop();
}

std::string GameServerStandIn::url() const {
    return _server.url();
}

void GameServerStandIn::script(int cmdId, CommandReply reply) {
    std::lock_guard<std::mutex> lock(_mutex);
    _scripts[cmdId] = std::move(reply);
}

void GameServerStandIn::scriptOnce(int cmdId, CommandReply reply) {
    std::lock_guard<std::mutex> lock(_mutex);
    _once[cmdId].push_back(std::move(reply));
}

void GameServerStandIn::push(int cmdId, const std::string& body) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        SentReply sent;
        sent.cmdId = cmdId;
        sent.pushed = true;
        _replies.push_back(sent);
    }
    _server.push(envelope(cmdId, 1, "", body));
}

void GameServerStandIn::pushPaymentState(const std::string& body) {
    push(13025, body);
}

void GameServerStandIn::closeAll() {
    _server.closeAll();
}

void GameServerStandIn::compute(int cmdId, Compute fn) {
    std::lock_guard<std::mutex> lock(_mutex);
    _computed[cmdId] = std::move(fn);
}

std::vector<ReceivedRequest> GameServerStandIn::requests() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _requests;
}

std::vector<SentReply> GameServerStandIn::replies() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _replies;
}

size_t GameServerStandIn::requestCount() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _requests.size();
}

std::string GameServerStandIn::envelope(int cmdId, int sCode, const std::string& sStr, const std::string& body,
                                        const std::string& token) {
    protodata::CommandResponse response;
    response.mutable_status()->set_scode(sCode);
    if (!sStr.empty()) {
        response.mutable_status()->set_sstr(sStr);
    }
    response.set_cmdid(cmdId);
    response.set_cmdindex(0);
    response.set_tokenstr(token);
    response.set_serializedstring(body);
    return response.SerializeAsString();
}

loopback::WsReply GameServerStandIn::answer(const loopback::WsFrame& frame) {
    protodata::CommandRequest request;
    ReceivedRequest got;
    got.session = frame.session;
    got.decoded = request.ParseFromString(frame.bytes);
    got.cmdId = request.cmdid();
    got.cmdIndex = request.cmdindex();
    got.hasCmdIndex = request.has_cmdindex();
    got.tokenStr = request.tokenstr();
    got.hasTokenStr = request.has_tokenstr();
    got.body = request.serializedstring();

    CommandReply reply;
    Compute computed;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _requests.push_back(got);
        auto once = _once.find(got.cmdId);
        if (once != _once.end() && !once->second.empty()) {
            reply = once->second.front();
            once->second.pop_front();
        } else if (auto it = _scripts.find(got.cmdId); it != _scripts.end()) {
            reply = it->second;
        } else if (auto fn = _computed.find(got.cmdId); fn != _computed.end()) {
            computed = fn->second;
        }
    }
    // Outside the lock: the computation may take its own.
    if (computed) {
        reply = computed(got);
    }

    {
        std::lock_guard<std::mutex> lock(_mutex);
        SentReply sent;
        sent.session = got.session;
        sent.cmdId = got.cmdId;
        sent.sCode = reply.sCode;
        sent.kind = reply.kind;
        _replies.push_back(sent);
    }
    loopback::WsReply out;
    out.delay = reply.delay;
    switch (reply.kind) {
    case CommandReply::Kind::Silent:
        break;
    case CommandReply::Kind::Close:
        out.closeAfter = true;
        break;
    case CommandReply::Kind::Garbage:
        out.frames.push_back(std::string("\xff\xda\xb5\x90\x6b\x46\x21", 7));
        break;
    case CommandReply::Kind::Text:
        out.asText = true;
        out.frames.push_back(envelope(got.cmdId, reply.sCode, reply.sStr, reply.body));
        break;
    case CommandReply::Kind::Reply:
        out.frames.push_back(envelope(got.cmdId, reply.sCode, reply.sStr, reply.body));
        break;
    }
    return out;
}

} // namespace standin
