#include "src/shop/NewClothesScene.h"

NewClothesScene* NewClothesScene::create() {
    return engine::createWithInit(new NewClothesScene);
}

NewClothesScene* NewClothesScene::createGameScene() {
    return inNewScene(create());
}

bool NewClothesScene::init() {
    if (!GameScene::init())
        return false;
    setName("wardrobe scene");
    return true;
}

void NewClothesScene::initSceneWithModel(UserSkeletonModel* model, bool fromCreateRole) {
    (void)model;
    (void)fromCreateRole;
    built = true;
}
