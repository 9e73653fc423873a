#pragma once
// The daily activities pop: one table row per activity of the activity store, with its picture, then its
// period (outside its window), or its button or state image (inside it), and for a top-up activity a bar of
// the premium currency bought against its target. The top bar opens it (`TopBar::createActivitiyPop`).
//
//   Set-up     create, setHomeScene, setBtnCallBack, initView, initWithData
//   Rows       tableCellSizeForIndex, tableCellAtIndex, numberOfCellsInTableView, createTableCell, getActImg
//   Taps       btnCallBack: close (tag 100), join (type 4), the recharge shop (type 5), buy the activity's
//              product (type 2)
//   Replies    onJoinActivitiesDataPro, onBuyDiamondResp (hands the order to the platform's payment),
//              onDailyActivitiesDataPro, onBuyDiamondStateResp (a fresh list through delayFun)
//
// Listens to the command client from construction to destruction. It shows no dimmed background. The product
// records belong to the price store; the home scene is not owned. Engine thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/TableView.h"
#include "proto/base.data.pb.h"
#include "src/net/HandlerGame.h"
#include "src/ui/BasePop.h"

class HomeScene;

class DailyActivitiesPop : public BasePop,
                           public engine::TableViewDataSource,
                           public engine::TableViewDelegate,
                           public HandlerGame::Listener {
public:
    static constexpr int kCloseTag = 100;
    static constexpr float kRowWidth = 623;
    static constexpr float kRowHeight = 160;
    // Activity kinds the rows act on.
    static constexpr int kTypeBuy = 2;
    static constexpr int kTypeJoin = 4;
    static constexpr int kTypeTopUp = 5;
    // Node names of a row's parts, for tests and captures.
    static constexpr const char* kPeriodName = "period";
    static constexpr const char* kStateName = "state";
    static constexpr const char* kBarName = "top-up bar";
    static constexpr const char* kBarLabelName = "top-up label";
    static constexpr const char* kPictureName = "picture";

    static DailyActivitiesPop* create();
    ~DailyActivitiesPop() override;
    bool init() override;

    void setHomeScene(HomeScene* scene) { homeScene = scene; }
    HomeScene* getHomeScene() const { return homeScene; }
    void setBtnCallBack(std::function<void(engine::Ref*)> callback) { closeCallback = std::move(callback); }

    // Builds the background, the close button and the table (again).
    void initView();
    // Replaces the list and builds the view again.
    void initWithData(const std::vector<protodata::ActivitiesDataPro>& activities);

    // ---- table ---------------------------------------------------------------------------------------
    engine::Size tableCellSizeForIndex(engine::TableView* table, ssize_t idx) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::TableView* table) override;
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
    void scrollViewDidScroll(engine::ScrollView* view) override { (void)view; }
    void scrollViewDidZoom(engine::ScrollView* view) override { (void)view; }
    // The content node of row `row`.
    engine::Node* createTableCell(int row);
    // "act_img/<name>" when the picture of `imgUrl` is in the writable "act_img/" folder, else empty.
    static std::string getActImg(const std::string& imgUrl);
    // The top-up bar's percent: bought x 100 / target in whole numbers (0 for a target below 1), computed
    // wide so large totals do not overflow; not capped (the bar shows at most full).
    static int64_t topUpPercent(int bought, int target);

    // ---- taps ----------------------------------------------------------------------------------------
    void btnCallBack(engine::Ref* sender);

    // ---- replies -------------------------------------------------------------------------------------
    void onJoinActivitiesDataPro(protodata::JoinActivitiesResponse* response) override;
    void onBuyDiamondResp(protodata::BuyDiamondResponse* response) override;
    void onDailyActivitiesDataPro(protodata::ActivitiesResponse* response) override;
    void onBuyDiamondStateResp(protodata::BuyDiamondStateResponse* response) override;
    // Asks the activity store for a fresh list.
    void delayFun(float dt);

    // ---- state, for tests ----------------------------------------------------------------------------
    const std::vector<protodata::ActivitiesDataPro>& getActivities() const { return activities; }
    engine::TableView* getTableView() const { return tableView; }
    int getSelectedRow() const { return selectedRow; }
    const protodata::DiamondProductData* getCurProduct() const { return curProduct.get(); }
    // The row button of `row` while its cell is shown, else null.
    engine::Node* getRowButton(int row) const;

protected:
    DailyActivitiesPop();

private:
    std::vector<protodata::ActivitiesDataPro> activities;
    engine::Node* content = nullptr;
    engine::TableView* tableView = nullptr;
    engine::Size bgSize;
    std::function<void(engine::Ref*)> closeCallback;
    int selectedRow = 0;
    // Shared with the price store: the product being paid outlives a later login-client reply.
    std::vector<std::shared_ptr<protodata::DiamondProductData>> products;
    std::shared_ptr<const protodata::DiamondProductData> curProduct;
    HomeScene* homeScene = nullptr;
};
