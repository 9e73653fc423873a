#include "src/login/NewCreateRoleScene.h"

#include "src/bridge/ClientInfoDB.h"
#include "src/figure/SkeletonDataPro.h"

NewCreateRoleScene* NewCreateRoleScene::create() {
    return engine::createWithInit(new NewCreateRoleScene);
}

NewCreateRoleScene* NewCreateRoleScene::createGameScene() {
    return inNewScene(create());
}

bool NewCreateRoleScene::init() {
    if (!GameScene::init())
        return false;
    setName("role creation scene");
    root = engine::Node::create();
    addChild(root);
    initUserModel(UserSkeletonModel::Lady, "");
    return true;
}

void NewCreateRoleScene::initUserModel(UserSkeletonModel::Gender gender, const std::string& clothes) {
    if (userModel)
        userModel->removeFromParentAndCleanup(true);
    userModel = UserSkeletonModel::create(gender, "");
    if (!userModel)
        return;
    userModel->setPosition(winSize.width / 2 - 20, winSize.height / 2 - 275);
    root->addChild(userModel);
    if (clothes.empty())
        userModel->setRandomClothingByTable(SkeletonDataPro::getInstance()->getFreeClotingMap(gender));
    else
        userModel->initClothingByData(clothes);
    ClientInfoDB::getInstance()->setnewClothes(userModel->getDecorationStr());
}
