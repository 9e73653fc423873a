#pragma once
// A row (or column) of tab buttons of which one is selected. Each tab is a check-mode button of the
// selected-image type whose item index and tag are its position; a touch or `changeToTab` selects it,
// deselects the others and calls the group's callback with the group.
//
//     auto* tabs = TabButtonGroup::createGroup(3, "tab.png", "tab_on.png", [](engine::Ref* g) { ... });
//     tabs->setTabOffset(true, 150);
//     tabs->changeToTab(0);
//
// The tabs are children of the group (owned by the scene graph). Engine thread only.

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Node.h"

class BaseButton;

class TabButtonGroup : public engine::Node {
public:
    using TabCallback = std::function<void(engine::Ref*)>;

    static TabButtonGroup* create();
    // create, initView, setCallback.
    static TabButtonGroup* createGroup(int count, const char* normalImg, const char* selectedImg, TabCallback callback);
    ~TabButtonGroup() override;

    // Builds `count` tabs at (200 x i, 0), none selected yet.
    void initView(int count, const char* normalImg, const char* selectedImg);
    // Builds one tab per text with the fixed tab frames; the texts are not shown.
    void initView(const std::vector<std::string>& texts, const std::vector<std::string>& selectedTexts);
    void setCallback(TabCallback callback) { _callback = std::move(callback); }
    // Tab i at (i x offset, 0) when horizontal, else at (0, i x offset).
    void setTabOffset(bool horizontal, int offset);
    // Selects tab i and calls the callback; an index outside the tabs does nothing.
    void changeToTab(int index);
    int getTabIndex() const { return _tabIndex; }
    // The tab at that index; null outside the tabs.
    BaseButton* getTabByIndex(int index) const;
    // Puts a custom node on that tab.
    void setNodeByIndex(int index, engine::Node* node);
    // Does nothing.
    void setTabTextureByIndex(int index, const char* normalImg, const char* selectedImg);

private:
    TabButtonGroup() = default;
    void addTab(int index, const std::string& normalImg, const std::string& selectedImg);
    void btnClickHandle(engine::Ref* sender);
    void select(BaseButton* tab);

    int _tabIndex = 0;
    TabCallback _callback;
    std::vector<BaseButton*> _tabs;
};
