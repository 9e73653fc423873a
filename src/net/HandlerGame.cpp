/*
 * Turns game actions into protobuf command requests sent through Connection, and turns replies
 * into store writes followed by listener calls. Requests leave plain through sendRequest, or
 * through sendSyncedRequest, which adds the player's role and pending changes as they go out.
 * Replies enter at dispatchReply, which brackets the handler with ledger calls. Login runs in
 * order: the gateway login yields the server list, the notify reply sets the server URL, the
 * client login brings the token and base data, and the first data load brings the role. An offline
 * save file can hold one sync request, and a newly written role makes it stale.
 */
#include "src/net/HandlerGame.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "engine/base/EngineQueue.h"
#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "engine/base/Workers.h"
#include "engine/fs/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/sched/Scheduler.h"
#include "engine/store/KeyValueStore.h"
#include "proto/base.data.pb.h"
#include "proto/command.interface.pb.h"
#include "proto/daySign.pb.h"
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
#include "src/store/RewardData.h"
#include "src/store/UserDB.h"
#include "src/store/VisitUserDB.h"
#include "src/task/TemporaryTaskManager.h"
#include "src/ui/GameScene.h"
#include "src/util/Tools.h"

namespace {
const char* const kTag = "HandlerGame";

// "baseData" is written on a worker, one write at a time in the order asked, so no frame waits for the disk.
// Until a write has landed, its bytes are read from memory; `done` hears the result on the engine thread.
class BaseDataWriter {
public:
    static void write(const std::string& path, std::string bytes, std::function<void(bool)> done) {
        // The job is shared by the queue and the worker's closure. Its bytes have a shared pointer
        // of their own, so pending() can hand them out without copying and a reader may keep them
        // after the job has left the queue.
        auto job = std::make_shared<const Job>(Job{path, std::make_shared<const std::string>(std::move(bytes))});
        std::lock_guard<std::mutex> lock(mutex());
        queued().push_back(job); // in the order of the posts, both under this lock
        worker().post([job, done = std::move(done)] {
            const bool ok =
                engine::FileUtils::getInstance()->writeBytes(job->path, job->bytes->data(), job->bytes->size());
            {
                // Taken after the disk write has ended, so neither write() nor pending() ever
                // waits for the disk on this lock. The inner block releases it again before `done`
                // is scheduled.
                std::lock_guard<std::mutex> landed(mutex());
                // The job is found by its pointer, not by its path: with two writes of one path
                // queued, the first to land removes only itself. A failed write is removed too,
                // and readers then fall back to what the file holds.
                queued().erase(std::find(queued().begin(), queued().end(), job));
            }
            // By now the job is out of the queue, so when `done` runs, a reader of this path goes
            // to the file unless a later write was asked for. An empty callback is allowed and
            // just means nobody hears the result.
            if (done)
                engine::runOnEngineThread([done, ok] { done(ok); });
        });
    }
    // The newest bytes asked for `path` and not yet in the file, or null.
    static std::shared_ptr<const std::string> pending(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex());
        // Searched from the back because the latest write lands last. With writes A and then B
        // queued for one path, the file will end up holding B, so B's bytes are the ones to
        // return.
        for (auto it = queued().rbegin(); it != queued().rend(); ++it)
            if ((*it)->path == path)
                return (*it)->bytes;
        // Null means that nothing is waiting for this path, not that the file exists; the caller
        // has to test for the file itself.
        return nullptr;
    }

private:
    // Not changed after creation, being shared as const between the engine thread and the worker.
    // The lock therefore guards the queue alone, not the contents of a job.
    struct Job {
        std::string path;
        std::shared_ptr<const std::string> bytes;
    };
    // A function-local static is built on first use, and C++ guarantees that simultaneous first
    // calls build it once. It therefore does not depend on the order in which globals are
    // initialised.
    static std::mutex& mutex() {
        static std::mutex m;
        return m;
    }
    // Writes asked and not yet landed, a job staying while it is written so a reader meanwhile takes its bytes.
    static std::deque<std::shared_ptr<const Job>>& queued() {
        static std::deque<std::shared_ptr<const Job>> jobs;
        return jobs;
    }
    static engine::SerialWorker& worker() {
        static engine::SerialWorker* serial = new engine::SerialWorker(); // never destroyed: posted to at exit
        return *serial;
    }
};
// The retry timer is scheduled, looked up and cancelled by this key together with the handler as
// its target. A different key in one of those places would let two retries run side by side or
// leave one that cannot be cancelled.
const char* const kRetryKey = "loginGWRetry";
// In seconds. The wait doubles from here up to kMaxBackOff, so the steps are 1, 2, 4 and 8.
constexpr float kFirstBackOff = 1.0f;
constexpr float kMaxBackOff = 8.0f;
// Set by the constructor and cleared by the destructor, so code can ask whether a handler exists
// without creating one.
HandlerGame* g_live = nullptr;

// Parses a reply body; false (and one log line) when it does not parse: a reply that is no message of its
// command is dropped rather than written into the stores.
bool parseReply(const protodata::CommandResponse& response, google::protobuf::MessageLite& reply, const char* what) {
    // A full parse, which also fails when a required field is missing. responseError uses the
    // partial parse instead and accepts such a message.
    if (reply.ParseFromString(response.serializedstring()))
        return true;
    ENGINE_LOGE(kTag, "%s of %zu bytes does not parse; dropped", what, response.serializedstring().size());
    return false;
}

// A reply message of a command, parsed into a new object.
template <class T> std::unique_ptr<T> parseNew(const protodata::CommandResponse& response, const char* what) {
    // For a reply that must outlive its handler, such as the gateway reply whose server records
    // are pointed to later. The other handlers parse into a local object.
    auto reply = std::make_unique<T>();
    if (!parseReply(response, *reply, what))
        return nullptr;
    return reply;
}

// The main and trigger task records of a reply into the task store, in reply order.
template <class Reply> void addTaskRecords(const Reply& reply) {
    // Serves each reply type that has both task fields, which here are the complete-task,
    // first-load and user-data replies. Records are added one by one; nothing is cleared first.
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

// A reward the server granted to its role: its amounts as a reward pop grants them, its clothes and furniture
// into the owned lists that go up with the next sync block.
void grantReward(const protodata::RewardDataPro& reward) {
    // Used where the server has already added the reward to its own role but the client must not,
    // or cannot, take that role. Calling it as well as applyRole for one reply would count the
    // reward twice.
    UserDB* user = UserDB::getInstance();
    RewardData amounts;
    amounts.money = reward.money();
    amounts.exp = reward.exp();
    amounts.stamina = reward.stamina();
    // The reward message calls this amount diamond, while the role and the ledger call it kValue.
    amounts.kValue = reward.diamond();
    user->addGrantedReward(amounts);
    for (int id : reward.decorative())
        user->addClothesOwnd(id);
    for (int id : reward.furniture()) {
        // Furniture is kept in two lists, as a number in the have list and as text in the owned
        // list. Both are written, so the two agree on the new piece.
        user->addFurnitureHave(id);
        user->addFurnitureOwnd(std::to_string(id));
    }
}
// Which requests are still at the connection, for the player store's ledger.
AmountLedger::StillQueued stillQueued() {
    // The connection is looked up each time the function runs and nothing is captured, so the
    // ledger may hold on to it for any length of time. Without a connection no request counts as
    // queued.
    return [](int32_t cmdIndex) {
        const Connection* connection = Connection::getExisting();
        return connection && connection->isQueued(cmdIndex);
    };
}
} // namespace

// Runs in a fixed order: parse, `effects` on the stores, then the listeners, so a screen that
// reads a store from its callback finds the new values. An early return inside `effects` ends only
// the store step; the listeners are still told. A reply that does not parse reaches neither.
template <class Reply, class Effects>
void HandlerGame::handleReply(const protodata::CommandResponse& response, const char* what,
                              void (Listener::*operation)(Reply*), Effects effects) {
    Reply reply;
    if (!parseReply(response, reply, what))
        return;
    effects(static_cast<const Reply&>(reply));
    // The listeners all get the same non-const object, which is a local of this method. A change
    // made by one is seen by the next, and a pointer kept past the callback would dangle.
    forEachListener([&reply, operation](Listener* listener) { (listener->*operation)(&reply); });
}

// For replies that change no store here. The reply type is deduced from the listener method passed
// in, so choosing the wrong callback also chooses the wrong message type to parse.
template <class Reply>
void HandlerGame::passToListeners(const protodata::CommandResponse& response, void (Listener::*operation)(Reply*),
                                  const char* what) {
    Reply reply;
    // The screens store what these replies carry: one that breaks off reaches none of them.
    if (!parseReply(response, reply, what))
        return;
    forEachListener([&reply, operation](Listener* listener) { (listener->*operation)(&reply); });
}

HandlerGame* HandlerGame::getInstance() {
    return engine::processSingleton<HandlerGame>();
}

// Null before the handler is constructed and after it is destroyed, so callers must test the
// result.
HandlerGame* HandlerGame::getExisting() {
    return g_live;
}

HandlerGame::HandlerGame() {
    g_live = this;
    initialize();
    // Every reply's role makes the offline save file stale.
    UserDB::getInstance()->setOnRoleWritten([] {
        // Looked up at the call instead of capturing `this`: if the callback fires after the
        // handler is gone, it finds null and does nothing.
        if (HandlerGame* live = HandlerGame::getExisting())
            live->deleteSaveDataFile();
    });
    // Decides where requestUserLogin sends: to the login URL while true, to the game server once
    // responseLoginGateway has set it to false.
    _isLoginUrl = true;
    ClientInfoDB* info = ClientInfoDB::getInstance();
    // Platform id and version are read once here and then used by requestLoginGateway and
    // requestUserLogin.
    _platId = info->getPlatId();
    _version = info->getVersion();
}

HandlerGame::~HandlerGame() {
    // The test keeps the destruction of one instance from clearing the pointer of another that was
    // constructed after it.
    if (g_live == this)
        g_live = nullptr;
    // The retry timer's function captures `this`, so it must be gone before the object is;
    // otherwise it would fire on freed memory.
    engine::Director::getInstance()->getScheduler()->unscheduleAllForTarget(this);
}

// Binds command ids to response methods. Nothing else here refers to those methods, so a new one
// has no effect until it gets a line in this list. Some pairs differ in name, such as the
// like-person command and responseAddPraise.
void HandlerGame::initialize() {
    // In the protocol's order of ids; the commands not listed come with their own features.
    registerHandler(static_cast<uint16_t>(kUserLoginCmdId), &HandlerGame::responseUserLogin);
    registerHandler(static_cast<uint16_t>(kUserDataCmdId), &HandlerGame::responseUserData);
    registerHandler(static_cast<uint16_t>(kBuyDiamondCmdId), &HandlerGame::responseBuyDiamond);
    registerHandler(static_cast<uint16_t>(kBuyCoinCmdId), &HandlerGame::responseBuyCoin);
    registerHandler(static_cast<uint16_t>(kBuyStaminaCmdId), &HandlerGame::responseBuyStamina);
    registerHandler(static_cast<uint16_t>(kGostUserDataCmdId), &HandlerGame::responseGostUserData);
    registerHandler(static_cast<uint16_t>(kGostUserData2CmdId), &HandlerGame::responseGostUserData2);
    registerHandler(static_cast<uint16_t>(kReductionGostUserDataCmdId), &HandlerGame::responseReductionGostUserData);
    registerHandler(static_cast<uint16_t>(kDaySignListCmdId), &HandlerGame::responseDaySiginListData);
    registerHandler(static_cast<uint16_t>(kSignRewardCmdId), &HandlerGame::responseSignRewardData);
    registerHandler(static_cast<uint16_t>(kServerListCmdId), &HandlerGame::responseServerList);
    registerHandler(static_cast<uint16_t>(kLoginGatewayCmdId), &HandlerGame::responseLoginGateway);
    registerHandler(static_cast<uint16_t>(kBindAccountCmdId), &HandlerGame::responseBindAccount);
    registerHandler(static_cast<uint16_t>(kErrorCmdId), &HandlerGame::responseError);
    registerHandler(static_cast<uint16_t>(kLoginGWCmdId), &HandlerGame::responseLoginGW);
    registerHandler(static_cast<uint16_t>(kNotifyGWCmdId), &HandlerGame::responseNotifyGW);
    registerHandler(static_cast<uint16_t>(kLoginClientCmdId), &HandlerGame::responseLoginClient);
    registerHandler(static_cast<uint16_t>(kRankCmdId), &HandlerGame::responseRank);
    registerHandler(static_cast<uint16_t>(kReceiveMedalCmdId), &HandlerGame::responseReceiveMedal);
    registerHandler(static_cast<uint16_t>(kFriendListCmdId), &HandlerGame::responseFriendList);
    registerHandler(static_cast<uint16_t>(kAddFriendCmdId), &HandlerGame::responseAddFriend);
    registerHandler(static_cast<uint16_t>(kEnterHouseCmdId), &HandlerGame::responseEnterHouse);
    registerHandler(static_cast<uint16_t>(kCleanGarbageCmdId), &HandlerGame::responseCleanGarbage);
    registerHandler(static_cast<uint16_t>(kGiftStaminaCmdId), &HandlerGame::responseGiftStamina);
    registerHandler(static_cast<uint16_t>(kMailsCmdId), &HandlerGame::responseMails);
    registerHandler(static_cast<uint16_t>(kMailGiftCmdId), &HandlerGame::responseMailGift);
    registerHandler(static_cast<uint16_t>(kChangeNameCmdId), &HandlerGame::responseChangeName);
    registerHandler(static_cast<uint16_t>(kDatePersonCmdId), &HandlerGame::responseDatePerson);
    registerHandler(static_cast<uint16_t>(kCompleteTaskCmdId), &HandlerGame::responseCompleteTask);
    registerHandler(static_cast<uint16_t>(kLevelUpCmdId), &HandlerGame::responseLevelUp);
    registerHandler(static_cast<uint16_t>(kFirstLoadDataCmdId), &HandlerGame::responseFirstLoadData);
    // requestShare and requestShareData both send this command, so replies to either arrive at
    // responseShare.
    registerHandler(static_cast<uint16_t>(kShareCmdId), &HandlerGame::responseShare);
    registerHandler(static_cast<uint16_t>(kChangeSceneCmdId), &HandlerGame::responseChangeScene);
    registerHandler(static_cast<uint16_t>(kLikePersonCmdId), &HandlerGame::responseAddPraise);
    registerHandler(static_cast<uint16_t>(kReceiveRentCmdId), &HandlerGame::responseReceiveRent);
    registerHandler(static_cast<uint16_t>(kBuyDiamondStateCmdId), &HandlerGame::responseBuyDiamondState);
    registerHandler(static_cast<uint16_t>(kDailyActivitiesCmdId), &HandlerGame::responeDailyActivitesDataPro);
    registerHandler(static_cast<uint16_t>(kJoinActivitiesCmdId), &HandlerGame::responseJoinActivities);
    registerHandler(static_cast<uint16_t>(kPlayerInfoCmdId), &HandlerGame::reponsePlayInfoResponse);
    registerHandler(static_cast<uint16_t>(kBuyFurnitureCmdId), &HandlerGame::responseBuyFurniture);
    registerHandler(static_cast<uint16_t>(kReceivePackageCmdId), &HandlerGame::responseReceivePackage);
    registerHandler(static_cast<uint16_t>(kSynTimeCmdId), &HandlerGame::reponseSynTime);
    registerHandler(static_cast<uint16_t>(kBuyClothesCmdId), &HandlerGame::responseBuyClothes);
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
    // The body is serialised at once, so later changes to the message do not reach this request.
    // The partial form does not insist on required fields being set. The returned index identifies
    // the request when its reply comes back.
    const int32_t index =
        connection->sendMsg(connection->getCommandRequest(cmdId, body.SerializePartialAsString()), url);
    // False tells the ledger that this request carries no role; sendSyncedRequest passes true. The
    // ledger needs to hear of both kinds, because a reply to either may bring new amounts.
    UserDB::getInstance()->requestQueued(index, false, stillQueued());
}

// Works for request types that have an `sdata` block. The caller fills its own fields and moves
// the request in; the block itself is written here, so callers leave it empty.
template <class Request> void HandlerGame::sendSyncedRequest(int cmdId, Request request, const std::string& url) {
    // The sync block is filled when the request goes out: the answers of the requests queued ahead of it are in
    // the role then, and the server takes the role whole.
    auto held = std::make_shared<Request>(std::move(request));
    Connection* connection = Connection::getInstance();
    // Queued with an empty body, because the real bytes come from the function passed as the last
    // argument when the request's turn comes. That function shares ownership of the request, which
    // must live on after this method has returned.
    const int32_t index =
        connection->sendMsg(connection->getCommandRequest(cmdId, std::string()), url, [held](int32_t cmdIndex) {
            protodata::SynchronousDataPro* block = held->mutable_sdata();
            // The index goes along so that the ledger can tie the uploaded amounts to this very
            // request and reconcile them when its reply arrives.
            UserDB::getInstance()->upLoadRoleFor(cmdIndex, block->mutable_roledata());
            // Adds the pending change lists. Unlike the call in saveUserData, this one leaves the
            // second argument at its default, since here the lists really go to the server.
            LoginDB::getInstance()->upLoadData(block);
            return held->SerializePartialAsString();
        });
    UserDB::getInstance()->requestQueued(index, true, stillQueued());
}

// Three cases. A nonzero index is a reply to a known request and is bracketed by replyBegins and
// replyEnds. An unasked message is bracketed by pushBegins and replyEnds. With index 0 and not
// unasked, or with no connection at all, the handler runs without the ledger.
void HandlerGame::dispatchReply(Operation operation, const protodata::CommandResponse& response) {
    // The player store's ledger is told which request a reply answers, or that the server sent it unasked: the
    // amounts it writes are the server's for that moment.
    const Connection* connection = Connection::getExisting();
    const int32_t answering = connection ? connection->getAnsweringIndex() : 0;
    const bool unasked = connection && connection->isAnsweringUnasked();
    if (answering == 0 && !unasked) {
        (this->*operation)(response);
        return;
    }
    // The unasked test comes first, so a message marked that way is treated as a push whatever
    // index the connection reports.
    UserDB* user = UserDB::getInstance();
    if (unasked)
        user->pushBegins();
    else
        user->replyBegins(answering);
    (this->*operation)(response);
    // Closes both kinds of opening. Handlers that drop an unreadable reply return normally, so the
    // bracket is closed for them as well.
    user->replyEnds();
}

// `hasRole` must come from the reply's own has_roledata(), since protobuf returns a default role
// full of zeros when the field is absent. Handlers of synced progress commands pass true for the
// clock; most others pass false.
void HandlerGame::applyRole(bool hasRole, const protodata::RoleData& role, bool setClockFirst) {
    // A reply without a role leaves the record as it is: zeros would go up with the next request.
    if (!hasRole)
        return;
    // Done before the role is stored, so whatever runs inside setRoleData, including the callback
    // set in the constructor, already sees the server's time.
    if (setClockFirst)
        TimeManager::getInstance()->setCurTime(role.time());
    // Storing the role also triggers the constructor's callback, which deletes the offline save
    // file while the player is logged in.
    UserDB::getInstance()->setRoleData(&role);
}

void HandlerGame::responseError(const protodata::CommandResponse& response) {
    // Parsed partially, so an error that lacks a required field is still reported. It goes to the
    // system listeners, a separate list from the one the other replies use.
    protodata::ErrorResponse error;
    if (!error.ParsePartialFromString(response.serializedstring())) {
        ENGINE_LOGE(kTag, "error reply of %zu bytes does not parse; dropped", response.serializedstring().size());
        return;
    }
    _sysListeners.forEach([&error](SysListener* listener) { listener->onErrorResp(&error); });
}

// --- URL state ---

void HandlerGame::setServerUrl(const std::string& host, int port) {
    // The text matters beyond connecting: saveUserData stores it and loadUserData compares it
    // character by character. With another format, save files written before the change would no
    // longer be accepted.
    _serverUrl = "ws://" + host + ":" + std::to_string(port);
}

// --- gateway login chain ---

void HandlerGame::readGatewayAddress() {
    // With no address configured, the host and port from an earlier call stay as they were.
    const std::string address = ClientInfoDB::getInstance()->getgwurl();
    if (address.empty())
        return;
    ENGINE_LOGI(kTag, "handler game get gw url=========%s", address.c_str());
    // Only the first two pieces count. A host followed by :7000 gives that host and the port text
    // ":7000".
    const std::vector<std::string> pieces = Tools::getDelimitedVec(address, ":");
    _gatewayHost = pieces.empty() ? std::string() : pieces[0];
    if (pieces.size() >= 2) {
        // The colon is kept with the port so that URLs can be built by plain appending; a missing
        // port is then an empty text and adds nothing.
        _gatewayPort = ":" + pieces[1];
    } else {
        _gatewayPort.clear();
        ENGINE_LOGW(kTag, "gateway address %s has no port; its URLs name none", address.c_str());
    }
}

// Builds the name-lookup query for the gateway host, without its port. An empty result means that
// no gateway is configured, so there is nothing to look up.
std::string HandlerGame::getLoginUrl() {
    if (ClientInfoDB::getInstance()->getgwurl().empty())
        return std::string();
    readGatewayAddress();
    return ClientInfoDB::getDnsQueryBase() + "d?dn=" + _gatewayHost + "&ttl=1";
}

// Fills the list of gateway URLs once; later calls return at once, because requestLoginGW walks
// the list by index and a changed list would upset its place. If nothing could be added, the list
// stays empty and a later call can still fill it.
void HandlerGame::setLoginGWIps(const std::vector<std::string>& addresses) {
    if (!_gatewayUrls.empty())
        return;
    readGatewayAddress();
    std::vector<std::string> entries;
    for (const std::string& address : addresses) {
        // An empty address would yield a URL with a port but no host, and would cost one login
        // attempt.
        if (!address.empty())
            entries.push_back(address);
    }
    // The host name goes last, as the fallback after the resolved addresses. Addresses a and b
    // with host h and port 7000 give three URLs in the order a, b, h, each ending in :7000.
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
    // Counts each call, including those that end below without sending anything.
    ++_loginGWRequests;
    if (_gatewayUrls.empty()) {
        ENGINE_LOGE(kTag, "request login gw without a gateway address; nothing sent");
        return;
    }
    _isLoginGW = true;
    // With three URLs, the first three calls use indexes 0, 1 and 2 and leave the index at 3. The
    // fourth sets it back to 2, sends to the last URL again and leaves it at 3, so further calls
    // repeat the last one.
    if (_gatewayIndex >= _gatewayUrls.size()) {
        // Every address was tried: the last one again, with the failures left to the scenes' usual handling.
        _gatewayIndex = _gatewayUrls.size() - 1;
        // Written directly and not through setIsLoginGW, which would also reset the failure count
        // and with it the growing wait between attempts.
        _isLoginGW = false;
        ENGINE_LOGW(kTag, "request login gw cannt connection");
    }
    ENGINE_LOGI(kTag, "-------requestLoginGW--%d-%d", static_cast<int>(_gatewayUrls.size()),
                static_cast<int>(_gatewayIndex));
    // The index moves on before the outcome is known, so a retry tries the next address by itself.
    // The URL stays in _loginUrl, and requestNotifyGW then talks to the gateway used last.
    _loginUrl = _gatewayUrls[_gatewayIndex++];
    ENGINE_LOGI(kTag, "request login gw url==============%s", _loginUrl.c_str());

    ClientInfoDB* info = ClientInfoDB::getInstance();
    protodata::LoginGWRequest request;
    *request.mutable_clientinfo() = *info->getClientInfo();
    ENGINE_LOGI(kTag, "channel id:%s    res version=========%d", request.clientinfo().channelid().c_str(),
                info->getresVersion());
    // Replaces the URL chosen above, whatever the index. The list must still hold an entry for
    // this line to be reached, and the later requests that use _loginUrl go to the test gateway
    // too.
    if (info->getswitchUrl() == 1)
        _loginUrl = ClientInfoDB::getTestGatewayUrl();
    ENGINE_LOGI(kTag, "request gw url========%s", _loginUrl.c_str());
    sendRequest(kLoginGWCmdId, request, _loginUrl);
}

// Setting false means the gateway login is over: the back-off starts afresh and a waiting retry is
// cancelled. Setting true changes the flag alone.
void HandlerGame::setIsLoginGW(bool value) {
    _isLoginGW = value;
    if (!value) {
        _loginGWFailures = 0;
        engine::Director::getInstance()->getScheduler()->unschedule(kRetryKey, this);
    }
}

// The wait before the next attempt, from the number of failures so far: 0 gives 1 second, 1 gives
// 2, 2 gives 4, and 3 or more give 8.
float HandlerGame::getLoginGWBackOff() const {
    float wait = kFirstBackOff;
    // The second condition ends the loop at the maximum, so a long row of failures neither costs
    // time nor overflows the value.
    for (int i = 0; i < _loginGWFailures && wait < kMaxBackOff; ++i)
        wait *= 2;
    return wait < kMaxBackOff ? wait : kMaxBackOff;
}

bool HandlerGame::isLoginGWRetryPending() const {
    return engine::Director::getInstance()->getScheduler()->isScheduled(kRetryKey, this);
}

// Schedules one further gateway login. While one is waiting, more calls change nothing, so several
// failure reports for the same attempt count as a single failure.
void HandlerGame::retryLoginGW() {
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    if (scheduler->isScheduled(kRetryKey, this))
        return;
    // Read before the count goes up: the first failure waits 1 second and is logged as 1 in a row,
    // the second waits 2 seconds.
    const float wait = getLoginGWBackOff();
    ++_loginGWFailures;
    ENGINE_LOGW(kTag, "gateway login failed (%d in a row), next attempt in %.1f s", _loginGWFailures, wait);
    // The timer calls requestLoginGW, which takes the next address in the list. It is bound to
    // this object, so setIsLoginGW(false) and the destructor can both cancel it.
    scheduler->scheduleOnce([this](float) { requestLoginGW(); }, this, wait, false, kRetryKey);
}

void HandlerGame::responseLoginGW(const protodata::CommandResponse& response) {
    // Comes before parsing: a reply shows that the gateway was reached, so the retries stop even
    // if its body turns out unreadable.
    setIsLoginGW(false);
    ENGINE_LOGI(kTag, "respone login gw");
    // Held on the heap because the client record is given pointers into it that are used after
    // this handler has returned.
    std::unique_ptr<protodata::LoginGWResponse> reply = parseNew<protodata::LoginGWResponse>(response, "gateway reply");
    if (!reply)
        return;
    ENGINE_LOGI(kTag, "respone login gw===uid=%s======res version===%d", reply->uid().c_str(), reply->resversion());

    ClientInfoDB* info = ClientInfoDB::getInstance();
    info->setFromServer("0", reply->uid(), reply->neterr(), reply->version(), reply->clientdownloadurl(),
                        reply->resdownloadurl(), reply->resversion(), reply->dbversion());
    info->setNextFirstResVersion(reply->newfirversion());
    info->setNextSecResVersion(reply->newsecversion());
    // The resource lists arrive as one text with commas between the names and are stored as
    // separate names.
    info->setresStr(Tools::getDelimitedVec(reply->resstr(), ","));
    ENGINE_LOGD(kTag, "second resource packages %s", reply->secresstr().c_str());
    info->setsecresStr(Tools::getDelimitedVec(reply->secresstr(), ","));
    info->setreveiwing(std::to_string(reply->reviewing()));
    std::vector<protodata::ServerInfo*> servers;
    for (protodata::ServerInfo& server : *reply->mutable_servers())
        servers.push_back(&server);
    // The new list replaces the old one before the reply it pointed into goes.
    info->setservers(servers);
    // Moving the pointer leaves the message at its address, so the server pointers just stored
    // stay valid. The assignment destroys the previous reply. From here `reply` is null, and the
    // fields are read through _loginGWReply.
    _loginGWReply = std::move(reply);
    info->setserverIdBefore(_loginGWReply->serveridbefore());
    info->setclothesStr(_loginGWReply->clothesstr());
    protodata::LoginGWResponse* kept = _loginGWReply.get();
    forEachListener([kept](Listener* listener) { listener->onLoginGWResp(kept); });
}

// Tells the gateway which server was chosen. It goes to _loginUrl, so requestLoginGW must have run
// before, and its reply is what sets the game server's URL.
void HandlerGame::requestNotifyGW(int serverId) {
    ENGINE_LOGI(kTag, "request notify gw");
    // Starts the measurement that responseNotifyGW ends; the client login, first load and scene
    // change use the same pair.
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
        // The server list comes from the gateway reply, so that reply must have been handled
        // first. Null entries are skipped, and if no id matches, the server URL stays as it was.
        if (server && server->serverid() == reply.serverid())
            setServerUrl(server->serverip(), server->serverport());
    }
    forEachListener([&reply](Listener* listener) { listener->onNotifyGWResp(&reply); });
}

// The first request to the game server itself. It needs the _serverUrl that responseNotifyGW sets.
void HandlerGame::requestLoginClient() {
    ENGINE_LOGI(kTag, "request login client success");
    Tools::startTime();
    protodata::LoginClientRequest request;
    *request.mutable_clientinfo() = *ClientInfoDB::getInstance()->getClientInfo();
    // Reports which base data the client's file holds; 0 stands for none. The reply then either
    // carries new data or says that the file's are current.
    request.set_dataversion(engine::KeyValueStore::getInstance()->getInt(kDataVersionKey, 0));
    ENGINE_LOGI(kTag, "request login client =================%s", _serverUrl.c_str());
    sendRequest(kLoginClientCmdId, request, _serverUrl);
}

// The name holds neither server nor user, so there is one base data file for all of them and a new
// write replaces the last.
std::string HandlerGame::getBaseDataPath() {
    return engine::FileUtils::getInstance()->writablePath() + "baseData";
}

void HandlerGame::responseLoginClient(const protodata::CommandResponse& response) {
    ENGINE_LOGI(kTag, "respon login client success");
    Tools::endTime("");
    // The raw bytes are what goes to disk, not a message serialised again, so reading the file
    // back parses exactly what the server sent.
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
    // Both lists are replaced whole by what the server reports; nothing is merged with earlier
    // ids.
    user->setFurnitureHave(idList(reply.ownerfurnitureids()));
    user->setFurnitureShow(idList(reply.showfurnitureids()));
    PriceData::getInstance()->setPriceData(&reply);

    const std::string path = getBaseDataPath();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    engine::KeyValueStore* settings = engine::KeyValueStore::getInstance();
    // The value 1 means that this reply brings the base data itself. With any other value the
    // client has to take them from its own copy.
    if (reply.isupdatedata() != 1) {
        // The server's non-player data are those of the file.
        ENGINE_LOGI(kTag, "path = %s", path.c_str());
        // Asked before looking at the disk: a write requested by an earlier login may still be on
        // its way, and the file would then be missing or older than the data the client was given.
        const std::shared_ptr<const std::string> landing = BaseDataWriter::pending(path);
        std::vector<uint8_t> bytes;
        if (landing)
            bytes.assign(landing->begin(), landing->end());
        else if (files->exists(path))
            bytes = files->readBytes(path);
        ENGINE_LOGI(kTag, "count the file content len = %d", static_cast<int>(bytes.size()));
        protodata::LoginClientResponse stored;
        // Emptiness is tested on its own because zero bytes can parse successfully as a message
        // without content, which would then pass for stored data.
        if (!bytes.empty() && stored.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
            // Only the non-player data come from the stored reply. Prices, promotions, furniture
            // and the token are those of the live reply.
            cache->setNpcData(&stored);
        } else {
            ENGINE_LOGW(kTag, "npc_data is null");
            // No version may name data the file does not hold: the next login asks for them again.
            if (settings->getInt(kDataVersionKey, 0) != 0)
                settings->setInt(kDataVersionKey, 0);
        }
    } else if (reply.npcdata_size() == 0) {
        // The server announced new data but sent none. File and version are both left alone, so
        // the version still describes what the file holds.
        ENGINE_LOGW(kTag, "npc_data is null");
    } else {
        // The file first (atomically, on the writer), then the version that names it.
        ENGINE_LOGI(kTag, "save file path = %s", path.c_str());
        // Copied into a local because the callback runs later, when the reply no longer exists.
        const int version = reply.dataversion();
        // If the program ends after the file is written but before the version is stored, the next
        // login reports the older version and can be sent the data again. The opposite order could
        // leave a version that names data the file lacks.
        BaseDataWriter::write(path, body, [version](bool ok) {
            if (ok)
                engine::KeyValueStore::getInstance()->setInt(kDataVersionKey, version);
            else
                ENGINE_LOGE(kTag, "save file error.");
        });
        // Used straight from the reply, so the login goes on without waiting for the disk and a
        // failed write costs nothing in this run.
        cache->setNpcData(&reply);
    }

    ENGINE_LOGI(kTag, "login client token of %zu bytes", reply.tokenstr().size());
    // Set before the listeners run, because they may send further requests at once and those need
    // the new token.
    Connection::getInstance()->setTokenStr(reply.tokenstr());
    forEachListener([&reply](Listener* listener) { listener->onLoginClientResp(&reply); });
}

// --- progress commands ---

void HandlerGame::requestCompleteTask(int friendUid, int addGoodOption) {
    ENGINE_LOGI(kTag, "request complete task===============");
    protodata::CompleteTaskRequest request;
    request.set_frienduid(friendUid);
    request.set_addgoodoption(addGoodOption);
    sendSyncedRequest(kCompleteTaskCmdId, std::move(request), _serverUrl);
}

void HandlerGame::responseCompleteTask(const protodata::CommandResponse& response) {
    protodata::CompleteTaskResponse reply;
    if (!parseReply(response, reply, "complete-task reply"))
        return;
    // The role comes first, with the clock, so the task records and the listeners that follow meet
    // the server's current state.
    applyRole(reply.has_roledata(), reply.roledata(), true);
    // The request carried the pending changes up and this reply confirms it, so they are dropped
    // here and not sent again. An unreadable reply returns earlier and leaves them pending.
    LoginDB::getInstance()->clearUpdateData();
    addTaskRecords(reply);
    forEachListener([&reply](Listener* listener) { listener->onCompleteTaskResp(&reply); });
}

// Has no fields of its own; the role and changes in the sync block are all that the server gets.
void HandlerGame::requestLevelUp() {
    protodata::LevelUpRequest request;
    sendSyncedRequest(kLevelUpCmdId, std::move(request), _serverUrl);
}

void HandlerGame::responseLevelUp(const protodata::CommandResponse& response) {
    protodata::LevelUpResponse reply;
    if (!parseReply(response, reply, "level-up reply"))
        return;
    applyRole(reply.has_roledata(), reply.roledata(), true);
    LoginDB::getInstance()->clearUpdateData();
    forEachListener([&reply](Listener* listener) { listener->onLevelUpResp(&reply); });
}

// Also called by reponseSynTime with empty texts and 0, when no new character is being named. It
// sends no role, since its purpose is to fetch the server's.
void HandlerGame::requestFirstLoadData(const std::string& newName, const std::string& newClothes, int sex) {
    GameManager* manager = GameManager::getInstance();
    // From here on the save file methods take effect; while this flag is false, saveUserData,
    // loadUserData and deleteSaveDataFile return without doing anything.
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
    // Because the login flag is already set, storing this role also deletes a save file left for
    // this user and server.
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

// Sends the role through the sync block, whereas requestShareData copies the fields by hand for
// the same command.
void HandlerGame::requestShare(int shareType) {
    protodata::ShareRequest request;
    request.set_sharetype(shareType);
    sendSyncedRequest(kShareCmdId, std::move(request), _serverUrl);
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
    sendSyncedRequest(kChangeSceneCmdId, std::move(request), _serverUrl);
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
    // Both levels are tested, since an absent message would read as a default one and put an empty
    // person into the store.
    if (reply.has_visitorpeople() && reply.visitorpeople().has_player())
        temporary->setTemporaryPeople(&reply.visitorpeople().player());
    UserDB* user = UserDB::getInstance();
    // Without a visitor the store gets an empty record (no player, type 0).
    user->setvisitorPeople(&reply.visitorpeople());
    user->setgarbageIds(idList(reply.garbageids()));
    user->sethaveUnreadMail(reply.haveunreadmail());
    GameManager* manager = GameManager::getInstance();
    // Each show goes to two places: its texts to the manager for display and its reward to the
    // reward shells.
    for (const protodata::ShowRoomDataPro& show : reply.showroomdata()) {
        manager->pushShowRoomData(show.title(), show.content(), show.rewardstr());
        RewardShellManager::getInstance()->addReward(show.rewardstr());
    }
    // Added after the visitor on purpose of order: as the first record of a uid stays, a person
    // who is also the visitor keeps the visitor's record.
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
    sendSyncedRequest(kReceiveRentCmdId, std::move(request), _serverUrl);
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
    request.set_personid(personId);
    sendSyncedRequest(kDatePersonCmdId, std::move(request), _serverUrl);
}

void HandlerGame::responseDatePerson(const protodata::CommandResponse& response) {
    protodata::DatePersonResponse reply;
    if (!parseReply(response, reply, "date reply"))
        return;
    // As with the rent, the clock is not set separately and the change lists are not cleared,
    // although the request carried them.
    applyRole(reply.has_roledata(), reply.roledata(), false);
    forEachListener([&reply](Listener* listener) { listener->onDatePersonResp(&reply); });
}

// --- social, house and mail commands ---

void HandlerGame::requestRank(int pageNum, int isArea) {
    protodata::RankRequest request;
    request.set_pagenum(pageNum);
    request.set_isarea(isArea);
    sendRequest(kRankCmdId, request, _serverUrl);
}

void HandlerGame::responseRank(const protodata::CommandResponse& response) {
    passToListeners(response, &Listener::onRankResp, "rank reply");
}

void HandlerGame::requestReceiveMedal(int medal) {
    protodata::ReceiveMedalRequest request;
    request.set_medal(medal);
    sendRequest(kReceiveMedalCmdId, request, _serverUrl);
}

void HandlerGame::responseReceiveMedal(const protodata::CommandResponse& response) {
    handleReply<protodata::ReceiveMedalResponse>(response, "receive-medal reply", &Listener::onReceiveMedalResp,
                                                 [](const protodata::ReceiveMedalResponse& reply) {
                                                     // The getter gives access to the store's own list,
                                                     // so assigning here replaces the player's medals
                                                     // with the server's full list.
                                                     std::vector<int>* medals = UserDB::getInstance()->getMedals();
                                                     medals->assign(reply.medals().begin(), reply.medals().end());
                                                 });
}

void HandlerGame::requestFriendList() {
    sendRequest(kFriendListCmdId, protodata::FriendListRequest(), _serverUrl);
}

void HandlerGame::responseFriendList(const protodata::CommandResponse& response) {
    handleReply<protodata::FriendListResponse>(
        response, "friend list", &Listener::onFriendListResp, [](const protodata::FriendListResponse& reply) {
            TemporaryTaskManager* temporary = TemporaryTaskManager::getInstance();
            std::vector<const protodata::PlayerDataPro*> npcs;
            std::vector<const protodata::PlayerDataPro*> players;
            for (const protodata::PlayerDataPro& record : reply.friends()) {
                // Each friend is also entered among the temporary people, in both groups, before
                // the split by uid.
                temporary->setTemporaryPeople(&record);
                (record.uid() < FriendDB::kFirstPlayerUid ? npcs : players).push_back(&record);
            }
            // The entries point into the reply, which lives until handleReply returns, so they are
            // valid during these two calls and the listener calls only.
            FriendDB::getInstance()->setNpcFriendDataProVec(npcs);
            FriendDB::getInstance()->setPlayerFriendDataProVec(players);
        });
}

void HandlerGame::requestAddFriend(int uid, int relationType, int affirmFriend) {
    protodata::AddFriendRequest request;
    request.set_uid(uid);
    request.set_relationtype(relationType);
    request.set_affirmfriend(affirmFriend);
    sendRequest(kAddFriendCmdId, request, _serverUrl);
}

void HandlerGame::responseAddFriend(const protodata::CommandResponse& response) {
    handleReply<protodata::AddFriendResponse>(response, "add-friend reply", &Listener::onAddFriendResp,
                                              [](const protodata::AddFriendResponse& reply) {
                                                  // A reply without a friend record adds nobody to the
                                                  // store, but the listeners still hear of it.
                                                  if (reply.has_friends())
                                                      FriendDB::getInstance()->addFriend(&reply.friends());
                                              });
}

void HandlerGame::requestEnterHouse(int uid, int houseId) {
    ENGINE_LOGI(kTag, "request enter house");
    protodata::EnterHouseRequest request;
    request.set_uid(static_cast<int64_t>(uid));
    request.set_houseid(houseId);
    sendSyncedRequest(kEnterHouseCmdId, std::move(request), _serverUrl);
}

void HandlerGame::responseEnterHouse(const protodata::CommandResponse& response) {
    ENGINE_LOGI(kTag, "respone enter house=================");
    handleReply<protodata::EnterHouseResponse>(response, "enter-house reply", &Listener::onEnterHouseResp,
                                               [](const protodata::EnterHouseResponse& reply) {
                                                   // The visited house is recorded before the player's
                                                   // own role is applied, and both are in place when
                                                   // the listeners run.
                                                   VisitUserDB::getInstance()->onEnterHouseResp(&reply);
                                                   applyRole(reply.has_roledata(), reply.roledata(), false);
                                               });
}

void HandlerGame::requestCleanGarbage(int uid, int houseId, int garbageId) {
    protodata::CleanGarbageRequest request;
    request.set_uid(static_cast<int64_t>(uid));
    request.set_houseid(houseId);
    request.set_garbageid(garbageId);
    sendSyncedRequest(kCleanGarbageCmdId, std::move(request), _serverUrl);
}

void HandlerGame::responseCleanGarbage(const protodata::CommandResponse& response) {
    handleReply<protodata::CleanGarbageResponse>(
        response, "clean-garbage reply", &Listener::onCleanGarbageResp,
        [](const protodata::CleanGarbageResponse& reply) { applyRole(reply.has_roledata(), reply.roledata(), false); });
}

void HandlerGame::requestGiftStamina(int uid) {
    protodata::GiftStaminaRequest request;
    request.set_uid(uid);
    sendRequest(kGiftStaminaCmdId, request, _serverUrl);
}

void HandlerGame::responseGiftStamina(const protodata::CommandResponse& response) {
    // Only the gift count is stored from this reply; the request sends no role and none is
    // applied.
    handleReply<protodata::GiftStaminaResponse>(
        response, "gift-stamina reply", &Listener::onGiftStaminaResp,
        [](const protodata::GiftStaminaResponse& reply) { LoginDB::getInstance()->setgiftNum(reply.giftnum()); });
}

void HandlerGame::requestMails() {
    sendRequest(kMailsCmdId, protodata::MailsRequest(), _serverUrl);
}

void HandlerGame::responseMails(const protodata::CommandResponse& response) {
    passToListeners(response, &Listener::onMailsResp, "mails reply");
}

void HandlerGame::requestMailGift(int mailId, int isAccept) {
    protodata::MailGiftRequest request;
    request.set_mailid(mailId);
    request.set_isaccept(isAccept);
    sendSyncedRequest(kMailGiftCmdId, std::move(request), _serverUrl);
}

void HandlerGame::responseMailGift(const protodata::CommandResponse& response) {
    handleReply<protodata::MailGiftResponse>(response, "mail-gift reply", &Listener::onMailGiftResp,
                                             [](const protodata::MailGiftResponse& reply) {
                                                 applyRole(reply.has_roledata(), reply.roledata(), false);
                                                 UserDB* user = UserDB::getInstance();
                                                 // Adds to the have list alone, unlike grantReward,
                                                 // which also writes the owned list.
                                                 for (int id : reply.furnitureids())
                                                     user->addFurnitureHave(id);
                                             });
}

void HandlerGame::requestChangeName(const std::string& newName) {
    protodata::ChangeNameRequest request;
    request.set_newname(newName);
    sendRequest(kChangeNameCmdId, request, _serverUrl);
}

void HandlerGame::responseChangeName(const protodata::CommandResponse& response) {
    handleReply<protodata::ChangeNameResponse>(
        response, "change-name reply", &Listener::onChangeNameResp,
        [](const protodata::ChangeNameResponse& reply) { applyRole(reply.has_roledata(), reply.roledata(), false); });
}

void HandlerGame::requestAddPraise(int uid, int type, int houseId) {
    protodata::LikePersonRequest request;
    request.set_uid(static_cast<int64_t>(uid));
    request.set_type(type);
    request.set_houseid(houseId);
    sendRequest(kLikePersonCmdId, request, _serverUrl);
}

void HandlerGame::responseAddPraise(const protodata::CommandResponse& response) {
    passToListeners(response, &Listener::onAddPraiseResp, "like-person reply");
}

// --- purchase commands ---

void HandlerGame::requestBuyDiamond(int productIndex) {
    protodata::BuyDiamondRequest request;
    request.set_productindex(static_cast<int64_t>(productIndex));
    sendRequest(kBuyDiamondCmdId, request, _serverUrl);
}

void HandlerGame::responseBuyDiamond(const protodata::CommandResponse& response) {
    passToListeners(response, &Listener::onBuyDiamondResp, "buy-diamond reply");
}

// No request method here sends this command. The role is taken only when the payment succeeded,
// but the pay key is cleared either way, so a failed payment does not stay pending.
void HandlerGame::responseBuyDiamondState(const protodata::CommandResponse& response) {
    handleReply<protodata::BuyDiamondStateResponse>(response, "payment state", &Listener::onBuyDiamondStateResp,
                                                    [](const protodata::BuyDiamondStateResponse& reply) {
                                                        if (reply.issuccess() != 0)
                                                            applyRole(reply.has_roledata(), reply.roledata(), false);
                                                        GameManager::getInstance()->setPayKey(false);
                                                        ENGINE_LOGI(kTag, "payment state %d, pending payment cleared",
                                                                    reply.issuccess());
                                                    });
}

void HandlerGame::requestBuyCoin(int productIndex) {
    protodata::BuyCoinRequest request;
    request.set_productindex(static_cast<int64_t>(productIndex));
    sendRequest(kBuyCoinCmdId, request, _serverUrl);
}

void HandlerGame::responseBuyCoin(const protodata::CommandResponse& response) {
    handleReply<protodata::BuyCoinResponse>(response, "buy-coin reply", &Listener::onBuyCoinResp,
                                            [](const protodata::BuyCoinResponse& reply) {
                                                // Leaves only the store step: the listeners get the
                                                // reply even when it has no role and no amounts are
                                                // applied.
                                                if (!reply.has_roledata())
                                                    return;
                                                // The request carried no role, so only the two
                                                // amounts a coin purchase changes are taken from the
                                                // answer. Tasks, clothes and the rest of the
                                                // client's role stay as they are, including changes
                                                // not uploaded yet.
                                                AmountLedger::ServerAmounts amounts;
                                                amounts.value[AmountLedger::KValue] = reply.roledata().kvalue();
                                                amounts.value[AmountLedger::Money] = reply.roledata().money();
                                                // The server's time goes along with the amounts so
                                                // that the ledger can place them against other
                                                // changes.
                                                amounts.serverTime = static_cast<int>(reply.roledata().time());
                                                UserDB::getInstance()->applyServerAmounts(amounts);
                                            });
}

void HandlerGame::requestBuyStamina(int productIndex) {
    protodata::BuyStaminaRequest request;
    request.set_productindex(static_cast<int64_t>(productIndex));
    sendRequest(kBuyStaminaCmdId, request, _serverUrl);
}

void HandlerGame::responseBuyStamina(const protodata::CommandResponse& response) {
    handleReply<protodata::BuyStaminaResponse>(response, "buy-stamina reply", &Listener::onBuyStaminaResp,
                                               [](const protodata::BuyStaminaResponse& reply) {
                                                   if (!reply.has_roledata())
                                                       return;
                                                   // Same approach as for coins, with stamina in place
                                                   // of money: kValue pays and stamina is received, so
                                                   // these are the two amounts set.
                                                   AmountLedger::ServerAmounts amounts;
                                                   amounts.value[AmountLedger::KValue] = reply.roledata().kvalue();
                                                   amounts.value[AmountLedger::Stamina] = reply.roledata().stamina();
                                                   amounts.serverTime = static_cast<int>(reply.roledata().time());
                                                   UserDB::getInstance()->applyServerAmounts(amounts);
                                               });
}

// Sends the pieces bought and the pieces on show as two separate lists. Either may be empty, and
// order and duplicates are passed on as given.
void HandlerGame::requestBuyFurniture(const std::vector<int>& furnitureIds, const std::vector<int>& showFurnitureIds) {
    protodata::BuyFurnitureRequest request;
    for (int id : furnitureIds)
        request.add_furnitureids(id);
    for (int id : showFurnitureIds)
        request.add_showfurnitureids(id);
    sendSyncedRequest(kBuyFurnitureCmdId, std::move(request), _serverUrl);
}

void HandlerGame::responseBuyFurniture(const protodata::CommandResponse& response) {
    handleReply<protodata::BuyFurnitureResponse>(
        response, "buy-furniture reply", &Listener::onBuyFurnitureResp,
        [](const protodata::BuyFurnitureResponse& reply) { applyRole(reply.has_roledata(), reply.roledata(), false); });
}

void HandlerGame::requestReceivePackage(const std::string& code) {
    protodata::ReceivePackageRequest request;
    request.set_code(code);
    sendRequest(kReceivePackageCmdId, request, _serverUrl);
}

void HandlerGame::responseReceivePackage(const protodata::CommandResponse& response) {
    // The server adds an accepted code's rewards to its role and sends no role back, while the next request
    // uploads the client's role whole: granted here too, the rewards would otherwise be overwritten.
    handleReply<protodata::ReceivePackageResponse>(response, "gift-code reply", &Listener::onReceivePackageResp,
                                                   [](const protodata::ReceivePackageResponse& reply) {
                                                       // Only the value 1 grants anything. For any other
                                                       // value the stores stay untouched, and the listeners
                                                       // can still report the refusal.
                                                       if (reply.issuccess() == 1)
                                                           grantReward(reply.rewards());
                                                   });
}

void HandlerGame::requestBuyClothes(const std::vector<int>& clothesIds) {
    protodata::BuyClothesRequest request;
    for (int id : clothesIds)
        request.add_clothesids(static_cast<int64_t>(id));
    sendRequest(kBuyClothesCmdId, request, _serverUrl);
}

// Writes no store here; what the purchase changes is left to the listeners.
void HandlerGame::responseBuyClothes(const protodata::CommandResponse& response) {
    passToListeners(response, &Listener::onBuyClothesResp, "buy-clothes reply");
}

// --- day sign and daily activities ---

void HandlerGame::requestDaySiginListData() {
    sendRequest(kDaySignListCmdId, protodata::DaySignListReqest(), _serverUrl);
}

void HandlerGame::responseDaySiginListData(const protodata::CommandResponse& response) {
    ENGINE_LOGI(kTag, "response sigin list data=================");
    passToListeners(response, &Listener::onReductionDaySiginListDataResp, "sign-in list");
}

void HandlerGame::requestSignRewardData() {
    sendRequest(kSignRewardCmdId, protodata::DaySignRewarRequest(), _serverUrl);
}

void HandlerGame::responseSignRewardData(const protodata::CommandResponse& response) {
    handleReply<protodata::DaySignRewarResponse>(
        response, "sign-in reward", &Listener::onReductionSignRewardData,
        [](const protodata::DaySignRewarResponse& reply) { applyRole(reply.has_roledata(), reply.roledata(), false); });
}

void HandlerGame::requestDailyActivitesDataPro() {
    ENGINE_LOGI(kTag, "request daily activites data pro");
    sendRequest(kDailyActivitiesCmdId, protodata::ActivitiesRequest(), _serverUrl);
}

void HandlerGame::responeDailyActivitesDataPro(const protodata::CommandResponse& response) {
    ENGINE_LOGI(kTag, "respone daily activites data pro");
    passToListeners(response, &Listener::onDailyActivitiesDataPro, "activities reply");
}

void HandlerGame::requestJoinActivities(int actId, int taskAction) {
    ENGINE_LOGI(kTag, "request daily activites data pro");
    protodata::JoinActivitiesRequest request;
    request.set_actid(actId);
    request.set_taskaction(taskAction);
    sendSyncedRequest(kJoinActivitiesCmdId, std::move(request), _serverUrl);
}

void HandlerGame::responseJoinActivities(const protodata::CommandResponse& response) {
    ENGINE_LOGI(kTag, "respone daily activites data pro");
    handleReply<protodata::JoinActivitiesResponse>(
        response, "join reply", &Listener::onJoinActivitiesDataPro, [](const protodata::JoinActivitiesResponse& reply) {
            // A refused join changes nothing: its activity is not the player's state.
            if (reply.issuccess() == 0)
                return;
            ActivityDB::getInstance()->updateActivityData(reply.activitiesdata());
            // An accepted reply's reward (a hand-in's) is in the server's role already, and the next request uploads
            // the client's role whole: granted here, it would otherwise be overwritten. The reply's role is not taken
            // as well, which would count the reward twice.
            grantReward(reply.rewards());
        });
}

// --- account, guest-data and user-data commands ---

void HandlerGame::requestServerList(int osId, const std::string& channelId, const std::string& platId) {
    ENGINE_LOGI(kTag, "request server list==========");
    protodata::ServerListRequest request;
    request.set_osid(osId);
    request.set_channelid(channelId);
    // The platform id arrives as text but travels as a number; text that does not begin with a
    // number becomes 0.
    request.set_platid(std::atoi(platId.c_str()));
    sendRequest(kServerListCmdId, request, _loginUrl);
}

void HandlerGame::responseServerList(const protodata::CommandResponse& response) {
    passToListeners(response, &Listener::onServerListResp, "server list");
}

// Takes only the four credentials from `info`. Platform and version are those read at construction
// and the channel comes from LoginDB, so other fields set by the caller are not sent.
void HandlerGame::requestLoginGateway(const protodata::ClientInfo& info, int serverId) {
    protodata::LoginGatewayRequest request;
    protodata::ClientInfo* client = request.mutable_clientinfo();
    client->set_platid(_platId);
    client->set_username(info.username());
    client->set_password(info.password());
    client->set_otherid(info.otherid());
    client->set_othersession(info.othersession());
    client->set_channelid(LoginDB::getInstance()->getchannelId());
    client->set_version(_version);
    request.set_serverid(serverId);
    sendRequest(kLoginGatewayCmdId, request, _loginUrl);
}

// Once this reply has parsed, whatever it says, the login URL phase is over and requestUserLogin
// sends to the game server.
void HandlerGame::responseLoginGateway(const protodata::CommandResponse& response) {
    handleReply<protodata::LoginGatewayResponse>(
        response, "gateway login reply", &Listener::onLoginGatewayResp,
        [this](const protodata::LoginGatewayResponse&) { setisLoginUrl(false); });
}

void HandlerGame::requestUserLogin(const std::string& userName, const std::string& password, const std::string& otherId,
                                   const std::string& otherSession, int isGost) {
    LoginDB* cache = LoginDB::getInstance();
    protodata::LoginRequest request;
    protodata::ClientInfo* client = request.mutable_clientinfo();
    client->set_platid(_platId);
    client->set_username(userName);
    client->set_password(password);
    client->set_otherid(otherId);
    client->set_othersession(otherSession);
    client->set_channelid(cache->getchannelId());
    client->set_version(_version);
    client->set_isgost(isGost);
    client->set_ip(cache->getclientIP());
    // The run's client record names the analytics channel instead.
    protodata::ClientInfo record;
    // A second record is filled field by field because it differs from the one sent: it has
    // another channel and carries neither the guest flag nor the address.
    record.set_platid(_platId);
    record.set_username(userName);
    record.set_password(password);
    record.set_otherid(otherId);
    record.set_othersession(otherSession);
    record.set_channelid(cache->getumChannelId());
    record.set_version(_version);
    cache->setclientInfo(&record);
    // Only the size is logged, so the session itself does not end up in the log.
    ENGINE_LOGI(kTag, "request user login, session of %zu bytes", otherSession.size());
    sendRequest(kUserLoginCmdId, request, getisLoginUrl() ? _loginUrl : _serverUrl);
}

void HandlerGame::responseUserLogin(const protodata::CommandResponse& response) {
    ENGINE_LOGI(kTag, "respone user login");
    handleReply<protodata::LoginResponse>(response, "user-login reply", &Listener::onUserLoginResp,
                                          [](const protodata::LoginResponse& reply) {
                                              // Promotion data, login cache and token are all in
                                              // place before the listeners run, so they can go on
                                              // with the next request directly.
                                              UserDB* user = UserDB::getInstance();
                                              user->setpromotionsData(reply.promotionsdata());
                                              user->setpromotionsEndTime(reply.promotionsendtime());
                                              user->setpromotionsStartTime(reply.promotionsstarttime());
                                              LoginDB* cache = LoginDB::getInstance();
                                              cache->initData(&reply);
                                              cache->setchatId(reply.chatid());
                                              Connection::getInstance()->setTokenStr(reply.tokenstr());
                                          });
}

void HandlerGame::requestUserData(bool flag, UserDataRequestType type) {
    // The full data come with the first data load; this older form sends nothing.
    (void)flag;
    (void)type;
}

void HandlerGame::responseUserData(const protodata::CommandResponse& response) {
    handleReply<protodata::UserDataResponse>(
        response, "user-data reply", &Listener::onUserDataResp, [](const protodata::UserDataResponse& reply) {
            // Applies a full data reply in the same order as the first data load: role with clock,
            // clearing the uploaded changes, share data, then tasks.
            applyRole(reply.has_roledata(), reply.roledata(), true);
            LoginDB::getInstance()->clearUpdateData();
            UserDB::getInstance()->setshareData(reply.sharedata());
            addTaskRecords(reply);
            GameManager* manager = GameManager::getInstance();
            // Same handling as in responseChangeScene; the two loops should be kept alike.
            for (const protodata::ShowRoomDataPro& show : reply.showroomdata()) {
                manager->pushShowRoomData(show.title(), show.content(), show.rewardstr());
                RewardShellManager::getInstance()->addReward(show.rewardstr());
            }
            manager->setbuyDiamondSuccess(reply.buydiamondsuccess());
        });
}

// Sends the older user-data message under the share command. The role is copied field by field at
// the time of the call, not when the request leaves the queue as in sendSyncedRequest.
void HandlerGame::requestShareData(int shareType) {
    const UserData* player = UserDB::getInstance()->getUserData();
    protodata::UserDataRequest request;
    protodata::RoleData* role = request.mutable_roledata();
    role->set_rolename(player->getname());
    role->set_money(player->getmoney());
    role->set_stamina(player->getstamina());
    role->set_kvalue(player->getkValue());
    role->set_level(player->getlevel());
    role->set_exp(player->getexp());
    role->set_star(player->getstar());
    role->set_heart(player->getheart());
    role->set_des(player->getdes());
    role->set_cur_scene_id(player->getcur_location());
    role->set_cur_main_task_id(player->getcur_main_task_id());
    role->set_cur_child_task_id(player->getcur_child_task_id());
    role->set_clothes(player->getclothes());
    role->set_locrecord(player->getlocRecord());
    role->set_staminatime(player->getstamina_time());
    role->set_clothesowned(player->getclothesOwned());
    role->set_furnitureowned(player->getfurnitureOwned());
    role->set_nextmaintaskid(player->getnextMaintaskid());
    request.set_actionid(5);
    // The pending changes as the sync block would carry them.
    protodata::SynchronousDataPro changes;
    // Collected into a temporary block because this message has no sync block, only separate
    // fields for the lists.
    LoginDB::getInstance()->upLoadData(&changes);
    // Swapping hands a list over without copying its records and leaves the temporary block's list
    // empty. Just these three lists travel with the request.
    request.mutable_achievedata()->Swap(changes.mutable_achievedata());
    request.mutable_feeddata()->Swap(changes.mutable_feeddata());
    request.mutable_relationpersondata()->Swap(changes.mutable_relationpersondata());
    request.set_sharetype(shareType);
    // The answer goes to responseShare, which also clears the pending changes collected above.
    sendRequest(kShareCmdId, request, _serverUrl);
}

void HandlerGame::requestGostUserData(const std::string& roleGost) {
    protodata::GostUserDataRequest request;
    request.set_rolegost(roleGost);
    sendRequest(kGostUserDataCmdId, request, _serverUrl);
}

void HandlerGame::responseGostUserData(const protodata::CommandResponse& response) {
    passToListeners(response, &Listener::onGostUserDataResp, "guest-data reply");
}

void HandlerGame::requestGostUserData2(const std::string& roleGost) {
    protodata::GostUserData2Request request;
    request.set_rolegost(roleGost);
    sendRequest(kGostUserData2CmdId, request, _serverUrl);
}

void HandlerGame::responseGostUserData2(const protodata::CommandResponse& response) {
    passToListeners(response, &Listener::onGostUserData2Resp, "guest-data reply");
}

void HandlerGame::requestReductionGostUserData() {
    sendRequest(kReductionGostUserDataCmdId, protodata::ReductionGostUserDataRequest(), _serverUrl);
}

void HandlerGame::responseReductionGostUserData(const protodata::CommandResponse& response) {
    passToListeners(response, &Listener::onReductionGostUserDataResp, "guest-data reply");
}

void HandlerGame::requestBindAccount(const std::string& otherId, const std::string& newOtherId) {
    protodata::BindAccountRequest request;
    request.set_otherid(otherId);
    request.set_newotherid(newOtherId);
    sendRequest(kBindAccountCmdId, request, _serverUrl);
}

void HandlerGame::responseBindAccount(const protodata::CommandResponse& response) {
    passToListeners(response, &Listener::onBindAccountResp, "bind-account reply");
}

// --- player info, photos and fashion week ---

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
// Each offset is the end of the field before it: 500 + 4 = 504, 504 + 50 = 554, 554 + 20 = 574.
// Two reserved bytes then bring the server id to 576, and the record ends at 580. Moving a field
// would make existing save files unreadable.
constexpr size_t kLengthAt = 500;
constexpr size_t kUrlAt = 504;
constexpr size_t kUidAt = 554;
constexpr size_t kServerIdAt = 576;

// Writes the low byte first whatever the machine's own order, so the file has one format
// everywhere. The value 300 is stored as the bytes 44, 1, 0, 0, because 44 + 1 * 256 = 300. The
// caller must leave four bytes from `at`.
void putInt32(std::vector<uint8_t>& record, size_t at, int32_t value) {
    // Shifts are done on the unsigned form, which is well defined for negative values too; -1
    // becomes four bytes of 255.
    const uint32_t bits = static_cast<uint32_t>(value);
    for (size_t i = 0; i < 4; ++i)
        record[at + i] = static_cast<uint8_t>(bits >> (8 * i));
}

// The reverse of putInt32: 44, 1, 0, 0 gives 300. Each byte is widened to 32 unsigned bits before
// the shift, so a top byte above 127 does not overflow a signed int.
int32_t getInt32(const std::vector<uint8_t>& record, size_t at) {
    uint32_t bits = 0;
    for (size_t i = 0; i < 4; ++i)
        bits |= static_cast<uint32_t>(record[at + i]) << (8 * i);
    return static_cast<int32_t>(bits);
}

// The text of a field: up to its first zero byte or its end.
std::string getText(const std::vector<uint8_t>& record, size_t at, size_t size) {
    // The size limit is needed because saveUserData accepts a text that fills its field
    // completely, and such a field has no zero byte at its end.
    const char* begin = reinterpret_cast<const char*>(record.data() + at);
    size_t length = 0;
    while (length < size && begin[length] != '\0')
        ++length;
    return std::string(begin, length);
}

// Allows ASCII letters, digits, underscore and hyphen. Path separators and dots are refused, so an
// id such as a/b or .. cannot lead out of the writable folder. An empty id passes, as the loop
// finds nothing to object to.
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
    // Server 3 and user ab12 give udata3_ab12.m. With both in the name, each account on each
    // server has a file of its own. The only empty result is the one above for a refused id, and
    // callers test for it.
    return engine::FileUtils::getInstance()->writablePath() + "udata" + std::to_string(serverId) + "_" + userId + ".m";
}

// Stores the current state as a sync request that loadUserData can send later. Returns true only
// when the whole record was written; not being logged in, data that do not fit, a refused id and a
// failed write all give false.
bool HandlerGame::saveUserData() {
    GameManager* manager = GameManager::getInstance();
    if (!manager->getIsLogin())
        return false;
    // Has to come before the role is copied, so that whatever collecting changes in the player's
    // role is part of the saved block. Without a scene there is nothing to collect.
    if (GameScene* scene = manager->getCurScene())
        scene->collectAll();
    protodata::SynTimeRequest request;
    protodata::SynchronousDataPro* block = request.mutable_sdata();
    // The plain upload is used, not upLoadRoleFor, because no request is being sent and there is
    // no index for the ledger to remember.
    UserDB::getInstance()->upLoadRoleData(block->mutable_roledata());
    // Not a request yet: the change lists stay pending for the next one as they are.
    LoginDB::getInstance()->upLoadData(block, false);
    const std::string bytes = request.SerializePartialAsString();
    ENGINE_LOGI(kTag, "save user data===========money==%d", request.sdata().roledata().money());

    ClientInfoDB* info = ClientInfoDB::getInstance();
    const std::string userId = info->getuId();
    const int serverId = info->getserverIdBefore();
    // These limits guard the copies below, each going into a field of fixed size. Data that
    // exactly fill a field are accepted. A larger block is refused whole, since a shortened one
    // could not be relied on to parse.
    if (bytes.size() > static_cast<size_t>(kSaveBlockSize) || _serverUrl.size() > static_cast<size_t>(kSaveUrlSize) ||
        userId.size() > static_cast<size_t>(kSaveUidSize)) {
        ENGINE_LOGE(kTag, "save data of %zu bytes, url of %zu, uid of %zu do not fit the record; not saved",
                    bytes.size(), _serverUrl.size(), userId.size());
        return false;
    }
    const std::string path = getSaveFileFullName(serverId, userId);
    if (path.empty())
        return false;
    // Starting from zeros supplies the padding after each text, the reserved bytes and everything
    // behind a short block, so only the real data need copying.
    std::vector<uint8_t> record(kSaveRecordSize, 0);
    std::memcpy(record.data(), bytes.data(), bytes.size());
    putInt32(record, kLengthAt, static_cast<int32_t>(bytes.size()));
    std::memcpy(record.data() + kUrlAt, _serverUrl.data(), _serverUrl.size());
    std::memcpy(record.data() + kUidAt, userId.data(), userId.size());
    putInt32(record, kServerIdAt, serverId);
    // Written directly on the calling thread, not through BaseDataWriter, so the result is known
    // when this method returns.
    if (!engine::FileUtils::getInstance()->writeBytes(path, record.data(), record.size()))
        return false;
    ENGINE_LOGI(kTag, "save data success paht====%s", path.c_str());
    return true;
}

// Reads the saved record back, checks it and sends its request. True means the request was handed
// on, not that the role has changed: the role arrives later through reponseSynTime and the first
// data load that it asks for.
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
    // The exact size is required before anything is read, because the fields are taken from fixed
    // offsets without further bounds checks.
    if (record.size() != static_cast<size_t>(kSaveRecordSize)) {
        ENGINE_LOGW(kTag, "save file of %zu bytes is no record; not loaded", record.size());
        return false;
    }
    const int32_t length = getInt32(record, kLengthAt);
    const std::string storedUrl = getText(record, kUrlAt, kSaveUrlSize);
    const std::string storedUid = getText(record, kUidAt, kSaveUidSize);
    const int32_t storedServerId = getInt32(record, kServerIdAt);
    // Checked before the parse, which reads this many bytes from the start of the record. A
    // negative or too large value would take it outside the block.
    if (length < 0 || length > kSaveBlockSize) {
        ENGINE_LOGW(kTag, "save file holds a length of %d; damaged, not loaded", length);
        return false;
    }
    // All three must match the present login, so progress is not sent to another server or
    // account. The file name already covers server id and user, but only the stored URL shows that
    // the id still means the same server.
    if (storedUrl != _serverUrl || storedUid != userId || storedServerId != serverId) {
        ENGINE_LOGI(kTag, "load data ====serverurl =%s    cur=%s", storedUrl.c_str(), _serverUrl.c_str());
        ENGINE_LOGI(kTag, "load data ====d_uid =%s    cur=%s", storedUid.c_str(), userId.c_str());
        ENGINE_LOGI(kTag, "load data ====serverId =%d    cur=%d", storedServerId, serverId);
        return false;
    }
    auto request = std::make_unique<protodata::SynTimeRequest>();
    // A full parse, while saving used the partial form, so a block with a required field missing
    // is refused here.
    if (!request->ParseFromArray(record.data(), length)) {
        ENGINE_LOGW(kTag, "save file block of %d bytes does not parse; not loaded", length);
        return false;
    }
    ENGINE_LOGI(kTag, "load user data==========money==%d", request->sdata().roledata().money());
    // The file is left in place for now. It goes when the sync reply arrives or a role is written,
    // so if the request gets no answer, a later start can send it again.
    requestSynTime(std::move(request));
    ENGINE_LOGI(kTag, "load data success paht====%s", path.c_str());
    return true;
}

// Runs after each role written to the store, so finding no file is the usual case and ends
// quietly. While not logged in it does nothing, which keeps the file until the first load or the
// sync reply has used it.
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

// Sent plain on purpose of content: the block already holds the saved role, and sendSyncedRequest
// would overwrite it with the present one. The request is serialised inside sendRequest, so it can
// be freed on return. Null is allowed and sends nothing.
void HandlerGame::requestSynTime(std::unique_ptr<protodata::SynTimeRequest> request) {
    ENGINE_LOGI(kTag, "request syn time");
    if (!request)
        return;
    sendRequest(kSynTimeCmdId, *request, _serverUrl);
}

void HandlerGame::reponseSynTime(const protodata::CommandResponse& response) {
    (void)response;
    ENGINE_LOGI(kTag, "respone syn time");
    // The body is not read; the arrival of the reply is taken as the sign that the saved state was
    // delivered. The file is deleted before the next request so that it is not sent a second time.
    deleteSaveDataFile();
    GameManager::getInstance()->setPayKey(false);
    // Fetches the role as the server has it after the sync, which then replaces the client's. The
    // empty name and clothes show that no new character is being made.
    requestFirstLoadData("", "", 0);
}
