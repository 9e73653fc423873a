#pragma once
// The wardrobe and clothes shop: a full-screen scene in which the player tries clothes on a copy of the
// figure, sorted into six category tabs, buys single items and keeps (and buys) the worn outfit.
//
//   Opening     createGameScene (a physics scene), initSceneWithModel, setUIVisible (the share pop)
//   Lists       clothesByType built from the catalogue, sorted; the table shows the current tab, 3 a row
//   Trying on   itemClickEvent (on, or off for category 6), the locked shake, the "new" marks
//   Buying      the buy bar's single purchase (buyClothesEvent), sumbitHandle and outBuyColthes,
//               requestBuyEvent, onBuyClothesResp, buyOKAdditionSet
//   Rewards     createFallCollect, collectRes, collectAll (before every scene change and on exit)
//   Leaving     the close button, taskComplete (the clothes task, then back to the location)
//
// Two ways in: location -100 (the player's own figure and the whole catalogue of the gender), or role
// creation (its figure, free clothes only, no prices, top bar or side buttons; both close and submit go back
// to role creation). The scene listens to the player record and the command client from construction to
// destruction. Every node is owned by the scene graph; the records are values the scene owns.
// Engine thread only.

#include <map>
#include <string>
#include <vector>

#include "engine/ui/TableView.h"
#include "src/figure/SkeletonDataPro.h"
#include "src/net/HandlerGame.h"
#include "src/scenery/FallType.h"
#include "src/store/UserDB.h"
#include "src/ui/GameScene.h"

namespace engine {
class Sprite;
class Label;
class Scene;
} // namespace engine

class BaseButton;
class FallCollect;
class ItemData;
class TabButtonGroup;
class TopBar;
class UserSkeletonModel;

class NewClothesScene : public GameScene,
                        public engine::TableViewDataSource,
                        public engine::TableViewDelegate,
                        public UserDB::Listener,
                        public HandlerGame::Listener {
public:
    static constexpr int kTabCount = 6;
    static constexpr int kItemsPerRow = 3;
    static constexpr int kFigureZOrder = 10;
    static constexpr int kShareZOrder = 1000;
    // The clothing that completes any clothes task.
    static constexpr int kAnyClothesTaskId = 10032;
    static constexpr int kGuideClothesId = 39;

    // The sheet the wardrobe draws from (loaded ahead by the way in, added again in its constructor).
    static constexpr const char* kSheet = "game_ui.plist";

    static NewClothesScene* create();
    // A new wardrobe layer inside a new physics scene (getScene()).
    static NewClothesScene* createGameScene();
    ~NewClothesScene() override;
    // The base's init; the layer is named "wardrobe scene".
    bool init() override;

    // ---- opening ----------------------------------------------------------------------------------
    // Sets the scene up around a copy of `model`; a null model is the player's figure from the player record.
    // Called once, right after createGameScene.
    void initSceneWithModel(UserSkeletonModel* model, bool fromCreateRole);
    // Shows or hides the top bar and the star, heart and share buttons (each when present).
    void setUIVisible(bool visible);
    // True when the id is among the player's owned clothes.
    bool checkAlreadyClothing(int id) const;
    // Whether a record of that category of the figure's gender unlocks exactly at the player's level.
    bool checkNewUnLock(int modelType) const;

    // ---- trying on --------------------------------------------------------------------------------
    // The click of an unlocked item (the sender's tag is the clothing id): puts it on, or takes a worn
    // category-6 item off; the list keeps its offset.
    void itemClickEvent(engine::Ref* sender);

    // ---- table view -------------------------------------------------------------------------------
    void scrollViewDidScroll(engine::ScrollView* view) override { (void)view; }
    void scrollViewDidZoom(engine::ScrollView* view) override { (void)view; }
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
    engine::Size tableCellSizeForIndex(engine::TableView* table, ssize_t idx) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::TableView* table) override;

    // ---- listeners --------------------------------------------------------------------------------
    // Star and heart labels follow the record (not from role creation).
    void onUserDataChange(UserData* data) override;
    void onBuyClothesResp(protodata::BuyClothesResponse* response) override;
    // The engine's exit, then collectAll.
    void onExit() override;

    // ---- buying -----------------------------------------------------------------------------------
    // The buy bar of a worn unowned item: the confirmation of the single purchase.
    void buyClothes(const SkeletonDataPro::Clothing& clothing);
    // The confirmation's OK: checks the balance, then buys `clothingToBuy`.
    void buyClothesEvent(engine::Node* sender);
    void requestBuyEvent(int clothingId);
    void requestBuyEvent(const std::vector<int>& clothingIds, bool single);
    // The submit button: buys the worn unowned clothes (after an alert) or keeps the outfit at once.
    void sumbitHandle(engine::Ref* sender);
    void outBuyColthes(BasePop* pop, _PopEventType event);
    // Credits a star (1) or heart (2) gain: achievement progress now, the amount as a falling collectible.
    void buyOKAdditionSet(int additionType, int amount);

    // ---- rewards ----------------------------------------------------------------------------------
    void createFallCollect(_FallType type, int value, engine::Node* source);
    void collectRes(engine::Ref* sender);
    void collectAll() override;
    // The summed values of the uncollected collectibles of a kind.
    int uncollectedValue(_FallType type) const;

    // ---- leaving ----------------------------------------------------------------------------------
    // Completes a current clothes task that the kept outfit satisfies, then goes back to the location.
    void taskComplete();

    // ---- state, for the scenes and tests ------------------------------------------------------------
    bool getFromCreateRole() const { return fromCreateRole; }
    bool getSingleBuy() const { return singleBuy; }
    int getCurTab() const { return curTab; }
    bool getShowNewMarks() const { return showNewMarks; }
    UserSkeletonModel* getFigure() const { return figure; }
    const std::string& getEntryOutfit() const { return entryOutfit; }
    engine::TableView* getClothesTable() const { return clothesTable; }
    TabButtonGroup* getTabs() const { return tabs; }
    const std::map<int, std::vector<SkeletonDataPro::Clothing>>& getClothesByType() const { return clothesByType; }
    const std::vector<SkeletonDataPro::Clothing>& getBuyList() const { return buyList; }
    const std::vector<FallCollect*>& getFallCollects() const { return fallCollects; }
    engine::Node* getFallNode() const { return fallNode; }
    TopBar* getTopBar() const { return topBar; }
    BaseButton* getStarButton() const { return starButton; }
    BaseButton* getHeartButton() const { return heartButton; }
    BaseButton* getShareButton() const { return shareButton; }
    BaseButton* getSubmitButton() const { return submitButton; }
    BaseButton* getCloseButton() const { return closeButton; }
    engine::Label* getStarLabel() const { return starLabel; }
    engine::Label* getHeartLabel() const { return heartLabel; }
    // The item button of a clothing in the rows on screen, or null.
    BaseButton* getItemButton(int clothingId) const;

protected:
    NewClothesScene();

private:
    void initView();
    // Fills `clothesByType` from a catalogue map and builds the panel, the table, the tabs and the edge box.
    void buildLists(const SkeletonDataPro::ClothingMap& catalogue);
    void buildTabs(bool clothesTask);
    void buildButtons();
    void tabAction(engine::Ref* sender);
    void setItemUI(BaseButton* button, const SkeletonDataPro::Clothing& clothing);
    void addItemUIByClothing(engine::Node* frame, const SkeletonDataPro::Clothing& clothing);
    void lockedAction(BaseButton* button);
    void closeHandle(engine::Ref* sender);
    // Back to role creation with the figure's gender in `outfit`.
    void backToCreateRole(const std::string& outfit);
    // Back to the player's location (change type 2, the current pointer type).
    void backToLocation();
    void reloadKeepingOffset();
    const std::vector<SkeletonDataPro::Clothing>* currentList() const;
    // The current child task when it is a clothes task, else null.
    static ItemData* clothesTask();

    // Leaves for a location (change type 2, the current pointer task type) after collecting the drops.
    void leaveTo(int locationId);

    bool singleBuy = false;
    bool fromCreateRole = true;
    int curTab = 2;
    bool showNewMarks = false;
    int playerLevel = 0;
    engine::Sprite* background = nullptr;
    UserSkeletonModel* figure = nullptr;
    std::string entryOutfit;
    engine::Node* container = nullptr;
    engine::Sprite* clothesPanel = nullptr;
    engine::TableView* clothesTable = nullptr;
    std::map<int, std::vector<SkeletonDataPro::Clothing>> clothesByType;
    std::vector<SkeletonDataPro::Clothing> buyList;
    std::vector<FallCollect*> fallCollects; // children of the scene graph until collected
    std::vector<std::string> entryClothesIds;
    BaseButton* starButton = nullptr;
    BaseButton* heartButton = nullptr;
    BaseButton* shareButton = nullptr;
    TopBar* topBar = nullptr;
    engine::Label* starLabel = nullptr;
    engine::Label* heartLabel = nullptr;
    engine::Node* fallNode = nullptr;
    SkeletonDataPro::Clothing clothingToBuy;
    TabButtonGroup* tabs = nullptr;
    BaseButton* submitButton = nullptr;
    BaseButton* closeButton = nullptr;
    bool markArmatureAdded = false;
};
