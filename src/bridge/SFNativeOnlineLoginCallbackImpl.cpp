/*
 * Carries the channel library's login answers over to the engine thread. A success is copied,
 * stored in ClientInfoDB and completed with two values asked from the Java side, after which the
 * login scene goes on with its gateway request or is brought back. A log-out takes the same way
 * back to the login scene, while a failure ends in the log.
 */
#include "src/bridge/SFNativeOnlineLoginCallbackImpl.h"

#include <string>

#include "engine/base/EngineQueue.h"
#include "engine/base/Log.h"
#include "src/bridge/AndroidPlatform_yijie.h"
#include "src/bridge/CPlusCallJava.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/login/LoginScene.h"
#include "src/net/HandlerGame.h"

namespace {

constexpr const char* kTag = "channel";

// Building a std::string from a null pointer is undefined, so null becomes the empty text.
std::string copyText(const char* text) {
    return text != nullptr ? std::string(text) : std::string();
}

} // namespace

void SFNativeOnlineLoginCallbackImpl::onLoginSuccess(SFNativeOnlineUser* user, const char* /*custom*/) {
    if (user == nullptr) {
        ENGINE_LOGE(kTag, "channel login success without a user record, ignored");
        return;
    }
    // The record is only valid during this call.
    SFNativeOnlineUser copy = *user;
    ENGINE_LOGD(kTag, "channel login success: product %s, user %s, channel %s, token of %zu bytes",
                copy.productCode.c_str(), AndroidPlatform_yijie::urlencode(copy.userId).c_str(), copy.channelId.c_str(),
                copy.token.size());
    engine::runOnEngineThread([copy] {
        ClientInfoDB* info = ClientInfoDB::getInstance();
        // Identity, review flag and gateway address are stored before requestLoginGW or
        // logoutScene is called, so whatever follows in this closure finds the new values.
        info->setSdkInfo(copy.productCode, AndroidPlatform_yijie::urlencode(copy.token), copy.channelId,
                         AndroidPlatform_yijie::urlencode(copy.userId));
        CPlusCallJava* java = CPlusCallJava::getInstance();
        info->setreveiwing(java->getReveiwing());
        info->setgwurl(java->getGw_url());
        if (LoginScene* login = AndroidPlatform_yijie::currentLoginScene()) {
            login->requestLoginGW();
        } else {
            ENGINE_LOGI(kTag, "channel login success outside the login scene, back to the login scene");
            AndroidPlatform_yijie::logoutScene(true);
        }
    });
}

void SFNativeOnlineLoginCallbackImpl::onLoginFailed(const char* reason, const char* remain) {
    ENGINE_LOGW(kTag, "-----onLoginFailed-----------r=%s-----remain=%s", copyText(reason).c_str(),
                copyText(remain).c_str());
}

void SFNativeOnlineLoginCallbackImpl::onLogout(const char* /*text*/) {
    ENGINE_LOGI(kTag, "-------------loginOut  success");
    // The new login scene starts the one new channel login itself.
    engine::runOnEngineThread([] {
        // Set before the scene changes, so the flag is already in place when the fresh login scene
        // starts.
        HandlerGame::getInstance()->setisLoginUrl(true);
        AndroidPlatform_yijie::logoutScene(true);
    });
}
