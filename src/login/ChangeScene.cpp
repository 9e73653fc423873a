/*
 * Runs the scene base's set-up first, then names the scene and schedules updates.
 */
#include "src/login/ChangeScene.h"

ChangeScene* ChangeScene::create() {
    return engine::createWithInit(new ChangeScene);
}

bool ChangeScene::init() {
    if (!GameScene::init())
        return false;
    setName("change scene");
    scheduleUpdate();
    return true;
}
