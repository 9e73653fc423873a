#include "src/home/SettingScene.h"

SettingScene* SettingScene::create() {
    return engine::createWithInit(new SettingScene);
}

SettingScene* SettingScene::createGameScene() {
    return inNewScene(create());
}

bool SettingScene::init() {
    if (!GameScene::init())
        return false;
    setName("setting scene");
    return true;
}
