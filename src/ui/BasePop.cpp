/*
 * Runs a pop-up's life from entrance to removal. showIn attaches the pop, fades the dim image in
 * and animates the content node, while a delay on the pop itself marks the end of the entrance.
 * hide either sends the window away and keeps the pop, or plays the exit and ends in deleteMe.
 * isInAction and isHidden carry the state between these steps and the touch handlers. init has to
 * run before setNode or showIn, because both place the content from the window size it records.
 */
#include "src/ui/BasePop.h"

#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/gfx/Sprite.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "src/app/GameManager.h"
#include "src/ui/BaseScene.h"

using namespace engine;

namespace {
const char* const kTag = "BasePop";
constexpr float kSmallScale = 0.05f;
constexpr int kDimOpacity = 100;
} // namespace

void pauseNode(Node* node) {
    if (!node)
        return;
    // Iterates over a copy of the list, so a change to the children during the walk cannot disturb
    // the loop.
    const std::vector<Node*> children = node->getChildren();
    for (Node* child : children) {
        child->pause();
        pauseNode(child);
    }
}

// The close rectangle starts as the whole window, so touches within the window do not close the
// pop until setCloseWinSize makes it smaller.
BasePop::BasePop() : closeWinSize(Director::getInstance()->getWinSize()) {}

BasePop::~BasePop() {
    // The listener's lambdas capture this, so it must leave the dispatcher before the pop is gone;
    // the release then pairs with the retain in onEnter.
    if (popListener) {
        if (popListener->isRegistered())
            Director::getInstance()->getEventDispatcher()->removeEventListener(popListener);
        popListener->release();
    }
}

bool BasePop::init() {
    if (!Layer::init())
        return false;
    winSize = Director::getInstance()->getWinSize();
    backLayer = Sprite::create(GameManager::getInstance()->getresPath() + "bblock.png");
    if (backLayer) {
        addChild(backLayer, 0);
        // Starts transparent because showIn fades it up to kDimOpacity.
        backLayer->setOpacity(0);
        backLayer->setPosition(winSize.width / 2, winSize.height / 2);
        const Size own = backLayer->getContentSize();
        // Each axis is stretched separately: a 64x64 image in a 960x640 window gets scales 15 and
        // 10. The size check avoids dividing by zero.
        if (own.width > 0 && own.height > 0)
            backLayer->setScale(winSize.width / own.width, winSize.height / own.height);
    } else {
        ENGINE_LOGW(kTag, "no dim image for the pop; it shows without darkening");
    }
    return true;
}

void BasePop::onEnter() {
    Layer::onEnter();
    // Entering again with a live listener keeps it, so touches are not handled twice; an
    // unregistered one is released and replaced, which leaves one retained reference.
    if (popListener && popListener->isRegistered())
        return;
    if (popListener)
        popListener->release();
    popListener = EventListenerTouchOneByOne::create();
    popListener->retain();
    popListener->setSwallowTouches(true);
    popListener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    popListener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    popListener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(popListener, this);
}

void BasePop::onExit() {
    Layer::onExit();
}

void BasePop::setNode(Node* node) {
    // Setting the same node again is ignored, since removing it first could free it before it is
    // added back.
    if (!node || node == popNode)
        return;
    if (popNode)
        removeChild(popNode, true);
    popNode = node;
    popNode->setPosition(winSize.width / 2, winSize.height / 2);
    addChild(popNode, 1);
}

Node* BasePop::getNode() const {
    if (!popNode)
        ENGINE_LOGW(kTag, "the pop's content node was not set");
    return popNode;
}

void BasePop::setBackLayerVisable(bool visible) {
    if (backLayer)
        backLayer->setVisible(visible);
}

void BasePop::sendPopEvent(_PopEventType event) {
    if (popCallback)
        popCallback(this, event);
}

void BasePop::show(BaseScene* scene, _PopActionType actionType) {
    showIn(scene, actionType);
}

void BasePop::showIn(Node* parent, _PopActionType actionType) {
    isHidden = false;
    popActionType = actionType;
    parentScene = dynamic_cast<BaseScene*>(parent);
    if (parent)
        parent->addChild(this, kPopZOrder);
    // Without content nothing animates and isInAction stays false, so a later hide(true) removes
    // the pop directly.
    if (!popNode)
        return;
    isInAction = true;
    if (backLayer)
        backLayer->runAction(FadeTo::create(kActionTime, kDimOpacity));
    if (Action* in = getActionByIsIn(true, popActionType))
        popNode->runAction(in);
    // Timed on the pop, not on the content's action, so isInAction is cleared after kActionTime
    // even for a kind that has no animation.
    runAction(Sequence::create(DelayTime::create(kActionTime), CallFunc::create([this] { showOver(); })));
}

void BasePop::showOver() {
    isInAction = false;
}

void BasePop::hide(bool remove) {
    if (!remove) {
        // From here onTouchBegan returns false, so touches pass through to what lies below while
        // the pop stays attached.
        isHidden = true;
        if (popNode) {
            if (Action* out = getActionByIsIn(false, popActionType))
                popNode->runAction(out);
        }
        return;
    }
    if (!popNode || isInAction) {
        deleteMe();
        return;
    }
    isInAction = true;
    if (backLayer)
        backLayer->runAction(FadeTo::create(kActionTime, 0));
    // Stops the window's controls during the exit; pauseNode leaves popNode itself running, which
    // the exit action below depends on.
    pauseNode(popNode);
    if (Action* out = getActionByIsIn(false, popActionType))
        popNode->runAction(out);
    runAction(Sequence::create(DelayTime::create(kActionTime), CallFunc::create([this] { deleteMe(); })));
}

void BasePop::deleteMe() {
    // Freed by the autorelease pool, never inside the handler or action that got here.
    retain();
    autorelease();
    if (getParent())
        removeFromParentAndCleanup(true);
}

// Calling this moves or rescales the content at once, so the returned action should be run
// straight away. In a 960x640 window the centre is (480, 320), Left starts or ends at (-480, 320)
// and Top at (480, 960).
Action* BasePop::getActionByIsIn(bool isIn, _PopActionType actionType) {
    if (!popNode)
        return nullptr;
    const float w = winSize.width;
    const float h = winSize.height;
    const Vec2 centre(w / 2, h / 2);
    switch (actionType) {
    case PopAction_Scale:
        if (isIn) {
            popNode->setScale(kSmallScale);
            return EaseBackOut::create(ScaleTo::create(kActionTime, 1.0f));
        }
        popNode->setScale(1.0f);
        return EaseBackIn::create(ScaleTo::create(kActionTime, kSmallScale));
    case PopAction_Left:
        if (isIn) {
            popNode->setPosition(-w / 2, h / 2);
            return EaseBackOut::create(MoveTo::create(kActionTime, centre));
        }
        popNode->setPosition(centre);
        return EaseBackIn::create(MoveTo::create(kActionTime, Vec2(-w / 2, h / 2)));
    case PopAction_Top:
        if (isIn) {
            popNode->setPosition(w / 2, h + h / 2);
            return EaseBackOut::create(MoveTo::create(kActionTime, centre));
        }
        popNode->setPosition(centre);
        return EaseBackIn::create(MoveTo::create(kActionTime, Vec2(w / 2, h + h / 2)));
    }
    // Other kinds have no animation: the window simply stays where it is.
    return nullptr;
}

bool BasePop::getIsTouchCloseBg(Touch* touch) const {
    const Size win = Director::getInstance()->getWinSize();
    const Vec2 p = convertToNodeSpace(touch->getLocation());
    // With a 960x640 window and a 400x300 close rectangle, left is 280 and bottom 170, so x from
    // 280 to 680 and y from 170 to 470 count as inside.
    const float left = win.width / 2 - closeWinSize.width / 2;
    const float bottom = win.height / 2 - closeWinSize.height / 2;
    const bool inside =
        p.x >= left && p.x <= left + closeWinSize.width && p.y >= bottom && p.y <= bottom + closeWinSize.height;
    return !inside;
}

bool BasePop::onTouchBegan(Touch* touch, Event* event) {
    (void)event;
    // Remembered for onTouchEnded, so a drag that starts on the window and ends outside does not
    // close it.
    isTouchCloseBg = getIsTouchCloseBg(touch);
    return !isHidden;
}

void BasePop::onTouchMoved(Touch* touch, Event* event) {
    (void)touch;
    (void)event;
}

void BasePop::onTouchEnded(Touch* touch, Event* event) {
    (void)event;
    if (isTouchCloseBg && getIsTouchCloseBg(touch))
        hide(true);
}
