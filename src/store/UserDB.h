#pragma once
// The player store: the one player record with the game's rules for its amounts, the values some replies
// hand over (offer window, share data, visitor, garbage, mail and rent), the medal ids, the owned and placed
// furniture and the listeners, which are handed the record on every update tick.
//
//   Record      getUserData, setUserData, clearData, resetUserDB
//   Listeners   registerListener/releaseListener; updateUser (every tick), onUserDataChangeError (spend short)
//   Amounts     addMoney, addKValue, addStar, addHeart, addLevel, addExp, addStamina, addFans, setFans;
//               addReward (a granted reward record); delMoney, delStamina, delKValue (false and an error
//               broadcast when the balance is short)
//   Position    cur location, main, child and next main task, stamina time, name, clothes
//   Texts       des (ManagerUserDataDes is its writer), locRecord (GameStoryDB), owned clothes and furniture
//   Lists       medals, owned furniture (duplicates kept), placed furniture
//   Server      setRoleData (a reply's whole role), applyServerAmounts (the amounts a reply or a push writes: the one
//               entry point, through the ledger), upLoadRoleData (record -> request), setOnRoleWritten
//   Ledger      requestQueued, upLoadRoleFor, replyBegins/pushBegins/replyEnds (told by the command client);
//               chargeKValueForNext (a price the server takes with the next request), oweAmount/collectOwed
//               (a purchase's drops), addGrantedReward (a reward the server has in its role already)
//
// What the server has not heard of, what each request is charged with and what the server changed on its own are
// kept by the ledger (`AmountLedger`, whose header states its rules): a reply's amounts are the server's, and the
// ledger's changes go on top of them. The clock's capped stamina regeneration is not kept: it is counted again from
// the stamina time the reply writes.
//
// Engine thread only; nothing is locked.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "src/store/AmountLedger.h"
#include "src/store/RewardData.h"
#include "src/store/UserData.h"

namespace engine {
struct SingletonAccess;
}

namespace protodata {
class RoleData;
class ShareDataPro;
class VisitorPeople;
} // namespace protodata

// The kind of a spend the balance could not cover.
enum UserDataChangeErrType {
    UserDataChangeErr_Money = 0,
    UserDataChangeErr_Stamina = 1,
    UserDataChangeErr_KValue = 2,
};

class UserDB {
public:
    // Observer of the player record. Listeners register in their constructor and release in their destructor.
    class Listener {
    public:
        // Every update tick, whether or not anything changed.
        virtual void onUserDataChange(UserData* data) { (void)data; }
        // A spend failed for want of money, stamina or premium currency.
        virtual void onUserDataChangeError(UserDataChangeErrType kind) { (void)kind; }

    protected:
        ~Listener() = default;
    };

    static UserDB* getInstance();
    ~UserDB();

    // ---- record ------------------------------------------------------------------------------
    // The player record (the store holds a reference); the index is ignored.
    UserData* getUserData(int index = 0) const { return (void)index, _userData.get(); }
    // Adopts `data` as the record (null is ignored) and takes its stamina time from the local player row.
    void setUserData(UserData* data);
    // A new default record; the share data and the visitor go, the unread-mail count is 0 and the garbage
    // list empty. Listeners, medals, furniture, the offer window, the rent values and isUnreadMail stay. The ledger
    // starts over but for what the server has not heard of, carried to the next load of the same role.
    void clearData();
    // No effect; the game reset empties the store with `clearData`.
    void resetUserDB() {}

    // ---- listeners ---------------------------------------------------------------------------
    // Hands the record to every listener in registration order (over a snapshot, skipping any released).
    void updateUser(float dt);
    // Appends unless already registered / removes it when present.
    void registerListener(Listener* listener);
    void releaseListener(Listener* listener);

    // ---- amounts -----------------------------------------------------------------------------
    // Plain additions without a bound (n may be negative).
    void addMoney(int n);
    void addKValue(int n);
    void addStar(int n);
    void addHeart(int n);
    // Plays the level-up sound, then adds n.
    void addLevel(int n);
    // Below the maximum: adds. Otherwise one level up, experience 0 and the next maximum; the surplus goes.
    void addExp(int n);
    // Capped: at most the maximum, and a stamina already above it stays. Uncapped: plain addition.
    void addStamina(int n, bool uncapped);
    // A granted reward: experience (addExp), stamina (uncapped), coins and premium currency, in that order;
    // an amount of 0 or less is skipped.
    void addReward(const RewardData& reward);
    // Fans plus n, 0 (logged) when that is 0 or less; then the fans-level goal of the main task is checked.
    void addFans(int n);
    // Stores v (no floor), then reloads the star ranking, which places the player with it.
    void setFans(int v);
    // Spends n when the balance covers it (exactly the balance leaves 0); otherwise tells every listener the
    // kind, changes nothing and returns false. delKValue plays the spend sound.
    bool delMoney(int n);
    bool delStamina(int n);
    bool delKValue(int n);
    void setMoney(int v) { _userData->setmoney(v); }
    void setKValue(int v) { _userData->setkValue(v); }
    void setStamina(int v) { _userData->setstamina(v); }
    int getUserLv() const { return _userData->getlevel(); }
    int getStar() const { return _userData->getstar(); }
    int getHeart() const { return _userData->getheart(); }
    int getFans() const { return _userData->getFans(); }
    int getCurTotalBuyDiamond() const { return _userData->getCurTotalBuyDiamond(); }

    // ---- position ----------------------------------------------------------------------------
    void setCurLocation(int id) { _userData->setcur_location(id); }
    int getCurLocation() const { return _userData->getcur_location(); }
    void setMainTaskId(int id) { _userData->setcur_main_task_id(id); }
    int getMainTaskId() const { return _userData->getcur_main_task_id(); }
    void setChildTaskId(int id) { _userData->setcur_child_task_id(id); }
    int getChildTaskId() const { return _userData->getcur_child_task_id(); }
    void setNextMainTaskId(int id) { _userData->setnextMaintaskid(id); }
    int getNextMainTaskId() const { return _userData->getnextMaintaskid(); }
    void setStaminaTime(int time) { _userData->setstamina_time(time); }
    void setUserName(const std::string& name) { _userData->setname(name); }
    std::string getUserName() const { return _userData->getname(); }
    // The worn clothes-id string.
    void setClothes(const std::string& clothes) { _userData->setclothes(clothes); }

    // ---- texts -------------------------------------------------------------------------------
    // The packed progress text; ManagerUserDataDes is its only writer.
    void setDesValue(const std::string& text) { _userData->setdes(text); }
    std::string getDesValue() const { return _userData->getdes(); }
    // The per-location records (GameStoryDB).
    void setLocRecord(const std::string& text) { _userData->setlocRecord(text); }
    std::string getLocRecord() const { return _userData->getlocRecord(); }
    // Owned clothing ids joined by ","; "" when none.
    void setClothesOwnd(const std::string& text) { _userData->setclothesOwned(text); }
    std::string getColthesOwnd() const { return _userData->getclothesOwned(); }
    // Whether an id of the owned clothes equals `id`.
    bool checkHasOwndClothes(int id) const;
    // Appends ",id" unless the id is owned already.
    void addClothesOwnd(int id);
    // Owned furniture ids joined by ","; `addFurnitureOwnd` appends "," and a non-empty text.
    void addFurnitureOwnd(const std::string& text);
    void setFurnitureOwnd(const std::string& text) { _userData->setfurnitureOwned(text); }
    std::string getfurnitureOwnd() const { return _userData->getfurnitureOwned(); }
    // The voice/IM user id; only a value above 0 is stored.
    void setYYUID(int id);
    int getYYUID() const { return _userData->getYYUid(); }

    // ---- lists -------------------------------------------------------------------------------
    // The medal ids themselves (not a copy): the medal check and the role data fill them.
    std::vector<int>* getMedals() { return &_medals; }
    // Appends unless held.
    void addMedals(int id);
    void setFurnitureHave(const std::vector<int>& ids) { _furnitureHave = ids; }
    std::vector<int> getFurnitureHave() const { return _furnitureHave; }
    // Appends, also an id already held.
    void addFurnitureHave(int id) { _furnitureHave.push_back(id); }
    void setFurnitureShow(const std::vector<int>& ids) { _furnitureShow = ids; }
    std::vector<int> getFurnitureShow() const { return _furnitureShow; }
    // The owned ids, in owned order, that are single items of that location in the furniture catalogue.
    std::vector<int> getFurnitureHaveByLocation(int locationId) const;

    // ---- server ------------------------------------------------------------------------------
    // Overwrites the record from a reply's role (null does nothing), its amounts through `applyServerAmounts`: sets
    // the clock, derives both caps, replaces the medals and deletes the offline save file. The caller keeps the
    // message.
    void setRoleData(const protodata::RoleData* role);
    // Called after every role `setRoleData` wrote (the command client deletes the offline save file); empty: none.
    void setOnRoleWritten(std::function<void()> fn) { _onRoleWritten = std::move(fn); }
    // Fills a request's empty role data from the record (no role id, time, medals, rank, assets, social
    // status or total bought; the voice/IM id only when above 0).
    void upLoadRoleData(protodata::RoleData* role) const;

    // Writes the amounts the server sent (a reply's or a push's): the ones that stand by the ledger, with what the
    // server has not heard of, the charges still to come and what it owes added over them, by the rules they were
    // made with (each experience gain in turn, at most one level each) but without sounds; a spend the server's
    // balance no longer covers leaves 0. Experience and level come together; the experience maximum follows the level.
    void applyServerAmounts(const AmountLedger::ServerAmounts& amounts);

    // ---- ledger ------------------------------------------------------------------------------
    // The command client: the request numbered `cmdIndex` was queued (`stillQueued` tells which earlier ones are
    // still at the connection); one with the role goes out now (fills its empty role data from the record, less the
    // charges and plus what the server owes, `upLoadRoleFor`); a reply to `cmdIndex` or a push is handled until
    // `replyEnds`.
    void requestQueued(int32_t cmdIndex, bool carriesRole, const AmountLedger::StillQueued& stillQueued);
    void upLoadRoleFor(int32_t cmdIndex, protodata::RoleData* role);
    void replyBegins(int32_t cmdIndex) { _ledger.replyBegins(cmdIndex); }
    void pushBegins() { _ledger.pushBegins(); }
    void replyEnds() { _ledger.replyEnds(); }
    // Spends n premium currency as the price of the next request queued, which the server charges with it; false and
    // the error broadcast when the balance is short.
    bool chargeKValueForNext(int n);
    // A drop of `field` worth n that the server has counted already (a purchase's stars and hearts) / n of it
    // collected: added to the record, and only what the server did not count is news to it.
    void oweAmount(AmountLedger::Field field, int n) { _ledger.owe(field, n); }
    void collectOwed(AmountLedger::Field field, int n);
    // A reward the server granted on a reply and has in its role: added by the rules of `addReward`.
    void addGrantedReward(const RewardData& reward);
    const AmountLedger& ledger() const { return _ledger; }

    // ---- reply values ------------------------------------------------------------------------
    std::string getpromotionsData() const { return _promotionsData; }
    void setpromotionsData(const std::string& text) { _promotionsData = text; }
    int getpromotionsStartTime() const { return _promotionsStartTime; }
    void setpromotionsStartTime(int time) { _promotionsStartTime = time; }
    int getpromotionsEndTime() const { return _promotionsEndTime; }
    void setpromotionsEndTime(int time) { _promotionsEndTime = time; }
    // Share counts and rewards (a copy owned by the store); null before any arrived.
    protodata::ShareDataPro* getshareData() const { return _shareData.get(); }
    void setshareData(const protodata::ShareDataPro& data);
    // The visitor met at the current location (a copy owned by the store); null sets none.
    protodata::VisitorPeople* getvisitorPeople() const { return _visitorPeople.get(); }
    void setvisitorPeople(const protodata::VisitorPeople* people);
    std::vector<int> getgarbageIds() const { return _garbageIds; }
    void setgarbageIds(const std::vector<int>& ids) { _garbageIds = ids; }
    int gethaveUnreadMail() const { return _haveUnreadMail; }
    void sethaveUnreadMail(int count) { _haveUnreadMail = count; }
    int getRentValue() const { return _RentValue; }
    void setRentValue(int value) { _RentValue = value; }
    std::string getRentTime() const { return _RentTime; }
    void setRentTime(const std::string& text) { _RentTime = text; }
    int getIsRent() const { return _IsRent; }
    void setIsRent(int value) { _IsRent = value; }
    bool getisUnreadMail() const { return _isUnreadMail; }
    void setisUnreadMail(bool value) { _isUnreadMail = value; }

    // The experience needed past `level` (10^2.2 x (level - 1) + 4, truncated).
    static int maxExpOf(int level);

private:
    friend struct engine::SingletonAccess;
    UserDB();
    // Calls `fn` on every listener in registration order, over a snapshot, skipping any released meanwhile.
    template <class Fn> void forEachListener(Fn fn);
    // Spends n of a balance or reports `kind`.
    bool spend(int balance, int n, UserDataChangeErrType kind, void (UserData::*store)(int));
    // Spends n premium currency with the spend sound, or reports the shortage.
    bool spendKValue(int n);
    // The experience rule: at most one level per gain; `sound` plays the level-up effect.
    void gainExp(int n, bool sound);

    std::vector<Listener*> _listeners;
    engine::RefPtr<UserData> _userData;
    std::string _promotionsData;
    int _promotionsStartTime = 0;
    int _promotionsEndTime = 0;
    std::unique_ptr<protodata::ShareDataPro> _shareData;
    std::unique_ptr<protodata::VisitorPeople> _visitorPeople;
    std::vector<int> _garbageIds;
    int _haveUnreadMail = 0;
    int _RentValue = 0;
    std::string _RentTime;
    int _IsRent = 0;
    bool _isUnreadMail = false;
    std::vector<int> _medals;
    std::vector<int> _furnitureHave;
    std::vector<int> _furnitureShow;
    AmountLedger _ledger;
    std::function<void()> _onRoleWritten;
};
