#pragma once
// The daily sign-in scene. Its calendar and rewards come with the daily events.

#include "src/ui/GameScene.h"

class SignInScene : public GameScene {
public:
    static SignInScene* create();
    // A new scene layer inside a new engine scene (getScene()).
    static SignInScene* createGameScene();
    bool init() override;

protected:
    SignInScene() = default;
};
