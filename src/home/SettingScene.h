#pragma once
// The settings scene. Its panels come with the home screen.

#include "src/ui/GameScene.h"

class SettingScene : public GameScene {
public:
    static SettingScene* create();
    // A new scene layer inside a new engine scene (getScene()).
    static SettingScene* createGameScene();
    bool init() override;

protected:
    SettingScene() = default;
};
