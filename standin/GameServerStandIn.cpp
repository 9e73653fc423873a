/*
 * Runs a scripted game server on a loopback WebSocket. Each frame the server thread receives goes
 * to answer(), which records the request, takes a waiting fault for its command, asks reply() for
 * the content and wraps it in an envelope that playFault() may then bend. Tests on other threads
 * set scripts, computations and faults, and read the records; one mutex covers this shared state.
 * The mutex is not recursive, so these methods drop it before they call each other, the server or
 * a computation.
 */
#include "standin/GameServerStandIn.h"

#include "proto/command.interface.pb.h"

namespace standin {

namespace {
// A binary frame that is no envelope.
const std::string kNoEnvelope("\xff\xda\xb5\x90\x6b\x46\x21", 7);
} // namespace

// The handler is set before start() can run, so the first frame already finds it. It captures
// `this`, which is why copying the class is disabled.
GameServerStandIn::GameServerStandIn(double lifetimeSeconds) : _server(lifetimeSeconds) {
    _server.setHandler([this](const loopback::WsFrame& frame) { return answer(frame); });
}

GameServerStandIn::~GameServerStandIn() {
    // `_server` is declared first and so destroyed last. Without this stop its thread could still
    // call answer() while the mutex and the maps are already gone.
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
        // The push is recorded before it is sent, so a client that has seen the frame also finds
        // it in replies(). The lock ends with this block and is not held while the server sends.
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

void GameServerStandIn::injectFault(int cmdId, Fault fault) {
    std::lock_guard<std::mutex> lock(_mutex);
    _faults[cmdId].push_back(fault);
}

void GameServerStandIn::up() {
    _server.setAccept(loopback::LoopbackWsServer::Accept::Normal);
}

size_t GameServerStandIn::release() {
    std::vector<std::string> frames;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        frames.swap(_held);
        // A request still on its way to the stand-in: its answer goes out as soon as it is made.
        if (frames.empty())
            ++_releasesOwed;
        for (const std::string& frame : frames) {
            protodata::CommandResponse answer;
            // Held frames are kept as bytes alone, so each is parsed back to learn the command id
            // and status for its record. The session stays 0, since the frame goes to all open
            // sessions.
            answer.ParseFromString(frame);
            SentReply sent;
            sent.cmdId = answer.cmdid();
            sent.sCode = answer.status().scode();
            sent.faulted = true;
            _replies.push_back(sent);
        }
    }
    for (const std::string& frame : frames)
        _server.push(frame);
    return frames.size();
}

size_t GameServerStandIn::held() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _held.size();
}

void GameServerStandIn::numberOwnWay(bool own) {
    std::lock_guard<std::mutex> lock(_mutex);
    _ownNumbers = own;
}

int GameServerStandIn::restarts() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _restarts;
}

std::string GameServerStandIn::envelope(int cmdId, int sCode, const std::string& sStr, const std::string& body,
                                        const std::string& token, int cmdIndex) {
    protodata::CommandResponse response;
    response.mutable_status()->set_scode(sCode);
    // An empty text leaves the field unset instead of set to an empty value.
    if (!sStr.empty()) {
        response.mutable_status()->set_sstr(sStr);
    }
    response.set_cmdid(cmdId);
    response.set_cmdindex(cmdIndex);
    response.set_tokenstr(token);
    response.set_serializedstring(body);
    return response.SerializeAsString();
}

// The scripted, stored or computed answer to a request (the lock not held: a computation takes its own).
CommandReply GameServerStandIn::reply(const ReceivedRequest& got, bool& replayed) {
    // The sources are tried in a fixed order: a once-reply, a lasting script, the stored answer of
    // a resend, a computation, and last the default success with an empty body.
    replayed = false;
    const bool keyed = got.decoded && got.hasCmdIndex && !got.tokenStr.empty();
    const std::pair<std::string, int> key(got.tokenStr, got.cmdIndex);
    Compute computed;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        auto once = _once.find(got.cmdId);
        if (once != _once.end() && !once->second.empty()) {
            CommandReply scripted = once->second.front();
            once->second.pop_front();
            return scripted;
        }
        if (auto it = _scripts.find(got.cmdId); it != _scripts.end())
            return it->second;
        if (keyed) {
            auto applied = _applied.find(key);
            // The same token and number with another command or body is a new request, not a
            // resend: it is computed, and a success replaces the stored entry.
            if (applied != _applied.end() && applied->second.cmdId == got.cmdId && applied->second.body == got.body) {
                replayed = true;
                return applied->second.reply;
            }
        }
        if (auto fn = _computed.find(got.cmdId); fn != _computed.end())
            computed = fn->second;
    }
    // `computed` is a copy, so compute() may replace the function while this one runs.
    if (!computed)
        return CommandReply();
    CommandReply made = computed(got);
    // Errors, silence and closes are not stored, so a resend after one of them is computed again.
    const bool success =
        made.sCode == 1 && (made.kind == CommandReply::Kind::Reply || made.kind == CommandReply::Kind::Text);
    if (keyed && success) {
        std::lock_guard<std::mutex> lock(_mutex);
        _applied[key] = Applied{got.cmdId, got.body, made};
    }
    return made;
}

void GameServerStandIn::playFault(const Fault& fault, const std::string& whole, loopback::WsReply& out) {
    switch (fault.kind) {
    case Fault::Kind::Drop:
        break;
    // answer() deals with CloseBefore and Down before it computes anything, so in practice
    // CloseAfter is the kind that arrives here.
    case Fault::Kind::CloseBefore:
    case Fault::Kind::CloseAfter:
    case Fault::Kind::Down:
        out.closeAfter = true;
        break;
    case Fault::Kind::Late: {
        std::lock_guard<std::mutex> lock(_mutex);
        _ahead.push_back(whole);
        break;
    }
    case Fault::Kind::Cut:
        // Half is rounded down: a frame of 21 bytes is cut to its first 10.
        out.frames.push_back(whole.substr(0, whole.size() / 2));
        break;
    case Fault::Kind::CutThenWhole:
        out.frames.push_back(whole.substr(0, whole.size() / 2));
        out.frames.push_back(whole);
        break;
    case Fault::Kind::GarbageThenWhole:
        out.frames.push_back(kNoEnvelope);
        out.frames.push_back(whole);
        break;
    case Fault::Kind::OtherThenWhole:
        out.frames.push_back(envelope(fault.otherCmdId, 1, "", ""));
        out.frames.push_back(whole);
        break;
    case Fault::Kind::Twice:
        out.frames.push_back(whole);
        out.frames.push_back(whole);
        break;
    case Fault::Kind::CopyLater: {
        out.frames.push_back(whole);
        std::lock_guard<std::mutex> lock(_mutex);
        _ahead.push_back(whole);
        break;
    }
    case Fault::Kind::ErrorThenWhole: {
        // The finished answer is parsed back so that an error under the request's own id can carry
        // the same number as the answer that follows it.
        protodata::CommandResponse answer;
        answer.ParseFromString(whole);
        const bool own = fault.errorCmdId == 0;
        out.frames.push_back(envelope(own ? answer.cmdid() : fault.errorCmdId, fault.errorCode, "refused", "", "",
                                      own ? answer.cmdindex() : 0));
        out.frames.push_back(whole);
        break;
    }
    case Fault::Kind::Restart: {
        // Every session goes and what the network held for later with them; the world and the stored answers
        // stay, as a server's database does.
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _ahead.clear();
            _held.clear();
            ++_restarts;
        }
        _server.closeAll();
        out.closeAfter = true;
        break;
    }
    case Fault::Kind::Hold: {
        std::lock_guard<std::mutex> lock(_mutex);
        // A release() that came first left a debt. Paying it here sends this answer at once
        // instead of holding it with nobody left to release it.
        if (_releasesOwed > 0) {
            --_releasesOwed;
            out.frames.push_back(whole);
        } else {
            _held.push_back(whole);
        }
        break;
    }
    }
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

    bool faulted = false;
    Fault fault;
    std::vector<std::string> ahead;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Recorded before it is answered, undecodable frames included, so requests() can run ahead
        // of replies().
        _requests.push_back(got);
        auto faults = _faults.find(got.cmdId);
        // The request uses up the fault even when its answer turns out to be silent, a close,
        // garbage or text, kinds on which playFault() is not run.
        if (faults != _faults.end() && !faults->second.empty()) {
            faulted = true;
            fault = faults->second.front();
            faults->second.pop_front();
        }
        // Frames kept by Late or CopyLater go out with the next request of whatever command. They
        // are taken before this request's own fault plays, so a frame it delays waits for the
        // request after it.
        ahead.swap(_ahead);
    }
    loopback::WsReply out;
    out.frames = std::move(ahead);
    SentReply sent;
    sent.session = got.session;
    sent.cmdId = got.cmdId;
    sent.faulted = faulted;
    if (faulted && (fault.kind == Fault::Kind::CloseBefore || fault.kind == Fault::Kind::Down)) {
        // Gone before the request is seen: nothing is computed.
        if (fault.kind == Fault::Kind::Down)
            _server.setAccept(loopback::LoopbackWsServer::Accept::Refuse);
        sent.kind = CommandReply::Kind::Close;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _replies.push_back(sent);
        }
        out.closeAfter = true;
        return out;
    }

    const CommandReply answered = reply(got, sent.replayed);
    sent.sCode = answered.sCode;
    sent.kind = answered.kind;
    out.delay = answered.delay;
    // The own count goes up for each request that gets this far, a silent answer included.
    int number = got.cmdIndex;
    {
        std::lock_guard<std::mutex> lock(_mutex);
        if (_ownNumbers)
            number = ++_ownCount;
    }
    const std::string whole = envelope(got.cmdId, answered.sCode, answered.sStr, answered.body, "", number);
    switch (answered.kind) {
    case CommandReply::Kind::Silent:
        break;
    case CommandReply::Kind::Close:
        out.closeAfter = true;
        break;
    case CommandReply::Kind::Garbage:
        out.frames.push_back(kNoEnvelope);
        break;
    case CommandReply::Kind::Text:
        out.asText = true;
        out.frames.push_back(whole);
        break;
    case CommandReply::Kind::Reply:
        if (faulted) {
            // `out.frames` may already hold earlier delayed frames, so being empty proves nothing.
            // With two of them, a size still at 2 after the fault means the answer was held, and 3
            // means it was sent.
            const size_t framesBefore = out.frames.size();
            playFault(fault, whole, out);
            const bool heldBack = fault.kind == Fault::Kind::Hold && out.frames.size() == framesBefore;
            if (fault.kind == Fault::Kind::Drop || fault.kind == Fault::Kind::Late || heldBack)
                sent.kind = CommandReply::Kind::Silent;
            else if (fault.kind == Fault::Kind::CloseAfter || fault.kind == Fault::Kind::Restart)
                sent.kind = CommandReply::Kind::Close;
        } else {
            out.frames.push_back(whole);
        }
        break;
    }
    // Taken again only now, because playFault() locks the same mutex itself.
    std::lock_guard<std::mutex> lock(_mutex);
    _replies.push_back(sent);
    // What the answer brings along goes after it, as pushes do; not behind a fault that kept the answer back.
    if (!out.closeAfter && sent.kind != CommandReply::Kind::Silent) {
        for (const auto& push : answered.pushesAfter) {
            out.frames.push_back(envelope(push.first, 1, "", push.second));
            SentReply pushed;
            pushed.session = got.session;
            pushed.cmdId = push.first;
            pushed.pushed = true;
            _replies.push_back(pushed);
        }
    }
    return out;
}

} // namespace standin
