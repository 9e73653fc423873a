#include "src/home/TopBar.h"

#include "engine/base/Log.h"
#include "src/shop/SalesPopup.h"
#include "src/ui/BaseScene.h"

TopBar* TopBar::create() {
    return engine::createWithInit(new TopBar);
}

bool TopBar::init() {
    if (!Node::init())
        return false;
    setName("top bar");
    return true;
}

void TopBar::callSalesShop(engine::Ref* sender) {
    (void)sender;
    // The bar's scene: the game scene layer it lies on.
    BaseScene* host = nullptr;
    for (engine::Node* node = getParent(); node && !host; node = node->getParent())
        host = dynamic_cast<BaseScene*>(node);
    if (!host) {
        ENGINE_LOGW("TopBar", "no scene to show the offer packs on");
        return;
    }
    SalesPopup* pop = SalesPopup::create();
    if (!pop)
        return;
    pop->setHomeScener(homeScene);
    pop->initView(0);
    pop->show(host, PopAction_Scale);
}
