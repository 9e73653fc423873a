/*
 * Lays out the bubble's tail and content once in `initData` and then moves the tail again each
 * frame. The base works first both times, because the tail is placed from the bubble size it
 * produces.
 */
#include "src/dialogue/DialogueTalk.h"

#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"

DialogueTalk* DialogueTalk::create() {
    return engine::createWithInit(new DialogueTalk);
}

DialogueTalk::~DialogueTalk() = default;

bool DialogueTalk::init() {
    return DialoguePop::init();
}

void DialogueTalk::initData(Callback callback, _DialogueFront front, bool autoOpen) {
    setBtnCallBack(std::move(callback));
    // The side has to be stored before `initView`, which chooses the content offset and the tail
    // position from it.
    setM_DialogueFront(front);
    setIsAutoPopDialog(autoOpen);
    initView();
    scheduleUpdate();
}

void DialogueTalk::initView() {
    DialoguePop::initView(M_DialogueFront);
    cornerMark = addCornerMark("ico_corner_mark_02.png");
    if (M_DialogueFront == DialogueFront_Left) {
        cornerMark->setPosition(bubbleSize.width - 3, 2 * cornerMark->getContentSize().height);
    } else {
        contentNode->setPositionX(contentNode->getPositionX() + 1.5f * bubbleSize.width);
        cornerMark->setRotation(180);
        cornerMark->setPosition(4, 15);
    }
}

void DialogueTalk::update(float dt) {
    DialoguePop::update(dt);
    if (cornerMark && M_DialogueFront == DialogueFront_Left)
        cornerMark->setPosition(bubbleSprite->getBoundingBox().size.width - 3, 2 * cornerMark->getContentSize().height);
}
