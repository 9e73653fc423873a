#pragma once
// What the reply targets share: the command ids the client has reply operations for (`HandlerGame::initialize`:
// a new reply operation adds its id here), the ones the server sends unasked, the envelope a reply comes in, and the
// count of reply operations the inputs reached.

#include <cstddef>
#include <cstdio>
#include <cstdlib>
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

// A well-formed reply envelope around `body`, numbered `cmdIndex` (0: a reply that names no request).
inline std::string replyEnvelope(int cmdId, int status, const std::string& body, int cmdIndex = 0) {
    protodata::CommandResponse response;
    response.mutable_status()->set_scode(status);
    response.set_cmdid(cmdId);
    response.set_cmdindex(cmdIndex);
    response.set_tokenstr("");
    response.set_serializedstring(body);
    return response.SerializePartialAsString();
}

// The replies the server sends unasked: no request answers them.
inline bool isUnasked(int cmdId) {
    return cmdId == Connection::kPaymentStateCmdId || cmdId == Connection::kBindAccountCmdId ||
           cmdId == Connection::kUserDataCmdId;
}

// Notes that the reply operation of `cmdId` ran. At exit the process prints how many of the known commands' reply
// operations its inputs reached ("reply operations reached: N of M"), which `scripts/fuzz` shows per target.
inline void noteReached(int cmdId) {
    static bool reached[kKnownCommandCount] = {};
    static const bool printed = [] {
        std::atexit([] {
            size_t count = 0;
            for (bool hit : reached)
                count += hit ? 1 : 0;
            std::fprintf(stderr, "reply operations reached: %zu of %zu\n", count, kKnownCommandCount);
            if (count == kKnownCommandCount)
                return;
            std::fprintf(stderr, "reply operations not reached (command ids):");
            for (size_t i = 0; i < kKnownCommandCount; ++i) {
                if (!reached[i])
                    std::fprintf(stderr, " %d", kKnownCommandIds[i]);
            }
            std::fprintf(stderr, "\n");
        });
        return true;
    }();
    (void)printed;
    for (size_t i = 0; i < kKnownCommandCount; ++i) {
        if (kKnownCommandIds[i] == cmdId)
            reached[i] = true;
    }
}

} // namespace fuzz
