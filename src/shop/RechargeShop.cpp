#include "src/shop/RechargeShop.h"

RechargeShop* RechargeShop::create() {
    return engine::createWithInit(new RechargeShop);
}

RechargeShop* RechargeShop::createGameScene() {
    return inNewScene(create());
}

bool RechargeShop::init() {
    if (!GameScene::init())
        return false;
    setName("recharge shop");
    return true;
}

void RechargeShop::initView(int shopTab) {
    tab = shopTab;
}
