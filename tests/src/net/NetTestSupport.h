#pragma once
// Shared pieces of the connection tests: the text database holding the connection's error texts, a handler that
// records what it was given, and envelope helpers.

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "proto/base.data.pb.h"
#include "proto/command.interface.pb.h"
#include "proto/game.pb.h"
#include "src/net/Connection.h"
#include "src/net/NetHandler.h"
#include "src/store/BaseDB.h"
#include "src/store/LoginDB.h"
#include "standin/GameServerStandIn.h"

namespace nettest {

// The texts the connection puts into its errors.
inline const char* const kText50 = "time-out text";
inline const char* const kText51 = "connect-failed text";
inline const char* const kText52 = "unknown-error text";
inline const char* const kText53 = "closed text";

// Writes "textDB.db3" with texts 50 to 53 into the folder `dir` (ending with "/").
inline void writeErrorTexts(const std::string& dir) {
    const std::string sql = std::string("create table tb_text(id integer, text text);") +
                            "insert into tb_text values(50,'" + kText50 + "'),(51,'" + kText51 + "'),(52,'" + kText52 +
                            "'),(53,'" + kText53 + "');";
    EXPECT_TRUE(BaseDB::executeSql(dir + "textDB.db3", sql, nullptr));
}

// One reply or error as a handler saw it.
struct Seen {
    int cmdId = 0;        // the envelope's command id
    size_t queueSize = 0; // the connection's queue while the handler ran
    std::string body;     // the envelope's body
    int errorType = 0;    // for 10194: the ErrorResponse fields
    std::string errorText;
    int errorCmdId = 0;
};

// Registers itself for the given command ids and records every envelope it is given.
class Recorder : public NetHandler {
public:
    explicit Recorder(std::initializer_list<uint16_t> ids = {13001, 13003, 13015, 13025, 10194}) {
        for (uint16_t id : ids) {
            registerHandler(id, &Recorder::onReply);
        }
    }
    void listen(uint16_t id) { registerHandler(id, &Recorder::onReply); }

    void onReply(const protodata::CommandResponse& response) {
        Seen seen;
        seen.cmdId = response.cmdid();
        seen.queueSize = Connection::getInstance()->getQueueSize();
        seen.body = response.serializedstring();
        if (response.cmdid() == Connection::kErrorCmdId) {
            protodata::ErrorResponse error;
            EXPECT_TRUE(error.ParseFromString(response.serializedstring()));
            seen.errorType = error.weberrortype();
            seen.errorText = error.sstr();
            seen.errorCmdId = error.cmdid();
        }
        got.push_back(seen);
        if (onEach) {
            onEach(response);
        }
    }

    // Errors only.
    std::vector<Seen> errors() const {
        std::vector<Seen> out;
        for (const Seen& s : got) {
            if (s.cmdId == Connection::kErrorCmdId) {
                out.push_back(s);
            }
        }
        return out;
    }

    std::vector<Seen> got;
    std::function<void(const protodata::CommandResponse&)> onEach;
};

// A serialized reply envelope.
inline std::string reply(int cmdId, int sCode = 1, const std::string& sStr = "", const std::string& body = "",
                         const std::string& token = "") {
    return standin::GameServerStandIn::envelope(cmdId, sCode, sStr, body, token);
}

// A success reply envelope carrying `body`, as the connection hands it to a reply operation.
template <class Message> protodata::CommandResponse replyOf(int cmdId, const Message& body) {
    protodata::CommandResponse response;
    response.mutable_status()->set_scode(1);
    response.set_cmdid(cmdId);
    response.set_cmdindex(1);
    response.set_tokenstr("");
    response.set_serializedstring(body.SerializeAsString());
    return response;
}

// A request frame decoded.
inline protodata::CommandRequest decode(const std::string& frame) {
    protodata::CommandRequest request;
    EXPECT_TRUE(request.ParseFromString(frame));
    return request;
}

// Queues a request for `cmdId` with `body` to `url`.
inline void queue(int cmdId, const std::string& url, const std::string& body = "") {
    Connection* c = Connection::getInstance();
    c->sendMsg(c->getCommandRequest(cmdId, body), url);
}

// An achievement of a login reply, marked and sent with a request, so a confirming reply drops it.
inline void markAndSend(int achieveId) {
    protodata::LoginClientResponse login;
    login.add_achievedata()->set_achieveid(achieveId);
    LoginDB::getInstance()->initData(&login);
    LoginDB::getInstance()->getAchieveById(achieveId, true);
    protodata::SynchronousDataPro sent;
    LoginDB::getInstance()->upLoadData(&sent);
}

} // namespace nettest
