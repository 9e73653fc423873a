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
//   Activities  requestDailyActivitesDataPro; the activity and friend replies
//   Profiles    requestFindPlayerInfo, requestPhotoSign, requestChangePhoto, requestChangePlayerInfo,
//               requestUserInfo, requestFashionWeekList, requestFashionWeekVote; their replies go to the
//               listeners only
//   Save file   getSaveFileFullName, saveUserData, loadUserData, deleteSaveDataFile, requestSynTime
//
// Requests: a state-changing request carries the sync block (the player's role from `UserDB` and the pending
// change lists from `LoginDB`), is wrapped in an envelope and queued on the connection with its destination
// (the gateway URL for the gateway commands, the game-server URL for the others; an empty URL keeps the
// current socket). Replies: the connection calls the reply operation of a success reply only; it parses the
// body, writes the stores and then calls every listener in registration order. A reply message lives only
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
    static constexpr int kErrorCmdId = 10194;            // CMD_WEBERROR
    static constexpr int kLoginGWCmdId = 13001;          // CMD_LOGINGW
    static constexpr int kNotifyGWCmdId = 13002;         // CMD_NOTIFYGW
    static constexpr int kLoginClientCmdId = 13003;      // CMD_LOGINCLIENT
    static constexpr int kFriendListCmdId = 13006;       // CMD_FRIENDLIST
    static constexpr int kAddFriendCmdId = 13007;        // CMD_ADDFRIEND
    static constexpr int kDatePersonCmdId = 13014;       // CMD_DATEPERSON
    static constexpr int kCompleteTaskCmdId = 13015;     // CMD_COMPLETETASK
    static constexpr int kLevelUpCmdId = 13016;          // CMD_LEVELUP
    static constexpr int kFirstLoadDataCmdId = 13017;    // CMD_FIRSTLOADDATA
    static constexpr int kShareCmdId = 13018;            // CMD_SHARE
    static constexpr int kChangeSceneCmdId = 13019;      // CMD_CHANGESCENE
    static constexpr int kReceiveRentCmdId = 13020;      // CMD_RECEIVERANT
    static constexpr int kSynTimeCmdId = 13026;          // CMD_SYNTIME
    static constexpr int kDailyActivitiesCmdId = 13028;  // CMD_DAILYACTIVITIES
    static constexpr int kJoinActivitiesCmdId = 13029;   // CMD_JOINACTIVITIES
    static constexpr int kPlayerInfoCmdId = 13032;       // CMD_PLAYERINFO
    static constexpr int kPhotoSignCmdId = 13033;        // CMD_PHOTOSIGN
    static constexpr int kChangePhotoCmdId = 13034;      // CMD_CHANGEPHOTO
    static constexpr int kChangePlayerInfoCmdId = 13035; // CMD_CHANGEPLAYERINFO
    static constexpr int kUserInfoCmdId = 13036;         // CMD_USERINFO
    static constexpr int kFashionWeekListCmdId = 13037;  // CMD_FASHIONWEEKLIST
    static constexpr int kFashionWeekVoteCmdId = 13038;  // CMD_FASHIONWEEKVOTE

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
    // Fills the login cache, the product lists and the player store, keeps "baseData" (written atomically,
    // then "dataVersion" stored) and sets the session token.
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

    // ==== activities and friends ===============================================================================
    // The day's activities (empty request).
    void requestDailyActivitesDataPro();
    void responseDailyActivities(const protodata::CommandResponse& response);
    void responseJoinActivities(const protodata::CommandResponse& response);
    void responseFriendList(const protodata::CommandResponse& response);
    void responseAddFriend(const protodata::CommandResponse& response);

    // ==== player info, photos and fashion week =================================================================
    // No sync block goes up with these and their replies write no store: each reply goes to the listeners as
    // it came (isSuccess, kvalue and the rest are theirs to act on). A body that parses only in part still goes,
    // with the fields read (logged).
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

private:
    friend struct engine::SingletonAccess;
    HandlerGame();
    // Registers the reply operations with the connection, in command-id order of the protocol.
    void initialize();
    // Serializes `body`, wraps it under `cmdId` and queues it for `url`.
    void sendRequest(int cmdId, const google::protobuf::MessageLite& body, const std::string& url);
    // The role of the player and the pending change lists, into a request's sync block.
    static void fillSyncBlock(protodata::SynchronousDataPro* block);
    // Sets the clock from the role (when `setClockFirst`) and writes it into the player store; nothing when the
    // reply carries no role.
    static void applyRole(bool hasRole, const protodata::RoleData& role, bool setClockFirst);
    // Takes the gateway host and port from the gateway address once.
    void readGatewayAddress();
    template <class Fn> void forEachListener(Fn fn) { _listeners.forEach(fn); }
    // Parses a reply only the listeners read and calls `operation` with it on each listener.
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
