/*
 * Shows a confirm box and passes an OK on to a target object. initView builds the frame and must
 * come before setShowInfor, which does nothing until the frame has a root node. Both buttons lead
 * to warnPopBtnCall, which tells them apart by tag, schedules the stored member function for OK
 * and then hides the pop in either case.
 */
#include "src/ui/WarnPopup.h"

#include "engine/scene/Director.h"
#include "engine/sched/Scheduler.h"
#include "engine/text/Label.h"
#include "src/ui/BaseButton.h"
#include "src/ui/PopFrame.h"

using namespace engine;

namespace {
constexpr int kCancelTag = 1;
constexpr int kOkTag = 2;
const char* const kConfirmKey = "warnPopConfirm";
} // namespace

WarnPopup* WarnPopup::create() {
    return createWithInit(new WarnPopup);
}

WarnPopup::~WarnPopup() = default;

bool WarnPopup::init() {
    return BasePop::init();
}

void WarnPopup::onEnter() {
    BasePop::onEnter();
}

void WarnPopup::onExit() {
    BasePop::onExit();
}

void WarnPopup::initView(const Size& frameSize, bool oneButton) {
    frame = PopFrame::build(this, frameSize);
    auto click = [this](Ref* sender) { warnPopBtnCall(sender); };
    if (oneButton) {
        // addButton can return null, so the button is tested before it is hidden.
        if (BaseButton* cancel = frame.addButton("btn_not.png", kCancelTag, 0, click))
            cancel->setVisible(false);
        frame.addButton("btn_ok.png", kOkTag, 0, click);
    } else {
        frame.addButton("btn_not.png", kCancelTag, -130, click);
        frame.addButton("btn_ok.png", kOkTag, 130, click);
    }
}

void WarnPopup::setShowInfor(const char* title, const char* content) {
    if (frame.rootNode)
        frame.setTexts(title ? title : "", content ? content : "");
}

void WarnPopup::setCallbackFunc(Ref* target, ConfirmSelector selector) {
    confirmTarget = target;
    confirmSelector = selector;
}

void WarnPopup::warnPopBtnCall(Ref* sender) {
    auto* button = dynamic_cast<Node*>(sender);
    if (!button)
        return;
    // Every tag but the cancel one counts as OK. Without a target or a selector the click only
    // closes the box.
    if (button->getTag() != kCancelTag && confirmTarget && confirmSelector) {
        // The confirm is held by the target, not the pop: a close during the entrance removes the pop at
        // once, and the purchase must still go through on the next tick.
        Ref* target = confirmTarget;
        ConfirmSelector selector = confirmSelector;
        // The lambda captures the two local copies and not the pop, so it needs nothing from the
        // pop when it runs.
        Director::getInstance()->getScheduler()->scheduleOnce(
            [target, selector](float) { (target->*selector)(nullptr); }, target, 0.0f, false, kConfirmKey);
    }
    hide(true);
}

// Calls the stored function at once, where the OK button goes through the scheduler.
void WarnPopup::warnCofirm(float dt) {
    (void)dt;
    if (confirmSelector && confirmTarget)
        (confirmTarget->*confirmSelector)(nullptr);
}
