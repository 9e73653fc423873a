// Reply frames arriving at the one connection, dispatched to the command client's handler of every
// command id it knows. An input starting with byte 0 is a raw frame; otherwise its second byte picks a
// known command id, its third byte the status (the first byte's low bit asks for status 1), and the rest is
// the body of a well-formed envelope.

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
    void onErrorResp(protodata::ErrorResponse*) override {}
};

void pump(Connection* connection) {
    fuzz::engine().drainQueue();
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

    // A request in flight, so that a reply can answer it.
    connection->sendMsg(connection->getCommandRequest(HandlerGame::kFriendListCmdId, ""), kUrl);
    pump(connection);
    pump(connection);
    engine::FakeWebSocket* socket = engine::FakeWebSocketHub::last();
    fuzz::check(socket != nullptr, "the connection made a socket");

    const std::string rest = size > 3 ? std::string(reinterpret_cast<const char*>(data) + 3, size - 3) : "";
    if (data[0] == 0) {
        socket->receiveBinary(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    } else {
        const int cmdId = fuzz::kKnownCommandIds[(size > 1 ? data[1] : 0) % fuzz::kKnownCommandCount];
        const int status = (data[0] & 1) != 0 ? 1 : static_cast<int8_t>(size > 2 ? data[2] : 0);
        socket->receiveBinary(fuzz::replyEnvelope(cmdId, status, rest));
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
