#pragma once
// The game's answer to the channel library's exit, on the library's thread: no exit dialog of the
// channel, or its dialog confirmed, ends the engine (on the engine thread); declined does nothing.

#include "platform/channel/SFGameNativeInterface.h"

class SFNativeOnlineExitCallbackImpl : public SFNativeOnlineExitCallback {
public:
    void onNoExiterProvide() override;
    void onSDKExit(bool leave) override;
};
