#pragma once
// The command client: one request and one reply operation per command, the fan-out of replies to the
// `Listener`s and of errors to the `SysListener`s (the scenes), and the gateway and game-server URLs.
//
//   Listeners   registerListener/releaseListener, registerSysListener/releaseSysListener
//   Errors      responseError: every error envelope (command id 10194) to each system listener's onErrorResp
//   URLs        setServerUrl, getServerUrl, setLoginUrl, getGatewayUrl, setisLoginUrl/getisLoginUrl
//   Gateway     getLoginUrl (DNS query), setLoginGWIps, requestLoginGW, retryLoginGW (paced), getIsLoginGW;
//               requestNotifyGW, requestLoginClient and their replies ("baseData", the session token)
//   Progress    requestCompleteTask, requestLevelUp, requestFirstLoadData, requestShare, requestChangeScene,
//               requestReceiveRent, requestDatePerson and their replies
//   Social      requestRank, requestFriendList, requestAddFriend, requestEnterHouse, requestCleanGarbage,
//               requestGiftStamina, requestMails, requestMailGift, requestAddPraise (and the dormant
//               requestReceiveMedal, requestChangeName) and their replies
//   Purchases   requestBuyDiamond (confirmed by the 13025 push), requestBuyCoin, requestBuyStamina,
//               requestBuyFurniture, requestReceivePackage, requestBuyClothes and their replies
//   Daily       requestDaySiginListData, requestSignRewardData, requestDailyActivitesDataPro,
//               requestJoinActivities and their replies
//   Account     requestServerList, requestLoginGateway, requestUserLogin, requestUserData (sends nothing),
//               requestShareData, the guest-data commands, requestBindAccount and their replies (dormant)
//   Profiles    requestFindPlayerInfo, requestPhotoSign, requestChangePhoto, requestChangePlayerInfo,
//               requestUserInfo, requestFashionWeekList, requestFashionWeekVote; their replies go to the
//               listeners only
//   Save file   getSaveFileFullName, saveUserData, loadUserData, deleteSaveDataFile, requestSynTime
//
// Requests: a state-changing request carries the sync block (the player's role from `UserDB` and the pending
// change lists from `LoginDB`, read when the request goes out), is wrapped in an envelope and queued on the connection
// with its destination (the gateway URL for the gateway commands, the game-server URL for the others; an empty URL
// keeps the current socket); the player store's ledger is told of each request queued and of each role read as it goes
// out. Replies: the connection calls the reply operation of a success reply only, with the ledger told which request
// it answers (or that the server sent it unasked) until the operation returns; it parses the body, writes the stores
// (the player's amounts only through `UserDB::applyServerAmounts` and `setRoleData`) and then calls every listener in
// registration order. A reply message lives only
// during its fan-out: what the stores keep of it they copy (the gateway reply behind the server list of
// `ClientInfoDB` is kept here until the next one replaces both). Engine thread only; nothing is locked.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "src/net/NetHandler.h"
#include "src/util/ListenerList.h"

namespace engine {
struct SingletonAccess;
}

namespace protodata {
class ActivitiesResponse;
class AddFriendResponse;
class BindAccountResponse;
class BuyClothesResponse;
class BuyCoinResponse;
class BuyDiamondResponse;
class BuyDiamondStateResponse;
class BuyFurnitureResponse;
class BuyStaminaResponse;
class ChangeNameResponse;
class ChangePhotoResponse;
class ChangePlayerInfoResponse;
class ChangeSceneResponse;
class CleanGarbageResponse;
class ClientInfo;
class CommandResponse;
class CompleteTaskResponse;
class DatePersonResponse;
class DaySignListResponse;
class DaySignRewarResponse;
class EnterHouseResponse;
class ErrorResponse;
class FashionWeekListResponse;
class FashionWeekVoteResponse;
class FirstLoadDataResponse;
class FriendListResponse;
class GiftStaminaResponse;
class GostUserData2Response;
class GostUserDataResponse;
class JoinActivitiesResponse;
class LevelUpResponse;
class LikePersonResponse;
class LoginClientResponse;
class LoginGatewayResponse;
class LoginGWResponse;
class LoginResponse;
class MailGiftResponse;
class MailsResponse;
class NotifyGWResponse;
class PhotoSignResponse;
class PlayerInfoResponse;
class RankResponse;
class ReceiveMedalResponse;
class ReceivePackageResponse;
class ReceiveRantResponse;
class ReductionGostUserDataResponse;
class RoleData;
class ServerListResponse;
class ShareResponse;
class SynchronousDataPro;
class SynTimeRequest;
class SynTimeResponse;
class UerInfoResponse;
class UserDataResponse;
} // namespace protodata

namespace google::protobuf {
class MessageLite;
}

// The kinds of the older user-data request; the operation reads none of them.
enum UserDataRequestType : int {};

class HandlerGame : public NetHandler {
public:
    // ==== listener interfaces ==================================================================================

    // The reply interface: one operation per reply, in slot order, each empty by default. The reply passed
    // lives during the call only; a listener copies what it keeps. Listeners register in their constructor
    // (or onEnter) and release in their destructor (or onExit).
    class Listener {
    public:
        virtual void onBindAccountResp(protodata::BindAccountResponse* response) { (void)response; }
        virtual void onServerListResp(protodata::ServerListResponse* response) { (void)response; }
        virtual void onLoginGatewayResp(protodata::LoginGatewayResponse* response) { (void)response; }
        virtual void onUserLoginResp(protodata::LoginResponse* response) { (void)response; }
        virtual void onUserDataResp(protodata::UserDataResponse* response) { (void)response; }
        virtual void onBuyDiamondResp(protodata::BuyDiamondResponse* response) { (void)response; }
        virtual void onBuyCoinResp(protodata::BuyCoinResponse* response) { (void)response; }
        virtual void onBuyStaminaResp(protodata::BuyStaminaResponse* response) { (void)response; }
        virtual void onGostUserDataResp(protodata::GostUserDataResponse* response) { (void)response; }
        virtual void onGostUserData2Resp(protodata::GostUserData2Response* response) { (void)response; }
        virtual void onReductionGostUserDataResp(protodata::ReductionGostUserDataResponse* response) { (void)response; }
        virtual void onReductionDaySiginListDataResp(protodata::DaySignListResponse* response) { (void)response; }
        virtual void onReductionSignRewardData(protodata::DaySignRewarResponse* response) { (void)response; }
        virtual void onLoginGWResp(protodata::LoginGWResponse* response) { (void)response; }
        virtual void onNotifyGWResp(protodata::NotifyGWResponse* response) { (void)response; }
        virtual void onLoginClientResp(protodata::LoginClientResponse* response) { (void)response; }
        virtual void onRankResp(protodata::RankResponse* response) { (void)response; }
        virtual void onReceiveMedalResp(protodata::ReceiveMedalResponse* response) { (void)response; }
        virtual void onFriendListResp(protodata::FriendListResponse* response) { (void)response; }
        virtual void onAddFriendResp(protodata::AddFriendResponse* response) { (void)response; }
        virtual void onEnterHouseResp(protodata::EnterHouseResponse* response) { (void)response; }
        virtual void onCleanGarbageResp(protodata::CleanGarbageResponse* response) { (void)response; }
        virtual void onGiftStaminaResp(protodata::GiftStaminaResponse* response) { (void)response; }
        virtual void onMailsResp(protodata::MailsResponse* response) { (void)response; }
        virtual void onMailGiftResp(protodata::MailGiftResponse* response) { (void)response; }
        virtual void onChangeNameResp(protodata::ChangeNameResponse* response) { (void)response; }
        virtual void onDatePersonResp(protodata::DatePersonResponse* response) { (void)response; }
        virtual void onCompleteTaskResp(protodata::CompleteTaskResponse* response) { (void)response; }
        virtual void onLevelUpResp(protodata::LevelUpResponse* response) { (void)response; }
        virtual void onFirstLoadDataResp(protodata::FirstLoadDataResponse* response) { (void)response; }
        virtual void onShareResp(protodata::ShareResponse* response) { (void)response; }
        virtual void onChangeSceneResp(protodata::ChangeSceneResponse* response) { (void)response; }
        virtual void onAddPraiseResp(protodata::LikePersonResponse* response) { (void)response; }
        virtual void onReceiveRentResp(protodata::ReceiveRantResponse* response) { (void)response; }
        virtual void onBuyDiamondStateResp(protodata::BuyDiamondStateResponse* response) { (void)response; }
        // Never called: the time-sync reply is not read.
        virtual void onSynTimeResp(protodata::SynTimeResponse* response) { (void)response; }
        virtual void onDailyActivitiesDataPro(protodata::ActivitiesResponse* response) { (void)response; }
        virtual void onJoinActivitiesDataPro(protodata::JoinActivitiesResponse* response) { (void)response; }
        virtual void onPlayerInfo(protodata::PlayerInfoResponse* response) { (void)response; }
        virtual void onBuyFurnitureResp(protodata::BuyFurnitureResponse* response) { (void)response; }
        virtual void onReceivePackageResp(protodata::ReceivePackageResponse* response) { (void)response; }
        virtual void onBuyClothesResp(protodata::BuyClothesResponse* response) { (void)response; }
        virtual void onPhotoSignResp(protodata::PhotoSignResponse* response) { (void)response; }
        virtual void onChangePhotoResp(protodata::ChangePhotoResponse* response) { (void)response; }
        virtual void onChangePlayerInfoResp(protodata::ChangePlayerInfoResponse* response) { (void)response; }
        virtual void onUerInfoResp(protodata::UerInfoResponse* response) { (void)response; }
        virtual void onFashionWeekListResp(protodata::FashionWeekListResponse* response) { (void)response; }
        virtual void onFashionWeekVoteResp(protodata::FashionWeekVoteResponse* response) { (void)response; }

    protected:
        // Not deleted through the interface; virtual so implementers' destructors may say override.
        virtual ~Listener() = default;
    };

    // The error interface, implemented by the scene base.
    class SysListener {
    public:
        virtual void onErrorResp(protodata::ErrorResponse* error) = 0;

    protected:
        ~SysListener() = default;
    };

    // ==== command ids ==========================================================================================
    static constexpr int kUserLoginCmdId = 10000;             // CMD_UERLOGIN
    static constexpr int kUserDataCmdId = 10001;              // CMD_USERDATA
    static constexpr int kBuyCoinCmdId = 10002;               // CMD_BUYCOIN
    static constexpr int kBuyStaminaCmdId = 10003;            // CMD_BUYStamina
    static constexpr int kBuyDiamondCmdId = 10004;            // CMD_BUYDIAMOND
    static constexpr int kGostUserDataCmdId = 10005;          // CMD_GostUserData
    static constexpr int kGostUserData2CmdId = 10006;         // CMD_GostUserData2
    static constexpr int kReductionGostUserDataCmdId = 10007; // CMD_ReductionGostUserData
    static constexpr int kDaySignListCmdId = 10008;           // CMD_DaySignData
    static constexpr int kSignRewardCmdId = 10009;            // CMD_SignRewardData
    static constexpr int kServerListCmdId = 10010;            // CMD_ServerList
    static constexpr int kLoginGatewayCmdId = 10011;          // CMD_LoginGateway
    static constexpr int kBindAccountCmdId = 10012;           // CMD_BindAccount
    static constexpr int kErrorCmdId = 10194;                 // CMD_WEBERROR
    static constexpr int kLoginGWCmdId = 13001;               // CMD_LOGINGW
    static constexpr int kNotifyGWCmdId = 13002;              // CMD_NOTIFYGW
    static constexpr int kLoginClientCmdId = 13003;           // CMD_LOGINCLIENT
    static constexpr int kRankCmdId = 13004;                  // CMD_RANK
    static constexpr int kReceiveMedalCmdId = 13005;          // CMD_RECEIVEMEDAL
    static constexpr int kFriendListCmdId = 13006;            // CMD_FRIENDLIST
    static constexpr int kAddFriendCmdId = 13007;             // CMD_ADDFRIEND
    static constexpr int kEnterHouseCmdId = 13008;            // CMD_ENTERHOUSE
    static constexpr int kCleanGarbageCmdId = 13009;          // CMD_CLEANGARBAGE
    static constexpr int kGiftStaminaCmdId = 13010;           // CMD_GIFTSTAMINA
    static constexpr int kMailsCmdId = 13011;                 // CMD_MAILS
    static constexpr int kMailGiftCmdId = 13012;              // CMD_MAILGIFT
    static constexpr int kChangeNameCmdId = 13013;            // CMD_CHANGENAME
    static constexpr int kDatePersonCmdId = 13014;            // CMD_DATEPERSON
    static constexpr int kCompleteTaskCmdId = 13015;          // CMD_COMPLETETASK
    static constexpr int kLevelUpCmdId = 13016;               // CMD_LEVELUP
    static constexpr int kFirstLoadDataCmdId = 13017;         // CMD_FIRSTLOADDATA
    static constexpr int kShareCmdId = 13018;                 // CMD_SHARE
    static constexpr int kChangeSceneCmdId = 13019;           // CMD_CHANGESCENE
    static constexpr int kReceiveRentCmdId = 13020;           // CMD_RECEIVERANT
    static constexpr int kLikePersonCmdId = 13024;            // CMD_LIKEPERSON
    static constexpr int kBuyDiamondStateCmdId = 13025;       // CMD_BUYDIAMONDSTATE
    static constexpr int kSynTimeCmdId = 13026;               // CMD_SYNTIME
    static constexpr int kBuyFurnitureCmdId = 13027;          // CMD_BUYFURNITURE
    static constexpr int kDailyActivitiesCmdId = 13028;       // CMD_DAILYACTIVITIES
    static constexpr int kJoinActivitiesCmdId = 13029;        // CMD_JOINACTIVITIES
    static constexpr int kReceivePackageCmdId = 13030;        // CMD_RECEIVEPACKAGE
    static constexpr int kBuyClothesCmdId = 13031;            // CMD_BUYCLOTHES
    static constexpr int kPlayerInfoCmdId = 13032;            // CMD_PLAYERINFO
    static constexpr int kPhotoSignCmdId = 13033;             // CMD_PHOTOSIGN
    static constexpr int kChangePhotoCmdId = 13034;           // CMD_CHANGEPHOTO
    static constexpr int kChangePlayerInfoCmdId = 13035;      // CMD_CHANGEPLAYERINFO
    static constexpr int kUserInfoCmdId = 13036;              // CMD_USERINFO
    static constexpr int kFashionWeekListCmdId = 13037;       // CMD_FASHIONWEEKLIST
    static constexpr int kFashionWeekVoteCmdId = 13038;       // CMD_FASHIONWEEKVOTE

    // ==== instance =============================================================================================
    // The one command client, made on first use; it registers its reply operations with the connection.
    static HandlerGame* getInstance();
    // The command client if it exists, else null (never makes one).
    static HandlerGame* getExisting();
    ~HandlerGame() override;

    // ==== listeners ============================================================================================
    // Add unless present / remove when present. A fan-out walks the list by position: a listener added during
    // it is called for the same reply, and one released during it (itself or another) never makes the next
    // one miss the reply.
    void registerListener(Listener* listener) { _listeners.add(listener); }
    void releaseListener(Listener* listener) { _listeners.remove(listener); }
    void registerSysListener(SysListener* listener) { _sysListeners.add(listener); }
    void releaseSysListener(SysListener* listener) { _sysListeners.remove(listener); }
    size_t getListenerCount() const { return _listeners.size(); }
    size_t getSysListenerCount() const { return _sysListeners.size(); }

    // Parses an error envelope and hands it to every system listener.
    void responseError(const protodata::CommandResponse& response);

    // ==== URL state ============================================================================================
    // The game-server URL becomes "ws://" + host + ":" + port.
    void setServerUrl(const std::string& host, int port);
    std::string getServerUrl() const { return _serverUrl; }
    // Sets the gateway URL (nothing in the game calls it).
    void setLoginUrl(const std::string& url) { _loginUrl = url; }
    // The gateway URL of the current gateway attempt.
    std::string getGatewayUrl() const { return _loginUrl; }
    // The flag of the older user-login command; on from construction, set on again at every log-out.
    virtual bool getisLoginUrl() const { return _isLoginUrl; }
    virtual void setisLoginUrl(bool value) { _isLoginUrl = value; }
    // Platform id and client version, read from the client information once, at construction.
    int getPlatId() const { return _platId; }
    int getVersion() const { return _version; }

    // ==== gateway login chain ==================================================================================
    // The HTTP DNS query for the gateway host ("d?dn=<host>&ttl=1" on the DNS base setting), or the empty
    // text without a gateway address. Also takes the gateway host and port from that address.
    std::string getLoginUrl();
    // Builds the gateway URLs once per run: the given addresses, then the gateway host itself, each as
    // "ws://" + address + gateway port. A later call changes nothing.
    void setLoginGWIps(const std::vector<std::string>& addresses);
    const std::vector<std::string>& getLoginGWIps() const { return _gatewayUrls; }
    // Sends the gateway login to the next gateway URL (past the end: the last one again, outside the gateway
    // phase). Nothing is sent without a gateway URL (logged).
    void requestLoginGW();
    // Calls of requestLoginGW (also those that found no address), counted for the scenes and tests.
    int getLoginGWRequestCount() const { return _loginGWRequests; }
    // After a failed gateway login: a new request once the back-off has passed (1 s, doubling up to 8 s
    // over consecutive failures), so a dead gateway is not hammered. Calls while one is pending keep one.
    void retryLoginGW();
    bool isLoginGWRetryPending() const;
    // The wait before the next paced attempt.
    float getLoginGWBackOff() const;
    // True from a gateway login request until its reply has been handled. Leaving the phase (the reply
    // was handled) also ends the back-off of failed attempts.
    bool getIsLoginGW() const { return _isLoginGW; }
    void setIsLoginGW(bool value);
    void responseLoginGW(const protodata::CommandResponse& response);
    // Tells the gateway the chosen server; the reply names the game-server URL and the chat id.
    void requestNotifyGW(int serverId);
    void responseNotifyGW(const protodata::CommandResponse& response);
    // Logs in at the game server with the version of the non-player data in "baseData".
    void requestLoginClient();
    // Fills the login cache, the product lists and the player store, keeps "baseData" (written atomically on a
    // worker, read from memory until it lands, then "dataVersion" stored) and sets the session token.
    void responseLoginClient(const protodata::CommandResponse& response);
    // The file holding the last login-client reply with non-player data.
    static std::string getBaseDataPath();
    static constexpr const char* kDataVersionKey = "dataVersion";

    // ==== progress commands ====================================================================================
    // Each request carries the sync block except FirstLoadData. Each reply sets the clock and applies the
    // role only when it has one (an absent field inside a present role still reads 0).
    void requestCompleteTask(int friendUid, int addGoodOption);
    void responseCompleteTask(const protodata::CommandResponse& response);
    void requestLevelUp();
    void responseLevelUp(const protodata::CommandResponse& response);
    // Marks the game logged in and clears the pending payment before it sends.
    void requestFirstLoadData(const std::string& newName, const std::string& newClothes, int sex);
    void responseFirstLoadData(const protodata::CommandResponse& response);
    // Share command with the share type (1 friend, 2 moments).
    void requestShare(int shareType);
    void responseShare(const protodata::CommandResponse& response);
    void requestChangeScene();
    void responseChangeScene(const protodata::CommandResponse& response);
    void requestReceiveRent();
    void responseReceiveRent(const protodata::CommandResponse& response);
    // Present for the dates; nothing sends it.
    void requestDatePerson(int personId);
    void responseDatePerson(const protodata::CommandResponse& response);

    // ==== social, house and mail commands ======================================================================
    // None of these replies empties the change lists; those with a role apply it only when the reply has one
    // (the clock then comes from it). Player ids go up as 32 bits for AddFriend and GiftStamina, widened with
    // their sign to 64 bits for EnterHouse, CleanGarbage and LikePerson.
    void requestRank(int pageNum, int isArea);
    void responseRank(const protodata::CommandResponse& response);
    // Present, never sent: the reply replaces the player's medal ids with its own.
    void requestReceiveMedal(int medal);
    void responseReceiveMedal(const protodata::CommandResponse& response);
    void requestFriendList();
    // Every entry becomes a temporary person (the first of a uid stays); uids below 1000 go to the NPC friend
    // list, the others to the player friend list, each in reply order.
    void responseFriendList(const protodata::CommandResponse& response);
    void requestAddFriend(int uid, int relationType, int affirmFriend);
    // A new NPC friend (uid below 1000, not listed yet) is added; anything else changes nothing.
    void responseAddFriend(const protodata::CommandResponse& response);
    // With the sync block.
    void requestEnterHouse(int uid, int houseId);
    // The visited apartment, then the role.
    void responseEnterHouse(const protodata::CommandResponse& response);
    // With the sync block.
    void requestCleanGarbage(int uid, int houseId, int garbageId);
    void responseCleanGarbage(const protodata::CommandResponse& response);
    void requestGiftStamina(int uid);
    // The gifts left go to the login cache.
    void responseGiftStamina(const protodata::CommandResponse& response);
    void requestMails();
    void responseMails(const protodata::CommandResponse& response);
    // With the sync block. A negative mail id takes a whole tab: -2 the first, -3 the second, -1 the third.
    void requestMailGift(int mailId, int isAccept);
    // The role, then every furniture id appended to the owned list (duplicates kept).
    void responseMailGift(const protodata::CommandResponse& response);
    // Present, never sent (the rename pop is not opened).
    void requestChangeName(const std::string& newName);
    void responseChangeName(const protodata::CommandResponse& response);
    // Praise (type 1), mock (2) or like a person (0, house 0).
    void requestAddPraise(int uid, int type, int houseId);
    void responseAddPraise(const protodata::CommandResponse& response);

    // ==== purchase commands ====================================================================================
    // The product index is a product's `productIndex`, sent as 64 bits.
    void requestBuyDiamond(int productIndex);
    void responseBuyDiamond(const protodata::CommandResponse& response);
    // The server's payment push: a success (any state but 0) with a role writes it; the pending payment is
    // cleared either way.
    void responseBuyDiamondState(const protodata::CommandResponse& response);
    // Only the premium currency and the coins (or the stamina) of the reply's role are taken, and only when
    // it has one. Premium currency the shop spent before sending stays spent after a refusal.
    void requestBuyCoin(int productIndex);
    void responseBuyCoin(const protodata::CommandResponse& response);
    void requestBuyStamina(int productIndex);
    void responseBuyStamina(const protodata::CommandResponse& response);
    // With the sync block: the furniture bought, then the furniture shown.
    void requestBuyFurniture(const std::vector<int>& furnitureIds, const std::vector<int>& showFurnitureIds);
    void responseBuyFurniture(const protodata::CommandResponse& response);
    // An accepted gift code (`isSuccess` 1) grants its rewards to the player record before the listeners hear
    // it: the amounts as a reward pop grants them, the clothes and furniture into the owned lists. A refused
    // one, or a reply that does not parse whole, grants nothing.
    void requestReceivePackage(const std::string& code);
    void responseReceivePackage(const protodata::CommandResponse& response);
    void requestBuyClothes(const std::vector<int>& clothesIds);
    void responseBuyClothes(const protodata::CommandResponse& response);

    // ==== day sign and daily activities ========================================================================
    void requestDaySiginListData();
    void responseDaySiginListData(const protodata::CommandResponse& response);
    void requestSignRewardData();
    // The role is taken whatever the sign-in state says.
    void responseSignRewardData(const protodata::CommandResponse& response);
    // The day's activities (empty request); the activity store takes the list as a listener.
    void requestDailyActivitesDataPro();
    void responeDailyActivitesDataPro(const protodata::CommandResponse& response);
    // With the sync block; task action 1 joins from the activities pop, 2 hands in an activity's task.
    void requestJoinActivities(int actId, int taskAction);
    // An accepted reply (`isSuccess` not 0) replaces the stored activities of that id and grants its `rewards`
    // (as an accepted gift code does) before the listeners hear it; its role is not taken. A refused reply, or
    // one that does not parse whole, changes nothing. The change lists stay.
    void responseJoinActivities(const protodata::CommandResponse& response);

    // ==== account, guest-data and user-data commands ===========================================================
    // The older account layer: nothing in ordinary play sends these, but their replies are handled.
    // Server list from the gateway; the platform id text is read the way atoi reads it.
    void requestServerList(int osId, const std::string& channelId, const std::string& platId);
    void responseServerList(const protodata::CommandResponse& response);
    // Gateway login with a chosen server: names, passwords and sessions from `info`, the rest from here.
    void requestLoginGateway(const protodata::ClientInfo& info, int serverId);
    // Clears the login-URL flag (whatever `isVerify` says).
    void responseLoginGateway(const protodata::CommandResponse& response);
    // To the gateway while the login-URL flag is on, else to the game server. A client record of the same
    // values, with `umChannelId` as its channel, goes to the login cache.
    void requestUserLogin(const std::string& userName, const std::string& password, const std::string& otherId,
                          const std::string& otherSession, int isGost);
    // The offer window, the login cache, the chat id and the session token (empty when the reply has none).
    void responseUserLogin(const protodata::CommandResponse& response);
    // Sends nothing.
    void requestUserData(bool flag, UserDataRequestType type);
    // The role (and the clock) when present, the change lists emptied, the share data, the task records, the
    // reward shows and the bought-diamond flag.
    void responseUserData(const protodata::CommandResponse& response);
    // The share command in the user-data form: the role field by field, action 5, the pending changes.
    void requestShareData(int shareType);
    void requestGostUserData(const std::string& roleGost);
    void responseGostUserData(const protodata::CommandResponse& response);
    void requestGostUserData2(const std::string& roleGost);
    void responseGostUserData2(const protodata::CommandResponse& response);
    void requestReductionGostUserData();
    void responseReductionGostUserData(const protodata::CommandResponse& response);
    void requestBindAccount(const std::string& otherId, const std::string& newOtherId);
    void responseBindAccount(const protodata::CommandResponse& response);

    // ==== player info, photos and fashion week =================================================================
    // No sync block goes up with these and their replies write no store: each reply goes to the listeners as
    // it came (isSuccess, kvalue and the rest are theirs to act on). A body that does not parse whole reaches none.
    // Looks a player up by id (the chat friend search, a tap on a chat entry).
    void requestFindPlayerInfo(int uid);
    void reponsePlayInfoResponse(const protodata::CommandResponse& response);
    // Credentials for the photo storage (before an upload, after a removal); see PhotoSign::fromReply.
    void requestPhotoSign();
    void reponsePhotoSign(const protodata::CommandResponse& response);
    // One photo entry, name + "$" + public URL; action 1 adds it after its upload, 2 removes it.
    void requestChangePhoto(const std::string& photoUrls, int action);
    void reponseChangePhoto(const protodata::CommandResponse& response);
    // The edited profile card. `kvalue` is the player's premium balance when sending (not the price).
    void requestChangePlayerInfo(const std::string& newName, int year, int horoscope, int country, int province,
                                 int city, const std::string& place, const std::string& sign, int kvalue);
    void reponseChangePlayerInfo(const protodata::CommandResponse& response);
    // The profile details and photos of a player; the id goes up widened with its sign (-1 stays -1).
    void requestUserInfo(int uid);
    void reponseUserInfo(const protodata::CommandResponse& response);
    // A page of the fashion-week contest, from 1.
    void requestFashionWeekList(int page);
    void reponseFashionWeekList(const protodata::CommandResponse& response);
    // Action 1 joins (voted id 0), 2 votes for the player `voteUid` (widened with its sign).
    void requestFashionWeekVote(int action, int voteUid);
    void reponseFashionWeekVote(const protodata::CommandResponse& response);

    // ==== time sync and offline save file ======================================================================
    // One record of kSaveRecordSize bytes: the serialized SynTimeRequest (at most kSaveBlockSize bytes) and
    // its length, the server URL, the user id and the server id (see HandlerGame.cpp for the layout).
    static constexpr int kSaveRecordSize = 580;
    static constexpr int kSaveBlockSize = 500;
    static constexpr int kSaveUrlSize = 50;
    static constexpr int kSaveUidSize = 20;
    // The writable path + "udata<server id>_<user id>.m"; empty (no file, logged) when the user id holds a
    // character outside [A-Za-z0-9_-].
    std::string getSaveFileFullName(int serverId, const std::string& userId) const;
    // While logged in: the current sync block into the save file; false (logged) when it does not fit the
    // record or the file cannot be written.
    bool saveUserData();
    // While logged in: sends the save file's block with SynTime when the record is whole and names the current
    // server URL, user and server; false otherwise (the file stays).
    bool loadUserData();
    // While logged in, deletes the save file of the current server and account when there is one.
    void deleteSaveDataFile();
    // Sends the given message as it is (its sync block was filled when it was saved); null sends nothing.
    void requestSynTime(std::unique_ptr<protodata::SynTimeRequest> request);
    // Deletes the save file, clears the pending payment and asks for the full data again.
    void reponseSynTime(const protodata::CommandResponse& response);

    // Runs a reply operation with the player store's ledger told what the reply answers.
    void dispatchReply(Operation operation, const protodata::CommandResponse& response) override;

private:
    friend struct engine::SingletonAccess;
    HandlerGame();
    // Registers the reply operations with the connection, in command-id order of the protocol.
    void initialize();
    // Serializes `body`, wraps it under `cmdId` and queues it for `url`.
    void sendRequest(int cmdId, const google::protobuf::MessageLite& body, const std::string& url);
    // Queues `request` with its sync block (`sdata`) filled, when it goes out, from the player's role and the
    // pending change lists.
    template <class Request> void sendSyncedRequest(int cmdId, Request request, const std::string& url);
    // Sets the clock from the role (when `setClockFirst`) and writes it into the player store; nothing when the
    // reply carries no role.
    static void applyRole(bool hasRole, const protodata::RoleData& role, bool setClockFirst);
    // Takes the gateway host and port from the gateway address once.
    void readGatewayAddress();
    template <class Fn> void forEachListener(Fn fn) { _listeners.forEach(fn); }
    // The common reply steps: parses the body (a body that does not parse is dropped, logged as `what`), runs
    // `effects` on the stores, then calls `operation` on every listener.
    template <class Reply, class Effects>
    void handleReply(const protodata::CommandResponse& response, const char* what, void (Listener::*operation)(Reply*),
                     Effects effects);
    // Parses a reply only the listeners read and calls `operation` with it on each listener; one that does not
    // parse whole reaches none.
    template <class Reply>
    void passToListeners(const protodata::CommandResponse& response, void (Listener::*operation)(Reply*),
                         const char* what);

    ListenerList<Listener> _listeners;
    ListenerList<SysListener> _sysListeners;
    bool _isLoginUrl = true;
    int _platId = 0;
    int _version = 0;
    std::string _loginUrl;
    std::string _serverUrl;
    bool _isLoginGW = false;
    std::vector<std::string> _gatewayUrls;
    size_t _gatewayIndex = 0;
    std::string _gatewayHost;
    std::string _gatewayPort;
    int _loginGWRequests = 0;
    int _loginGWFailures = 0;
    // The last gateway reply: `ClientInfoDB`'s server list points into it.
    std::unique_ptr<protodata::LoginGWResponse> _loginGWReply;
};
