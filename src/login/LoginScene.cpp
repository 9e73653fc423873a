#include "src/login/LoginScene.h"

#include "engine/base/Log.h"
#include "engine/fs/FileUtils.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "src/bridge/ThirdInterHelper.h"
#include "src/net/HandlerGame.h"

LoginScene* LoginScene::create() {
    return engine::createWithInit(new LoginScene);
}

engine::Scene* LoginScene::createScene() {
    LoginScene* layer = inNewScene(create());
    return layer ? layer->getScene() : engine::Scene::create();
}

bool LoginScene::init() {
    if (!GameScene::init())
        return false;
    setName("login scene");
    // The alerts' frames and buttons live in this sheet.
    if (engine::FileUtils::getInstance()->exists(kPreloadSheet))
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kPreloadSheet);
    else
        ENGINE_LOGW("LoginScene", "no interface sheet %s; pops show without their pictures", kPreloadSheet);
    // Every login scene starts a channel login.
    ThirdInterHelper::getInstance()->showLogin();
    return true;
}

void LoginScene::requestLoginGW() {
    HandlerGame::getInstance()->requestLoginGW();
}
