#pragma once
// The panel base of the home screen's tabbed pops, as far as the goals pop and the microblog pop use it: a panel of the
// size set with `setCurBgSize` (anchored at its bottom-right corner, growing in over 0.2 s), a close button, two tabs,
// a table view fed by the derived pop, the goals scroll view with its content layer, and an info card that a
// touch inside the panel slides back and removes. With pass-through off, touches outside the panel are
// swallowed. The close button shrinks the panel and then calls the tab callback with a node named "remove".
//
// Index: set-up (init, initView, accessors) · tabs (tabClickCallback) · table (tableCellAtIndex, the derived
//        pop's virtuals, tableViewFeedFadeOut) · info card (openInfoCard, closeInfoCard)
//
// For the star and feed types (0 to 3) `init` loads the star ranking, and `setPersonNode` shows a star on the
// person card (a figure dressed as the lady figure, with its place and fans grade).
//
// The table's data source and delegate is the pop itself. The tab callback is called with the tapped tab
// (tagged with its index) or the "remove" node. Engine thread only.

#include <functional>

#include <sys/types.h>

#include "engine/core/Size.h"
#include "engine/core/Vec2.h"
#include "engine/scene/Layer.h"
#include "engine/ui/TableView.h"
#include "src/social/PopPersonData.h"
#include "src/store/TopStarsDB.h"

namespace engine {
class ScrollView;
class Scale9Sprite;
} // namespace engine

class AutoPeople;
class BaseButton;

namespace engine {
class Label;
}

// What the table shows.
enum tableDataType {
    tableDataType_Feeds = 0,
    tableDataType_Stars = 1,
    tableDataType_Friends = 5,
    tableDataType_Goals = 6,
    tableDataType_Achieve = 7,
};

class InterflowPop : public engine::Layer, public engine::TableViewDataSource, public engine::TableViewDelegate {
public:
    using TabCallback = std::function<void(engine::Ref*)>;
    static constexpr const char* kRemoveName = "remove";
    static constexpr float kOpenTime = 0.2f;

    bool init() override;
    // Builds the panel, close button, tabs, table and (goals type) the goals scroll view, then selects the
    // first tab (the second for types 5 and 7).
    void initView();

    virtual tableDataType getCurTableDataType() const { return curTableDataType; }
    virtual void setCurTableDataType(tableDataType type) { curTableDataType = type; }
    void setCurBgSize(const engine::Size& size) { curBgSize = size; }
    const engine::Size& getCurBgSize() const { return curBgSize; }
    void setIsPenetrate(bool penetrate) { isPenetrate = penetrate; }
    void setInterflowTabCallback(TabCallback callback) { tabCallback = std::move(callback); }
    void setCellSize(ssize_t count) { cellSize = count; }
    ssize_t getCellSize() const { return cellSize; }

    // ---- tabs -----------------------------------------------------------------------------------
    void tabClickCallback(engine::Ref* tab);

    // ---- table ----------------------------------------------------------------------------------
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    engine::Size tableCellSizeForIndex(engine::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::TableView* table) override;
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
    // The node a cell at `idx` holds.
    virtual engine::Node* createTableCell(ssize_t idx);
    // Fades out every node of every visible cell.
    void tableViewFeedFadeOut();

    // ---- info card ------------------------------------------------------------------------------
    // Takes `card` as the open info card, slid in from `home` (a child of the table's content).
    void openInfoCard(engine::Node* card, const engine::Vec2& home);
    // Slides the open card back to where it came from, then removes it and gives the table back.
    void closeInfoCard();
    // Removes the open card at once (a tab switch).
    void removeInfoCard();
    bool getInfoCardOpen() const { return infoCardOpen; }
    engine::Node* getInfoCard() const { return infoCard; }

    // ---- person card ----------------------------------------------------------------------------
    // Shows the star on the card: a figure dressed from its clothes as the lady figure, its place and grade.
    void setPersonNode(PopPersonData data);
    const PopPersonData& getPersonData() const { return personData; }
    AutoPeople* getPersonFigure() const { return personFigure; }

    // ---- touches --------------------------------------------------------------------------------
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

    // ---- readers --------------------------------------------------------------------------------
    engine::Scale9Sprite* getPanel() const { return panel; }
    engine::TableView* getTableView() const { return tableView; }
    engine::ScrollView* getGoalsView() const { return goalsView; }
    engine::Layer* getGoalsLayer() const { return goalsLayer; }
    BaseButton* getTab(int index) const { return index == 0 ? tabs[0] : index == 1 ? tabs[1] : nullptr; }
    BaseButton* getCloseButton() const { return closeButton; }
    int getSelectedAchieveRow() const { return selectedAchieveRow; }
    int getSelectFeedIndex() const { return selectFeedIndex; }
    int getSelectStarIndex() const { return selectStarIndex; }
    const TopStarsDB::Stars& getStars() const { return stars; }
    int getSelectedGoalRow() const { return selectedGoalRow; }

protected:
    InterflowPop() = default;

    // Selection, the star list, the saved offset and the open card, kept for the derived pop.
    TopStarsDB::Stars stars;
    int selectFeedIndex = 0;
    int selectStarIndex = 0;
    engine::Vec2 saveOffset;
    int selectedAchieveRow = 0;
    int selectedGoalRow = 0;
    engine::TableView* tableView = nullptr;
    engine::ScrollView* goalsView = nullptr;
    engine::Layer* goalsLayer = nullptr;
    engine::Node* infoCard = nullptr;
    engine::Vec2 infoCardHome;
    bool infoCardOpen = false;

private:
    void onClose(engine::Ref* sender);
    void fadeCells(bool in);

    tableDataType curTableDataType = tableDataType_Goals;
    engine::Size curBgSize;
    bool isPenetrate = true;
    TabCallback tabCallback;
    ssize_t cellSize = 0;
    engine::Scale9Sprite* panel = nullptr; // children, owned by the scene graph
    BaseButton* tabs[2] = {nullptr, nullptr};
    BaseButton* closeButton = nullptr;
    PopPersonData personData;
    AutoPeople* personFigure = nullptr;   // on the panel once a star is shown
    engine::Label* personLabel = nullptr; // on the panel once a star is shown
};
