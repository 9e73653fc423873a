#include "src/social/SignInScene.h"

SignInScene* SignInScene::create() {
    return engine::createWithInit(new SignInScene);
}

SignInScene* SignInScene::createGameScene() {
    return inNewScene(create());
}

bool SignInScene::init() {
    if (!GameScene::init())
        return false;
    setName("sign in scene");
    return true;
}
