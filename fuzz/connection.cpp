// Reply frames arriving at the one connection, dispatched to the command client's handler of every
// command id it knows. An input starting with byte 0 is a raw frame, arriving while a friend-list request is in
// flight; otherwise its second byte picks a known command id, its third byte the status (the first byte's low bit
// asks for status 1), and the rest is the body of a well-formed envelope. That reply answers a request of its own
// command, in flight and numbered as the reply is; a reply the server sends unasked comes while a friend-list
// request is in flight.

#include "src/net/Connection.h"

#include <cstdint>
#include <string>

#include "engine/net/FakeWebSocket.h"
#include "engine/testing/TestEngine.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/KnownCommands.h"
#include "src/net/HandlerGame.h"
#include "src/store/BaseDB.h"

namespace {

const char* const kUrl = "ws://game.fuzz:9100";

struct Listeners : HandlerGame::Listener, HandlerGame::SysListener {
    void onErrorResp(protodata::ErrorResponse*) override { fuzz::noteReached(HandlerGame::kErrorCmdId); }
};

void drainQueue() {
    fuzz::engine().drainQueue();
}

void pump(Connection* connection) {
    drainQueue();
    connection->updateMe(0.02f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool texts = BaseDB::executeSql(fuzz::writablePath() + "textDB.db3",
                                                 "create table tb_text(id integer, text text);"
                                                 "insert into tb_text values(50,'a'),(51,'b'),(52,'c'),(53,'d');",
                                                 nullptr);
    (void)texts;
    if (size == 0)
        return 0;
    fuzz::resetEngineState();
    engine::FakeWebSocketHub::install();
    Connection* connection = Connection::getInstance();
    HandlerGame* client = HandlerGame::getInstance();
    Listeners listeners;
    client->registerListener(&listeners);
    client->registerSysListener(&listeners);

    const bool raw = data[0] == 0;
    const int cmdId = fuzz::kKnownCommandIds[(size > 1 ? data[1] : 0) % fuzz::kKnownCommandCount];
    const bool asked = !raw && !fuzz::isUnasked(cmdId);
    // A request in flight for the reply to answer: of the reply's own command, or a friend list.
    const int32_t index =
        connection->sendMsg(connection->getCommandRequest(asked ? cmdId : HandlerGame::kFriendListCmdId, ""), kUrl);
    pump(connection);
    pump(connection);
    engine::FakeWebSocket* socket = engine::FakeWebSocketHub::last();
    fuzz::check(socket != nullptr, "the connection made a socket");

    const uint32_t answered = connection->getAnsweredCount();
    const std::string rest = size > 3 ? std::string(reinterpret_cast<const char*>(data) + 3, size - 3) : "";
    if (raw) {
        socket->receiveBinary(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    } else {
        const int status = (data[0] & 1) != 0 ? 1 : static_cast<int8_t>(size > 2 ? data[2] : 0);
        socket->receiveBinary(fuzz::replyEnvelope(cmdId, status, rest, asked ? index : 0));
        drainQueue();
        if (connection->getAnsweredCount() != answered || (!asked && status == 1))
            fuzz::noteReached(cmdId);
    }
    for (int i = 0; i < 3; ++i)
        pump(connection);
    connection->reTry(true);
    pump(connection);

    client->releaseListener(&listeners);
    client->releaseSysListener(&listeners);
    fuzz::endInput();
    return 0;
}
