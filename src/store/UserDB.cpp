#include "src/store/UserDB.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "proto/base.data.pb.h"
#include "src/ui/SoundCtrl.h"

UserDB* UserDB::getInstance() {
    return engine::processSingleton<UserDB>();
}

UserDB::UserDB() : _userData(std::make_unique<UserData>()) {}

UserDB::~UserDB() = default;

void UserDB::setshareData(const protodata::ShareDataPro& data) {
    _shareData = std::make_unique<protodata::ShareDataPro>(data);
}

void UserDB::addFans(int amount) {
    const long long sum = static_cast<long long>(_userData->getfans()) + amount;
    if (sum <= 0) {
        _userData->setfans(0);
        ENGINE_LOGI("UserDB", "---UserDB::addFans-------fans is 0");
        return;
    }
    _userData->setfans(static_cast<int>(std::min<long long>(sum, INT_MAX)));
}

void UserDB::updateUser(float dt) {
    (void)dt;
    const std::vector<Listener*> snapshot = _listeners;
    for (Listener* listener : snapshot) {
        if (std::find(_listeners.begin(), _listeners.end(), listener) != _listeners.end())
            listener->onUserDataChange(_userData.get());
    }
}

void UserDB::registerListener(Listener* listener) {
    if (listener && std::find(_listeners.begin(), _listeners.end(), listener) == _listeners.end())
        _listeners.push_back(listener);
}

void UserDB::releaseListener(Listener* listener) {
    _listeners.erase(std::remove(_listeners.begin(), _listeners.end(), listener), _listeners.end());
}

void UserDB::clearData() {
    _listeners.clear();
    _userData = std::make_unique<UserData>();
}

void UserDB::addExp(int amount) {
    const int exp = _userData->getexp();
    if (exp + amount < _userData->getmax_exp()) {
        _userData->setexp(exp + amount);
        return;
    }
    addLevel(1);
    _userData->setexp(0);
    _userData->setmax_exp(static_cast<int>(std::pow(10.0, 2.2) * (_userData->getlevel() - 1) + 4));
}

void UserDB::addStamina(int amount, bool uncapped) {
    const int stamina = _userData->getstamina();
    const long long sum = static_cast<long long>(stamina) + amount;
    if (uncapped || sum < _userData->getmax_stamina())
        _userData->setstamina(static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX)));
    else
        _userData->setstamina(std::max(stamina, _userData->getmax_stamina()));
}

void UserDB::addLevel(int levels) {
    SoundCtrl::getInstance()->playEffect(Effect_LevelUp);
    _userData->setlevel(_userData->getlevel() + levels);
}
