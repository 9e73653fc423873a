#pragma once
// The command client, as far as the scenes need it today: the error fan-out to the scenes, the gateway-login
// phase and the login-address flag. The reply listeners and the commands themselves come with the network client.
//
//   Listeners   registerListener/releaseListener, registerSysListener/releaseSysListener
//   Errors      every error envelope (command id 10194) goes to each system listener's onErrorResp
//   Gateway     getIsLoginGW, requestLoginGW, retryLoginGW (paced), setisLoginUrl/getisLoginUrl
//
// Engine thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "src/net/NetHandler.h"

namespace engine {
struct SingletonAccess;
}

namespace protodata {
class CommandResponse;
class ErrorResponse;
} // namespace protodata

class HandlerGame : public NetHandler {
public:
    // The reply interface; its operations come with the commands that answer them.
    class Listener {};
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

private:
    friend struct engine::SingletonAccess;
    HandlerGame();

    std::vector<Listener*> _listeners;
    std::vector<SysListener*> _sysListeners;
    bool _isLoginGW = false;
    bool _isLoginUrl = true;
    int _loginGWRequests = 0;
    int _loginGWFailures = 0;
};
