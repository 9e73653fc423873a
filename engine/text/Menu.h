#pragma once
// A menu of label items. It covers the window, with its origin at the window centre, so an item
// at (0, 0) shows in the middle. It claims (and swallows) a touch that begins on an enabled,
// visible item; the item is activated when the touch ends on it. Engine thread only.

#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Layer.h"
#include "engine/text/MenuItemLabel.h"

namespace engine {

class Menu : public Layer {
public:
    static Menu* create();
    template <class... Items> static Menu* create(MenuItemLabel* first, Items*... rest) {
        return createWithArray({first, rest...});
    }
    static Menu* createWithArray(const std::vector<MenuItemLabel*>& items);
    bool init() override;
    bool initWithArray(const std::vector<MenuItemLabel*>& items);

    void addItem(MenuItemLabel* item);
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    // Stacks the items top to bottom around the origin, `padding` apart.
    void alignItemsVertically(float padding = 5);
    // The enabled, visible item under the world point, or null.
    MenuItemLabel* itemAt(const Vec2& world) const;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    // Paused or gone mid-touch, the menu never hears the touch end: it lets the item go.
    void onExit() override;
    void pause() override;

protected:
    Menu() = default;

private:
    bool enabled_ = true;
    RefPtr<MenuItemLabel> selected_; // the item under the claimed touch
};

} // namespace engine
