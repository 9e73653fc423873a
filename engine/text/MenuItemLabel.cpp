/*
 * Wraps a label as a child and reports taps through a callback. The item copies the label's size
 * whenever it is created or its text is set here, so the area Menu tests for touches matches the
 * text.
 */
#include "engine/text/MenuItemLabel.h"

#include "engine/base/Log.h"
#include "engine/core/Ref.h"
#include "engine/text/Label.h"

namespace engine {

MenuItemLabel* MenuItemLabel::create(Label* label, Callback callback) {
    return makeObject(new MenuItemLabel(), [&](MenuItemLabel& m) { return m.initWithLabel(label, callback); });
}

bool MenuItemLabel::initWithLabel(Label* label, Callback callback) {
    if (!label) {
        ENGINE_LOGE("text", "menu item without a label");
        return false;
    }
    if (!Node::init())
        return false;
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    label_ = label;
    callback_ = std::move(callback);
    addChild(label);
    fitToLabel();
    return true;
}

void MenuItemLabel::setString(const std::string& text) {
    // The label must lay out first, since fitToLabel reads its new size. Text set directly on the
    // label leaves the item's size as it was.
    label_->setString(text);
    fitToLabel();
}

void MenuItemLabel::fitToLabel() {
    const Size s = label_->getContentSize();
    setContentSize(s);
    label_->setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    label_->setPosition(s.width / 2, s.height / 2);
}

void MenuItemLabel::activate() {
    // A disabled item or an empty callback makes this a no-op.
    if (enabled_ && callback_) {
        // The callback may drop the menu; keep this item alive until it returns.
        RefPtr<MenuItemLabel> keep(this);
        callback_(this);
    }
}

std::string MenuItemLabel::describe() const {
    return Node::describe() + (enabled_ ? "" : " disabled");
}

} // namespace engine
