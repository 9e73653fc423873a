#include "src/chat/ManagerChat.h"

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "platform/voice/YvImSdk.h"

namespace {
const char* const kTag = "ManagerChat";
} // namespace

ManagerChat* ManagerChat::getInstance() {
    return engine::processSingleton<ManagerChat>();
}

ManagerChat::~ManagerChat() = default;

void ManagerChat::stopVoice() {
    const int result = YVIM_SendCmd(kToolModule, kPlayStopCmd, yvpacket_get_parser());
    ENGINE_LOGD(kTag, "voice playback stop sent: %d", result);
}
