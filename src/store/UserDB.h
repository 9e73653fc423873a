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
//   Server      setRoleData (reply -> record, bypassing the rules), upLoadRoleData (record -> request)
//   Kept        keepChangesFor (a request queued), upLoadRoleFor (a request with the role goes out),
//               reapplyKeptChanges (a reply wrote some amounts),
//               ServerChanges (changes the server makes as well)
//
// A request reads the role when it goes out, not when it is queued: the answers ahead of it are in that role, so the
// server never takes back what they did. A reply's role is the one its request uploaded plus the server's own
// effects: what the player gained or spent on the client after the request went out is not in it. So the store
// keeps, for every request sent or queued, the local changes of the counted amounts made since (coins, premium
// currency, stamina, experience, star, heart, fans) and adds them again over the amounts the reply writes; they then
// go up with the next request. A request that leaves the queue without a reply (dropped after an error) keeps
// nothing: the record still holds its changes. The same holds for a request that carries no role but whose reply
// writes amounts (coins bought, a purchase, the sign-in reward, a new name). Its reply has the server's amounts from
// the last role it took, so what the server has not heard of is kept for it too: the changes made since the last
// request that carried the role went out. These are also added again over a role the server sends unasked (the
// payment state). A change the server makes as well is not among them (`ServerChanges`): a reward granted on a reply
// that the server has put in its role, a price the client takes before the request that the server charges it with
// (kept out of the roles that go up before the server has charged it).
// The clock's capped stamina regeneration is not kept: it is counted again from the stamina time the reply writes.
//
// Engine thread only; nothing is locked.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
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

// The amounts a reply writes, for `UserDB::reapplyKeptChanges`.
enum KeptAmount : unsigned {
    KeptAmount_Money = 1u << 0,
    KeptAmount_KValue = 1u << 1,
    KeptAmount_Stamina = 1u << 2,
    KeptAmount_Exp = 1u << 3, // experience and level
    KeptAmount_Star = 1u << 4,
    KeptAmount_Heart = 1u << 5,
    KeptAmount_Fans = 1u << 6,
    KeptAmount_All = (1u << 7) - 1,
};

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
    // list empty. Listeners, medals, furniture, the offer window, the rent values and isUnreadMail stay.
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
    // Overwrites the record from a reply's role (null does nothing): sets the clock, derives both caps,
    // replaces the medals and deletes the offline save file. The caller keeps the message.
    void setRoleData(const protodata::RoleData* role);
    // Fills a request's empty role data from the record (no role id, time, medals, rank, assets, social
    // status or total bought; the voice/IM id only when above 0).
    void upLoadRoleData(protodata::RoleData* role) const;

    // ---- kept changes ------------------------------------------------------------------------
    // The request numbered `cmdIndex` was just queued. One without the role keeps the local changes of the counted
    // amounts from now on while it stays queued or its reply is handled, starting with the changes the server has
    // not heard of; one with the role keeps from when its role is read (`upLoadRoleFor`). A price taken just before
    // (`ChargedNext`) is this request's.
    void keepChangesFor(int32_t cmdIndex, bool carriesRole);
    // The request numbered `cmdIndex`, at the head of the queue, goes out with the role: fills its empty role data
    // from the record, without the prices the server takes with it or with a request behind it, and from then on the
    // server has heard of everything else (the changes kept for the requests behind it start again, with the
    // prices behind each).
    void upLoadRoleFor(int32_t cmdIndex, protodata::RoleData* role);
    // A reply just wrote the `amounts` (KeptAmount bits) into the record: the changes kept for the request it answers
    // (for a reply the server sent unasked, the changes it has not heard of) are added again over them, by the rules
    // they were made with (each experience gain in turn, at most one level each) but without sounds; a spend the
    // reply's balance no longer covers leaves 0. No effect outside a reply's handling. `setRoleData` calls it for
    // all amounts; a reply that writes a few amounts itself calls it after.
    void reapplyKeptChanges(unsigned amounts);

    // While one lives, the changes of the counted amounts are ones the server makes itself as well, so they are not
    // among those it has not heard of. `Granted`: a reward handed out on a reply and already in the server's role;
    // it is kept for a request in flight with a role (the server takes that role whole, without it), and, behind
    // such a request, for every request queued and to come.
    // `ChargedNext`: a price taken on the client just before the request the server charges it with; it is kept for
    // the requests queued already, which the server handles first, and left out of the roles that go up before that
    // request is answered.
    class ServerChanges {
    public:
        enum Kind { Granted, ChargedNext };
        explicit ServerChanges(Kind kind);
        ~ServerChanges();
        ServerChanges(const ServerChanges&) = delete;
        ServerChanges& operator=(const ServerChanges&) = delete;

    private:
        int _outer;
    };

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
    // The local changes made since a request was queued. Sums are 64-bit, so no series of changes wraps.
    struct KeptChanges {
        int32_t cmdIndex = 0;
        bool carriesRole = false;
        long long money = 0;
        long long kValue = 0;
        long long stamina = 0;
        long long star = 0;
        long long heart = 0;
        long long fans = 0;
        std::vector<int> exp; // each gain in order: a level is crossed by the rule of each
    };
    // Calls `fn` on the kept changes that a change made now belongs to (after dropping those of requests gone).
    template <class Fn> void keepFor(Fn fn);
    // Adds `n` to the `field` of those kept changes.
    void keep(long long KeptChanges::*field, long long n);
    void keepExp(int n);
    // Drops the kept changes of requests no longer queued nor being answered.
    void dropGoneRequests();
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
    std::vector<KeptChanges> _kept; // queue order
    // The changes made since the last request that carried the role went out (cmdIndex 0).
    KeptChanges _unheard;
    // The prices taken on the client for the queued requests the server charges them with, in queue order;
    // cmdIndex 0 until that request is queued.
    std::vector<KeptChanges> _charges;
    // -1 for local changes, else the `ServerChanges::Kind` of the innermost one alive.
    int _serverChanges = -1;
};
