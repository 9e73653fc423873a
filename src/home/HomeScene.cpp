#include "src/home/HomeScene.h"

HomeScene* HomeScene::create() {
    return engine::createWithInit(new HomeScene);
}

HomeScene* HomeScene::createGameScene() {
    return inNewScene(create());
}

bool HomeScene::init() {
    if (!GameScene::init())
        return false;
    setName("home scene");
    return true;
}

void HomeScene::setData(int location, PointerTaskType pointer) {
    locationId = location;
    pointerType = pointer;
}
