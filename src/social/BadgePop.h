#pragma once
// The player card: a modal pop showing one player's name, level, age and horoscope, home place, signature, photo
// wall, dressed figure, three values (social status, assets, fans) and medal collection. The player's own card
// also edits the profile (name, birth year, horoscope, country, province, city, place, signature) and saves it
// with ChangePlayerInfo; another player's card offers a friend request.
//
//     BadgePop* card = BadgePop::create();
//     card->show(scene, PopAction_Scale);
//     card->initView(record);        // null: the player's own card
//     card->getMedal(awardedId);     // optional: open that medal's tab, marked as just awarded
//
//   Creation    create, init, initView, loadAllData (once per card)
//   Profile     onUerInfoResp (any profile reply while the card is open), birthText, placeText
//   Editing     onBtnClick_EditData, onShow_HideMunu, onCascadeFind, onBtnClick_SaveData, onChangePlayerInfoResp
//   Other       onAddFriendBtnClick, onBtnClick_Data_Image (data or figure panel), onCloseBtnClick, delSelf
//   Medals      loadBaseMedalData, initBadgeInfoUI, sortMedalHave, updateMedalView, onSelectBtnClick, getMedal,
//               createMedalItem and the medal table's data source and delegate
//
// Medal tabs: 0 holds the medals of type 4, 1 those of types 1 to 3, 2 those of type 5 (table order); other
// types are in no tab. The editor opens only once the own profile reply is applied (before it, a save would send
// empty fields); a save reply changes the card only when this card sent the save. A new name must pass
// Tools::checkRoleName and costs LoginDB::getchangeNameKvalue. The record given to initView is read, not kept.
// The card swallows every touch and closes only by its close button. Engine thread only.

#include <string>
#include <vector>

#include "engine/ui/TableView.h"
#include "src/net/HandlerGame.h"
#include "src/net/PhotoInfo.h"
#include "src/social/PulldownMenu.h"
#include "src/store/MedalData.h"
#include "src/ui/BasePop.h"

namespace engine {
class EditBox;
class Label;
class Scale9Sprite;
class Sprite;
} // namespace engine

namespace protodata {
class PlayerDataPro;
}

class AutoPeople;
class AutoText;
class BaseButton;
class GameScene;
class InputBox;
class PhotoWall;

enum _BadgePopType {
    BadgePopType_Self = 0,
    BadgePopType_Other = 1,
};

class BadgePop : public BasePop,
                 public engine::TableViewDataSource,
                 public engine::TableViewDelegate,
                 public HandlerGame::Listener {
public:
    static constexpr int kTabCount = 3;
    static constexpr int kMedalsPerRow = 4;
    static constexpr float kBoxRaise = 24;
    static constexpr int kFriendRelationType = 2;
    static constexpr int kNameMaxCharacters = 28; // what the name box takes; the rule counts bytes
    // Text ids.
    static constexpr int kNameStartText = 56;
    static constexpr int kStatusText = 60;
    static constexpr int kAssetsText = 61;
    static constexpr int kFansText = 62;
    static constexpr int kRenameCostlyText = 63;
    static constexpr int kBadNameTitleText = 65;
    static constexpr int kBadNameText = 66;
    static constexpr int kNameCaptionText = 212;
    static constexpr int kRenameCostText = 213;
    static constexpr int kAgeText = 224;

    static BadgePop* create();
    ~BadgePop() override;
    bool init() override;
    // Accepts every touch: nothing under the card gets one, and no outside touch closes it.
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

    // --- creation ---
    // The other player's card for a record, the player's own for null.
    void initView(const protodata::PlayerDataPro* record);
    void loadAllData(_BadgePopType type, const protodata::PlayerDataPro* record);
    bool isEditData() const { return _editing; }
    void delSelf();

    // --- profile ---
    void onUerInfoResp(protodata::UerInfoResponse* response) override;
    void onChangePlayerInfoResp(protodata::ChangePlayerInfoResponse* response) override;
    // The age (local calendar year of the device clock minus the year id, at least 1), " ", text 224, " ", then
    // the horoscope's name; each part empty for an id the options lack.
    static std::string birthText(int yearId, int horoscopeId);
    // The province's name and " ", then the city's name; empty when the province is unknown.
    static std::string placeText(int provinceId, int cityId);
    // The entries "name$url" as photos, in order; an entry without "$" has an empty url; the list ends at an
    // entry with no parts.
    static std::vector<PhotoInfo> photosFromEntries(const std::vector<std::string>& entries);

    // --- buttons and pull-downs ---
    void onCloseBtnClick(engine::Ref* sender);
    void onBtnClick_Data_Image(engine::Ref* sender);
    void onBtnClick_EditData(engine::Ref* sender);
    void onBtnClick_SaveData(engine::Ref* sender);
    void onAddFriendBtnClick(engine::Ref* sender);
    void onShow_HideMunu(bool shown);
    void onCascadeFind(_PulldownType type);

    // --- medals ---
    void loadBaseMedalData();
    void initBadgeInfoUI();
    void sortMedalHave();
    void updateMedalView();
    void onSelectBtnClick(engine::Ref* sender);
    void getMedal(int medalId);
    engine::Node* createMedalItem(int column, int index);
    void scrollViewDidScroll(engine::ScrollView* view) override;
    void scrollViewDidZoom(engine::ScrollView* view) override;
    engine::TableViewCell* tableCellAtIndex(engine::TableView* table, ssize_t idx) override;
    void tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) override;
    engine::Size tableCellSizeForIndex(engine::TableView* table, ssize_t idx) override;
    ssize_t numberOfCellsInTableView(engine::TableView* table) override;

    // --- read by tests ---
    _BadgePopType getType() const { return _type; }
    const std::string& getUidText() const { return _uidText; }
    bool isProfileApplied() const { return _profileApplied; }
    engine::Label* getNameLabel() const { return _nameLabel; }
    engine::Label* getLevelLabel() const { return _levelLabel; }
    engine::Label* getBirthLabel() const { return _birthLabel; }
    engine::Label* getPlaceLabel() const { return _placeLabel; }
    AutoText* getSignText() const { return _signText; }
    engine::Label* getValueLabel(int box) const { return _valueLabels[box]; }
    engine::Scale9Sprite* getValueBox(int box) const { return _valueBoxes[box]; }
    PhotoWall* getPhotoWall() const { return _photoWall; }
    AutoPeople* getFigure() const { return _figure; }
    BaseButton* getEditButton() const { return _editButton; }
    BaseButton* getSaveButton() const { return _saveButton; }
    BaseButton* getAddFriendButton() const { return _addFriendButton; }
    BaseButton* getCloseButton() const { return _closeButton; }
    BaseButton* getSideTab(int tag) const { return tag == 1 ? _dataTab : _imageTab; }
    engine::Scale9Sprite* getDataPanel() const { return _dataPanel; }
    engine::Sprite* getFigurePanel() const { return _figurePanel; }
    engine::Scale9Sprite* getEditPanel() const { return _editPanel; }
    engine::EditBox* getNameBox() const { return _nameBox; }
    PulldownMenu* getPulldown(_PulldownType type) const { return _pulldowns[type]; }
    InputBox* getPlaceBox() const { return _placeBox; }
    InputBox* getSignBox() const { return _signBox; }
    const std::vector<MedalData>& getTabMedals(int tab) const { return _tabMedals[tab]; }
    const std::vector<int>& getOwnedIds(int tab) const { return _ownedIds[tab]; }
    const std::vector<int>& getShownMedalIds() const { return _medalIds; }
    int getSelectedTab() const { return _selectedTab; }
    int getNewMedalId() const { return _newMedalId; }
    BaseButton* getMedalTab(int tab) const { return _medalTabs[tab]; }
    engine::Label* getMedalCount(int tab) const { return _medalCounts[tab]; }
    engine::TableView* getMedalTable() const { return _medalTable; }

protected:
    BadgePop();

private:
    void initBaseWindow();
    void initDataPanel();
    void initRoleInfoPanel();
    void initEditPanel();
    void hideAddFriend();
    GameScene* showingScene() const;
    void showAlert(const std::string& title, const std::string& content) const;

    _BadgePopType _type = BadgePopType_Self;
    std::string _uidText;
    bool _editing = false;
    bool _profileApplied = false;
    bool _savePending = false;
    bool _addFriendHidden = false;

    // Views: children, owned by the scene graph.
    engine::Node* _content = nullptr;
    engine::Scale9Sprite* _window = nullptr;
    BaseButton* _closeButton = nullptr;
    BaseButton* _dataTab = nullptr;
    BaseButton* _imageTab = nullptr;
    engine::Scale9Sprite* _dataPanel = nullptr;
    engine::Label* _nameLabel = nullptr;
    engine::Label* _levelLabel = nullptr;
    engine::Label* _birthLabel = nullptr;
    engine::Label* _placeLabel = nullptr;
    AutoText* _signText = nullptr;
    PhotoWall* _photoWall = nullptr;
    BaseButton* _editButton = nullptr;
    BaseButton* _saveButton = nullptr;
    engine::Sprite* _figurePanel = nullptr;
    AutoPeople* _figure = nullptr;
    engine::Scale9Sprite* _roleInfoPanel = nullptr;
    BaseButton* _addFriendButton = nullptr;
    engine::Scale9Sprite* _valueBoxes[3] = {nullptr, nullptr, nullptr};
    engine::Label* _valueLabels[3] = {nullptr, nullptr, nullptr};
    engine::Scale9Sprite* _medalPanel = nullptr;
    engine::Scale9Sprite* _editPanel = nullptr;
    engine::EditBox* _nameBox = nullptr;
    PulldownMenu* _pulldowns[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
    InputBox* _placeBox = nullptr;
    InputBox* _signBox = nullptr;

    // Medals.
    std::vector<MedalData> _tabMedals[kTabCount];
    std::vector<int> _medalIds;
    std::vector<int> _ownedIds[kTabCount];
    std::vector<MedalData> _shownMedals;
    std::vector<int> _shownOwned;
    int _selectedTab = 0;
    int _newMedalId = -1;
    BaseButton* _medalTabs[kTabCount] = {nullptr, nullptr, nullptr};
    engine::Label* _medalCounts[kTabCount] = {nullptr, nullptr, nullptr};
    engine::TableView* _medalTable = nullptr;
};
