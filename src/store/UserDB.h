#pragma once
// The player store, as far as the scene base and the router use it: the one player record, its listeners
// (handed the record every update tick) and the current location. Engine thread only.

#include <memory>
#include <vector>

#include "src/store/UserData.h"

namespace engine {
struct SingletonAccess;
}

namespace protodata {
class ShareDataPro;
}

class UserDB {
public:
    // Observer of the player record.
    class Listener {
    public:
        virtual void onUserDataChange(UserData* data) { (void)data; }

    protected:
        ~Listener() = default;
    };

    static UserDB* getInstance();
    ~UserDB();

    // The player record (owned by the store); the index is always 0.
    UserData* getUserData(int index = 0) { return (void)index, _userData.get(); }
    // Adopts `data` as the player record (null is ignored).
    void setUserData(std::unique_ptr<UserData> data) {
        if (data)
            _userData = std::move(data);
    }
    // Hands the player record to every listener, in registration order (over a snapshot).
    void updateUser(float dt);
    void registerListener(Listener* listener);
    void releaseListener(Listener* listener);

    // --- amounts (the game's rules for them) ---
    // Below the maximum: adds. Otherwise one level up (with its sound), experience 0 and the next maximum
    // (10^2.2 x (level - 1) + 4); the surplus is dropped.
    void addExp(int amount);
    // Capped: at most the maximum, and a stamina already above it stays. Uncapped: plain addition.
    void addStamina(int amount, bool uncapped);
    void addMoney(int amount) { _userData->setmoney(_userData->getmoney() + amount); }
    void addKValue(int amount) { _userData->setkValue(_userData->getkValue() + amount); }
    // Plays the level-up sound and adds `levels`.
    void addLevel(int levels);
    void setStaminaTime(int time) { _userData->setstamina_time(time); }
    // Fans plus `amount`; 0 (logged) when that sum is 0 or less.
    void addFans(int amount);
    int getFans() const { return _userData->getfans(); }

    // No effect; the reset empties the store with `clearData`.
    void resetUserDB() {}
    int getCurLocation() const { return _userData->getcurLocation(); }
    void setCurLocation(int locationId) { _userData->setcurLocation(locationId); }
    int getMainTaskId() const { return _userData->getmainTaskId(); }
    // The clothes the player owns, as a clothes-id string; "" when none.
    std::string getColthesOwnd() const { return _userData->getclothesOwnd(); }

    // The share data of the login and Share replies (a copy owned by the store); null before any arrived.
    protodata::ShareDataPro* getshareData() const { return _shareData.get(); }
    void setshareData(const protodata::ShareDataPro& data);

    // Empties the lists and puts a new default record in place.
    void clearData();

private:
    friend struct engine::SingletonAccess;
    UserDB();

    std::unique_ptr<UserData> _userData;
    std::vector<Listener*> _listeners;
    std::unique_ptr<protodata::ShareDataPro> _shareData;
};
