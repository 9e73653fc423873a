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
#include "proto/command.interface.pb.h"
#include "src/net/HandlerGame.h"
#include "src/store/BaseDB.h"

namespace {

const char* const kUrl = "ws://game.fuzz:9100";

// The command ids the client has reply operations for (`HandlerGame::initialize`: a new reply operation adds
// its id here), and the one the server sends unasked. A raw frame reaches any other id.
const int kKnownIds[] = {
    HandlerGame::kErrorCmdId,           HandlerGame::kLoginGWCmdId,
    HandlerGame::kNotifyGWCmdId,        HandlerGame::kLoginClientCmdId,
    HandlerGame::kFriendListCmdId,      HandlerGame::kAddFriendCmdId,
    HandlerGame::kDatePersonCmdId,      HandlerGame::kCompleteTaskCmdId,
    HandlerGame::kLevelUpCmdId,         HandlerGame::kFirstLoadDataCmdId,
    HandlerGame::kShareCmdId,           HandlerGame::kChangeSceneCmdId,
    HandlerGame::kReceiveRentCmdId,     HandlerGame::kDailyActivitiesCmdId,
    HandlerGame::kJoinActivitiesCmdId,  HandlerGame::kPlayerInfoCmdId,
    HandlerGame::kSynTimeCmdId,         HandlerGame::kPhotoSignCmdId,
    HandlerGame::kChangePhotoCmdId,     HandlerGame::kChangePlayerInfoCmdId,
    HandlerGame::kUserInfoCmdId,        HandlerGame::kFashionWeekListCmdId,
    HandlerGame::kFashionWeekVoteCmdId, Connection::kPaymentStateCmdId,
    HandlerGame::kUserLoginCmdId,       HandlerGame::kUserDataCmdId,
    HandlerGame::kBuyCoinCmdId,         HandlerGame::kBuyStaminaCmdId,
    HandlerGame::kBuyDiamondCmdId,      HandlerGame::kGostUserDataCmdId,
    HandlerGame::kGostUserData2CmdId,   HandlerGame::kReductionGostUserDataCmdId,
    HandlerGame::kDaySignListCmdId,     HandlerGame::kSignRewardCmdId,
    HandlerGame::kServerListCmdId,      HandlerGame::kLoginGatewayCmdId,
    HandlerGame::kBindAccountCmdId,     HandlerGame::kRankCmdId,
    HandlerGame::kReceiveMedalCmdId,    HandlerGame::kEnterHouseCmdId,
    HandlerGame::kCleanGarbageCmdId,    HandlerGame::kGiftStaminaCmdId,
    HandlerGame::kMailsCmdId,           HandlerGame::kMailGiftCmdId,
    HandlerGame::kChangeNameCmdId,      HandlerGame::kLikePersonCmdId,
    HandlerGame::kBuyFurnitureCmdId,    HandlerGame::kReceivePackageCmdId,
    HandlerGame::kBuyClothesCmdId,
};

struct Listeners : HandlerGame::Listener, HandlerGame::SysListener {
    void onErrorResp(protodata::ErrorResponse*) override {}
};

std::string envelope(int cmdId, int status, const std::string& body) {
    protodata::CommandResponse response;
    response.mutable_status()->set_scode(status);
    response.set_cmdid(cmdId);
    response.set_cmdindex(1);
    response.set_tokenstr("");
    response.set_serializedstring(body);
    return response.SerializePartialAsString();
}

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
        const int cmdId = kKnownIds[(size > 1 ? data[1] : 0) % (sizeof kKnownIds / sizeof kKnownIds[0])];
        const int status = (data[0] & 1) != 0 ? 1 : static_cast<int8_t>(size > 2 ? data[2] : 0);
        socket->receiveBinary(envelope(cmdId, status, rest));
    }
    for (int i = 0; i < 3; ++i)
        pump(connection);
    connection->reTry(true);
    pump(connection);

    client->releaseListener(&listeners);
    client->releaseSysListener(&listeners);
    return 0;
}
