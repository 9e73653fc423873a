#include "src/store/UserDB.h"

#include <algorithm>

#include "engine/base/ResetRegistry.h"

UserDB* UserDB::getInstance() {
    return engine::processSingleton<UserDB>();
}

UserDB::UserDB() : _userData(std::make_unique<UserData>()) {}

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
