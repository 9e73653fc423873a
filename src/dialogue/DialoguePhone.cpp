/*
 * Runs the talk bubble of a phone call on top of the base bubble's drawing, sizing and choice
 * buttons. initData must come first, since it builds the sprites and starts the per-frame update;
 * showDialogPhone then points the shared talk cursor at this talk and fills the bubble. From there
 * a tap on a plain line or on a choice moves the cursor, and setVecVaule swaps in the new line.
 */
#include "src/dialogue/DialoguePhone.h"

#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "src/dialogue/ManagerTalkDB.h"
#include "src/dialogue/TalkDB.h"
#include "src/store/UserDB.h"
#include "src/ui/BaseButton.h"

DialoguePhone* DialoguePhone::create() {
    return engine::createWithInit(new DialoguePhone);
}

DialoguePhone::~DialoguePhone() = default;

bool DialoguePhone::init() {
    return DialoguePop::init();
}

void DialoguePhone::initData(Callback callback) {
    setBtnCallBack(std::move(callback));
    initView();
    scheduleUpdate();
}

void DialoguePhone::initView() {
    // Has to run first: it creates bubbleSprite and sets bubbleSize, which the tail and the
    // listener below use.
    DialoguePop::initView(DialogueFront_Left);
    cornerMark = addCornerMark("ico_corner_mark_01.png");
    cornerMark->setPosition(bubbleSize.width + 10, 5);

    engine::EventListenerTouchOneByOne* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) { return onTouchBegan(touch, event); };
    listener->onTouchMoved = [this](engine::Touch* touch, engine::Event* event) { onTouchMoved(touch, event); };
    listener->onTouchEnded = [this](engine::Touch* touch, engine::Event* event) { onTouchEnded(touch, event); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                                  bubbleSprite);
}

void DialoguePhone::update(float dt) {
    DialoguePop::update(dt);
    // Placed after the base has resized the bubble, so the tail follows this frame's width: a
    // bubble 300 wide with a tail 40 wide puts it at x 260.
    if (cornerMark)
        cornerMark->setPosition(bubbleSprite->getBoundingBox().size.width - cornerMark->getContentSize().width, 5);
}

// ---- touches -----------------------------------------------------------------------------------------

bool DialoguePhone::insideOpenLineWithoutChoices(engine::Touch* touch) const {
    // The touch is converted relative to the sprite's anchor, the same origin getCurrentRect uses,
    // so the test still holds after the anchor changes.
    return bubbleSprite && getCurrentRect().containsPoint(bubbleSprite->convertTouchToNodeSpaceAR(touch)) &&
           getIsOpen() && TalkDB::getInstance()->getCurButton().empty();
}

bool DialoguePhone::onTouchBegan(engine::Touch* touch, engine::Event* event) {
    (void)event;
    return !getIsScaleAct() && insideOpenLineWithoutChoices(touch);
}

void DialoguePhone::onTouchMoved(engine::Touch* touch, engine::Event* event) {
    (void)touch;
    (void)event;
}

void DialoguePhone::onTouchEnded(engine::Touch* touch, engine::Event* event) {
    (void)event;
    // Tested again on release: the finger may have left the bubble since the touch was claimed.
    if (!insideOpenLineWithoutChoices(touch))
        return;
    TalkDB::getInstance()->gotoTalk(0, false);
    setVecVaule(cursorChoices());
}

// ---- opening -----------------------------------------------------------------------------------------

void DialoguePhone::showDialogPhone() {
    if (getIsOpen()) {
        bubbleSize = getMinSize();
        setIsOpen(false);
        return;
    }
    TalkDB* cursor = TalkDB::getInstance();
    cursor->setCurTaskId(getCurTaskId());
    cursor->setCallPhonePeopleId(getCallPhonePeopleId());
    cursor->endTalk();
    if (!startTalk())
        return;
    // createContent measures the text and sets the maximum height, so bubbleSize is read after it.
    // Its delayed showContentEnd builds the buttons later, when the choices stored below are in
    // place.
    createContent(scaleFrames / 100);
    bubbleSize = getMaxSize();
    Choices choices = cursorChoices();
    // choices is tested here, before the move below empties it.
    if (infoSprite)
        infoSprite->runAction(choices.empty() ? static_cast<engine::Action*>(engine::FadeIn::create(0.2f))
                                              : static_cast<engine::Action*>(engine::FadeOut::create(0.2f)));
    setTalkBtnData(std::move(choices));
    setIsOpen(true);
}

// ---- choices -----------------------------------------------------------------------------------------

int DialoguePhone::backDepth() const {
    // The branch-job call's lines are as deep as the levels it was built with.
    if (getTalk_id() == kBranchCallTalk)
        return ManagerTalkDB::getInstance()->getCallLevels() - 1;
    UserDB* user = UserDB::getInstance();
    return user->getFans() >= 5000 && user->getMainTaskId() >= 18 ? 4 : 3;
}

void DialoguePhone::btnClickHandle(engine::Ref* sender) {
    BaseButton* button = nullptr;
    const std::shared_ptr<TalkButtonData> choice = touchedChoice(sender, button);
    if (!choice)
        return;
    engine::RefPtr<DialoguePhone> keep(this);
    engine::RefPtr<BaseButton> keepButton(button);

    if (!coversCosts(*choice, true))
        return;
    TalkDB* cursor = TalkDB::getInstance();
    const bool back = choice->getoperation() == kBackOperation;
    // Going back takes two moves: the cursor rewinds first, then gotoTalk below applies the tapped
    // index from there.
    if (back)
        cursor->backNum(backDepth());
    takeCosts(*choice, true);
    cursor->gotoTalk(button->getTag(), false);
    disableListBtns();

    // Nothing is left to read after going back, so the bubble is hidden and reset at once, without
    // the fold-up animation.
    if (back && cursor->getCurTalk().empty()) {
        removeAllListBtn();
        bubbleSprite->setVisible(false);
        hideContentEnd(nullptr);
        return;
    }
    setVecVaule(cursorChoices());
    callBack(button);
}
