#pragma once
// The start-up login scene: the first scene of the run and the one every re-login returns to. It loads the
// shared interface sheet; the channel login and the gateway lookup come with the login flow.

#include "src/ui/GameScene.h"

class LoginScene : public GameScene {
public:
    static constexpr const char* kPreloadSheet = "ui/preload.plist";

    static LoginScene* create();
    // A new engine scene holding a new login scene.
    static engine::Scene* createScene();
    bool init() override;
    bool isStartUpScene() const override { return true; }
    // Starts the gateway login (the gateway-login request of the command client).
    void requestLoginGW();

protected:
    LoginScene() = default;
};
