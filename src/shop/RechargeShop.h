#pragma once
// The recharge shop, the scene of location -200: premium currency for real money through the channel
// payment, coins and stamina for premium currency, on three tabs (0 premium currency, 1 coins, 2 stamina).
//
//   Opening    createGameScene, initView(tab) (the router passes the shop type - 1)
//   Lists      initStoreItems (one list node on the panel, rebuilt per tab), tabClick
//   Buying     itemsBtnClick: premium currency asks for an order (requestBuyDiamond); coins and stamina spend
//              the premium currency first, then ask the server
//   Payment    onBuyDiamondResp hands the order to the platform facade and sets "payKey"; the 13025 push
//              (onBuyDiamondStateResp) closes the wait and shows the result; refushSuccess polls the
//              purchase-success value once a second
//   Leaving    closeBtnCall (back to the current location)
//
// Listens to the command client and the player store from construction to destruction. The product records
// belong to the cached login reply; every node to the scene graph. Engine thread only.

#include <memory>
#include <vector>

#include "src/net/HandlerGame.h"
#include "src/store/UserDB.h"
#include "src/ui/GameScene.h"

namespace engine {
class Scale9Sprite;
}
namespace protodata {
class CoinProductData;
class DiamondProductData;
class StaminaProductData;
} // namespace protodata

class TabButtonGroup;
class TopBar;

class RechargeShop : public GameScene, public HandlerGame::Listener, public UserDB::Listener {
public:
    static constexpr int kListTag = 101;
    static constexpr int kCardsPerRow = 4;
    static constexpr float kPollInterval = 1.0f;

    // The sheet the shop draws from (loaded ahead by the location change, added again by initView).
    static constexpr const char* kSheet = "game_ui.plist";

    static RechargeShop* create();
    // A new shop inside a new engine scene (getScene()).
    static RechargeShop* createGameScene();
    ~RechargeShop() override;
    bool init() override;

    // Builds the screen and opens `tab` (0 premium currency, 1 coins, 2 stamina).
    void initView(int tab);
    void closeBtnCall(engine::Ref* sender);
    void tabClick(engine::Ref* sender);
    void itemsBtnClick(engine::Ref* sender);
    // Replaces the product list on the panel with that of `tab`.
    void initStoreItems(int tab);

    // ---- replies (the command client has already applied what they carry) ----------------------------
    void onBuyDiamondResp(protodata::BuyDiamondResponse* response) override;
    void onBuyDiamondStateResp(protodata::BuyDiamondStateResponse* response) override;
    void onBuyCoinResp(protodata::BuyCoinResponse* response) override;
    void onBuyStaminaResp(protodata::BuyStaminaResponse* response) override;
    void onUserDataChangeError(UserDataChangeErrType type) override;

    // The poll of the purchase-success value: one alert per success.
    void refushSuccess(float dt);
    // The follow-up of the push: the daily activities list again.
    void delayFun(float dt);

    // ---- state, for tests ----------------------------------------------------------------------------
    int getCurTab() const { return curTab; }
    int getSelectedIndex() const { return selectedIndex; }
    engine::Scale9Sprite* getPanel() const { return panel; }
    TopBar* getTopBar() const { return topBar; }
    TabButtonGroup* getTabs() const { return tabs; }
    // The list node of the current tab (tag 101 on the panel), null before the first list.
    engine::Node* getList() const { return list; }

protected:
    RechargeShop();

private:
    engine::Size windowSize;
    TopBar* topBar = nullptr;
    engine::Scale9Sprite* panel = nullptr;
    int curTab = 0;
    int selectedIndex = 0;
    // Shared with the price store: a later login-client reply replaces its lists, not these records.
    std::vector<std::shared_ptr<protodata::DiamondProductData>> diamondProducts;
    std::vector<std::shared_ptr<protodata::CoinProductData>> coinProducts;
    std::vector<std::shared_ptr<protodata::StaminaProductData>> staminaProducts;
    TabButtonGroup* tabs = nullptr;
    engine::Node* list = nullptr;
};
