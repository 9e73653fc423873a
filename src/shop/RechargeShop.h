#pragma once
// The recharge shop. Its tabs and the payment come with the shops.

#include "src/ui/GameScene.h"

class RechargeShop : public GameScene {
public:
    static RechargeShop* create();
    // A new scene layer inside a new engine scene (getScene()).
    static RechargeShop* createGameScene();
    bool init() override;
    // Builds the shop on tab `tab` (from 0).
    void initView(int tab);
    int getTab() const { return tab; }

protected:
    RechargeShop() = default;

private:
    int tab = -1;
};
