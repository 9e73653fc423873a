#include "src/home/TopBar.h"

#include "engine/base/Log.h"
#include "engine/gfx/Sprite.h"
#include "engine/scene/Director.h"
#include "src/app/GameManager.h"
#include "src/chat/ChatViewPop.h"
#include "src/home/HomeScene.h"
#include "src/shop/SalesPopup.h"
#include "src/social/DailyActivitiesPop.h"
#include "src/social/SocialUi.h"
#include "src/ui/BaseButton.h"
#include "src/ui/BaseScene.h"

TopBar* TopBar::create() {
    return engine::createWithInit(new TopBar);
}

TopBar::TopBar() {
    ManagerFriendChat::getInstance()->registerUnReadInfoListener(this);
}

TopBar::~TopBar() {
    if (ManagerFriendChat* friends = ManagerFriendChat::getExisting())
        friends->releaseUnReadInfoListener(this);
}

bool TopBar::init() {
    if (!Node::init())
        return false;
    setName("top bar");
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    chatButton =
        BaseButton::createButton(ButtonType_Scale, "btn_chat.png", "", [this](engine::Ref*) { createChatViewPop(); });
    chatButton->setTag(kChatButtonTag);
    chatButton->setPosition(window.width - 60, window.height - 120);
    addChild(chatButton);
    unreadMark = SocialUi::sprite("ico_new_info.png");
    const engine::Size button = chatButton->getBtnSize();
    unreadMark->setPosition(button.width / 2, button.height / 2);
    chatButton->addChild(unreadMark, 5);
    onUnReadInfo(ManagerFriendChat::getInstance()->getPlayerInfoUnReadNum());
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

// ---- chat ----

bool TopBar::isUnreadMarkShown() const {
    return unreadMark && unreadMark->isVisible();
}

void TopBar::onUnReadInfo(int unread) {
    if (unreadMark)
        unreadMark->setVisible(unread != 0);
}

void TopBar::createChatViewPop() {
    if (chatPop || !homeScene)
        return;
    ChatViewPop* pop = ChatViewPop::create();
    if (!pop)
        return;
    pop->setHomeScene(homeScene);
    pop->getNode()->setScale(GameManager::getInstance()->getWinScale());
    pop->setBtnCallBack([this](engine::Ref* sender) { btnCallBack(sender); });
    pop->show(homeScene, PopAction_Scale);
    chatPop = pop;
}

void TopBar::createActivitiyPop() {
    if (activityPop)
        return;
    if (!homeScene) {
        ENGINE_LOGW("TopBar", "no home scene to show the activities on");
        return;
    }
    DailyActivitiesPop* pop = DailyActivitiesPop::create();
    if (!pop)
        return;
    pop->setHomeScene(homeScene);
    pop->setScale(GameManager::getInstance()->getWinScale());
    pop->setBtnCallBack([this](engine::Ref* sender) { btnCallBack(sender); });
    pop->show(homeScene, PopAction_Scale);
    activityPop = engine::RefPtr<DailyActivitiesPop>(pop);
}

void TopBar::btnCallBack(engine::Ref* sender) {
    for (auto* node = dynamic_cast<engine::Node*>(sender); node && activityPop; node = node->getParent()) {
        if (node != activityPop.get())
            continue;
        // Removed from its scene; freed once the bar lets go, outside the click that got here.
        activityPop->deleteMe();
        activityPop.reset();
        return;
    }
    if (chatPop) {
        chatPop->removeFromParent();
        chatPop = nullptr;
    }
    onUnReadInfo(ManagerFriendChat::getInstance()->getPlayerInfoUnReadNum());
}
