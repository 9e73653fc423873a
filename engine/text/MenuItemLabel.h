#pragma once
// A menu item showing a label: tapping it (through its Menu) calls its callback with the item.
// Its content size is the label's; the label sits at its centre. Engine thread only.

#include <functional>
#include <string>

#include "engine/core/Ref.h"
#include "engine/scene/Node.h"

namespace engine {

class Label;

class MenuItemLabel : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;

    // Null label -> null + log.
    static MenuItemLabel* create(Label* label, Callback callback = nullptr);
    bool initWithLabel(Label* label, Callback callback);

    Label* getLabel() const { return label_; }
    // Sets the label's text and fits the item to it.
    void setString(const std::string& text);
    void setCallback(Callback callback) { callback_ = std::move(callback); }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    bool isSelected() const { return selected_; }
    void selected() { selected_ = true; }
    void unselected() { selected_ = false; }
    // Calls the callback (when enabled).
    void activate();
    // The item's rectangle in its parent's space.
    Rect rect() const { return getBoundingBox(); }

    std::string describe() const override;

protected:
    MenuItemLabel() = default;

private:
    void fitToLabel();

    Label* label_ = nullptr; // a child
    Callback callback_;
    bool enabled_ = true;
    bool selected_ = false;
};

} // namespace engine
