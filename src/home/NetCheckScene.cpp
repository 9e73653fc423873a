#include "src/home/NetCheckScene.h"

#include "src/app/GameManager.h"

NetCheckScene* NetCheckScene::create() {
    return engine::createWithInit(new NetCheckScene);
}

NetCheckScene* NetCheckScene::createGameScene() {
    return inNewScene(create());
}

bool NetCheckScene::init() {
    if (!GameScene::init())
        return false;
    setName("net check scene");
    return true;
}

void NetCheckScene::initView(ChangeLocationIds* change) {
    enterScene(change);
}

void NetCheckScene::enterScene(ChangeLocationIds* change) {
    record = change;
    if (!change)
        return;
    // Waits for the scene to run (the timer is paused until then), then loads on the next tick.
    scheduleOnce(
        [this](float) {
            const int target = record->toLocationId;
            // The sheet may answer after this scene was replaced: keep it alive and go on only while it runs.
            engine::RefPtr<NetCheckScene> self(this);
            GameManager::getInstance()->loadTexture(
                target,
                [self](engine::Texture2D*) {
                    if (self->isRunning())
                        self->texturesLoaded();
                },
                false);
        },
        0.0f, "enter");
}

void NetCheckScene::texturesLoaded() {
    const int target = record->toLocationId;
    GameManager* manager = GameManager::getInstance();
    manager->loadTexture(target, nullptr, true);
    manager->toLocation(target, record.get());
}
