#pragma once
// A stand-in for the login gateway and the game server: a loopback WebSocket server that speaks the game
// protocol. It decodes every request envelope it receives, answers it as scripted for its command id and can
// push unasked replies. Thread-safe: the server runs on its own thread; set scripts before or while it runs.
//
//   start / stop / url            lifetime and address ("ws://127.0.0.1:<port>")
//   script / scriptOnce           how requests of a command id are answered (default: status 1, empty body)
//   compute                       an answer computed from the decoded request (after the scripts)
//   push / pushPaymentState       an unasked reply frame to every open session
//   closeAll                      close every session from the server side
//   injectFault                   the next answer to a command meets a fault of the network (the fault road)
//   release                       sends the answers a `Fault::Kind::Hold` kept back
//   numberOwnWay                  replies numbered with the stand-in's own count instead of the request's
//   requests                      every request decoded so far, in order
//   replies                       every answer and push sent so far, in order (a silent answer included; an
//                                 answer held and released later: silent, then sent)
//
// As a trusted game server would, it echoes each request's `cmdIndex`, and a request it has already answered
// with a computed success (the same session token, `cmdIndex`, command and body: the client's resend) gets that
// stored answer again and is not computed twice. Requests without a token (no session yet) and scripted
// answers are not stored. The stored answers are its database: a restart (`Fault::Kind::Restart`) drops every
// session and the frames held for later, and keeps them.

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "standin/LoopbackWsServer.h"

namespace protodata {
class CommandRequest;
}

namespace standin {

// The answer to one request.
struct CommandReply {
    enum class Kind {
        Reply,   // one reply envelope with the status and body below
        Silent,  // no answer at all
        Close,   // close the session without answering
        Garbage, // a binary frame that is no envelope
        Text,    // the reply envelope, sent as a text frame
    };
    Kind kind = Kind::Reply;
    int sCode = 1;
    std::string sStr;
    std::string body; // the serialized reply message
    double delay = 0; // seconds before answering
    // Unasked replies (command id, body; status 1) sent right after this one, on its session.
    std::vector<std::pair<int, std::string>> pushesAfter;

    static CommandReply ok(std::string body = "") {
        CommandReply r;
        r.body = std::move(body);
        return r;
    }
    static CommandReply error(int code, std::string text = "") {
        CommandReply r;
        r.sCode = code;
        r.sStr = std::move(text);
        return r;
    }
    static CommandReply of(Kind kind) {
        CommandReply r;
        r.kind = kind;
        return r;
    }
};

// A fault of the network between the stand-in and the client, played on one answer.
struct Fault {
    enum class Kind {
        Drop,             // the answer is computed (and applied) and never sent
        CloseBefore,      // the session closes before the answer is computed
        CloseAfter,       // the answer is computed (and applied), then the session closes without it
        Late,             // the answer is computed and held: it goes out ahead of the next answer given
        Cut,              // only the first half of the answer's frame
        CutThenWhole,     // the first half of the answer's frame, then the whole answer
        GarbageThenWhole, // a frame that is no envelope, then the answer
        OtherThenWhole,   // an empty success reply of `otherCmdId`, then the answer
        Twice,            // the answer twice in one go
        CopyLater,        // the answer, and a copy of it ahead of the next answer given
        Down,             // the session closes before the answer and new connections are refused until `up`
        ErrorThenWhole,   // an error envelope (`errorCode`, under `errorCmdId`), then the answer
        Restart,          // the answer is computed (and applied), then the stand-in restarts without sending it
        Hold,             // the answer is computed and held until `release`
    };
    Kind kind = Kind::Drop;
    int otherCmdId = 13019;
    // ErrorThenWhole: the error's status and command id (0: the request's own, numbered as the answer; any other
    // id goes unnumbered, as a push would).
    int errorCode = 300;
    int errorCmdId = 0;

    static Fault errorThenWhole(int errorCmdId = 0, int errorCode = 300) {
        Fault made;
        made.kind = Kind::ErrorThenWhole;
        made.errorCmdId = errorCmdId;
        made.errorCode = errorCode;
        return made;
    }
};

// A request as the stand-in decoded it.
struct ReceivedRequest {
    int session = 0; // 1 for the first connection, 2 for the next, ...
    int cmdId = 0;
    int cmdIndex = 0;
    bool hasCmdIndex = false;
    std::string tokenStr;
    bool hasTokenStr = false;
    std::string body;
    bool decoded = false; // false when the frame was no request envelope
};

// What the stand-in sent for one request (or pushed unasked).
struct SentReply {
    int session = 0; // the request's session; 0 for a push to every session
    int cmdId = 0;
    int sCode = 1; // the status of the reply envelope
    CommandReply::Kind kind = CommandReply::Kind::Reply;
    bool pushed = false;   // an unasked push, no request behind it
    bool replayed = false; // the stored answer to a request already answered, sent again
    bool faulted = false;  // an injected fault played on it
};

class GameServerStandIn {
public:
    explicit GameServerStandIn(double lifetimeSeconds = 30.0);
    ~GameServerStandIn();
    GameServerStandIn(const GameServerStandIn&) = delete;
    GameServerStandIn& operator=(const GameServerStandIn&) = delete;

    bool start();
    void stop();
    std::string url() const;

    // Every later request of `cmdId` gets `reply` (after the once-replies are used up).
    void script(int cmdId, CommandReply reply);
    // The next request of `cmdId` gets `reply`; several queue up in order.
    void scriptOnce(int cmdId, CommandReply reply);
    // Requests of `cmdId` without a script are answered by `fn`, run on the server thread with the decoded
    // request (it must guard what it shares).
    using Compute = std::function<CommandReply(const ReceivedRequest& request)>;
    void compute(int cmdId, Compute fn);

    // An unasked reply envelope (status 1) to every open session.
    void push(int cmdId, const std::string& body = "");
    // The payment-state push, 13025.
    void pushPaymentState(const std::string& body = "");
    void closeAll();
    // The next request of `cmdId` meets `fault`; several queue up in order, one per request.
    void injectFault(int cmdId, Fault fault);
    // Accepts connections again after a `Fault::Kind::Down`.
    void up();
    // Sends the answers held by `Fault::Kind::Hold` to every open session, in order; how many there were. With none
    // held yet (the request is still on its way), the next held answer goes out as soon as it is made.
    size_t release();
    // Answers held by `Fault::Kind::Hold` and not released yet.
    size_t held() const;
    // With `own`, every reply carries the stand-in's count of the replies it numbered (from 1), not the request's
    // `cmdIndex`: a server that does not echo the number.
    void numberOwnWay(bool own);
    // Restarts played so far (`Fault::Kind::Restart`).
    int restarts() const;

    std::vector<ReceivedRequest> requests() const;
    size_t requestCount() const;
    std::vector<SentReply> replies() const;

    // A serialized reply envelope (the given token and request number).
    static std::string envelope(int cmdId, int sCode, const std::string& sStr, const std::string& body,
                                const std::string& token = "", int cmdIndex = 0);

    // The underlying server, for connection-level settings (refusing, silent handshakes).
    loopback::LoopbackWsServer& server() { return _server; }

private:
    // A computed success, kept for the request's resend.
    struct Applied {
        int cmdId = 0;
        std::string body;
        CommandReply reply;
    };
    loopback::WsReply answer(const loopback::WsFrame& frame);
    CommandReply reply(const ReceivedRequest& got, bool& replayed);
    void playFault(const Fault& fault, const std::string& whole, loopback::WsReply& out);

    loopback::LoopbackWsServer _server;
    mutable std::mutex _mutex; // guards everything below
    std::map<int, CommandReply> _scripts;
    std::map<int, std::deque<CommandReply>> _once;
    std::map<int, Compute> _computed;
    std::vector<ReceivedRequest> _requests;
    std::vector<SentReply> _replies;
    std::map<int, std::deque<Fault>> _faults;
    std::map<std::pair<std::string, int>, Applied> _applied; // by session token and request number
    std::vector<std::string> _ahead;                         // frames held for the next answer
    std::vector<std::string> _held;                          // answers held until `release`
    bool _ownNumbers = false;
    int _ownCount = 0;
    int _restarts = 0;
    int _releasesOwed = 0; // releases that came before the answer they free
};

} // namespace standin
