/*
 * Slides a chat panel in and out under one button. A tap goes to btnChatBarClick, which starts the
 * slide and sets isMoving; runactionCallBack ends it, flips isClosed and reports the new state to
 * GameManager. Until that callback isClosed still describes the state before the slide, and both
 * methods rely on this.
 */
#include "src/home/ChatBar.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/gfx/Sprite.h"
#include "src/app/GameManager.h"
#include "src/chat/ManagerChat.h"
#include "src/home/ChatWorldPop.h"
#include "src/social/SocialUi.h"
#include "src/ui/BaseButton.h"

namespace {
const char* const kTag = "ChatBar";
} // namespace

ChatBar* ChatBar::create() {
    return engine::createWithInit(new ChatBar);
}

ChatBar::~ChatBar() {
    // The manager may already be gone when the bar is destroyed, hence the null test.
    if (GameManager* manager = GameManager::getExisting())
        manager->setCurOpenChat(false);
}

void ChatBar::setHomeScene(HomeScene* scene) {
    homeScene = scene;
    initView();
}

engine::Sprite* ChatBar::getArrow() const {
    return chatButton ? dynamic_cast<engine::Sprite*>(chatButton->getChildByTag(kArrowTag)) : nullptr;
}

void ChatBar::initView() {
    // Builds once; a later setHomeScene only replaces the stored scene.
    if (chatButton)
        return;
    chatButton = BaseButton::createButton(ButtonType_Scale, "chat_bar.png", "",
                                          [this](engine::Ref* sender) { btnChatBarClick(sender); });
    chatButton->setPosition(300, 10);
    addChild(chatButton, 2);
    // A BaseButton keeps a zero content size: the arrow stands at the button's centre line.
    engine::Sprite* arrow = SocialUi::sprite("chat_siangle.png");
    arrow->setTag(kArrowTag);
    arrow->setPosition(chatButton->getContentSize().width / 2, 0);
    chatButton->addChild(arrow);

    panel = ChatWorldPop::create();
    if (!panel)
        return;
    panelSize = panel->getContentSize();
    panel->setAnchorPoint(engine::Vec2(0, 0));
    // A panel 576 high is parked at y = -676, wholly out of sight.
    panel->setPosition(0, -panelSize.height - kHiddenMargin);
    addChild(panel, 1);
}

void ChatBar::btnChatBarClick(engine::Ref* sender) {
    (void)sender;
    ENGINE_LOGD(kTag, "--------ChatBar::btnClick-----------");
    if (isMoving || !panel)
        return;
    isMoving = true;
    engine::Sprite* arrow = getArrow();
    const engine::Vec2 target = isClosed ? engine::Vec2(0, 0) : engine::Vec2(0, -panelSize.height - kHiddenMargin);
    // Closing tells the panel before it moves, opening only after it has arrived.
    if (!isClosed)
        panel->setIsOpenChatPop(false);
    // The callback must follow the move in the sequence, as it alone clears isMoving and lets the
    // next tap through.
    panel->runAction(engine::Sequence::create(engine::MoveTo::create(kSlideTime, target),
                                              engine::CallFunc::create([this] { runactionCallBack(); })));
    if (arrow)
        arrow->runAction(engine::RotateTo::create(kSlideTime, isClosed ? 180.0f : 0.0f));
}

void ChatBar::runactionCallBack() {
    isMoving = false;
    if (isClosed) {
        panel->setIsOpenChatPop(true);
        isClosed = false;
    } else {
        isClosed = true;
    }
    // isClosed has been flipped by now, so this tests the new state.
    if (isClosed)
        ManagerChat::getInstance()->stopVoice();
    GameManager::getInstance()->setCurOpenChat(!isClosed);
}
