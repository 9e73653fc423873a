/*
 * Both answers that end the game meet in one helper, which posts Director::end to the engine
 * thread so that the library's thread does not touch the director.
 */
#include "src/bridge/SFNativeOnlineExitCallbackImpl.h"

#include "engine/base/EngineQueue.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"

namespace {

constexpr const char* kTag = "channel";

void endEngine() {
    engine::runOnEngineThread([] { engine::Director::getInstance()->end(); });
}

} // namespace

void SFNativeOnlineExitCallbackImpl::onNoExiterProvide() {
    ENGINE_LOGI(kTag, "-------Cancel login");
    endEngine();
}

void SFNativeOnlineExitCallbackImpl::onSDKExit(bool leave) {
    if (leave) {
        endEngine();
    }
}
