#pragma once
// The command client, as far as the scenes need it today: the error fan-out to the scenes, the gateway-login
// phase and the login-address flag. The reply listeners and the commands themselves come with the network client.
//
//   Listeners   registerListener/releaseListener, registerSysListener/releaseSysListener
//   Errors      every error envelope (command id 10194) goes to each system listener's onErrorResp
//   Gateway     getIsLoginGW, requestLoginGW, retryLoginGW (paced), setisLoginUrl/getisLoginUrl
//   Social      requestShare, requestDailyActivitesDataPro; the share, activity and friend replies
//   Save file   getSaveFileFullName, deleteSaveDataFile (every reply with role data deletes it)
//
// Engine thread only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "src/net/NetHandler.h"

namespace engine {
struct SingletonAccess;
}

namespace protodata {
class ActivitiesResponse;
class AddFriendResponse;
class CommandResponse;
class ErrorResponse;
class FriendListResponse;
class JoinActivitiesResponse;
class ShareResponse;
} // namespace protodata

namespace google::protobuf {
class MessageLite;
}

class HandlerGame : public NetHandler {
public:
    // The reply interface: one operation per reply, each empty by default. The reply lives during the call.
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void onFriendListResp(protodata::FriendListResponse* response) { (void)response; }
        virtual void onAddFriendResp(protodata::AddFriendResponse* response) { (void)response; }
        virtual void onShareResp(protodata::ShareResponse* response) { (void)response; }
        virtual void onDailyActivitiesDataPro(protodata::ActivitiesResponse* response) { (void)response; }
        virtual void onJoinActivitiesDataPro(protodata::JoinActivitiesResponse* response) { (void)response; }
    };
    // The error interface, implemented by the scene base.
    class SysListener {
    public:
        virtual void onErrorResp(protodata::ErrorResponse* error) = 0;

    protected:
        ~SysListener() = default;
    };

    static constexpr int kErrorCmdId = 10194;
    static constexpr int kLoginGWCmdId = 13001;

    // The one command client, made on first use.
    static HandlerGame* getInstance();
    // The command client if it exists, else null (never makes one).
    static HandlerGame* getExisting();
    ~HandlerGame() override;

    // Add unless present / remove. Replies and errors go to a snapshot of the list, skipping entries removed
    // during the fan-out.
    void registerListener(Listener* listener);
    void releaseListener(Listener* listener);
    void registerSysListener(SysListener* listener);
    void releaseSysListener(SysListener* listener);
    size_t getSysListenerCount() const { return _sysListeners.size(); }

    // True from a gateway login request until its reply has been handled. Leaving the phase (the reply
    // was handled) also ends the back-off of failed attempts.
    bool getIsLoginGW() const { return _isLoginGW; }
    void setIsLoginGW(bool value);
    // Sends a new gateway login request and enters the gateway-login phase. Counts the requests made.
    void requestLoginGW();
    int getLoginGWRequestCount() const { return _loginGWRequests; }
    // After a failed gateway login: a new request once the back-off has passed (1 s, doubling up to 8 s
    // over consecutive failures), so a dead gateway is not hammered. Calls while one is pending keep one.
    void retryLoginGW();
    bool isLoginGWRetryPending() const;
    // The wait before the next paced attempt.
    float getLoginGWBackOff() const;
    // The login-address flag; true from construction.
    void setisLoginUrl(bool value) { _isLoginUrl = value; }
    bool getisLoginUrl() const { return _isLoginUrl; }

    // Parses an error envelope and hands it to every system listener.
    void responseError(const protodata::CommandResponse& response);

    // --- social and share commands ---
    static constexpr int kFriendListCmdId = 13006;      // CMD_FRIENDLIST
    static constexpr int kAddFriendCmdId = 13007;       // CMD_ADDFRIEND
    static constexpr int kShareCmdId = 13018;           // CMD_SHARE
    static constexpr int kDailyActivitiesCmdId = 13028; // CMD_DAILYACTIVITIES
    static constexpr int kJoinActivitiesCmdId = 13029;  // CMD_JOINACTIVITIES
    // Share command with the share type (1 friend, 2 moments).
    void requestShare(int shareType);
    // The day's activities (empty request).
    void requestDailyActivitesDataPro();
    // Replies: each parses its body, updates the stores and then tells every listener.
    void responseShare(const protodata::CommandResponse& response);
    void responseDailyActivities(const protodata::CommandResponse& response);
    void responseJoinActivities(const protodata::CommandResponse& response);
    void responseFriendList(const protodata::CommandResponse& response);
    void responseAddFriend(const protodata::CommandResponse& response);

    // --- offline save file ---
    // The writable path + "udata<server id>_<user id>.m"; empty (refused) when the user id would lead out of
    // the writable folder.
    std::string getSaveFileFullName(int serverId, const std::string& userId) const;
    // While logged in, deletes the save file of the current server and account when there is one.
    void deleteSaveDataFile();

private:
    friend struct engine::SingletonAccess;
    HandlerGame();
    void sendRequest(int cmdId, const google::protobuf::MessageLite& body);
    // Calls `fn` on every listener over a snapshot, skipping those released meanwhile.
    template <class Fn> void forEachListener(Fn fn);

    std::vector<Listener*> _listeners;
    std::vector<SysListener*> _sysListeners;
    bool _isLoginGW = false;
    bool _isLoginUrl = true;
    int _loginGWRequests = 0;
    int _loginGWFailures = 0;
};
