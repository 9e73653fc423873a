#pragma once
// The furnishing bar of the player's apartment: a strip sliding up at the bottom of the home scene when a
// slot's buy button (or a placed car) is tapped. Its tabs list the slot's single items (Single), the
// location's themes (Theme) and the owned items of the location (Have); a tapped entry previews on the
// scenery at once, and the choices of every slot touched while the bar is open are held together in
// `showMap`. OK checks them out: the chosen items not owned yet and their coin and premium totals, the new
// shown list; a checkout pop confirms when they cost anything, else BuyFurniture goes out at once. The
// reply stores owned and shown furniture, drops a star or heart per bought item and closes the bar through
// the scenery layer.
//
//   Set-up     create, init (loadAllData, initBaseView), setSceneryLayer, setHomeScene, loadView
//   Tabs       onBtnClick_Single_Theme_Have, setFurnitureNowType, onBtnClick_Left_Right
//   Table      the data source and delegate, the item views and the click handlers per tab
//   Checkout   onBtnClick_FurnitureOK, onClearingEventBack, closeSelf, onBuyFurnitureResp
//
// Engine thread only; the scene graph owns the bar, the bar its widgets.

#include <map>
#include <string>
#include <vector>

#include "engine/scene/Layer.h"
#include "engine/ui/TableView.h"
#include "src/net/HandlerGame.h"
#include "src/store/FurnitureData.h"

namespace engine {
class EventListenerTouchOneByOne;
class Sprite;
} // namespace engine

class BaseButton;
class FurnitureClearingPop;
class HomeScene;
class SceneryLayer;

class FurnitureBar : public engine::Layer,
                     public engine::TableViewDataSource,
                     public engine::TableViewDelegate,
                     public HandlerGame::Listener {
public:
    static constexpr float kCloseDelay = 0.1f;
    static constexpr float kSwallowTop = 115;

    // A new bar, autoreleased; null when `init` fails.
    static FurnitureBar* create();
    ~FurnitureBar() override;
    bool init() override;

    // The scenery layer whose slots the bar edits (not owned); only the first call counts.
    void setSceneryLayer(SceneryLayer* layer) {
        if (!sceneryLayer)
            sceneryLayer = layer;
    }
    SceneryLayer* getSceneryLayer() const { return sceneryLayer; }
    // The home scene, parent of the checkout pop (not owned).
    void setHomeScene(HomeScene* scene) { homeScene = scene; }
    HomeScene* getHomeScene() const { return homeScene; }

    // Opens the bar on slot `key` (a pos_id as decimal text): the Single tab, its category icon.
    void loadView(const std::string& key);
    void loadAllData();
    void initBaseView();
    // Rebuilds the listed ids for the current tab.
    void setFurnitureNowType();

    // ---- buttons ---------------------------------------------------------------------------------
    void onBtnClick_Left_Right(engine::Ref* sender);
    void onBtnClick_Single_Theme_Have(engine::Ref* sender);
    void onBtnClick_FurnitureOK(engine::Ref* sender);

    // Swallows touches that start at y 115 or below; always claims.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

    // ---- table -----------------------------------------------------------------------------------
    engine::Size tableCellSizeForIndex(engine::TableView* table, ssize_t idx) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::TableView* table) override;
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
    void scrollViewDidScroll(engine::ScrollView* view) override { (void)view; }
    void scrollViewDidZoom(engine::ScrollView* view) override { (void)view; }
    engine::Node* createTableCell_FurnitureItem_Single(int index);
    engine::Node* createTableCell_FurnitureItem_Theme(int index);
    engine::Node* createTableCell_FurnitureItem_Have(int index);
    void onClickTableCell_FurnitureItem_Single(int index);
    void onClickTableCell_FurnitureItem_Theme(int index);
    void onClickTableCell_FurnitureItem_Have(int index);

    // ---- checkout --------------------------------------------------------------------------------
    // The checkout pop's answer: 1 gives up, 2 goes back to the bar, 3 buys when both balances suffice.
    void onClearingEventBack(int answer);
    // Refreshes the scenery's slots and buttons, then asks the scenery to remove the bar.
    void closeSelf(float dt);
    void onBuyFurnitureResp(protodata::BuyFurnitureResponse* response) override;

    // ---- state, for the scenery and tests --------------------------------------------------------
    int getFurnitureType() const { return furnitureType; }
    int getSelectIndex() const { return selectIndex; }
    int getCurPosId() const { return curPosId; }
    const std::map<int, int>& getShowMap() const { return showMap; }
    const std::vector<int>& getNowVec() const { return nowVec; }
    const std::vector<int>& getBuyVec() const { return buyVec; }
    const std::vector<int>& getNewShowVec() const { return newShowVec; }
    int getNeedMoney() const { return needMoney; }
    int getNeedKValue() const { return needKValue; }
    FurnitureClearingPop* getClearingPop() const { return clearingPop; }
    engine::TableView* getTableView() const { return tableView; }
    engine::Sprite* getTypeIcon() const { return typeIcon; }
    BaseButton* getTabButton(int type) const;
    BaseButton* getOkButton() const { return okButton; }
    const std::vector<std::string>& getLoadedKeys() const { return loadedKeys; }

protected:
    FurnitureBar();

private:
    // The plate of the live cell at `index`, or null.
    engine::Sprite* plateAt(int index) const;
    void setPlate(int index, bool active) const;
    // Previews record `id` (a single item of the location) on its slot, or clears `slot` for id -1.
    void preview(int slot, int id);
    void addItemIcon(engine::Sprite* plate, const FurnitureData& record, bool withPrice, bool owned);
    bool isShown(int id) const;
    void sendBuy();
    void showTabs();

    HomeScene* homeScene = nullptr;
    int locationId = 0;
    int sceneryType = 0;
    engine::EventListenerTouchOneByOne* touchListener = nullptr;
    SceneryLayer* sceneryLayer = nullptr;
    engine::TableView* tableView = nullptr;
    BaseButton* btnSingle = nullptr;
    BaseButton* btnTheme = nullptr;
    BaseButton* btnHave = nullptr;
    engine::Sprite* typeIcon = nullptr;
    int furnitureType = 0;
    int selectIndex = -1;
    int curPosId = 0;
    std::map<int, FurnitureData> singleMap;
    std::map<int, FurnitureData> themeMap;
    std::vector<int> haveVec;
    std::map<int, int> showMap;
    std::vector<int> nowVec;
    std::vector<int> buyVec;
    int needMoney = 0;
    int needKValue = 0;
    std::vector<int> newShowVec;
    FurnitureClearingPop* clearingPop = nullptr;
    BaseButton* okButton = nullptr;
    std::vector<std::string> loadedKeys;
};
