/*
 * Blocks input behind a turning spinner while the game waits, and doubles as the clock of the
 * scene music. setIsNetLoad switches visibility and touch capture together, while the tick
 * scheduled in init runs independently of that flag.
 */
#include "src/ui/NetLoadLayer.h"

#include "engine/base/Log.h"
#include "engine/gfx/Sprite.h"
#include "engine/scene/Director.h"
#include "src/app/GameManager.h"
#include "src/ui/SceneMusicManager.h"

using namespace engine;

NetLoadLayer* NetLoadLayer::create() {
    return createWithInit(new NetLoadLayer);
}

NetLoadLayer::~NetLoadLayer() = default;

bool NetLoadLayer::init() {
    if (!Layer::init())
        return false;
    const Size win = Director::getInstance()->getWinSize();
    loadingSprite = Sprite::create(GameManager::getInstance()->getresPath() + "loading_r.png");
    if (loadingSprite) {
        addChild(loadingSprite);
        loadingSprite->setPosition(win.width / 2, win.height / 2);
    } else {
        ENGINE_LOGW("NetLoadLayer", "no spinner image; the wait layer shows empty");
    }
    schedule(&NetLoadLayer::updateLoading, kTickInterval);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    return true;
}

void NetLoadLayer::updateLoading(float dt) {
    (void)dt;
    // Twelve ticks of 30 degrees make a full turn, about 1.2 s.
    if (loadingSprite)
        loadingSprite->setRotation(loadingSprite->getRotation() + kDegreesPerTick);
    SceneMusicManager::getInstance()->refreshMusic();
}

void NetLoadLayer::setIsNetLoad(bool on) {
    isNetLoad = on;
    setVisible(on);
}

bool NetLoadLayer::onTouchBegan(Touch* touch, Event* event) {
    (void)touch;
    (void)event;
    // True claims the touch, and with swallowing on it goes no further; false lets it pass to what
    // lies below.
    return isNetLoad;
}
