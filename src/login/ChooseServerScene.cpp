/*
 * Shows a background and, on request, a server list pop above it. The constructor registers for
 * replies and loads the login sheet before init builds the view; showPop comes later, and
 * autoIntoGame passes the start on to the pop opened last.
 */
#include "src/login/ChooseServerScene.h"

#include "engine/gfx/Sprite.h"
#include "src/app/GameManager.h"
#include "src/login/LoginSheet.h"
#include "src/login/ServerListPop.h"

ChooseServerScene* ChooseServerScene::create() {
    return engine::createWithInit(new ChooseServerScene);
}

ChooseServerScene* ChooseServerScene::createGameScene() {
    return inNewScene(create());
}

ChooseServerScene::ChooseServerScene() {
    HandlerGame::getInstance()->registerListener(this);
    LoginSheet::load();
}

ChooseServerScene::~ChooseServerScene() {
    // The handler may already be gone when the scene is destroyed, hence the null check.
    if (HandlerGame* handler = HandlerGame::getExisting())
        handler->releaseListener(this);
}

bool ChooseServerScene::init() {
    if (!GameScene::init())
        return false;
    setName("choose server scene");
    initView();
    return true;
}

void ChooseServerScene::initView() {
    if (engine::Sprite* back = engine::Sprite::create(GameManager::getInstance()->getresPath() + kBackground)) {
        back->setPosition(centerPos);
        addChild(back);
    }
}

void ChooseServerScene::showPop(bool showClose) {
    pop = ServerListPop::create();
    if (!pop)
        return;
    pop->showCloseBtn(showClose);
    pop->initView();
    pop->show(this, PopAction_Scale);
}

void ChooseServerScene::autoIntoGame() {
    // Before showPop has made a pop, this does nothing.
    if (pop)
        pop->startGame();
}
