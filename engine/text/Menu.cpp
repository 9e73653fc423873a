/*
 * Tracks one touch at a time over its label items and activates the item the touch ends on. The
 * touch handlers share selected_: it is set when a touch begins, follows the finger from item to
 * item, and is cleared on end or cancel. Leaving the scene or pausing runs the cancel path, so no
 * item stays highlighted.
 */
#include "engine/text/Menu.h"

#include "engine/core/Ref.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "engine/text/MenuItemLabel.h"

namespace engine {

Menu* Menu::create() {
    return createWithArray({});
}

Menu* Menu::createWithArray(const std::vector<MenuItemLabel*>& items) {
    return makeObject(new Menu(), [&](Menu& m) { return m.initWithArray(items); });
}

bool Menu::init() {
    return initWithArray({});
}

bool Menu::initWithArray(const std::vector<MenuItemLabel*>& items) {
    if (!Layer::init())
        return false;
    const Size win = Director::getInstance()->getWinSize();
    setPosition(win.width / 2, win.height / 2);
    for (MenuItemLabel* item : items)
        if (item)
            addChild(item);
    setTouchEnabled(true);
    return true;
}

void Menu::addItem(MenuItemLabel* item) {
    if (item)
        addChild(item);
}

void Menu::alignItemsVertically(float padding) {
    std::vector<MenuItemLabel*> items;
    // Starting at minus one padding leaves gaps only between items. Two items 20 high with padding
    // 5 give 45, so their centres land at 12.5 and -12.5.
    float height = -padding;
    for (Node* n : getChildren())
        if (auto* item = dynamic_cast<MenuItemLabel*>(n)) {
            items.push_back(item);
            height += item->getContentSize().height * item->getScaleY() + padding;
        }
    float y = height / 2;
    for (MenuItemLabel* item : items) {
        const float h = item->getContentSize().height * item->getScaleY();
        item->setPosition(0, y - h / 2);
        y -= h + padding;
    }
}

MenuItemLabel* Menu::itemAt(const Vec2& world) const {
    const std::vector<Node*> children = getChildren();
    // Front-most first.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItemLabel*>(*it);
        if (!item || !item->isEnabled() || !item->isEffectivelyVisible())
            continue;
        // The test runs in the item's own space, so its position and scale are already accounted
        // for.
        const Vec2 local = item->convertToNodeSpace(world);
        const Size s = item->getContentSize();
        if (Rect(0, 0, s.width, s.height).containsPoint(local))
            return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch, Event*) {
    // A second touch is refused while an item is still held from the first.
    if (!enabled_ || !isEffectivelyVisible() || selected_)
        return false;
    selected_ = itemAt(touch->getLocation());
    if (!selected_)
        return false;
    selected_->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event*) {
    MenuItemLabel* now = itemAt(touch->getLocation());
    // Moving within the same item, or staying off all of them, changes nothing.
    if (now == selected_.get())
        return;
    if (selected_)
        selected_->unselected();
    selected_ = now;
    if (selected_)
        selected_->selected();
}

void Menu::onTouchEnded(Touch* touch, Event*) {
    // The local reference keeps the item alive, and selected_ is emptied before activate: a
    // callback that pauses or removes the menu then finds no held item to cancel.
    RefPtr<MenuItemLabel> item = selected_;
    selected_.reset();
    if (!item)
        return;
    item->unselected();
    // The item is looked up again, so one disabled or hidden during the touch is not activated.
    if (itemAt(touch->getLocation()) == item.get())
        item->activate();
}

void Menu::onTouchCancelled(Touch*, Event*) {
    if (selected_)
        selected_->unselected();
    selected_.reset();
}

void Menu::onExit() {
    // The cancel handler uses neither argument, so nulls are fine here.
    onTouchCancelled(nullptr, nullptr);
    Layer::onExit();
}

void Menu::pause() {
    onTouchCancelled(nullptr, nullptr);
    Layer::pause();
}

} // namespace engine
