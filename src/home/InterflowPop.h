#pragma once
// The social panel of the home screen: the base of the goals pop and the microblog pop. A framed panel of the
// size the derived pop asks for, anchored at its lower right corner and growing out of it over 0.2 s, with
// two tabs across its top, a table of rows below them (the goals kind shows a scroll list in place of the
// table on its first tab), the close button, for the ranking kinds the visit, medals and page buttons, and a
// person or player card whose figure stands on the panel's bottom edge.
//
//     // in a derived pop: init() { InterflowPop::init(); setCurTableDataType(...); setCurBgSize(...); }
//     pop->setInterflowTabCallback(owner);   // the tab changes, and the panel named "remove" once closed
//     pop->initView();                        // once
//
// Index: set-up (init, initView, accessors) · tabs (tabClickCallback, updateCurTableDataType) · buttons and
//        closing (closeBtnCallback, closeCurPop, shrinkFrameEnd) · table (the data source and delegate, fades)
//        · info card (openInfoCard, closeInfoCard, removeInfoCard, infoBgMoveOutCallback) · cards
//        (setPersonNode, setPlayerNode, playNodeCall, getPlayerDataByUid, setPersonNodeNull) · touches
//
// The owner's callback gets the tab group (tagged with the selected tab) on every tab change, before the panel
// switches its list, and the panel background named "remove" when the close animation has ended; without a
// callback the shrunken panel stays. A ranking or contacts panel takes its first tab selection only as arming.
// Touches: inside the panel they are claimed (and end an open info card unless a row tap keeps it); outside
// they pass through when `IsPenetrate`, else they are swallowed. Widgets are children owned by the scene graph;
// the person and player records are borrowed. Engine thread only.

#include <functional>
#include <vector>

#include <sys/types.h>

#include "engine/core/Size.h"
#include "engine/core/Vec2.h"
#include "engine/scene/Layer.h"
#include "engine/ui/TableView.h"
#include "src/social/PopPersonData.h"
#include "src/store/TopStarsDB.h"

namespace engine {
class ClippingNode;
class Label;
class LayerColor;
class Scale9Sprite;
class ScrollView;
class Sprite;
} // namespace engine

namespace protodata {
class PlayerDataPro;
}

class AutoPeople;
class BaseButton;
class TabButtonGroup;

// The list a panel shows. Kinds 0 to 3 are the ranking layout, 4 and 5 the contacts layout, 6 and 7 the goals
// layout; a panel always has two tabs, so the area ranking has no tab of its own.
enum tableDataType {
    TableData_Rank = 0, // the ranking before a tab was chosen (the microblog's feed list)
    TableData_StarRank = 1,
    TableData_WorldRank = 2,
    TableData_AreaRank = 3,
    TableData_Contacts = 4,
    TableData_Friends = 5,
    TableData_Goals = 6,
    TableData_Achieve = 7,
    // The names the goals and microblog pops were written against.
    tableDataType_Feeds = TableData_Rank,
    tableDataType_Stars = TableData_StarRank,
    tableDataType_Friends = TableData_Friends,
    tableDataType_Goals = TableData_Goals,
    tableDataType_Achieve = TableData_Achieve,
};

class InterflowPop : public engine::Layer, public engine::TableViewDataSource, public engine::TableViewDelegate {
public:
    using TabCallback = std::function<void(engine::Ref*)>;
    using People = std::vector<protodata::PlayerDataPro*>;
    static constexpr const char* kRemoveName = "remove";
    static constexpr float kOpenTime = 0.2f;
    static constexpr int kCloseTag = 1;
    static constexpr int kVisitTag = 10;
    static constexpr int kMedalTag = 11;
    static constexpr int kPageDownTag = 12;
    static constexpr int kPageUpTag = 13;
    static constexpr int kCardGiftTag = 11;
    static constexpr int kCardVisitTag = 22;
    static constexpr int kCardMedalTag = 33;
    static constexpr int kDimOpacity = 178;

    ~InterflowPop() override;
    // The layer; for the ranking kinds (0 to 3 at this moment) the star ranking is taken too.
    bool init() override;
    // Builds the panel for the kind, size, pass-through and callback set before; then selects the start tab.
    void initView();

    // ---- accessors ------------------------------------------------------------------------------
    virtual bool getIsPenetrate() const { return isPenetrate; }
    virtual void setIsPenetrate(bool penetrate) { isPenetrate = penetrate; }
    virtual People getNPCFriendVec() const { return NPCFriendVec; }
    virtual void setNPCFriendVec(People people) { NPCFriendVec = std::move(people); }
    virtual People getPlayerFriendVec() const { return PlayerFriendVec; }
    virtual void setPlayerFriendVec(People people) { PlayerFriendVec = std::move(people); }
    virtual engine::Size getCurBgSize() const { return curBgSize; }
    virtual void setCurBgSize(const engine::Size& size) { curBgSize = size; }
    virtual int getTabIndex() const { return TabIndex; }
    virtual void setTabIndex(int index) { TabIndex = index; }
    virtual TabCallback getInterflowTabCallback() const { return tabCallback; }
    virtual void setInterflowTabCallback(TabCallback callback) { tabCallback = std::move(callback); }
    virtual tableDataType getCurTableDataType() const { return curTableDataType; }
    virtual void setCurTableDataType(tableDataType type) { curTableDataType = type; }
    virtual int getCellSize() const { return cellSize; }
    virtual void setCellSize(int count) { cellSize = count; }

    // ---- tabs -----------------------------------------------------------------------------------
    // The tab group's handler (a tab button of the group given here selects that tab, as a click does).
    void tabClickCallback(engine::Ref* sender);
    // The kind of the current layout for the selected tab.
    virtual void updateCurTableDataType();

    // ---- buttons and closing --------------------------------------------------------------------
    // Close (1), visit (10), medals (11), next page (12) and previous page (13), by the sender's tag.
    void closeBtnCallback(engine::Ref* sender);
    // Shrinks the panel over 0.2 s, then `shrinkFrameEnd` with the panel.
    void closeCurPop();
    void shrinkFrameEnd(engine::Ref* sender);
    virtual void onUpdatePage() {}

    // ---- table ----------------------------------------------------------------------------------
    void scrollViewDidScroll(engine::ScrollView* view) override;
    void scrollViewDidZoom(engine::ScrollView* view) override { (void)view; }
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
    // 528 x 105.
    engine::Size tableCellSizeForIndex(engine::TableView* table, ssize_t idx) override;
    // The cell the table shows at `idx`, else a new one holding `createTableCell(idx)`.
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    // 0.
    ssize_t numberOfCellsInTableView(engine::TableView* table) override;
    // An empty node tagged `idx`: the row's parts go in it, tagged 0, 1, 2 and on.
    virtual engine::Node* createTableCell(ssize_t idx);
    // The parts of the rows 0 to CellSize - 1 fade out (an info card slides in) or back in (to 255 for the
    // selected row's part 0 with tag 0, else 178).
    void tableViewFeedFadeOut();
    void tableViewFeedFadeIn();

    // ---- info card ------------------------------------------------------------------------------
    // Takes `card` as the open info card, which slides back to `hidePos` when a touch on the panel ends; the
    // row tap that opened it keeps it through its own touch.
    void openInfoCard(engine::Node* card, const engine::Vec2& hidePos);
    // Slides the open card back, then `infoBgMoveOutCallback`.
    void closeInfoCard();
    // Removes the open card at once (a tab switch).
    void removeInfoCard();
    // The card has slid out: removed, the table touchable again and its rows faded back in.
    void infoBgMoveOutCallback();
    bool getInfoCardOpen() const { return infoCardOpen; }
    engine::Node* getInfoCard() const { return infoCard; }

    // ---- cards ----------------------------------------------------------------------------------
    // A star of the ranking on the card: a figure dressed from its clothes as the lady figure, standing on the
    // panel's bottom edge (what hangs below it is clipped away).
    void setPersonNode(PopPersonData data);
    // The clipping holder of a card: shows everything but the 250 x 100 strip at its origin.
    engine::ClippingNode* createShapeNode();
    // A player on the card with the stamina gift, visit and medals buttons; `hideSocial` not 0 hides the gift
    // and medals. A card already shown stays (the caller clears it with `setPersonNodeNull`).
    void setPlayerNode(protodata::PlayerDataPro* player, int hideSocial);
    // The card's buttons: gift (11), visit (22), medals (33); the holder above carries the player's uid.
    void playNodeCall(engine::Ref* sender);
    // Uids up to 1000 in the non-player list, larger ones in the player list; null when absent.
    protodata::PlayerDataPro* getPlayerDataByUid(int uid);
    void setPersonNodeNull();

    // ---- touches --------------------------------------------------------------------------------
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

    // ---- readers --------------------------------------------------------------------------------
    engine::Scale9Sprite* getPanel() const { return bgSprite; }
    engine::Node* getContentNode() const { return contentNode; }
    engine::TableView* getTableView() const { return tableView; }
    engine::ScrollView* getGoalsView() const { return goalsView; }
    engine::Layer* getGoalsLayer() const { return goalsLayer; }
    TabButtonGroup* getTabGroup() const { return tabGroup; }
    BaseButton* getTab(int index) const;
    BaseButton* getCloseButton() const { return closeButton; }
    BaseButton* getVisitButton() const { return visitBtn; }
    BaseButton* getMedalButton() const { return medalBtn; }
    BaseButton* getPageDownButton() const { return pageDownBtn; }
    BaseButton* getPageUpButton() const { return pageUpBtn; }
    engine::LayerColor* getPageBg() const { return pageBg; }
    engine::Label* getPageLabel() const { return pageLabel; }
    int getCurPage() const { return curPage; }
    int getPageCount() const { return pageCount; }
    bool getTabSwitchArmed() const { return tabSwitchArmed; }
    bool getKeepInfoCard() const { return keepInfoCard; }
    engine::ClippingNode* getPersonNode() const { return personNode; }
    BaseButton* getCardSendButton() const { return cardSendBtn; }
    BaseButton* getCardVisitButton() const { return cardVisitBtn; }
    BaseButton* getCardMedalButton() const { return cardMedalBtn; }
    protodata::PlayerDataPro* getCurPlayer() const { return curPlayer; }
    int getSelectedAchieveRow() const { return selectedAchieveRow; }
    int getSelectFeedIndex() const { return selectFeedIndex; }
    int getSelectStarIndex() const { return selectStarIndex; }
    const TopStarsDB::Stars& getStars() const { return stars; }
    int getSelectedGoalRow() const { return selectedGoalRow; }
    const PopPersonData& getPersonData() const { return personData; }
    AutoPeople* getPersonFigure() const { return personFigure; }

protected:
    InterflowPop() = default;

    // Kept for the derived pop. The star ranking (taken in `init` for the ranking kinds).
    TopStarsDB::Stars stars;
    // The touched row of the first list (the feeds; kind 0) and of the second (the achievements; kind 7),
    // which the fade-in keeps bright.
    int selectFeedIndex = 0;
    int selectedAchieveRow = 0;
    int selectStarIndex = 0;
    int selectedGoalRow = 0;
    // The table offset a tab switch restores when its y is not 0.
    engine::Vec2 saveOffset;
    engine::TableView* tableView = nullptr;
    engine::ScrollView* goalsView = nullptr; // only for the goals kind
    engine::Layer* goalsLayer = nullptr;     // the goals list's content, filled by the derived pop
    engine::Node* infoCard = nullptr;
    engine::Vec2 infoCardHome; // where the info card slides back to
    bool infoCardOpen = false;
    // Set while a row tap shows or keeps the info card; a touch that began elsewhere on the panel clears it.
    bool keepInfoCard = false;
    int curPage = 1;
    int pageCount = 1; // stays 1 unless a derived pop sets it

private:
    bool rankingLayout() const { return curTableDataType <= TableData_AreaRank; }
    bool goalsLayout() const { return curTableDataType >= TableData_Goals; }
    void showRankingButtons(bool visible);
    void updatePageLabel();
    // A card figure dressed from `clothes` as the lady figure in a 200 x 400 holder at (0, 100).
    engine::Node* cardHolder(const std::string& clothes, const engine::Vec2& figureAt);
    // The medals pop for `player` on the scene that holds the panel.
    void showMedals(protodata::PlayerDataPro* player);
    // A visit to one of the player's apartments, chosen at random; nothing without one.
    static void visit(const protodata::PlayerDataPro* player);

    bool isPenetrate = true;
    protodata::PlayerDataPro* curPlayer = nullptr; // borrowed
    BaseButton* cardSendBtn = nullptr;
    BaseButton* cardVisitBtn = nullptr;
    BaseButton* cardMedalBtn = nullptr;
    engine::Size bgSize;
    engine::Scale9Sprite* bgSprite = nullptr;
    engine::Node* contentNode = nullptr;
    engine::Sprite* divider = nullptr;
    TabButtonGroup* tabGroup = nullptr;
    engine::ClippingNode* personNode = nullptr;
    BaseButton* pageDownBtn = nullptr;
    BaseButton* pageUpBtn = nullptr;
    engine::LayerColor* pageBg = nullptr;
    People NPCFriendVec;
    People PlayerFriendVec;
    engine::Size curBgSize;
    bool tabSwitchArmed = false;
    int TabIndex = 0;
    TabCallback tabCallback;
    tableDataType curTableDataType = TableData_StarRank;
    int cellSize = 0;
    engine::Label* pageLabel = nullptr;
    BaseButton* visitBtn = nullptr;
    BaseButton* medalBtn = nullptr;
    BaseButton* closeButton = nullptr;
    PopPersonData personData;
    AutoPeople* personFigure = nullptr; // on the person card while one is shown
};
