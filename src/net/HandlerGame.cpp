#include "src/net/HandlerGame.h"

#include <cstring>
#include <utility>

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "engine/fs/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/sched/Scheduler.h"
#include "engine/store/KeyValueStore.h"
#include "proto/base.data.pb.h"
#include "proto/command.interface.pb.h"
#include "proto/game.pb.h"
#include "src/app/GameManager.h"
#include "src/app/TimeManager.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/net/Connection.h"
#include "src/scenery/RewardShellManager.h"
#include "src/store/ActivityDB.h"
#include "src/store/FriendDB.h"
#include "src/store/LoginDB.h"
#include "src/store/MainTaskDB.h"
#include "src/store/PriceData.h"
#include "src/store/UserDB.h"
#include "src/task/TemporaryTaskManager.h"
#include "src/ui/GameScene.h"
#include "src/util/Tools.h"

namespace {
const char* const kTag = "HandlerGame";
const char* const kRetryKey = "loginGWRetry";
constexpr float kFirstBackOff = 1.0f;
constexpr float kMaxBackOff = 8.0f;
HandlerGame* g_live = nullptr;

// Parses a reply body; false (and one log line) when it does not parse: a reply that is no message of its
// command is dropped rather than written into the stores.
bool parseReply(const protodata::CommandResponse& response, google::protobuf::MessageLite& reply, const char* what) {
    if (reply.ParseFromString(response.serializedstring()))
        return true;
    ENGINE_LOGE(kTag, "%s of %zu bytes does not parse; dropped", what, response.serializedstring().size());
    return false;
}

// A reply message of a command, parsed into a new object.
template <class T> std::unique_ptr<T> parseNew(const protodata::CommandResponse& response, const char* what) {
    auto reply = std::make_unique<T>();
    if (!parseReply(response, *reply, what))
        return nullptr;
    return reply;
}

// The main and trigger task records of a reply into the task store, in reply order.
template <class Reply> void addTaskRecords(const Reply& reply) {
    MainTaskDB* tasks = MainTaskDB::getInstance();
    for (const protodata::TaskDataPro& task : reply.maintaskdata())
        tasks->addMainTaskData(task);
    for (const protodata::TaskDataPro& task : reply.triggertaskdata())
        tasks->addTriggerTaskData(task);
}

// The ids of a repeated field, in order.
template <class Ids> std::vector<int> idList(const Ids& ids) {
    return std::vector<int>(ids.begin(), ids.end());
}
} // namespace

HandlerGame* HandlerGame::getInstance() {
    return engine::processSingleton<HandlerGame>();
}

HandlerGame* HandlerGame::getExisting() {
    return g_live;
}

HandlerGame::HandlerGame() {
    g_live = this;
    initialize();
    _isLoginUrl = true;
    ClientInfoDB* info = ClientInfoDB::getInstance();
    _platId = info->getPlatId();
    _version = info->getVersion();
}

HandlerGame::~HandlerGame() {
    if (g_live == this)
        g_live = nullptr;
    engine::Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
}

void HandlerGame::initialize() {
    // In the protocol's order of ids; the commands not listed come with their own features.
    registerHandler(static_cast<uint16_t>(kErrorCmdId), &HandlerGame::responseError);
    registerHandler(static_cast<uint16_t>(kLoginGWCmdId), &HandlerGame::responseLoginGW);
    registerHandler(static_cast<uint16_t>(kNotifyGWCmdId), &HandlerGame::responseNotifyGW);
    registerHandler(static_cast<uint16_t>(kLoginClientCmdId), &HandlerGame::responseLoginClient);
    registerHandler(static_cast<uint16_t>(kFriendListCmdId), &HandlerGame::responseFriendList);
    registerHandler(static_cast<uint16_t>(kAddFriendCmdId), &HandlerGame::responseAddFriend);
    registerHandler(static_cast<uint16_t>(kDatePersonCmdId), &HandlerGame::responseDatePerson);
    registerHandler(static_cast<uint16_t>(kCompleteTaskCmdId), &HandlerGame::responseCompleteTask);
    registerHandler(static_cast<uint16_t>(kLevelUpCmdId), &HandlerGame::responseLevelUp);
    registerHandler(static_cast<uint16_t>(kFirstLoadDataCmdId), &HandlerGame::responseFirstLoadData);
    registerHandler(static_cast<uint16_t>(kShareCmdId), &HandlerGame::responseShare);
    registerHandler(static_cast<uint16_t>(kChangeSceneCmdId), &HandlerGame::responseChangeScene);
    registerHandler(static_cast<uint16_t>(kReceiveRentCmdId), &HandlerGame::responseReceiveRent);
    registerHandler(static_cast<uint16_t>(kDailyActivitiesCmdId), &HandlerGame::responseDailyActivities);
    registerHandler(static_cast<uint16_t>(kJoinActivitiesCmdId), &HandlerGame::responseJoinActivities);
    registerHandler(static_cast<uint16_t>(kPlayerInfoCmdId), &HandlerGame::reponsePlayInfoResponse);
    registerHandler(static_cast<uint16_t>(kSynTimeCmdId), &HandlerGame::reponseSynTime);
    registerHandler(static_cast<uint16_t>(kPhotoSignCmdId), &HandlerGame::reponsePhotoSign);
    registerHandler(static_cast<uint16_t>(kChangePhotoCmdId), &HandlerGame::reponseChangePhoto);
    registerHandler(static_cast<uint16_t>(kChangePlayerInfoCmdId), &HandlerGame::reponseChangePlayerInfo);
    registerHandler(static_cast<uint16_t>(kUserInfoCmdId), &HandlerGame::reponseUserInfo);
    registerHandler(static_cast<uint16_t>(kFashionWeekListCmdId), &HandlerGame::reponseFashionWeekList);
    registerHandler(static_cast<uint16_t>(kFashionWeekVoteCmdId), &HandlerGame::reponseFashionWeekVote);
}

// --- common steps ---

void HandlerGame::sendRequest(int cmdId, const google::protobuf::MessageLite& body, const std::string& url) {
    Connection* connection = Connection::getInstance();
    connection->sendMsg(connection->getCommandRequest(cmdId, body.SerializePartialAsString()), url);
}

void HandlerGame::fillSyncBlock(protodata::SynchronousDataPro* block) {
    UserDB::getInstance()->upLoadRoleData(block->mutable_roledata());
    LoginDB::getInstance()->upLoadData(block);
}

void HandlerGame::applyRole(bool hasRole, const protodata::RoleData& role, bool setClockFirst) {
    // A reply without a role leaves the record as it is: zeros would go up with the next request.
    if (!hasRole)
        return;
    if (setClockFirst)
        TimeManager::getInstance()->setCurTime(role.time());
    UserDB::getInstance()->setRoleData(&role);
}

void HandlerGame::responseError(const protodata::CommandResponse& response) {
    protodata::ErrorResponse error;
    if (!error.ParsePartialFromString(response.serializedstring())) {
        ENGINE_LOGE(kTag, "error reply of %zu bytes does not parse; dropped", response.serializedstring().size());
        return;
    }
    _sysListeners.forEach([&error](SysListener* listener) { listener->onErrorResp(&error); });
}

// --- URL state ---

void HandlerGame::setServerUrl(const std::string& host, int port) {
    _serverUrl = "ws://" + host + ":" + std::to_string(port);
}

// --- gateway login chain ---

void HandlerGame::readGatewayAddress() {
    const std::string address = ClientInfoDB::getInstance()->getgwurl();
    if (address.empty())
        return;
    ENGINE_LOGI(kTag, "handler game get gw url=========%s", address.c_str());
    const std::vector<std::string> pieces = Tools::getDelimitedVec(address, ":");
    _gatewayHost = pieces.empty() ? std::string() : pieces[0];
    if (pieces.size() >= 2) {
        _gatewayPort = ":" + pieces[1];
    } else {
        _gatewayPort.clear();
        ENGINE_LOGW(kTag, "gateway address %s has no port; its URLs name none", address.c_str());
    }
}

std::string HandlerGame::getLoginUrl() {
    if (ClientInfoDB::getInstance()->getgwurl().empty())
        return std::string();
    readGatewayAddress();
    return ClientInfoDB::getDnsQueryBase() + "d?dn=" + _gatewayHost + "&ttl=1";
}

void HandlerGame::setLoginGWIps(const std::vector<std::string>& addresses) {
    if (!_gatewayUrls.empty())
        return;
    readGatewayAddress();
    std::vector<std::string> entries;
    for (const std::string& address : addresses) {
        if (!address.empty())
            entries.push_back(address);
    }
    if (!_gatewayHost.empty())
        entries.push_back(_gatewayHost);
    ENGINE_LOGI(kTag, "set url ips gwurl===%s", _gatewayHost.c_str());
    ENGINE_LOGI(kTag, "set url ips gwport===%s", _gatewayPort.c_str());
    for (size_t i = 0; i < entries.size(); ++i) {
        _gatewayUrls.push_back("ws://" + entries[i] + _gatewayPort);
        ENGINE_LOGI(kTag, "url ips ====%d ====%s", static_cast<int>(i), _gatewayUrls.back().c_str());
    }
}

void HandlerGame::requestLoginGW() {
    ++_loginGWRequests;
    if (_gatewayUrls.empty()) {
        ENGINE_LOGE(kTag, "request login gw without a gateway address; nothing sent");
        return;
    }
    _isLoginGW = true;
    if (_gatewayIndex >= _gatewayUrls.size()) {
        // Every address was tried: the last one again, with the failures left to the scenes' usual handling.
        _gatewayIndex = _gatewayUrls.size() - 1;
        _isLoginGW = false;
        ENGINE_LOGW(kTag, "request login gw cannt connection");
    }
    ENGINE_LOGI(kTag, "-------requestLoginGW--%d-%d", static_cast<int>(_gatewayUrls.size()),
                static_cast<int>(_gatewayIndex));
    _loginUrl = _gatewayUrls[_gatewayIndex++];
    ENGINE_LOGI(kTag, "request login gw url==============%s", _loginUrl.c_str());

    ClientInfoDB* info = ClientInfoDB::getInstance();
    protodata::LoginGWRequest request;
    *request.mutable_clientinfo() = *info->getClientInfo();
    ENGINE_LOGI(kTag, "channel id:%s    res version=========%d", request.clientinfo().channelid().c_str(),
                info->getresVersion());
    if (info->getswitchUrl() == 1)
        _loginUrl = ClientInfoDB::getTestGatewayUrl();
    ENGINE_LOGI(kTag, "request gw url========%s", _loginUrl.c_str());
    sendRequest(kLoginGWCmdId, request, _loginUrl);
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

void HandlerGame::responseLoginGW(const protodata::CommandResponse& response) {
    setIsLoginGW(false);
    ENGINE_LOGI(kTag, "respone login gw");
    std::unique_ptr<protodata::LoginGWResponse> reply = parseNew<protodata::LoginGWResponse>(response, "gateway reply");
    if (!reply)
        return;
    ENGINE_LOGI(kTag, "respone login gw===uid=%s======res version===%d", reply->uid().c_str(), reply->resversion());

    ClientInfoDB* info = ClientInfoDB::getInstance();
    info->setFromServer("0", reply->uid(), reply->neterr(), reply->version(), reply->clientdownloadurl(),
                        reply->resdownloadurl(), reply->resversion(), reply->dbversion());
    info->setNextFirstResVersion(reply->newfirversion());
    info->setNextSecResVersion(reply->newsecversion());
    info->setresStr(Tools::getDelimitedVec(reply->resstr(), ","));
    ENGINE_LOGD(kTag, "second resource packages %s", reply->secresstr().c_str());
    info->setsecresStr(Tools::getDelimitedVec(reply->secresstr(), ","));
    info->setreveiwing(std::to_string(reply->reviewing()));
    std::vector<protodata::ServerInfo*> servers;
    for (protodata::ServerInfo& server : *reply->mutable_servers())
        servers.push_back(&server);
    // The new list replaces the old one before the reply it pointed into goes.
    info->setservers(servers);
    _loginGWReply = std::move(reply);
    info->setserverIdBefore(_loginGWReply->serveridbefore());
    info->setclothesStr(_loginGWReply->clothesstr());
    protodata::LoginGWResponse* kept = _loginGWReply.get();
    forEachListener([kept](Listener* listener) { listener->onLoginGWResp(kept); });
}

void HandlerGame::requestNotifyGW(int serverId) {
    ENGINE_LOGI(kTag, "request notify gw");
    Tools::startTime();
    protodata::NotifyGWRequest request;
    *request.mutable_clientinfo() = *ClientInfoDB::getInstance()->getClientInfo();
    request.set_serverid(serverId);
    sendRequest(kNotifyGWCmdId, request, _loginUrl);
}

void HandlerGame::responseNotifyGW(const protodata::CommandResponse& response) {
    ENGINE_LOGI(kTag, "response notify gw");
    Tools::endTime("");
    protodata::NotifyGWResponse reply;
    if (!parseReply(response, reply, "notify reply"))
        return;
    ClientInfoDB* info = ClientInfoDB::getInstance();
    info->setchatId(reply.chatid());
    // Every match applies, so the last record of that id wins.
    for (const protodata::ServerInfo* server : info->getservers()) {
        if (server && server->serverid() == reply.serverid())
            setServerUrl(server->serverip(), server->serverport());
    }
    forEachListener([&reply](Listener* listener) { listener->onNotifyGWResp(&reply); });
}

void HandlerGame::requestLoginClient() {
    ENGINE_LOGI(kTag, "request login client success");
    Tools::startTime();
    protodata::LoginClientRequest request;
    *request.mutable_clientinfo() = *ClientInfoDB::getInstance()->getClientInfo();
    request.set_dataversion(engine::KeyValueStore::getInstance()->getInt(kDataVersionKey, 0));
    ENGINE_LOGI(kTag, "request login client =================%s", _serverUrl.c_str());
    sendRequest(kLoginClientCmdId, request, _serverUrl);
}

std::string HandlerGame::getBaseDataPath() {
    return engine::FileUtils::getInstance()->writablePath() + "baseData";
}

void HandlerGame::responseLoginClient(const protodata::CommandResponse& response) {
    ENGINE_LOGI(kTag, "respon login client success");
    Tools::endTime("");
    const std::string& body = response.serializedstring();
    ENGINE_LOGI(kTag, "login client msg size =====%d", static_cast<int>(body.size()));
    protodata::LoginClientResponse reply;
    if (!parseReply(response, reply, "login-client reply"))
        return;

    LoginDB* cache = LoginDB::getInstance();
    cache->initData(&reply);
    UserDB* user = UserDB::getInstance();
    user->setpromotionsData(reply.promotionsdata());
    user->setpromotionsEndTime(reply.promotionsendtime());
    user->setpromotionsStartTime(reply.promotionsstarttime());
    user->setFurnitureHave(idList(reply.ownerfurnitureids()));
    user->setFurnitureShow(idList(reply.showfurnitureids()));
    PriceData::getInstance()->setPriceData(&reply);

    const std::string path = getBaseDataPath();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    engine::KeyValueStore* settings = engine::KeyValueStore::getInstance();
    if (reply.isupdatedata() != 1) {
        // The server's non-player data are those of the file.
        ENGINE_LOGI(kTag, "path = %s", path.c_str());
        const std::vector<uint8_t> bytes = files->exists(path) ? files->readBytes(path) : std::vector<uint8_t>();
        ENGINE_LOGI(kTag, "count the file content len = %d", static_cast<int>(bytes.size()));
        protodata::LoginClientResponse stored;
        if (!bytes.empty() && stored.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
            cache->setNpcData(&stored);
        } else {
            ENGINE_LOGW(kTag, "npc_data is null");
            // No version may name data the file does not hold: the next login asks for them again.
            if (settings->getInt(kDataVersionKey, 0) != 0)
                settings->setInt(kDataVersionKey, 0);
        }
    } else if (reply.npcdata_size() == 0) {
        ENGINE_LOGW(kTag, "npc_data is null");
    } else {
        // The file first (atomically), then the version that names it.
        ENGINE_LOGI(kTag, "save file path = %s", path.c_str());
        if (files->writeBytes(path, body.data(), body.size()))
            settings->setInt(kDataVersionKey, reply.dataversion());
        else
            ENGINE_LOGE(kTag, "save file error.");
        cache->setNpcData(&reply);
    }

    ENGINE_LOGI(kTag, "login client token of %zu bytes", reply.tokenstr().size());
    Connection::getInstance()->setTokenStr(reply.tokenstr());
    forEachListener([&reply](Listener* listener) { listener->onLoginClientResp(&reply); });
}

// --- progress commands ---

void HandlerGame::requestCompleteTask(int friendUid, int addGoodOption) {
    ENGINE_LOGI(kTag, "request complete task===============");
    protodata::CompleteTaskRequest request;
    fillSyncBlock(request.mutable_sdata());
    request.set_frienduid(friendUid);
    request.set_addgoodoption(addGoodOption);
    sendRequest(kCompleteTaskCmdId, request, _serverUrl);
}

void HandlerGame::responseCompleteTask(const protodata::CommandResponse& response) {
    protodata::CompleteTaskResponse reply;
    if (!parseReply(response, reply, "complete-task reply"))
        return;
    applyRole(reply.has_roledata(), reply.roledata(), true);
    LoginDB::getInstance()->clearUpdateData();
    addTaskRecords(reply);
    forEachListener([&reply](Listener* listener) { listener->onCompleteTaskResp(&reply); });
}

void HandlerGame::requestLevelUp() {
    protodata::LevelUpRequest request;
    fillSyncBlock(request.mutable_sdata());
    sendRequest(kLevelUpCmdId, request, _serverUrl);
}

void HandlerGame::responseLevelUp(const protodata::CommandResponse& response) {
    protodata::LevelUpResponse reply;
    if (!parseReply(response, reply, "level-up reply"))
        return;
    applyRole(reply.has_roledata(), reply.roledata(), true);
    LoginDB::getInstance()->clearUpdateData();
    forEachListener([&reply](Listener* listener) { listener->onLevelUpResp(&reply); });
}

void HandlerGame::requestFirstLoadData(const std::string& newName, const std::string& newClothes, int sex) {
    GameManager* manager = GameManager::getInstance();
    manager->setIsLogin(true);
    Tools::startTime();
    manager->setPayKey(false);
    ENGINE_LOGI(kTag, "set pay key false");
    protodata::FirstLoadDataRequest request;
    request.set_newname(newName);
    request.set_newclothes(newClothes);
    request.set_sex(std::to_string(sex));
    sendRequest(kFirstLoadDataCmdId, request, _serverUrl);
}

void HandlerGame::responseFirstLoadData(const protodata::CommandResponse& response) {
    ENGINE_LOGI(kTag, "response first load data");
    Tools::endTime("");
    ENGINE_LOGI(kTag, "first load data size==========%d", static_cast<int>(response.serializedstring().size()));
    protodata::FirstLoadDataResponse reply;
    if (!parseReply(response, reply, "first-load reply"))
        return;
    applyRole(reply.has_roledata(), reply.roledata(), true);
    UserDB::getInstance()->setshareData(reply.sharedata());
    LoginDB::getInstance()->clearUpdateData();
    addTaskRecords(reply);
    ClientInfoDB* info = ClientInfoDB::getInstance();
    info->sethaveSign(reply.daysignrewardstate());
    info->setCreateRoleToServer();
    GameManager::getInstance()->setIsLogin(true);
    forEachListener([&reply](Listener* listener) { listener->onFirstLoadDataResp(&reply); });
}

void HandlerGame::requestShare(int shareType) {
    protodata::ShareRequest request;
    request.set_sharetype(shareType);
    fillSyncBlock(request.mutable_sdata());
    sendRequest(kShareCmdId, request, _serverUrl);
}

void HandlerGame::responseShare(const protodata::CommandResponse& response) {
    protodata::ShareResponse reply;
    if (!parseReply(response, reply, "share reply"))
        return;
    applyRole(reply.has_roledata(), reply.roledata(), true);
    LoginDB::getInstance()->clearUpdateData();
    UserDB::getInstance()->setshareData(reply.sharedata());
    forEachListener([&reply](Listener* listener) { listener->onShareResp(&reply); });
}

void HandlerGame::requestChangeScene() {
    ENGINE_LOGI(kTag, "request change scene");
    protodata::ChangeSceneRequest request;
    Tools::startTime();
    fillSyncBlock(request.mutable_sdata());
    sendRequest(kChangeSceneCmdId, request, _serverUrl);
}

void HandlerGame::responseChangeScene(const protodata::CommandResponse& response) {
    ENGINE_LOGI(kTag, "respone change scene========");
    Tools::endTime("");
    ENGINE_LOGI(kTag, "change scene data size==========%d", static_cast<int>(response.serializedstring().size()));
    protodata::ChangeSceneResponse reply;
    if (!parseReply(response, reply, "change-scene reply"))
        return;
    applyRole(reply.has_roledata(), reply.roledata(), true);
    LoginDB::getInstance()->clearUpdateData();
    // The temporary people are kept as copies (the first record of a uid stays).
    TemporaryTaskManager* temporary = TemporaryTaskManager::getInstance();
    if (reply.has_visitorpeople() && reply.visitorpeople().has_player())
        temporary->setTemporaryPeople(&reply.visitorpeople().player());
    UserDB* user = UserDB::getInstance();
    // Without a visitor the store gets an empty record (no player, type 0).
    user->setvisitorPeople(&reply.visitorpeople());
    user->setgarbageIds(idList(reply.garbageids()));
    user->sethaveUnreadMail(reply.haveunreadmail());
    GameManager* manager = GameManager::getInstance();
    for (const protodata::ShowRoomDataPro& show : reply.showroomdata()) {
        manager->pushShowRoomData(show.title(), show.content(), show.rewardstr());
        RewardShellManager::getInstance()->addReward(show.rewardstr());
    }
    for (const protodata::PlayerDataPro& person : reply.temporarytaskplayer())
        temporary->setTemporaryPeople(&person);
    user->setRentValue(reply.rentmoney());
    user->setRentTime(reply.renttime());
    user->setIsRent(reply.isrent());
    manager->setbuyDiamondSuccess(reply.buydiamondsuccess());
    forEachListener([&reply](Listener* listener) { listener->onChangeSceneResp(&reply); });
}

void HandlerGame::requestReceiveRent() {
    protodata::ReceiveRantRequest request;
    fillSyncBlock(request.mutable_sdata());
    sendRequest(kReceiveRentCmdId, request, _serverUrl);
}

void HandlerGame::responseReceiveRent(const protodata::CommandResponse& response) {
    protodata::ReceiveRantResponse reply;
    if (!parseReply(response, reply, "receive-rent reply"))
        return;
    // The clock only through the role; the change lists stay for the next request.
    applyRole(reply.has_roledata(), reply.roledata(), false);
    forEachListener([&reply](Listener* listener) { listener->onReceiveRentResp(&reply); });
}

void HandlerGame::requestDatePerson(int personId) {
    protodata::DatePersonRequest request;
    fillSyncBlock(request.mutable_sdata());
    request.set_personid(personId);
    sendRequest(kDatePersonCmdId, request, _serverUrl);
}

void HandlerGame::responseDatePerson(const protodata::CommandResponse& response) {
    protodata::DatePersonResponse reply;
    if (!parseReply(response, reply, "date reply"))
        return;
    applyRole(reply.has_roledata(), reply.roledata(), false);
    forEachListener([&reply](Listener* listener) { listener->onDatePersonResp(&reply); });
}

// --- activities and friends ---

void HandlerGame::requestDailyActivitesDataPro() {
    ENGINE_LOGI(kTag, "request daily activites data pro");
    sendRequest(kDailyActivitiesCmdId, protodata::ActivitiesRequest(), _serverUrl);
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

// --- player info, photos and fashion week ---

template <class Reply>
void HandlerGame::passToListeners(const protodata::CommandResponse& response, void (Listener::*operation)(Reply*),
                                  const char* what) {
    Reply reply;
    // Nothing is stored from these replies, so one that breaks off still reaches the screens with what it held.
    if (!reply.ParseFromString(response.serializedstring()))
        ENGINE_LOGW(kTag, "%s of %zu bytes parses only in part; passed on with the fields read", what,
                    response.serializedstring().size());
    forEachListener([&reply, operation](Listener* listener) { (listener->*operation)(&reply); });
}

void HandlerGame::requestFindPlayerInfo(int uid) {
    protodata::PlayerInfoRequest request;
    request.set_uid(uid);
    sendRequest(kPlayerInfoCmdId, request, _serverUrl);
}

void HandlerGame::reponsePlayInfoResponse(const protodata::CommandResponse& response) {
    passToListeners(response, &Listener::onPlayerInfo, "player-info reply");
}

void HandlerGame::requestPhotoSign() {
    sendRequest(kPhotoSignCmdId, protodata::PhotoSignRequest(), _serverUrl);
}

void HandlerGame::reponsePhotoSign(const protodata::CommandResponse& response) {
    passToListeners(response, &Listener::onPhotoSignResp, "photo-sign reply");
}

void HandlerGame::requestChangePhoto(const std::string& photoUrls, int action) {
    protodata::ChangePhotoRequest request;
    request.set_photourls(photoUrls);
    request.set_photoaction(action);
    sendRequest(kChangePhotoCmdId, request, _serverUrl);
}

void HandlerGame::reponseChangePhoto(const protodata::CommandResponse& response) {
    passToListeners(response, &Listener::onChangePhotoResp, "change-photo reply");
}

void HandlerGame::requestChangePlayerInfo(const std::string& newName, int year, int horoscope, int country,
                                          int province, int city, const std::string& place, const std::string& sign,
                                          int kvalue) {
    protodata::ChangePlayerInfoRequest request;
    request.set_newname(newName);
    request.set_year(year);
    request.set_horoscope(horoscope);
    request.set_country(country);
    request.set_province(province);
    request.set_city(city);
    request.set_place(place);
    request.set_sign(sign);
    request.set_kvalue(kvalue);
    sendRequest(kChangePlayerInfoCmdId, request, _serverUrl);
}

void HandlerGame::reponseChangePlayerInfo(const protodata::CommandResponse& response) {
    // The name and the balance of the reply are the profile card's to apply.
    passToListeners(response, &Listener::onChangePlayerInfoResp, "change-player-info reply");
}

void HandlerGame::requestUserInfo(int uid) {
    protodata::UserInfoRequest request;
    request.set_uid(static_cast<int64_t>(uid));
    sendRequest(kUserInfoCmdId, request, _serverUrl);
}

void HandlerGame::reponseUserInfo(const protodata::CommandResponse& response) {
    passToListeners(response, &Listener::onUerInfoResp, "user-info reply");
}

void HandlerGame::requestFashionWeekList(int page) {
    protodata::FashionWeekListRequest request;
    request.set_pagenum(page);
    sendRequest(kFashionWeekListCmdId, request, _serverUrl);
}

void HandlerGame::reponseFashionWeekList(const protodata::CommandResponse& response) {
    passToListeners(response, &Listener::onFashionWeekListResp, "fashion-week list");
}

void HandlerGame::requestFashionWeekVote(int action, int voteUid) {
    protodata::FashionWeekVoteRequest request;
    request.set_actiontype(action);
    request.set_voteuid(static_cast<int64_t>(voteUid));
    sendRequest(kFashionWeekVoteCmdId, request, _serverUrl);
}

void HandlerGame::reponseFashionWeekVote(const protodata::CommandResponse& response) {
    passToListeners(response, &Listener::onFashionWeekVoteResp, "fashion-week vote reply");
}

// --- time sync and offline save file ---
//
// The record, little-endian:
//   0    500  the serialized SynTimeRequest, zero bytes after it
//   500  4    int32: its length
//   504  50   the server URL, zero bytes after it
//   554  20   the user id, zero bytes after it
//   574  2    reserved, zero
//   576  4    int32: the server id

namespace {
constexpr size_t kLengthAt = 500;
constexpr size_t kUrlAt = 504;
constexpr size_t kUidAt = 554;
constexpr size_t kServerIdAt = 576;

void putInt32(std::vector<uint8_t>& record, size_t at, int32_t value) {
    const uint32_t bits = static_cast<uint32_t>(value);
    for (size_t i = 0; i < 4; ++i)
        record[at + i] = static_cast<uint8_t>(bits >> (8 * i));
}

int32_t getInt32(const std::vector<uint8_t>& record, size_t at) {
    uint32_t bits = 0;
    for (size_t i = 0; i < 4; ++i)
        bits |= static_cast<uint32_t>(record[at + i]) << (8 * i);
    return static_cast<int32_t>(bits);
}

// The text of a field: up to its first zero byte or its end.
std::string getText(const std::vector<uint8_t>& record, size_t at, size_t size) {
    const char* begin = reinterpret_cast<const char*>(record.data() + at);
    size_t length = 0;
    while (length < size && begin[length] != '\0')
        ++length;
    return std::string(begin, length);
}

bool isFileNameId(const std::string& id) {
    for (char c : id) {
        const bool ok =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!ok)
            return false;
    }
    return true;
}
} // namespace

std::string HandlerGame::getSaveFileFullName(int serverId, const std::string& userId) const {
    // The id comes from the server and names a file every role reply deletes.
    if (!isFileNameId(userId)) {
        ENGINE_LOGW(kTag, "user id of %d bytes holds characters a file name may not; no save file",
                    static_cast<int>(userId.size()));
        return std::string();
    }
    return engine::FileUtils::getInstance()->writablePath() + "udata" + std::to_string(serverId) + "_" + userId + ".m";
}

bool HandlerGame::saveUserData() {
    GameManager* manager = GameManager::getInstance();
    if (!manager->getIsLogin())
        return false;
    if (GameScene* scene = manager->getCurScene())
        scene->collectAll();
    protodata::SynTimeRequest request;
    protodata::SynchronousDataPro* block = request.mutable_sdata();
    UserDB::getInstance()->upLoadRoleData(block->mutable_roledata());
    // Not a request yet: the change lists stay pending for the next one as they are.
    LoginDB::getInstance()->upLoadData(block, false);
    const std::string bytes = request.SerializePartialAsString();
    ENGINE_LOGI(kTag, "save user data===========money==%d", request.sdata().roledata().money());

    ClientInfoDB* info = ClientInfoDB::getInstance();
    const std::string userId = info->getuId();
    const int serverId = info->getserverIdBefore();
    if (bytes.size() > static_cast<size_t>(kSaveBlockSize) || _serverUrl.size() > static_cast<size_t>(kSaveUrlSize) ||
        userId.size() > static_cast<size_t>(kSaveUidSize)) {
        ENGINE_LOGE(kTag, "save data of %zu bytes, url of %zu, uid of %zu do not fit the record; not saved",
                    bytes.size(), _serverUrl.size(), userId.size());
        return false;
    }
    const std::string path = getSaveFileFullName(serverId, userId);
    if (path.empty())
        return false;
    std::vector<uint8_t> record(kSaveRecordSize, 0);
    std::memcpy(record.data(), bytes.data(), bytes.size());
    putInt32(record, kLengthAt, static_cast<int32_t>(bytes.size()));
    std::memcpy(record.data() + kUrlAt, _serverUrl.data(), _serverUrl.size());
    std::memcpy(record.data() + kUidAt, userId.data(), userId.size());
    putInt32(record, kServerIdAt, serverId);
    if (!engine::FileUtils::getInstance()->writeBytes(path, record.data(), record.size()))
        return false;
    ENGINE_LOGI(kTag, "save data success paht====%s", path.c_str());
    return true;
}

bool HandlerGame::loadUserData() {
    if (!GameManager::getInstance()->getIsLogin())
        return false;
    ClientInfoDB* info = ClientInfoDB::getInstance();
    const std::string userId = info->getuId();
    const int serverId = info->getserverIdBefore();
    const std::string path = getSaveFileFullName(serverId, userId);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (path.empty() || !files->exists(path))
        return false;
    const std::vector<uint8_t> record = files->readBytes(path);
    if (record.size() != static_cast<size_t>(kSaveRecordSize)) {
        ENGINE_LOGW(kTag, "save file of %zu bytes is no record; not loaded", record.size());
        return false;
    }
    const int32_t length = getInt32(record, kLengthAt);
    const std::string storedUrl = getText(record, kUrlAt, kSaveUrlSize);
    const std::string storedUid = getText(record, kUidAt, kSaveUidSize);
    const int32_t storedServerId = getInt32(record, kServerIdAt);
    if (length < 0 || length > kSaveBlockSize) {
        ENGINE_LOGW(kTag, "save file holds a length of %d; damaged, not loaded", length);
        return false;
    }
    if (storedUrl != _serverUrl || storedUid != userId || storedServerId != serverId) {
        ENGINE_LOGI(kTag, "load data ====serverurl =%s    cur=%s", storedUrl.c_str(), _serverUrl.c_str());
        ENGINE_LOGI(kTag, "load data ====d_uid =%s    cur=%s", storedUid.c_str(), userId.c_str());
        ENGINE_LOGI(kTag, "load data ====serverId =%d    cur=%d", storedServerId, serverId);
        return false;
    }
    auto request = std::make_unique<protodata::SynTimeRequest>();
    if (!request->ParseFromArray(record.data(), length)) {
        ENGINE_LOGW(kTag, "save file block of %d bytes does not parse; not loaded", length);
        return false;
    }
    ENGINE_LOGI(kTag, "load user data==========money==%d", request->sdata().roledata().money());
    requestSynTime(std::move(request));
    ENGINE_LOGI(kTag, "load data success paht====%s", path.c_str());
    return true;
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

void HandlerGame::requestSynTime(std::unique_ptr<protodata::SynTimeRequest> request) {
    ENGINE_LOGI(kTag, "request syn time");
    if (!request)
        return;
    sendRequest(kSynTimeCmdId, *request, _serverUrl);
}

void HandlerGame::reponseSynTime(const protodata::CommandResponse& response) {
    (void)response;
    ENGINE_LOGI(kTag, "respone syn time");
    deleteSaveDataFile();
    GameManager::getInstance()->setPayKey(false);
    requestFirstLoadData("", "", 0);
}
