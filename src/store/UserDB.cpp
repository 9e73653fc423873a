#include "src/store/UserDB.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "proto/base.data.pb.h"
#include "src/app/GameManager.h"
#include "src/app/TimeManager.h"
#include "src/net/Connection.h"
#include "src/net/HandlerGame.h"
#include "src/store/BaseDB.h"
#include "src/store/FurnitureDB.h"
#include "src/store/LocationDB.h"
#include "src/store/TopStarsDB.h"
#include "src/task/MainTaskManagement.h"
#include "src/ui/SoundCtrl.h"
#include "src/util/Calculate.h"
#include "src/util/Tools.h"

namespace {

const char* const kTag = "UserDB";

// a + n held within the 32-bit range, so no amount wraps around.
int sum(int a, int n) {
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(a) + n, INT_MIN, INT_MAX));
}

// A cap computed in floating point, clamped to the int range (a level from the server can be any int).
int saturated(double v) {
    return static_cast<int>(std::clamp(v, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// A reply's value with the local change kept for its request added again; a spend it no longer covers leaves 0.
int reapplied(int value, long long change, const char* what, int32_t cmdIndex) {
    long long total = static_cast<long long>(value) + change;
    if (change < 0 && total < 0) {
        ENGINE_LOGW(kTag, "%s spent on the client while request %d waited exceed its reply's %d; 0 left", what,
                    cmdIndex, value);
        total = 0;
    }
    return static_cast<int>(std::clamp<long long>(total, INT_MIN, INT_MAX));
}

} // namespace

UserDB* UserDB::getInstance() {
    return engine::processSingleton<UserDB>();
}

UserDB::UserDB() : _userData(UserData::create()) {}

UserDB::~UserDB() = default;

// ---- record ----------------------------------------------------------------------------------

void UserDB::setUserData(UserData* data) {
    if (!data)
        return;
    _userData = data;
    const BaseDB::Row row = BaseDB::getInstance()->getOne("user", {{"id", "0"}});
    auto staminaTime = row.find("stamina_time");
    if (staminaTime != row.end())
        _userData->setstamina_time(std::atoi(staminaTime->second.c_str()));
}

void UserDB::clearData() {
    _userData = UserData::create();
    _shareData.reset();
    _visitorPeople.reset();
    _haveUnreadMail = 0;
    _garbageIds.clear();
    _kept.clear();
    _unheard = KeptChanges();
    _charges.clear();
}

// ---- listeners -------------------------------------------------------------------------------

template <class Fn> void UserDB::forEachListener(Fn fn) {
    const std::vector<Listener*> snapshot = _listeners;
    for (Listener* listener : snapshot) {
        if (std::find(_listeners.begin(), _listeners.end(), listener) != _listeners.end())
            fn(listener);
    }
}

void UserDB::updateUser(float dt) {
    (void)dt;
    // The record as it stands for each listener: one of them may start a new one (log-out).
    forEachListener([this](Listener* listener) { listener->onUserDataChange(_userData.get()); });
}

void UserDB::registerListener(Listener* listener) {
    if (listener && std::find(_listeners.begin(), _listeners.end(), listener) == _listeners.end())
        _listeners.push_back(listener);
}

void UserDB::releaseListener(Listener* listener) {
    auto it = std::find(_listeners.begin(), _listeners.end(), listener);
    if (it != _listeners.end())
        _listeners.erase(it);
}

// ---- amounts ---------------------------------------------------------------------------------

void UserDB::addMoney(int n) {
    keep(&KeptChanges::money, n);
    _userData->setmoney(sum(_userData->getmoney(), n));
}

void UserDB::addKValue(int n) {
    keep(&KeptChanges::kValue, n);
    _userData->setkValue(sum(_userData->getkValue(), n));
}

void UserDB::addStar(int n) {
    keep(&KeptChanges::star, n);
    _userData->setstar(sum(_userData->getstar(), n));
}

void UserDB::addHeart(int n) {
    keep(&KeptChanges::heart, n);
    _userData->setheart(sum(_userData->getheart(), n));
}

void UserDB::addLevel(int n) {
    SoundCtrl::getInstance()->playEffect(Effect_LevelUp);
    _userData->setlevel(sum(_userData->getlevel(), n));
}

int UserDB::maxExpOf(int level) {
    return saturated(std::pow(10.0, 2.2) * (static_cast<double>(level) - 1) + 4);
}

void UserDB::addExp(int n) {
    keepExp(n);
    gainExp(n, true);
}

void UserDB::gainExp(int n, bool sound) {
    const int exp = _userData->getexp();
    if (static_cast<long long>(exp) + n < _userData->getmax_exp()) {
        _userData->setexp(exp + n);
        return;
    }
    if (sound)
        SoundCtrl::getInstance()->playEffect(Effect_LevelUp);
    _userData->setlevel(sum(_userData->getlevel(), 1));
    _userData->setexp(0);
    _userData->setmax_exp(maxExpOf(_userData->getlevel()));
}

void UserDB::addStamina(int n, bool uncapped) {
    // The capped addition is the clock's regeneration, counted again from the stamina time a reply writes.
    if (uncapped)
        keep(&KeptChanges::stamina, n);
    const int stamina = _userData->getstamina();
    const int total = sum(stamina, n);
    if (uncapped || total < _userData->getmax_stamina())
        _userData->setstamina(total);
    else
        _userData->setstamina(std::max(stamina, _userData->getmax_stamina()));
}

void UserDB::addReward(const RewardData& reward) {
    if (reward.exp > 0)
        addExp(reward.exp);
    if (reward.stamina > 0)
        addStamina(reward.stamina, true);
    if (reward.money > 0)
        addMoney(reward.money);
    if (reward.kValue > 0)
        addKValue(reward.kValue);
}

void UserDB::addFans(int n) {
    keep(&KeptChanges::fans, n);
    int total = sum(_userData->getFans(), n);
    if (total <= 0) {
        ENGINE_LOGI(kTag, "---UserDB::addFans-------fans is 0");
        total = 0;
    }
    setFans(total);
    MainTaskManagement::getInstance()->updateLvCheck();
}

void UserDB::setFans(int v) {
    // Stored first, so the reloaded ranking places the player with the new fans.
    _userData->setFans(v);
    TopStarsDB::getInstance()->initSqlTopStarsDB();
}

bool UserDB::spend(int balance, int n, UserDataChangeErrType kind, void (UserData::*store)(int)) {
    const long long left = static_cast<long long>(balance) - n;
    if (left < 0) {
        forEachListener([kind](Listener* listener) { listener->onUserDataChangeError(kind); });
        return false;
    }
    (_userData.get()->*store)(static_cast<int>(std::min<long long>(left, INT_MAX)));
    return true;
}

bool UserDB::delMoney(int n) {
    if (!spend(_userData->getmoney(), n, UserDataChangeErr_Money, &UserData::setmoney))
        return false;
    keep(&KeptChanges::money, -static_cast<long long>(n));
    return true;
}

bool UserDB::delStamina(int n) {
    if (!spend(_userData->getstamina(), n, UserDataChangeErr_Stamina, &UserData::setstamina))
        return false;
    keep(&KeptChanges::stamina, -static_cast<long long>(n));
    return true;
}

bool UserDB::delKValue(int n) {
    if (!spend(_userData->getkValue(), n, UserDataChangeErr_KValue, &UserData::setkValue))
        return false;
    keep(&KeptChanges::kValue, -static_cast<long long>(n));
    SoundCtrl::getInstance()->playEffect(Effect_SpendKValue);
    return true;
}

// ---- texts -----------------------------------------------------------------------------------

bool UserDB::checkHasOwndClothes(int id) const {
    for (const std::string& piece : Tools::getDelimitedVec(_userData->getclothesOwned(), ","))
        if (std::atoi(piece.c_str()) == id)
            return true;
    return false;
}

void UserDB::addClothesOwnd(int id) {
    if (checkHasOwndClothes(id))
        return;
    _userData->setclothesOwned(_userData->getclothesOwned() + "," + std::to_string(id));
}

void UserDB::addFurnitureOwnd(const std::string& text) {
    if (!text.empty())
        _userData->setfurnitureOwned(_userData->getfurnitureOwned() + "," + text);
}

void UserDB::setYYUID(int id) {
    if (id > 0)
        _userData->setYYUid(id);
}

// ---- lists -----------------------------------------------------------------------------------

void UserDB::addMedals(int id) {
    if (std::find(_medals.begin(), _medals.end(), id) == _medals.end())
        _medals.push_back(id);
}

std::vector<int> UserDB::getFurnitureHaveByLocation(int locationId) const {
    const std::map<int, FurnitureData> singles =
        FurnitureDB::getInstance()->getFurnitureDataSingleByLocation(locationId);
    std::vector<int> owned;
    for (int id : _furnitureHave)
        if (singles.count(id))
            owned.push_back(id);
    return owned;
}

// ---- server ----------------------------------------------------------------------------------

void UserDB::setRoleData(const protodata::RoleData* role) {
    if (!role)
        return;
    UserData* user = _userData.get();
    user->setRoleId(static_cast<int>(static_cast<uint32_t>(role->roleid())));
    user->setname(role->rolename());
    user->setmoney(role->money());
    user->setstamina(role->stamina());
    user->setexp(role->exp());
    user->setkValue(role->kvalue());
    user->setlevel(role->level());
    user->setstar(role->star());
    user->setheart(role->heart());
    user->setFans(role->fans());
    user->setcur_location(role->cur_scene_id());
    user->setcur_main_task_id(role->cur_main_task_id());
    user->setcur_child_task_id(role->cur_child_task_id());
    user->setclothes(role->clothes());
    user->setstamina_time(role->staminatime());
    user->setsystime(role->time());
    user->setdes(role->des());
    user->setlocRecord(role->locrecord());
    user->setclothesOwned(role->clothesowned());
    user->setfurnitureOwned(role->furnitureowned());
    user->setnextMaintaskid(role->nextmaintaskid());
    user->setassets(role->assets());
    user->setsocialStatus(role->socialstatus());
    user->setrank(role->rank());
    user->setGender(role->sex());
    user->setCurPraiseValue(role->curpraisevalue());
    user->setCurMockValue(role->curmockvalue());
    if (role->yyuid() > 0)
        user->setYYUid(role->yyuid());
    user->setCurTotalBuyDiamond(role->totalbuydiamond());

    TimeManager::getInstance()->setCurTime(role->time());
    user->setmax_stamina(saturated(Calculate::getInstance()->evaluteExpr("15+a", user->getlevel())));
    user->setmax_exp(maxExpOf(role->level()));
    _medals.assign(role->medals().begin(), role->medals().end());
    reapplyKeptChanges(KeptAmount_All);
    HandlerGame::getInstance()->deleteSaveDataFile();
}

void UserDB::upLoadRoleData(protodata::RoleData* role) const {
    if (!role)
        return;
    const UserData* user = _userData.get();
    role->set_rolename(user->getname());
    role->set_money(user->getmoney());
    role->set_stamina(user->getstamina());
    role->set_kvalue(user->getkValue());
    role->set_level(user->getlevel());
    role->set_exp(user->getexp());
    role->set_star(user->getstar());
    role->set_heart(user->getheart());
    role->set_des(user->getdes());
    role->set_cur_scene_id(user->getcur_location());
    role->set_cur_main_task_id(user->getcur_main_task_id());
    role->set_cur_child_task_id(user->getcur_child_task_id());
    role->set_clothes(user->getclothes());
    role->set_locrecord(user->getlocRecord());
    role->set_staminatime(user->getstamina_time());
    role->set_clothesowned(user->getclothesOwned());
    role->set_furnitureowned(user->getfurnitureOwned());
    role->set_nextmaintaskid(user->getnextMaintaskid());
    role->set_fans(user->getFans());
    role->set_scenerytype(LocationDB::getInstance()->getSceneryType(user->getcur_location()));
    role->set_lockkey(GameManager::getInstance()->getPayKey());
    role->set_sex(user->getGender());
    role->set_curpraisevalue(user->getCurPraiseValue());
    role->set_curmockvalue(user->getCurMockValue());
    if (user->getYYUid() > 0)
        role->set_yyuid(user->getYYUid());
}

// ---- kept changes ----------------------------------------------------------------------------

void UserDB::keepChangesFor(int32_t cmdIndex, bool carriesRole) {
    dropGoneRequests();
    // A new connection numbers its requests from 1 again: what an old one's request kept is not this one's.
    const auto sameIndex = [cmdIndex](const KeptChanges& changes) { return changes.cmdIndex == cmdIndex; };
    _kept.erase(std::remove_if(_kept.begin(), _kept.end(), sameIndex), _kept.end());
    _charges.erase(std::remove_if(_charges.begin(), _charges.end(), sameIndex), _charges.end());
    if (cmdIndex <= 0)
        return;
    // A price taken just before is the one this request is charged with.
    for (KeptChanges& charge : _charges)
        if (charge.cmdIndex == 0)
            charge.cmdIndex = cmdIndex;
    // A request with the role keeps from the moment its role is read (`upLoadRoleFor`).
    if (carriesRole)
        return;
    KeptChanges changes = _unheard;
    changes.cmdIndex = cmdIndex;
    changes.carriesRole = false;
    _kept.push_back(std::move(changes));
}

namespace {
int32_t withoutChange(int32_t amount, long long change) {
    return static_cast<int32_t>(
        std::clamp(amount - change, static_cast<long long>(INT32_MIN), static_cast<long long>(INT32_MAX)));
}
} // namespace

void UserDB::upLoadRoleFor(int32_t cmdIndex, protodata::RoleData* role) {
    if (!role)
        return;
    dropGoneRequests();
    upLoadRoleData(role);
    // Prices the server takes with a request still queued are not in the role: it would take them twice. Those
    // of the requests behind `cmdIndex` are kept for its answer, which does not have them either.
    const auto chargedAfter = [this](int32_t index) {
        KeptChanges sum;
        for (const KeptChanges& charge : _charges) {
            if (charge.cmdIndex != 0 && charge.cmdIndex <= index)
                continue;
            sum.money += charge.money;
            sum.kValue += charge.kValue;
            sum.stamina += charge.stamina;
            sum.star += charge.star;
            sum.heart += charge.heart;
            sum.fans += charge.fans;
        }
        return sum;
    };
    KeptChanges charged = chargedAfter(cmdIndex - 1);
    role->set_money(withoutChange(role->money(), charged.money));
    role->set_kvalue(withoutChange(role->kvalue(), charged.kValue));
    role->set_stamina(withoutChange(role->stamina(), charged.stamina));
    role->set_star(withoutChange(role->star(), charged.star));
    role->set_heart(withoutChange(role->heart(), charged.heart));
    role->set_fans(withoutChange(role->fans(), charged.fans));
    // From this role on the server has heard of everything else: what the requests behind it keep starts again.
    for (KeptChanges& changes : _kept) {
        KeptChanges restarted = chargedAfter(changes.cmdIndex);
        restarted.cmdIndex = changes.cmdIndex;
        restarted.carriesRole = changes.carriesRole;
        changes = std::move(restarted);
    }
    _unheard = KeptChanges();
    KeptChanges own = chargedAfter(cmdIndex);
    own.cmdIndex = cmdIndex;
    own.carriesRole = true;
    _kept.insert(_kept.begin(), std::move(own)); // the head: every other request is behind it
}

UserDB::ServerChanges::ServerChanges(Kind kind) : _outer(UserDB::getInstance()->_serverChanges) {
    UserDB::getInstance()->_serverChanges = kind;
}

UserDB::ServerChanges::~ServerChanges() {
    UserDB::getInstance()->_serverChanges = _outer;
}

void UserDB::dropGoneRequests() {
    if (_kept.empty() && _charges.empty())
        return;
    const Connection* connection = Connection::getExisting();
    if (!connection) {
        _kept.clear();
        _charges.clear();
        return;
    }
    const int32_t answering = connection->getAnsweringIndex();
    const auto gone = [connection, answering](const KeptChanges& changes) {
        return changes.cmdIndex != 0 && changes.cmdIndex != answering && !connection->isQueued(changes.cmdIndex);
    };
    _kept.erase(std::remove_if(_kept.begin(), _kept.end(), gone), _kept.end());
    _charges.erase(std::remove_if(_charges.begin(), _charges.end(), gone), _charges.end());
}

template <class Fn> void UserDB::keepFor(Fn fn) {
    dropGoneRequests();
    const bool granted = _serverChanges == ServerChanges::Granted;
    const Connection* connection = Connection::getExisting();
    const int32_t answering = connection ? connection->getAnsweringIndex() : 0;
    // A granted reward is in the server's role until a request still to be handled puts a role without it: then it
    // is one more change the server has not heard of, for the requests behind that one and for those to come.
    bool overwritten = false;
    for (KeptChanges& changes : _kept) {
        if (!granted || changes.carriesRole || overwritten)
            fn(changes);
        overwritten = overwritten || (changes.carriesRole && changes.cmdIndex != answering);
    }
    if (_serverChanges < 0 || (granted && overwritten))
        fn(_unheard);
    if (_serverChanges == ServerChanges::ChargedNext) {
        // Until its request is queued the price is the next one's.
        auto next = std::find_if(_charges.begin(), _charges.end(),
                                 [](const KeptChanges& charge) { return charge.cmdIndex == 0; });
        if (next == _charges.end())
            next = _charges.insert(_charges.end(), KeptChanges());
        fn(*next);
    }
}

void UserDB::keep(long long KeptChanges::*field, long long n) {
    keepFor([field, n](KeptChanges& changes) { changes.*field += n; });
}

void UserDB::keepExp(int n) {
    keepFor([n](KeptChanges& changes) { changes.exp.push_back(n); });
}

void UserDB::reapplyKeptChanges(unsigned amounts) {
    const Connection* connection = Connection::getExisting();
    if (!connection)
        return;
    const int32_t answering = connection->getAnsweringIndex();
    const KeptChanges* kept = nullptr;
    if (connection->isAnsweringUnasked()) {
        kept = &_unheard;
    } else if (answering != 0) {
        auto it = std::find_if(_kept.begin(), _kept.end(),
                               [answering](const KeptChanges& changes) { return changes.cmdIndex == answering; });
        if (it != _kept.end())
            kept = &*it;
    }
    if (!kept)
        return;
    const KeptChanges& changes = *kept;
    UserData* user = _userData.get();
    if (amounts & KeptAmount_Money)
        user->setmoney(reapplied(user->getmoney(), changes.money, "coins", answering));
    if (amounts & KeptAmount_KValue)
        user->setkValue(reapplied(user->getkValue(), changes.kValue, "premium currency", answering));
    if (amounts & KeptAmount_Stamina)
        user->setstamina(reapplied(user->getstamina(), changes.stamina, "stamina", answering));
    if (amounts & KeptAmount_Star)
        user->setstar(reapplied(user->getstar(), changes.star, "stars", answering));
    if (amounts & KeptAmount_Heart)
        user->setheart(reapplied(user->getheart(), changes.heart, "hearts", answering));
    if ((amounts & KeptAmount_Fans) && changes.fans != 0)
        user->setFans(std::max(0, reapplied(user->getFans(), changes.fans, "fans", answering)));
    if (amounts & KeptAmount_Exp) {
        for (int n : changes.exp)
            gainExp(n, false);
    }
    ENGINE_LOGD(kTag, "request %d's reply: kept coins %lld, premium %lld, stamina %lld, %zu experience gains",
                answering, changes.money, changes.kValue, changes.stamina, changes.exp.size());
}

// ---- reply values ----------------------------------------------------------------------------

void UserDB::setshareData(const protodata::ShareDataPro& data) {
    _shareData = std::make_unique<protodata::ShareDataPro>(data);
}

void UserDB::setvisitorPeople(const protodata::VisitorPeople* people) {
    if (people)
        _visitorPeople = std::make_unique<protodata::VisitorPeople>(*people);
    else
        _visitorPeople.reset();
}
