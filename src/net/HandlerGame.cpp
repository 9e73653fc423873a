#include "src/net/HandlerGame.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "engine/scene/Director.h"
#include "engine/sched/Scheduler.h"
#include "proto/command.interface.pb.h"
#include "src/net/Connection.h"

namespace {
const char* const kTag = "HandlerGame";
const char* const kRetryKey = "loginGWRetry";
constexpr float kFirstBackOff = 1.0f;
constexpr float kMaxBackOff = 8.0f;
HandlerGame* g_live = nullptr;
} // namespace

HandlerGame* HandlerGame::getInstance() {
    return engine::processSingleton<HandlerGame>();
}

HandlerGame* HandlerGame::getExisting() {
    return g_live;
}

HandlerGame::HandlerGame() {
    g_live = this;
    registerHandler(static_cast<uint16_t>(kErrorCmdId), &HandlerGame::responseError);
}

HandlerGame::~HandlerGame() {
    if (g_live == this)
        g_live = nullptr;
    engine::Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
}

void HandlerGame::registerListener(Listener* listener) {
    if (listener && std::find(_listeners.begin(), _listeners.end(), listener) == _listeners.end())
        _listeners.push_back(listener);
}

void HandlerGame::releaseListener(Listener* listener) {
    _listeners.erase(std::remove(_listeners.begin(), _listeners.end(), listener), _listeners.end());
}

void HandlerGame::registerSysListener(SysListener* listener) {
    if (listener && std::find(_sysListeners.begin(), _sysListeners.end(), listener) == _sysListeners.end())
        _sysListeners.push_back(listener);
}

void HandlerGame::releaseSysListener(SysListener* listener) {
    _sysListeners.erase(std::remove(_sysListeners.begin(), _sysListeners.end(), listener), _sysListeners.end());
}

void HandlerGame::requestLoginGW() {
    ++_loginGWRequests;
    _isLoginGW = true;
    ENGINE_LOGI(kTag, "request login gateway, attempt %d", _loginGWRequests);
}

void HandlerGame::setIsLoginGW(bool value) {
    _isLoginGW = value;
    if (!value) {
        _loginGWFailures = 0;
        engine::Director::getInstance()->getScheduler()->unschedule(kRetryKey, this);
    }
}

float HandlerGame::getLoginGWBackOff() const {
    float wait = kFirstBackOff;
    for (int i = 0; i < _loginGWFailures && wait < kMaxBackOff; ++i)
        wait *= 2;
    return wait < kMaxBackOff ? wait : kMaxBackOff;
}

bool HandlerGame::isLoginGWRetryPending() const {
    return engine::Director::getInstance()->getScheduler()->isScheduled(kRetryKey, this);
}

void HandlerGame::retryLoginGW() {
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    if (scheduler->isScheduled(kRetryKey, this))
        return;
    const float wait = getLoginGWBackOff();
    ++_loginGWFailures;
    ENGINE_LOGW(kTag, "gateway login failed (%d in a row), next attempt in %.1f s", _loginGWFailures, wait);
    scheduler->scheduleOnce([this](float) { requestLoginGW(); }, this, wait, false, kRetryKey);
}

void HandlerGame::responseError(const protodata::CommandResponse& response) {
    protodata::ErrorResponse error;
    if (!error.ParsePartialFromString(response.serializedstring())) {
        ENGINE_LOGE(kTag, "error reply of %zu bytes does not parse; dropped", response.serializedstring().size());
        return;
    }
    // A listener may release itself (its scene goes) while the error is handed round.
    const std::vector<SysListener*> snapshot = _sysListeners;
    for (SysListener* listener : snapshot) {
        if (std::find(_sysListeners.begin(), _sysListeners.end(), listener) != _sysListeners.end())
            listener->onErrorResp(&error);
    }
}
