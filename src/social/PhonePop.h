#pragma once
// The phone book: a pop listing the role's non-player contacts and, paged by 12, its player friends (both from
// the friend store), optionally filtered by relation kind. For the selected person it shows the dressed figure
// and, by list and filter, a call that brings the person to the player's place (a date for kind 1), a stamina
// gift (GiftStamina), a visit to that friend's apartment and that friend's card.
//
//     PhonePop* book = PhonePop::create(relationType);   // 0: no filter (and no call button)
//     book->setHomeScene(home);
//     home->addChild(book, 1001);
//
//   Creation   create, init (named "phone pop"), selectPlayData (once), initBaseView, updateView, setHomeScene
//   Replies    onGiftStaminaResp (marks the friend the gift was sent to)
//   Buttons    onCloseBtnClick, onChangeTypeBtnClick, onChangePageBtnClick, onCallBtnClick, onSendVitBtnClick,
//              onSeeHouseAndMedal
//   Table      the data source and delegate of the person table (rows are built afresh, never reused)
//
// Filter 6 chooses the people of kind 1, but a call then records a plain call. A friend without apartments is
// never visited (the visit button hides for them). The lists are the store's records, chosen once; the pop writes
// only `haveGiftStamina`. It swallows every touch and closes only by its close button. Engine thread only.

#include <memory>
#include <vector>

#include "engine/scene/Layer.h"
#include "engine/ui/TableView.h"
#include "src/net/HandlerGame.h"

namespace engine {
class EventListenerTouchOneByOne;
class Label;
class Scale9Sprite;
} // namespace engine

namespace protodata {
class PlayerDataPro;
}

class AutoPeople;
class BaseButton;
class HomeScene;

class PhonePop : public engine::Layer,
                 public engine::TableViewDataSource,
                 public engine::TableViewDelegate,
                 public HandlerGame::Listener {
public:
    using Person = std::shared_ptr<protodata::PlayerDataPro>;

    static constexpr int kPageSize = 12;
    static constexpr int kRowOpacity = 178;
    static constexpr int kSelectedOpacity = 255;
    // Text ids.
    static constexpr int kGiftDoneText = 101;
    static constexpr int kStatusText = 103;
    static constexpr const char* kNoCallText = "PhonePop::onCallBtnClick--------not find call people date";

    enum List { List_Contacts = 0, List_Friends = 1 };

    static PhonePop* create(int friendType);
    ~PhonePop() override;
    // Claims and swallows every touch.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    // Chooses the people, builds and fills the view; false only when the layer cannot be set up.
    using engine::Layer::init;
    virtual bool init(int friendType);
    void setHomeScene(HomeScene* scene) { homeScene = scene; }
    HomeScene* getHomeScene() const { return homeScene; }

    void onGiftStaminaResp(protodata::GiftStaminaResponse* response) override;

    // --- buttons ---
    void onCloseBtnClick(engine::Ref* sender);
    void onChangeTypeBtnClick(engine::Ref* sender);
    void onChangePageBtnClick(engine::Ref* sender);
    void onCallBtnClick(engine::Ref* sender);
    void onSendVitBtnClick(engine::Ref* sender);
    void onSeeHouseAndMedal(engine::Ref* sender);

    // --- table ---
    void scrollViewDidScroll(engine::ScrollView* view) override;
    void scrollViewDidZoom(engine::ScrollView* view) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
    engine::Size tableCellSizeForIndex(engine::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::TableView* table) override;

    // The filter a relation type stands for: 6 filters as 1.
    static int filterOf(int friendType);

    // --- read by tests ---
    int getFriendType() const { return friendType; }
    int getShownList() const { return shownList; }
    int getCurPage() const { return curPage; }
    int getPageCount() const { return pageCount; }
    int getSelectedRow() const { return selectedRow; }
    const std::vector<Person>& getContacts() const { return contacts; }
    const std::vector<Person>& getFriends() const { return friends; }
    // The index in the friends of the selected row of the shown page.
    int selectedFriendIndex() const;
    engine::TableView* getTableView() const { return tableView; }
    BaseButton* getListTab(int tag) const { return tag == 1 ? contactsTab : friendsTab; }
    BaseButton* getCallButton() const { return callButton; }
    BaseButton* getSendVitButton() const { return sendVitButton; }
    BaseButton* getVisitButton() const { return visitButton; }
    BaseButton* getMedalsButton() const { return medalsButton; }
    BaseButton* getPageButton(int tag) const { return tag == 1 ? pageUp : pageDown; }
    engine::Node* getPageNode() const { return pageNode; }
    engine::Label* getPageLabel() const { return pageLabel; }
    AutoPeople* getFigure() const { return figure; }
    engine::Scale9Sprite* getFrame() const { return frame; }

protected:
    PhonePop();

private:
    void selectPlayData();
    void initBaseView();
    void updateView();
    void createPerson();
    // The selected friend, or null when the index is past the end of the friends.
    protodata::PlayerDataPro* selectedFriend() const;
    // The selected person of the shown list, or null.
    protodata::PlayerDataPro* selectedPerson() const;
    // The gift and visit buttons for the selected friend.
    void updateFriendButtons();
    void closeSelf();
    void shrinkFrameEnd();

    int friendType = 0;
    int shownList = List_Contacts;
    int selectedRow = 0;
    int curPage = 0;
    int pageCount = 0;
    int pageSize = kPageSize;
    int giftUid = 0;                // the friend the last stamina gift went to
    HomeScene* homeScene = nullptr; // not owned
    std::vector<Person> contacts;   // shared with the friend store
    std::vector<Person> friends;

    // Views: children, owned by the scene graph.
    engine::EventListenerTouchOneByOne* touchListener = nullptr;
    engine::Scale9Sprite* frame = nullptr;
    BaseButton* contactsTab = nullptr;
    BaseButton* friendsTab = nullptr;
    engine::TableView* tableView = nullptr;
    AutoPeople* figure = nullptr;
    BaseButton* callButton = nullptr;
    BaseButton* sendVitButton = nullptr;
    BaseButton* visitButton = nullptr;
    BaseButton* medalsButton = nullptr;
    engine::Node* pageNode = nullptr;
    BaseButton* pageUp = nullptr;
    BaseButton* pageDown = nullptr;
    engine::Label* pageLabel = nullptr;
};
