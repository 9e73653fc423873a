#pragma once
// The mail box: a pop listing the role's mail in three tabs (notices, relation requests, reward mails), with one
// button per mail and one batch button per tab. It asks for the mail itself (Mails) when made and sends one
// MailGift per accepted, refused, read or received mail, or per tab for the batch ("all") operations; the
// command client grants the gifts from the reply's role data, the pop keeps its lists in step and says so with a
// text bubble on the home scene.
//
//     EmailPop* box = EmailPop::create();   // Mails goes out
//     box->setHomeScene(home);
//     box->show(home, PopAction_Scale);
//
//   Creation   create, init (the pop is named "email pop"), initBaseView, setHomeScene
//   Replies    onMailsResp (sorts into the tabs), onMailGiftResp (removes what was handled)
//   Buttons    onCloseBtnClick, onSelectBtnClick, onCheckBtnClick, onRelationBtnClick, onReceiveBtnClick,
//              onAllBtnClick
//   Rewards    getRewardsVec (the reward string), getClothesIcoPathById
//   Table      the data source and delegate of the mail table (rows are built afresh, never reused)
//
// Mail types: 0 a reward mail; 1 and 2 relation requests; 3 a notice without a reward string, else a reward
// mail; 4 and 5 notices; others are dropped. A reply to one mail removes it, by id, from the list that holds
// it, whatever tab is shown then. Engine thread only.

#include <string>
#include <vector>

#include "engine/ui/TableView.h"
#include "proto/base.data.pb.h"
#include "src/net/HandlerGame.h"
#include "src/social/Reward.h"
#include "src/ui/BasePop.h"

namespace engine {
class Label;
}

class BaseButton;
class HomeScene;

class EmailPop : public BasePop,
                 public engine::TableViewDataSource,
                 public engine::TableViewDelegate,
                 public HandlerGame::Listener {
public:
    static constexpr int kTabCount = 3;
    static constexpr int kMaxGiftIcons = 9;
    static constexpr float kTableHeight = 360;
    // Batch mail ids: every notice, every relation request, every reward mail.
    static constexpr int kAllNoticesId = -2;
    static constexpr int kAllRelationsId = -3;
    static constexpr int kAllRewardsId = -1;
    // Text ids.
    static constexpr int kFirstTabText = 83;   // 83 to 85: the tab captions
    static constexpr int kFirstBatchText = 86; // 86 to 88: the batch buttons
    static constexpr int kEmptyText = 89;
    static constexpr int kDoneText = 90;
    static constexpr int kReceivedText = 91;

    enum Tab { Tab_Notices = 0, Tab_Relations = 1, Tab_Rewards = 2 };

    static EmailPop* create();
    ~EmailPop() override;
    // BasePop's set-up, then Mails, then the view; false (nothing sent) when the pop cannot be set up.
    bool init() override;
    void setHomeScene(HomeScene* scene) { homeScene = scene; }
    HomeScene* getHomeScene() const { return homeScene; }

    // --- replies ---
    void onMailsResp(protodata::MailsResponse* response) override;
    void onMailGiftResp(protodata::MailGiftResponse* response) override;

    // --- buttons ---
    void onCloseBtnClick(engine::Ref* sender);
    void onSelectBtnClick(engine::Ref* sender);
    void onCheckBtnClick(engine::Ref* sender);
    void onRelationBtnClick(engine::Ref* sender);
    void onReceiveBtnClick(engine::Ref* sender);
    void onAllBtnClick(engine::Ref* sender);

    // --- rewards ---
    // The gifts of a reward string: five ","-separated fields (money, premium currency, stamina, clothing ids
    // and furniture ids joined by ";"), "0" or "null" for none; a string may end after any field. Empty fields
    // are dropped by the split, so later fields move up (the format allows none).
    static std::vector<Reward> getRewardsVec(const std::string& rewardStr);
    // The icon frame of a clothing for the player's gender; empty for an id the catalogue lacks.
    static std::string getClothesIcoPathById(int clothingId);

    // --- table ---
    void scrollViewDidScroll(engine::ScrollView* view) override;
    void scrollViewDidZoom(engine::ScrollView* view) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
    engine::Size tableCellSizeForIndex(engine::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::TableView* table) override;

    // --- read by tests ---
    int getSelectedTab() const { return selectedTab; }
    int getAllMarker() const { return allMarker; }
    const std::vector<protodata::MailDataPro>& getMails(int tab) const { return mails[tab]; }
    BaseButton* getTabButton(int tab) const { return tabButtons[tab]; }
    engine::Label* getTabCaption(int tab) const { return tabCaptions[tab]; }
    BaseButton* getAllButton(int tab) const { return allButtons[tab]; }
    engine::Label* getEmptyLabel() const { return emptyLabel; }
    engine::TableView* getTableView() const { return tableView; }
    BaseButton* getCloseButton() const { return closeButton; }

protected:
    EmailPop();

private:
    void initBaseView();
    void updateView();
    engine::Node* createTableCell_Notice(int index);
    engine::Node* createTableCell_Relation(int index);
    engine::Node* createTableCell_Rewards(int index);
    // The mail of the selected tab a row button stands for (its tag), or null.
    const protodata::MailDataPro* mailOfButton(engine::Ref* sender) const;
    void sendMailGift(int mailId, int isAccept, int marker);
    void showText(int textId) const;

    HomeScene* homeScene = nullptr; // not owned
    BaseButton* closeButton = nullptr;
    BaseButton* tabButtons[kTabCount] = {};
    engine::Label* tabCaptions[kTabCount] = {};
    BaseButton* allButtons[kTabCount] = {};
    engine::TableView* tableView = nullptr;
    engine::Label* emptyLabel = nullptr;
    int selectedTab = Tab_Notices;
    int allMarker = 0; // 0: the last request was for one mail; 1 to 3: the batch of tab 0 to 2
    std::vector<protodata::MailDataPro> mails[kTabCount];
};
