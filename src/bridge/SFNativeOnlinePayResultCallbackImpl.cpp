/*
 * Copies the library's message into a std::string before use, and on failure carries that copy to
 * the engine thread, where the scene may be touched.
 */
#include "src/bridge/SFNativeOnlinePayResultCallbackImpl.h"

#include <string>

#include "engine/base/EngineQueue.h"
#include "engine/base/Log.h"
#include "src/app/GameManager.h"
#include "src/ui/GameScene.h"

namespace {

constexpr const char* kTag = "channel";

std::string copyText(const char* text) {
    return text != nullptr ? std::string(text) : std::string();
}

} // namespace

void SFNativeOnlinePayResultCallbackImpl::onFailed(const char* message) {
    std::string text = copyText(message);
    engine::runOnEngineThread([text] {
        // There may be no current scene when the closure runs; the failure is then still logged.
        if (GameScene* scene = GameManager::getInstance()->getCurScene()) {
            scene->closeLoading();
        }
        ENGINE_LOGI(kTag, "----支付失败---%s", text.c_str());
    });
}

void SFNativeOnlinePayResultCallbackImpl::onSuccess(const char* message) {
    ENGINE_LOGI(kTag, "----支付成功---%s", copyText(message).c_str());
}

void SFNativeOnlinePayResultCallbackImpl::onOderNo(const char* orderNo) {
    ENGINE_LOGD(kTag, "----订单号---%s", copyText(orderNo).c_str());
}
