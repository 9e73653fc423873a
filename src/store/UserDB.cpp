/*
 * Keeps the player's record and changes it on behalf of the game and the server. A client-side
 * change of a counted amount goes to the record, which is what the game shows, and to a ledger,
 * which remembers what the server may not have counted yet. Server values come in through
 * applyServerAmounts, which stores the server's number with the ledger's changes put back on top.
 * Uploads go the other way: the record is copied out and upLoadRoleFor takes off what the ledger
 * says must not be sent. An amount written on one side alone would therefore be lost or counted
 * twice at the next exchange. Listeners are handed the record in updateUser and are told at once
 * when a spend is refused.
 */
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
    // The addition is done in 64 bits because signed int overflow is undefined; INT_MAX + 1 stays
    // INT_MAX here.
    return static_cast<int>(std::clamp<long long>(static_cast<long long>(a) + n, INT_MIN, INT_MAX));
}

// A cap computed in floating point, clamped to the int range (a level from the server can be any int).
int saturated(double v) {
    // Converting a double outside the int range to int is undefined, so the clamp has to come
    // before the cast. The fraction is cut off toward zero: 162.49 gives 162.
    return static_cast<int>(std::clamp(v, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

// A server value with the ledger's change on top; a spend it no longer covers leaves 0.
int reapplied(int value, long long change, const char* what) {
    // A server value of 100 with a change of -30 gives 70; 20 with -30 gives 0 and a warning. The
    // floor applies only when the change is a net spend, so a negative server value with nothing
    // on top is kept as it is.
    long long total = static_cast<long long>(value) + change;
    if (change < 0 && total < 0) {
        ENGINE_LOGW(kTag, "%s spent on the client exceed the server's %d; 0 left", what, value);
        total = 0;
    }
    return static_cast<int>(std::clamp<long long>(total, INT_MIN, INT_MAX));
}

// The record's field of each counted amount of the ledger, and its name for the log lines.
struct FieldAccess {
    // Getter and setter are member pointers so that one loop or one index can serve all the
    // counted amounts.
    int (UserData::*get)() const;
    void (UserData::*set)(int);
    const char* name;
};
// Indexed directly by AmountLedger::Field, so the rows must stay in that enum's order. A row out
// of place would write one amount into another's field without any error.
const FieldAccess kFields[AmountLedger::kFieldCount] = {
    {&UserData::getmoney, &UserData::setmoney, "coins"},
    {&UserData::getkValue, &UserData::setkValue, "premium currency"},
    {&UserData::getstamina, &UserData::setstamina, "stamina"},
    {&UserData::getstar, &UserData::setstar, "stars"},
    {&UserData::getheart, &UserData::setheart, "hearts"},
    {&UserData::getFans, &UserData::setFans, "fans"},
};

// Takes a ledger change back out of an amount: 70 with a change of -30 gives 100. The subtraction
// runs in 64 bits and is clamped to what the message field can hold.
int32_t withoutChange(int32_t amount, long long change) {
    return static_cast<int32_t>(
        std::clamp(amount - change, static_cast<long long>(INT32_MIN), static_cast<long long>(INT32_MAX)));
}

} // namespace

UserDB* UserDB::getInstance() {
    return engine::processSingleton<UserDB>();
}

// The record exists from construction on, and later replacements keep it so: setUserData ignores
// null and clearData creates a new one. The other methods rely on this and use it without a check.
UserDB::UserDB() : _userData(UserData::create()) {}

UserDB::~UserDB() = default;

// ---- record ----------------------------------------------------------------------------------

void UserDB::setUserData(UserData* data) {
    if (!data)
        return;
    _userData = data;
    // The stamina time in the local "user" row replaces the one the given record carries. Without
    // that row or column the record keeps its own; text that is no number gives 0.
    const BaseDB::Row row = BaseDB::getInstance()->getOne("user", {{"id", "0"}});
    auto staminaTime = row.find("stamina_time");
    if (staminaTime != row.end())
        _userData->setstamina_time(std::atoi(staminaTime->second.c_str()));
}

void UserDB::clearData() {
    _shareData.reset();
    _visitorPeople.reset();
    _haveUnreadMail = 0;
    _garbageIds.clear();
    // What the server has not heard of outlives a start-over, for the next load of the same role.
    const int roleId = _userData->getRoleId();
    // The role id has to be read before this line, since the new record no longer has it and the
    // ledger needs it to know whose changes it is keeping.
    _userData = UserData::create();
    _ledger.reset(roleId);
}

// ---- listeners -------------------------------------------------------------------------------

template <class Fn> void UserDB::forEachListener(Fn fn) {
    // A callback may register or release listeners, which would invalidate iterators into the
    // member list, so the walk goes over a copy. A listener added during the walk is first called
    // in the next one.
    const std::vector<Listener*> snapshot = _listeners;
    for (Listener* listener : snapshot) {
        // An entry released by an earlier callback may already be destroyed; looking it up in the
        // live list keeps its stale pointer from being called.
        if (std::find(_listeners.begin(), _listeners.end(), listener) != _listeners.end())
            fn(listener);
    }
}

void UserDB::updateUser(float dt) {
    (void)dt;
    // The record as it stands for each listener: one of them may start a new one (log-out).
    forEachListener([this](Listener* listener) { listener->onUserDataChange(_userData.get()); });
}

// Null and repeated registrations are ignored, so a listener is called once per round. The list
// holds bare pointers and owns nothing: a listener must release itself before it is destroyed.
void UserDB::registerListener(Listener* listener) {
    if (listener && std::find(_listeners.begin(), _listeners.end(), listener) == _listeners.end())
        _listeners.push_back(listener);
}

// Releasing a listener that is not registered does nothing, and releasing from inside a callback
// is allowed.
void UserDB::releaseListener(Listener* listener) {
    auto it = std::find(_listeners.begin(), _listeners.end(), listener);
    if (it != _listeners.end())
        _listeners.erase(it);
}

// ---- amounts ---------------------------------------------------------------------------------

void UserDB::addMoney(int n) {
    // The ledger gets the amount as asked, while the record's sum is clamped to int. Refusing a
    // spend the balance does not cover is the job of delMoney, not of this method.
    _ledger.changedLocally(AmountLedger::Money, n);
    _userData->setmoney(sum(_userData->getmoney(), n));
}

void UserDB::addKValue(int n) {
    _ledger.changedLocally(AmountLedger::KValue, n);
    _userData->setkValue(sum(_userData->getkValue(), n));
}

void UserDB::addStar(int n) {
    _ledger.changedLocally(AmountLedger::Star, n);
    _userData->setstar(sum(_userData->getstar(), n));
}

void UserDB::addHeart(int n) {
    _ledger.changedLocally(AmountLedger::Heart, n);
    _userData->setheart(sum(_userData->getheart(), n));
}

void UserDB::addLevel(int n) {
    SoundCtrl::getInstance()->playEffect(Effect_LevelUp);
    _userData->setlevel(sum(_userData->getlevel(), n));
}

int UserDB::maxExpOf(int level) {
    // About 158.49 experience per level above the first, plus 4: level 1 needs 4, level 2 needs
    // 162, level 10 needs 1430. Computed in double because level - 1 could overflow an int for
    // extreme server values.
    return saturated(std::pow(10.0, 2.2) * (static_cast<double>(level) - 1) + 4);
}

void UserDB::addExp(int n) {
    // Each gain is recorded on its own, not as a running total, because a level-up drops the
    // surplus. From level 1 with 0 experience, gains of 4 and 10 end at level 2 with 10, while a
    // single 14 ends at level 2 with 0.
    _ledger.gainedExp(n);
    gainExp(n, true);
}

void UserDB::gainExp(int n, bool sound) {
    const int exp = _userData->getexp();
    // Reaching the maximum exactly already levels up. The sum is widened so that a large gain
    // cannot wrap to a negative number and pass as below the maximum.
    if (static_cast<long long>(exp) + n < _userData->getmax_exp()) {
        _userData->setexp(exp + n);
        return;
    }
    if (sound)
        SoundCtrl::getInstance()->playEffect(Effect_LevelUp);
    // One call raises the level by one at most, however large the gain, and the rest of the gain
    // is dropped. The level must be stored before the new maximum is computed from it.
    _userData->setlevel(sum(_userData->getlevel(), 1));
    _userData->setexp(0);
    _userData->setmax_exp(maxExpOf(_userData->getlevel()));
}

void UserDB::addStamina(int n, bool uncapped) {
    // The capped addition is the clock's regeneration, counted again from the stamina time a reply writes.
    if (uncapped)
        _ledger.changedLocally(AmountLedger::Stamina, n);
    // With a maximum of 20, a capped gain of 5 takes 18 to 20. Stamina already above the maximum,
    // such as 25 after a reward, is neither raised nor cut back by a capped gain.
    const int stamina = _userData->getstamina();
    const int total = sum(stamina, n);
    if (uncapped || total < _userData->getmax_stamina())
        _userData->setstamina(total);
    else
        _userData->setstamina(std::max(stamina, _userData->getmax_stamina()));
}

void UserDB::addReward(const RewardData& reward) {
    // Parts that are zero or negative are skipped, so a reward can never take anything away. Each
    // part goes through its add method and so reaches the ledger; a reward the server has already
    // booked belongs in addGrantedReward instead.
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
    _ledger.changedLocally(AmountLedger::Fans, n);
    int total = sum(_userData->getFans(), n);
    if (total <= 0) {
        ENGINE_LOGI(kTag, "---UserDB::addFans-------fans is 0");
        total = 0;
    }
    setFans(total);
    // Runs after setFans, so the new number is already in the record when the task check is made.
    MainTaskManagement::getInstance()->updateLvCheck();
}

void UserDB::setFans(int v) {
    // Stored first, so the reloaded ranking places the player with the new fans.
    _userData->setFans(v);
    // This reads the ranking table again and, on the first call of a new day, also starts the
    // daily drift. The ledger is not told here: addFans does that itself before calling.
    TopStarsDB::getInstance()->initSqlTopStarsDB();
}

// All or nothing: a balance of 50 covers a spend of 50 and leaves 0, while 51 changes nothing,
// tells the listeners which amount fell short and returns false. The ledger is left to the
// callers, because they book the spend differently.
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
    // Booked only after the spend succeeded, so a refused one leaves no trace in the ledger. The
    // cast comes before the minus sign because negating INT_MIN as an int would overflow.
    _ledger.changedLocally(AmountLedger::Money, -static_cast<long long>(n));
    return true;
}

bool UserDB::delStamina(int n) {
    if (!spend(_userData->getstamina(), n, UserDataChangeErr_Stamina, &UserData::setstamina))
        return false;
    _ledger.changedLocally(AmountLedger::Stamina, -static_cast<long long>(n));
    return true;
}

// Changes the record and plays the sound but does not touch the ledger. The caller must book the
// spend: delKValue as a local change, chargeKValueForNext as a charge the server makes itself.
bool UserDB::spendKValue(int n) {
    if (!spend(_userData->getkValue(), n, UserDataChangeErr_KValue, &UserData::setkValue))
        return false;
    SoundCtrl::getInstance()->playEffect(Effect_SpendKValue);
    return true;
}

bool UserDB::delKValue(int n) {
    if (!spendKValue(n))
        return false;
    _ledger.changedLocally(AmountLedger::KValue, -static_cast<long long>(n));
    return true;
}

// ---- texts -----------------------------------------------------------------------------------

bool UserDB::checkHasOwndClothes(int id) const {
    // Whole pieces are compared as numbers, so 12 is not found in "112,120" as a text search would
    // find it.
    for (const std::string& piece : Tools::getDelimitedVec(_userData->getclothesOwned(), ","))
        if (std::atoi(piece.c_str()) == id)
            return true;
    return false;
}

void UserDB::addClothesOwnd(int id) {
    if (checkHasOwndClothes(id))
        return;
    // The comma is written even when the list is empty, so the first id 7 gives ",7". Readers of
    // this text must cope with an empty first piece.
    _userData->setclothesOwned(_userData->getclothesOwned() + "," + std::to_string(id));
}

void UserDB::addFurnitureOwnd(const std::string& text) {
    // The text is appended as given, with no check for ids already listed, unlike the clothes
    // list.
    if (!text.empty())
        _userData->setfurnitureOwned(_userData->getfurnitureOwned() + "," + text);
}

void UserDB::setYYUID(int id) {
    // Zero and negative ids are ignored so that they cannot overwrite a known one. Role loading
    // and upload apply the same test.
    if (id > 0)
        _userData->setYYUid(id);
}

// ---- lists -----------------------------------------------------------------------------------

void UserDB::addMedals(int id) {
    // Keeps the list free of duplicates. A role load replaces the whole list with the server's.
    if (std::find(_medals.begin(), _medals.end(), id) == _medals.end())
        _medals.push_back(id);
}

std::vector<int> UserDB::getFurnitureHaveByLocation(int locationId) const {
    const std::map<int, FurnitureData> singles =
        FurnitureDB::getInstance()->getFurnitureDataSingleByLocation(locationId);
    std::vector<int> owned;
    // The result follows the order of the owned list, not the id order of the map, which serves
    // only as a filter for the location.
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
    // Keeps the low 32 bits of the id: one above INT_MAX becomes a negative int with the same
    // bits, so it still identifies the role when compared as an int.
    const int roleId = static_cast<int>(static_cast<uint32_t>(role->roleid()));
    // The ledger must know which role was loaded before the server's amounts are merged further
    // down, because it may still hold changes kept by clearData for a particular role.
    _ledger.roleLoaded(roleId);
    user->setRoleId(roleId);
    user->setname(role->rolename());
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
    // The counted amounts, level and experience are gathered here instead of being set directly. A
    // direct write would wipe out client changes the server has not counted.
    AmountLedger::ServerAmounts amounts;
    amounts.value[AmountLedger::Money] = role->money();
    amounts.value[AmountLedger::KValue] = role->kvalue();
    amounts.value[AmountLedger::Stamina] = role->stamina();
    amounts.value[AmountLedger::Star] = role->star();
    amounts.value[AmountLedger::Heart] = role->heart();
    amounts.value[AmountLedger::Fans] = role->fans();
    amounts.level = role->level();
    amounts.exp = role->exp();
    amounts.serverTime = static_cast<int>(role->time());
    amounts.wholeRole = true;
    // The maximum follows the level the server sent: level 5 gives 20.
    user->setmax_stamina(saturated(Calculate::getInstance()->evaluteExpr("15+a", role->level())));
    applyServerAmounts(amounts);
    _medals.assign(role->medals().begin(), role->medals().end());
    // Called last, when the record, the clock and the medals all hold the new role, so the
    // callback never sees a half-written one.
    if (_onRoleWritten)
        _onRoleWritten();
}

// Copies the record as the client shows it, with pending charges already taken off. upLoadRoleFor
// corrects the counted amounts afterwards for a particular request.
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
    // A missing id leaves the message field untouched instead of sending 0.
    if (user->getYYUid() > 0)
        role->set_yyuid(user->getYYUid());
}

// ---- ledger --------------------------------------------------------------------------------

void UserDB::applyServerAmounts(const AmountLedger::ServerAmounts& server) {
    // The ledger decides both which server numbers count and which client changes belong on top.
    // From here on its answer is used, not the argument, since the two can differ.
    const AmountLedger::Write write = _ledger.serverWrite(server);
    const AmountLedger::ServerAmounts& amounts = write.amounts;
    const AmountLedger::Changes& over = write.over;
    if (write.fromPush)
        ENGINE_LOGI(kTag, "reply older than the last payment or role push; the push's amounts stand");
    UserData* user = _userData.get();
    using L = AmountLedger;
    for (int f = 0; f < L::kFieldCount; ++f) {
        // An amount the reply did not carry leaves the record's own value in place.
        if (!amounts.value[f])
            continue;
        const FieldAccess& field = kFields[f];
        const long long change = over.field[f];
        const int value = reapplied(*amounts.value[f], change, field.name);
        // The fans number has a floor of 0 for what goes on top; the server's own value is stored as it is.
        (user->*field.set)(f == L::Fans && change != 0 ? std::max(0, value) : value);
    }
    // Level and experience are taken only as a pair, since experience means nothing without its
    // level. All three values must be set before the gains are replayed. Server level 1 with 2
    // experience and gains of 3 and 5: 2 + 3 passes the maximum of 4 and gives level 2 with 0,
    // then 5 is added. The replay is silent because these gains were already made once.
    if (amounts.level && amounts.exp) {
        user->setlevel(*amounts.level);
        user->setexp(*amounts.exp);
        user->setmax_exp(maxExpOf(*amounts.level));
        for (int n : over.exp)
            gainExp(n, false);
    }
    ENGINE_LOGD(kTag, "server amounts with coins %lld, premium %lld, stamina %lld, %zu experience gains on top",
                over[L::Money], over[L::KValue], over[L::Stamina], over.exp.size());
}

void UserDB::requestQueued(int32_t cmdIndex, bool carriesRole, const AmountLedger::StillQueued& stillQueued) {
    _ledger.queued(cmdIndex, carriesRole, stillQueued);
}

void UserDB::upLoadRoleFor(int32_t cmdIndex, protodata::RoleData* role) {
    if (!role)
        return;
    // Must come first: it fills in the lock key that the ledger is asked with, and the amounts
    // that are corrected below.
    upLoadRoleData(role);
    // The server takes the role whole: what it will charge is left out, what it granted and the client shows later
    // is in.
    const AmountLedger::Changes out = _ledger.roleRead(cmdIndex, role->lockkey());
    using L = AmountLedger;
    // If the record shows 70 because a charge of 30 is still to be made by the server, the ledger
    // gives -30 and 100 is sent; the server's own charge then brings it to 70. Sending 70 would
    // charge the player twice.
    role->set_money(withoutChange(role->money(), out[L::Money]));
    role->set_kvalue(withoutChange(role->kvalue(), out[L::KValue]));
    role->set_stamina(withoutChange(role->stamina(), out[L::Stamina]));
    role->set_star(withoutChange(role->star(), out[L::Star]));
    role->set_heart(withoutChange(role->heart(), out[L::Heart]));
    role->set_fans(withoutChange(role->fans(), out[L::Fans]));
}

bool UserDB::chargeKValueForNext(int n) {
    if (!spendKValue(n))
        return false;
    // The shown balance falls at once, but the spend is not booked as a local change, because the
    // server will take the amount itself.
    _ledger.chargeNext(AmountLedger::KValue, -static_cast<long long>(n));
    return true;
}

void UserDB::collectOwed(AmountLedger::Field field, int n) {
    _ledger.collectOwed(field, n);
    // The field is used as an index into the access table, so a value outside it must stop here.
    if (static_cast<int>(field) < 0 || field >= AmountLedger::kFieldCount)
        return;
    UserData* user = _userData.get();
    const FieldAccess& access = kFields[field];
    const int total = sum((user->*access.get)(), n);
    (user->*access.set)(field == AmountLedger::Fans ? std::max(0, total) : total);
}

void UserDB::addGrantedReward(const RewardData& reward) {
    // The server's role has it: the record takes it by the rules, and nothing of it is news to the server.
    UserData* user = _userData.get();
    // Same conditions as addReward, with stamina again uncapped, but the record is written
    // directly. Going through the add methods would book the reward in the ledger and put it a
    // second time on top of a server value that already includes it.
    if (reward.exp > 0)
        gainExp(reward.exp, true);
    if (reward.stamina > 0)
        user->setstamina(sum(user->getstamina(), reward.stamina));
    if (reward.money > 0)
        user->setmoney(sum(user->getmoney(), reward.money));
    if (reward.kValue > 0)
        user->setkValue(sum(user->getkValue(), reward.kValue));
}

// ---- reply values ----------------------------------------------------------------------------

void UserDB::setshareData(const protodata::ShareDataPro& data) {
    // Stores a copy, so the caller's message need not outlive the call.
    _shareData = std::make_unique<protodata::ShareDataPro>(data);
}

void UserDB::setvisitorPeople(const protodata::VisitorPeople* people) {
    // Null is a valid argument here and clears the stored value.
    if (people)
        _visitorPeople = std::make_unique<protodata::VisitorPeople>(*people);
    else
        _visitorPeople.reset();
}
