#pragma once
// What the reply targets share: the command ids the client has reply operations for (`HandlerGame::initialize`:
// a new reply operation adds its id here), the one the server sends unasked, and the envelope a reply comes in.

#include <cstddef>
#include <string>

#include "proto/command.interface.pb.h"
#include "src/net/Connection.h"
#include "src/net/HandlerGame.h"

namespace fuzz {

inline const int kKnownCommandIds[] = {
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
inline constexpr size_t kKnownCommandCount = sizeof kKnownCommandIds / sizeof kKnownCommandIds[0];

// A well-formed reply envelope around `body`.
inline std::string replyEnvelope(int cmdId, int status, const std::string& body) {
    protodata::CommandResponse response;
    response.mutable_status()->set_scode(status);
    response.set_cmdid(cmdId);
    response.set_cmdindex(1);
    response.set_tokenstr("");
    response.set_serializedstring(body);
    return response.SerializePartialAsString();
}

} // namespace fuzz
