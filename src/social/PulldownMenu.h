#pragma once
// A drop-down selector of one profile field: birth year, horoscope, country, province or city, with the options
// of IdentityDB. A pull button shows the chosen option's name and opens a panel with the option list; a pick
// stores the option and closes the panel. Province and city menus are cascaded by parent id (country ->
// provinces, province -> cities): the owner wires the cascade through the cascade callback.
//
//   Creation    create(type)
//   Panel       showMenu, hideMenu, isShowMenu, setShow_HideCallFun (fn(true) after it opens, fn(false) after
//               it closes)
//   Value       setValue (select by id), getValue, setParentId (reload the children of that parent), getParentId,
//               setCascadeCallFun (fn(type) after a pick)
//   Table       the option list's data source and delegate
//
// A new menu shows an empty label and has value 0. An open panel draws over its neighbours (local z-order 999
// while open) and withholds the touches that begin on it from the widgets below. A re-parent that finds no
// children leaves value 0 and an empty label. Talks to nobody: the owner reads the value. Engine thread only.

#include <functional>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/ui/TableView.h"
#include "src/store/IdentityData.h"

namespace engine {
class EventListenerTouchOneByOne;
class Label;
class Scale9Sprite;
class Sprite;
class Touch;
} // namespace engine

class BaseButton;

// The field a menu edits; also names the menu in the cascade callback.
enum _PulldownType {
    PulldownType_Year = 0,
    PulldownType_Horoscope = 1,
    PulldownType_Country = 2,
    PulldownType_Province = 3,
    PulldownType_City = 4,
};

class PulldownMenu : public engine::Node, public engine::TableViewDataSource, public engine::TableViewDelegate {
public:
    using CascadeCallback = std::function<void(_PulldownType)>;
    using ShowHideCallback = std::function<void(bool)>;

    static constexpr int kOpenZOrder = 999;
    static constexpr float kPanelTime = 0.1f;
    static constexpr float kCellWidth = 130;
    static constexpr float kCellHeight = 40;

    // Autoreleased; null when initialisation fails. Any type outside 0-4 loads no options.
    static PulldownMenu* create(_PulldownType type);
    using engine::Node::init;
    virtual bool init(_PulldownType type);
    ~PulldownMenu() override;

    // --- panel ---
    // Opens (closes) the panel; nothing when it already is open (closed).
    void showMenu();
    void hideMenu();
    bool isShowMenu() const { return _shown; }
    void setShow_HideCallFun(ShowHideCallback callback) { _showHideCallback = std::move(callback); }

    // --- value ---
    // Selects the last option of that id, first re-parenting to its parent; an unknown id selects nothing.
    void setValue(int id);
    int getValue() const { return _value; }
    // A new parent: province and city menus list its children; every menu then selects its first option.
    void setParentId(int id);
    int getParentId() const { return _parentId; }
    void setCascadeCallFun(CascadeCallback callback) { _cascadeCallback = std::move(callback); }

    // --- table ---
    void scrollViewDidScroll(engine::ScrollView* view) override;
    void scrollViewDidZoom(engine::ScrollView* view) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    // The user's pick.
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
    engine::Size tableCellSizeForIndex(engine::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::TableView* table) override;

    // --- read by the owner and tests ---
    _PulldownType getType() const { return _type; }
    const std::vector<IdentityData>& getOptions() const { return _options; }
    engine::Label* getValueLabel() const { return _valueLabel; }
    BaseButton* getPullButton() const { return _pullButton; }
    engine::TableView* getTableView() const { return _tableView; }
    engine::Scale9Sprite* getPanel() const { return _panel; }
    engine::Sprite* getArrow() const { return _arrow; }

protected:
    PulldownMenu() = default;

private:
    void initBaseData();
    void initBaseView();
    void selectOption(const IdentityData& option);
    bool onPanelTouchBegan(engine::Touch* touch);

    // Children, owned by the scene graph.
    BaseButton* _pullButton = nullptr;
    engine::Sprite* _arrow = nullptr;
    engine::TableView* _tableView = nullptr;
    engine::Scale9Sprite* _panel = nullptr;
    engine::Label* _valueLabel = nullptr;
    engine::EventListenerTouchOneByOne* _touchListener = nullptr; // held by the dispatcher, goes with the panel
    int _savedZOrder = 0;
    _PulldownType _type = PulldownType_Year;
    bool _shown = false;
    std::vector<IdentityData> _options;
    int _parentId = 0;
    int _value = 0;
    CascadeCallback _cascadeCallback;
    ShowHideCallback _showHideCallback;
};
