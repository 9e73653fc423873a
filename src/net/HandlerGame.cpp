#include "src/net/HandlerGame.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "engine/fs/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/sched/Scheduler.h"
#include "proto/command.interface.pb.h"
#include "proto/game.pb.h"
#include "src/app/GameManager.h"
#include "src/app/TimeManager.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/net/Connection.h"
#include "src/store/ActivityDB.h"
#include "src/store/FriendDB.h"
#include "src/store/UserDB.h"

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
    registerHandler(static_cast<uint16_t>(kShareCmdId), &HandlerGame::responseShare);
    registerHandler(static_cast<uint16_t>(kDailyActivitiesCmdId), &HandlerGame::responseDailyActivities);
    registerHandler(static_cast<uint16_t>(kJoinActivitiesCmdId), &HandlerGame::responseJoinActivities);
    registerHandler(static_cast<uint16_t>(kFriendListCmdId), &HandlerGame::responseFriendList);
    registerHandler(static_cast<uint16_t>(kAddFriendCmdId), &HandlerGame::responseAddFriend);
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

// --- social and share commands ---

namespace {
// Parses a reply body; false (and one log line) when it does not parse.
bool parseReply(const protodata::CommandResponse& response, google::protobuf::MessageLite& reply, const char* what) {
    if (reply.ParseFromString(response.serializedstring()))
        return true;
    ENGINE_LOGE(kTag, "%s of %zu bytes does not parse; dropped", what, response.serializedstring().size());
    return false;
}
} // namespace

template <class Fn> void HandlerGame::forEachListener(Fn fn) {
    const std::vector<Listener*> snapshot = _listeners;
    for (Listener* listener : snapshot) {
        if (std::find(_listeners.begin(), _listeners.end(), listener) != _listeners.end())
            fn(listener);
    }
}

void HandlerGame::sendRequest(int cmdId, const google::protobuf::MessageLite& body) {
    Connection* connection = Connection::getInstance();
    connection->sendMsg(connection->getCommandRequest(cmdId, body.SerializeAsString()), "");
}

void HandlerGame::requestShare(int shareType) {
    protodata::ShareRequest request;
    request.set_sharetype(shareType);
    sendRequest(kShareCmdId, request);
}

void HandlerGame::requestDailyActivitesDataPro() {
    ENGINE_LOGI(kTag, "request daily activites data pro");
    sendRequest(kDailyActivitiesCmdId, protodata::ActivitiesRequest());
}

void HandlerGame::responseShare(const protodata::CommandResponse& response) {
    protodata::ShareResponse reply;
    if (!parseReply(response, reply, "share reply"))
        return;
    if (reply.has_roledata())
        TimeManager::getInstance()->setCurTime(reply.roledata().time());
    if (reply.has_sharedata())
        UserDB::getInstance()->setshareData(reply.sharedata());
    forEachListener([&reply](Listener* listener) { listener->onShareResp(&reply); });
}

void HandlerGame::responseDailyActivities(const protodata::CommandResponse& response) {
    protodata::ActivitiesResponse reply;
    if (!parseReply(response, reply, "activities reply"))
        return;
    forEachListener([&reply](Listener* listener) { listener->onDailyActivitiesDataPro(&reply); });
}

void HandlerGame::responseJoinActivities(const protodata::CommandResponse& response) {
    protodata::JoinActivitiesResponse reply;
    if (!parseReply(response, reply, "join reply"))
        return;
    ActivityDB::getInstance()->updateActivityData(reply.activitiesdata());
    forEachListener([&reply](Listener* listener) { listener->onJoinActivitiesDataPro(&reply); });
}

void HandlerGame::responseFriendList(const protodata::CommandResponse& response) {
    protodata::FriendListResponse reply;
    if (!parseReply(response, reply, "friend list"))
        return;
    std::vector<const protodata::PlayerDataPro*> npcs;
    std::vector<const protodata::PlayerDataPro*> players;
    for (const protodata::PlayerDataPro& record : reply.friends())
        (record.uid() < FriendDB::kFirstPlayerUid ? npcs : players).push_back(&record);
    FriendDB::getInstance()->setNpcFriendDataProVec(npcs);
    FriendDB::getInstance()->setPlayerFriendDataProVec(players);
    forEachListener([&reply](Listener* listener) { listener->onFriendListResp(&reply); });
}

void HandlerGame::responseAddFriend(const protodata::CommandResponse& response) {
    protodata::AddFriendResponse reply;
    if (!parseReply(response, reply, "add-friend reply"))
        return;
    if (reply.has_friends())
        FriendDB::getInstance()->addFriend(&reply.friends());
    forEachListener([&reply](Listener* listener) { listener->onAddFriendResp(&reply); });
}

// --- offline save file ---

std::string HandlerGame::getSaveFileFullName(int serverId, const std::string& userId) const {
    const std::string path = engine::FileUtils::confinedPath(engine::FileUtils::getInstance()->writablePath(),
                                                             "udata" + std::to_string(serverId) + "_" + userId + ".m");
    if (path.empty())
        ENGINE_LOGW(kTag, "user id of %d bytes leads out of the writable folder; no save file",
                    static_cast<int>(userId.size()));
    return path;
}

void HandlerGame::deleteSaveDataFile() {
    if (!GameManager::getInstance()->getIsLogin())
        return;
    ClientInfoDB* info = ClientInfoDB::getInstance();
    const std::string path = getSaveFileFullName(info->getserverIdBefore(), info->getuId());
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (path.empty() || !files->exists(path))
        return;
    if (files->remove(path))
        ENGINE_LOGI(kTag, "delete userdata success paht=%s", path.c_str());
}
