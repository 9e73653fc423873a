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
//   requests                      every request decoded so far, in order
//   replies                       every answer and push sent so far, in order (a silent answer included)
//
// As a trusted game server would, it echoes each request's `cmdIndex`, and a request it has already answered
// with a computed success (the same session token, `cmdIndex`, command and body: the client's resend) gets that
// stored answer again and is not computed twice. Requests without a token (no session yet) and scripted
// answers are not stored.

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
    };
    Kind kind = Kind::Drop;
    int otherCmdId = 13019;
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
};

} // namespace standin
