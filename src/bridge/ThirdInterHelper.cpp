/*
 * Chooses the platform object behind the facade and supplies the default behaviour its subclasses
 * inherit. getInstance keeps the chosen object in a process singleton, so later calls return the
 * same pointer until that singleton is reset. The defaults with a wider effect work through shared
 * state: setLogoutScene through the key-value store, loginInit through ClientInfoDB, and both
 * finish by moving to the login scene.
 */
#include "src/bridge/ThirdInterHelper.h"

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/store/KeyValueStore.h"
#include "src/bridge/AndroidPlatformInterface.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/login/LoginScene.h"
#include "src/ui/GameScene.h"

namespace {

constexpr const char* kTag = "platform";

// Which platform object the facade hands out; reset with the other singletons.
struct FacadeInstance {
    ThirdInterHelper* platform = nullptr;
};

} // namespace

ThirdInterHelper* ThirdInterHelper::getInstance() {
    FacadeInstance* facade = engine::processSingleton<FacadeInstance>();
    // Null on the first call and again after a reset, when the platform object has to be fetched
    // anew.
    if (facade->platform == nullptr) {
        ENGINE_LOGI(kTag, "init platform interface");
        facade->platform = AndroidPlatformInterface::getInstance();
    }
    return facade->platform;
}

ThirdInterHelper::ThirdInterHelper() = default;
ThirdInterHelper::~ThirdInterHelper() = default;

void ThirdInterHelper::exchangeGoods(double /*price*/, const char* /*orderId*/, const char* /*product*/, int /*amount*/,
                                     int /*activityId*/) {}
void ThirdInterHelper::log(std::string /*text*/) {}
void ThirdInterHelper::setServerID(std::string /*serverId*/) {}
void ThirdInterHelper::openUrl(std::string /*url*/) {}
void ThirdInterHelper::openLocalPhoto(int /*index*/) {}
void ThirdInterHelper::loginCallback(const char* /*platId*/, const char* /*channelId*/, const char* /*roleName*/,
                                     int /*serverId*/) {}
void ThirdInterHelper::specialString(std::string /*text*/) {}

void ThirdInterHelper::setToken(std::string token) {
    _token = std::move(token);
}

std::string ThirdInterHelper::loginModeKey() {
    return "usekey" + std::to_string(8);
}

void ThirdInterHelper::setLogoutScene(bool /*flag*/) {
    ENGINE_LOGI(kTag, "ThirdInterHelper set logout scene");
    engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
    // The mode is written and flushed before createScene runs, so the new login scene cannot read
    // the old value.
    store->setInt(loginModeKey(), 0);
    store->flush();
    engine::Director::getInstance()->replaceScene(LoginScene::createScene());
}

std::string ThirdInterHelper::getFallbackAccount() {
    return engine::KeyValueStore::getInstance()->getString(kFallbackAccountKey, kDefaultFallbackAccount);
}

void ThirdInterHelper::loginInit() {
    ClientInfoDB* info = ClientInfoDB::getInstance();
    info->setGameIdInfo("0", "nimbo", "", "", "");
    std::string account = getFallbackAccount();
    // One account text serves as both user name and session: with nothing stored, both are
    // "test_acc1".
    info->setSdkInfo(account, account, "", "");
    GameScene::gotoLoginScene(false);
}
