/*
 * Builds a pop-up from a shared frame and turns a button tap into a pop event. showOn makes its
 * calls in the order they need: initView makes the frame, setShowInfo fills it, and the callback
 * and auto-hide are set before the alert is shown. The buttons share one handler, btnClickHandle,
 * which tells them apart by tag alone.
 */
#include "src/ui/AlertPop.h"

#include <utility>

#include "engine/text/Label.h"
#include "src/ui/BaseButton.h"
#include "src/ui/PopFrame.h"

using namespace engine;

namespace {
// The tags double as pop event values: btnClickHandle casts them straight to _PopEventType, so a
// changed number changes the event that is reported.
constexpr int kCancelTag = 0;
constexpr int kOkTag = 1;
constexpr int kWaitTag = 2;
} // namespace

AlertPop* AlertPop::create() {
    return createWithInit(new AlertPop);
}

AlertPop* AlertPop::showOn(Node* parent, const std::string& title, const std::string& content, PopCallback callback,
                           int buttonLayout, bool autoHide) {
    AlertPop* alert = create();
    if (!alert)
        return nullptr;
    alert->initView(Size(601, 376), buttonLayout);
    alert->setShowInfo(title, content);
    alert->setCallback(std::move(callback));
    alert->setIsAutoHide(autoHide);
    alert->showIn(parent, PopAction_Scale);
    return alert;
}

AlertPop::~AlertPop() = default;

bool AlertPop::init() {
    return BasePop::init();
}

void AlertPop::initView(const Size& frameSize, int buttonLayout) {
    frame = PopFrame::build(this, frameSize);
    auto click = [this](Ref* sender) { btnClickHandle(sender); };
    if (buttonLayout == 1) {
        if (BaseButton* cancel = frame.addButton("btn_not.png", kCancelTag, 0, click))
            cancel->setVisible(false);
        frame.addButton("btn_ok.png", kOkTag, 0, click);
    } else if (buttonLayout == 2) {
        frame.addButton("btn_not.png", kCancelTag, -130, click);
        frame.addButton("btn_ok.png", kOkTag, 130, click);
    } else {
        frame.addButton("btn_not.png", kCancelTag, -175, click);
        frame.addButton("btn_ok.png", kOkTag, 175, click);
        frame.addButton("btn_wait.png", kWaitTag, 0, click);
    }
}

void AlertPop::setShowInfo(const std::string& title, const std::string& content) {
    // Before initView there is no root node, and the texts are dropped, not kept for later.
    if (frame.rootNode)
        frame.setTexts(title, content);
}

void AlertPop::btnClickHandle(Ref* sender) {
    auto* button = dynamic_cast<Node*>(sender);
    if (!button)
        return;
    sendPopEvent(static_cast<_PopEventType>(button->getTag()));
    if (isAutoHide)
        hide(true);
}
