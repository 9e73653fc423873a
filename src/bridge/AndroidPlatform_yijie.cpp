/*
 * Maps the platform operations onto the channel's SFGameNativeInterface. Login, payment and exit
 * register a callback object before they start the request, so the answer has a receiver. This
 * object owns the callbacks and the channel gets raw pointers, so they must outlive the requests.
 * The payment and exit callbacks are made once in the constructor, while showLogin makes a new one
 * per call and cancelLogin registers the latest again.
 */
#include "src/bridge/AndroidPlatform_yijie.h"

#include <cmath>
#include <cstdio>

#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/store/KeyValueStore.h"
#include "platform/channel/SFGameNativeInterface.h"
#include "src/bridge/CPlusCallJava.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/bridge/SFNativeOnlineExitCallbackImpl.h"
#include "src/bridge/SFNativeOnlineLoginCallbackImpl.h"
#include "src/bridge/SFNativeOnlinePayResultCallbackImpl.h"
#include "src/login/LoginScene.h"
#include "src/store/UserDB.h"
#include "src/util/Encoding.h"

namespace {

constexpr const char* kTag = "channel";

// Building a std::string from a null pointer is undefined, so pay passes the order id through
// here.
const char* orEmpty(const char* text) {
    return text != nullptr ? text : "";
}

// The login scene layer held by `scene`, or null.
LoginScene* loginLayerOf(engine::Scene* scene) {
    if (scene == nullptr) {
        return nullptr;
    }
    // Looks at direct children only and takes the first match; a login layer nested deeper is not
    // found.
    for (engine::Node* child : scene->getChildren()) {
        if (auto* login = dynamic_cast<LoginScene*>(child)) {
            return login;
        }
    }
    return nullptr;
}

} // namespace

AndroidPlatform_yijie::AndroidPlatform_yijie()
    : _payCallback(std::make_unique<SFNativeOnlinePayResultCallbackImpl>()),
      _exitCallback(std::make_unique<SFNativeOnlineExitCallbackImpl>()) {}

// The unique_ptr members need the complete callback types to delete them, and this source includes
// their headers.
AndroidPlatform_yijie::~AndroidPlatform_yijie() = default;

// ---- login -----------------------------------------------------------------------------------

void AndroidPlatform_yijie::showLogin() {
    log("-----------------login----");
    // Earlier callbacks stay in the list, so a pointer the channel got before remains valid.
    // Growth of the list moves the owning pointers, not the objects, which keeps _loginCallback
    // usable.
    _loginCallbacks.push_back(std::make_unique<SFNativeOnlineLoginCallbackImpl>());
    _loginCallback = _loginCallbacks.back().get();
    SFGameNativeInterface::setLoginCallback(_loginCallback);
    SFGameNativeInterface::login("login");
}

void AndroidPlatform_yijie::cancelLogin() {
    log("-----------------cancelLogin----");
    SFGameNativeInterface::setLoginCallback(_loginCallback);
    SFGameNativeInterface::login("logout");
}

// Goes straight to cancelLogin; the login flag of HandlerGame, which the base version sets, is not
// touched on this path.
void AndroidPlatform_yijie::logout() {
    log("-----------------logout----");
    cancelLogin();
}

void AndroidPlatform_yijie::logoutScene(bool flag) {
    ThirdInterHelper::getInstance()->setLogoutScene(flag);
}

LoginScene* AndroidPlatform_yijie::currentLoginScene() {
    engine::Director* director = engine::Director::getInstance();
    // A pending swap decides what runs next: a login scene already on its way counts as current,
    // so a success arriving in that gap does not start yet another one.
    if (engine::Scene* next = director->getNextScene()) {
        // Returns even when the result is null: a login layer in the running scene does not count
        // once another scene is due to replace it.
        return loginLayerOf(next);
    }
    return loginLayerOf(director->getRunningScene());
}

// ---- payment ---------------------------------------------------------------------------------

void AndroidPlatform_yijie::exchangeGoods(double price, const char* orderId, const char* product, int amount,
                                          int activityId) {
    pay(static_cast<float>(price), orderId, product, amount, activityId);
}

void AndroidPlatform_yijie::pay(float price, const char* orderId, const char* /*product*/, int amount, int activityId) {
    SFGameNativeInterface::setPayResultCallback(_payCallback.get());
    // The amount becomes part of the item name, so the call below buys a quantity of 1 and the
    // unit price is the price of the whole order.
    std::string itemName = std::to_string(amount) + "魅力值";
    // Order "A1" on server 7 for activity 3 gives "A1:7:3"; a null order id leaves the first part
    // empty, ":7:3".
    std::string callbackInfo = std::string(orEmpty(orderId)) + ":" +
                               std::to_string(ClientInfoDB::getInstance()->getserverIdBefore()) + ":" +
                               std::to_string(activityId);
    // Hundredths are rounded, not truncated: 19.99 as a float is slightly less, about 1998.99998
    // after scaling, which a plain cast would turn into 1998 instead of 1999.
    int unitPrice = static_cast<int>(std::lround(static_cast<double>(price) * 100.0));
    ENGINE_LOGD(kTag, "pay unit price %d, item %s, callback info %s", unitPrice, itemName.c_str(),
                callbackInfo.c_str());
    std::string notifyUrl = getPaySyncUrl();
    SFGameNativeInterface::pay(unitPrice, itemName.c_str(), 1, callbackInfo.c_str(), notifyUrl.c_str());
}

std::string AndroidPlatform_yijie::getPaySyncUrl() {
    // Read for each payment, so a changed host takes effect with the next one. The host is stored
    // without a scheme, and the path constant must bring its own leading slash.
    std::string host = engine::KeyValueStore::getInstance()->getString(kPayNotifyHostKey, kDefaultPayNotifyHost);
    return "http://" + host + kPayNotifyPath;
}

std::string AndroidPlatform_yijie::floatToString(float value) const {
    // The largest float needs 39 digits before the point, so 64 bytes hold the sign, the decimals
    // and the terminator too.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(value));
    return buffer;
}

// ---- other channel operations ----------------------------------------------------------------

void AndroidPlatform_yijie::openUrl(std::string url) {
    CPlusCallJava::getInstance()->openUpdateURL(url.c_str());
}

void AndroidPlatform_yijie::submitRoleData() {
    UserData* user = UserDB::getInstance()->getUserData(0);
    if (user == nullptr) {
        ENGINE_LOGW(kTag, "no player record, role data not submitted");
        return;
    }
    ClientInfoDB* info = ClientInfoDB::getInstance();
    std::string roleId = std::to_string(user->getRoleId());
    std::string name = user->getname();
    std::string level = std::to_string(user->getlevel());
    // Joins server and role, so role 1024 on server 7 becomes "7-1024". The texts are kept in
    // locals so their pointers stay valid during the call.
    std::string zoneId = std::to_string(info->getserverIdBefore()) + "-" + roleId;
    std::string zoneName = info->getserverNameBefore();
    SFGameNativeInterface::setRoleData(roleId.c_str(), name.c_str(), level.c_str(), zoneId.c_str(), zoneName.c_str());
}

void AndroidPlatform_yijie::exit() {
    // Nothing is shut down here; the channel's answer arrives at _exitCallback, which therefore
    // has to be registered first.
    SFGameNativeInterface::setExitCallback(_exitCallback.get());
    SFGameNativeInterface::exit();
}

std::string AndroidPlatform_yijie::urlencode(std::string text) {
    return Encoding::percentEncodeForm(text);
}
