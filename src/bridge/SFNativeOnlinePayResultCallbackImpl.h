#pragma once
// The game's answer to the channel library's payment results, on the library's thread. A failure
// closes the loading indication of the current scene on the engine thread; success and the order
// number are logged only (the premium currency arrives with the game server's data).

#include "platform/channel/SFGameNativeInterface.h"

class SFNativeOnlinePayResultCallbackImpl : public SFNativeOnlinePayResultCallback {
public:
    void onFailed(const char* message) override;
    void onSuccess(const char* message) override;
    void onOderNo(const char* orderNo) override;
};
