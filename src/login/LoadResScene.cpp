#include "src/login/LoadResScene.h"

#include "engine/base/Log.h"

LoadResScene* LoadResScene::create() {
    return engine::createWithInit(new LoadResScene);
}

LoadResScene* LoadResScene::createGameScene() {
    return inNewScene(create());
}

bool LoadResScene::init() {
    if (!GameScene::init())
        return false;
    setName("load res scene");
    return true;
}

void LoadResScene::beginLoadRes() {
    ENGINE_LOGI("LoadResScene", "second resource packages: download started");
    loading = true;
}
