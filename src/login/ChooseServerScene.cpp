#include "src/login/ChooseServerScene.h"

ChooseServerScene* ChooseServerScene::create() {
    return engine::createWithInit(new ChooseServerScene);
}

ChooseServerScene* ChooseServerScene::createGameScene() {
    return inNewScene(create());
}

bool ChooseServerScene::init() {
    if (!GameScene::init())
        return false;
    setName("choose server scene");
    return true;
}

void ChooseServerScene::showPop(bool showClose) {
    (void)showClose;
    popShown = true;
}

void ChooseServerScene::autoIntoGame() {
    autoStarted = true;
}
