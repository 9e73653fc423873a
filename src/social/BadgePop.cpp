/*
 * Shows a player's card: profile, three values, a dressed figure and medals sorted into tabs, with
 * an editor for the player's own data. init builds the views with start texts; loadAllData fills
 * them from the local store or a given record and requests the rest, which onUerInfoResp adds
 * before it unlocks the editor. A save is a request too, and the card changes once the reply
 * reports success. The medal part shares lists: base medals and owned ids per tab, and copies for
 * the selected tab that the table callbacks read.
 */
#include "src/social/BadgePop.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/base/WallClock.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/text/Label.h"
#include "engine/ui/EditBox.h"
#include "proto/base.data.pb.h"
#include "proto/game.pb.h"
#include "src/app/GameManager.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/scenery/AutoPeople.h"
#include "src/social/InputBox.h"
#include "src/social/MedalItem.h"
#include "src/social/PhotoWall.h"
#include "src/social/SocialUi.h"
#include "src/store/FriendDB.h"
#include "src/store/IdentityDB.h"
#include "src/store/LoginDB.h"
#include "src/store/MedalDB.h"
#include "src/store/TextDB.h"
#include "src/store/UserDB.h"
#include "src/ui/AutoText.h"
#include "src/ui/BaseButton.h"
#include "src/ui/FrameSprite.h"
#include "src/ui/GameScene.h"
#include "src/util/Tools.h"

namespace {
const char* const kTag = "BadgePop";
const engine::Color3B kBlack(0, 0, 0);
const engine::Color3B kNearBlack(10, 10, 10);
const engine::Color3B kPink(255, 69, 123);

// Window and panels, in design points.
constexpr float kWindowWidth = 836;
constexpr float kSidePanelWidth = 220;
constexpr float kSidePanelHeight = 490;
constexpr float kRightPanelWidth = 520;
constexpr float kRoleInfoHeight = 100;
constexpr float kMedalPanelHeight = 330;
constexpr float kValueBoxOffset = 170;
const engine::Size kValueBoxSize(160, 40);
const engine::Rect kValueBoxInsets(18, 15, 1, 2);

// The medal table.
const engine::Size kMedalTableSize(510, 320);
const engine::Size kMedalRowSize(510, 106);
// Indexed by tab, in the same order as the results of tabOfType; a tab moved in one place must
// move in the others, startImages in initBadgeInfoUI included.
const char* const kDefaultTabImages[BadgePop::kTabCount] = {"model_tab_def_11.png", "model_tab_def_12.png",
                                                            "model_tab_def_14.png"};
const char* const kActiveTabImages[BadgePop::kTabCount] = {"model_tab_act_01.png", "model_tab_act_02.png",
                                                           "model_tab_act_04.png"};

std::string text(int id) {
    return TextDB::getInstance()->getStringById(id);
}

// A uid text read as a number; what does not fit an int is clamped, a text without digits is 0.
int readUid(const std::string& uid) {
    const long long value = std::strtoll(uid.c_str(), nullptr, 10);
    // The template argument is spelled out because INT_MIN and INT_MAX are int and would not match
    // the long long value in type deduction.
    return static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, value)));
}

// The tab of a medal type, or -1 for a type in no tab.
int tabOfType(int medalType) {
    switch (medalType) {
    case 4:
        return 0;
    case 1:
    case 2:
    case 3:
        return 1;
    case 5:
        return 2;
    default:
        return -1;
    }
}

// 0 is Man; a value other than 0, even an unexpected one, becomes Lady.
UserSkeletonModel::Gender genderOf(int value) {
    return value == 0 ? UserSkeletonModel::Man : UserSkeletonModel::Lady;
}

// A captioned row of the data panel: the icon at the left, the text right of it.
engine::Sprite* addIcon(engine::Node* panel, const char* image, float y) {
    engine::Sprite* icon = SocialUi::sprite(image);
    icon->setPosition(30, y);
    panel->addChild(icon, 1);
    return icon;
}

// The anchor is the middle of the left edge, so x is where the text starts however long it grows.
// The label is returned for callers that change its text or colour later.
engine::Label* addCaption(engine::Node* panel, const std::string& caption, float x, float y, float size = 22) {
    engine::Label* label = SocialUi::label(caption, size, kBlack);
    label->setAnchorPoint({0, 0.5f});
    label->setPosition(x, y);
    panel->addChild(label, 1);
    return label;
}
} // namespace

BadgePop* BadgePop::create() {
    return engine::createWithInit(new BadgePop);
}

// Registered from construction on, so the pop is already listening when loadAllData sends its
// request for the profile.
BadgePop::BadgePop() {
    HandlerGame::getInstance()->registerListener(this);
}

// Both managers are fetched through getExisting and checked, so the pop can also go when one of
// them is no longer there.
BadgePop::~BadgePop() {
    if (GameManager* manager = GameManager::getExisting())
        manager->setCurShowPop(false);
    if (HandlerGame* handler = HandlerGame::getExisting())
        handler->releaseListener(this);
    // The table holds this pop as data source and delegate, and as a child node it can outlive
    // this destructor body. Clearing both keeps it from calling into a half-destroyed object. The
    // pointer is null when init stopped early.
    if (_medalTable) {
        _medalTable->setDataSource(nullptr);
        _medalTable->setDelegate(nullptr);
    }
}

bool BadgePop::init() {
    if (!BasePop::init())
        return false;
    // The order matters. The medals are loaded before the medal views that show them, the window
    // exists before the panels that read its height and attach to it, and updateMedalView comes
    // last because it touches the tabs, the counts and the table.
    loadBaseMedalData();
    // The pop's own swallowing touch listener (BasePop) calls onTouchBegan, which takes every touch.
    initBaseWindow();
    initDataPanel();
    initRoleInfoPanel();
    initBadgeInfoUI();
    initEditPanel();
    updateMedalView();
    return true;
}

bool BadgePop::onTouchBegan(engine::Touch* touch, engine::Event* event) {
    (void)touch;
    (void)event;
    return true;
}

// --- views ---

void BadgePop::initBaseWindow() {
    const float scale = GameManager::getInstance()->getWinScale();
    _content = engine::Node::create();
    _content->setScale(scale);
    setNode(_content);

    const float height = winSize.height - 100;
    _window = SocialUi::scale9("setting_bg.png", engine::Size(kWindowWidth, height));
    _window->setScale(scale);
    _content->addChild(_window);

    _closeButton = BaseButton::createButton(ButtonType_Scale, "btn_close.png", "",
                                            [this](engine::Ref* sender) { onCloseBtnClick(sender); });
    const engine::Size close = _closeButton->getBtnSize();
    // Half the button's size is taken off along with 10 points, which leaves a 10-point margin to
    // the window's top right corner.
    _closeButton->setPosition(kWindowWidth - 10 - close.width / 2, height - 10 - close.height / 2);
    _window->addChild(_closeButton, 5);

    _dataTab = BaseButton::createButton(ButtonType_Scale, "data_actA.png", "",
                                        [this](engine::Ref* sender) { onBtnClick_Data_Image(sender); });
    // Tags 1 and 2 are what onBtnClick_Data_Image goes by. The start images show the data tab as
    // active, matching the figure panel that initDataPanel hides.
    _dataTab->setTag(1);
    _dataTab->setPosition(0, height - 110);
    _window->addChild(_dataTab, 5);
    _imageTab = BaseButton::createButton(ButtonType_Scale, "data_defB.png", "",
                                         [this](engine::Ref* sender) { onBtnClick_Data_Image(sender); });
    _imageTab->setTag(2);
    _imageTab->setPosition(0, height - 230);
    _window->addChild(_imageTab, 5);
}

void BadgePop::initDataPanel() {
    const float height = _window->getContentSize().height;
    // 25 + 220 / 2 = 135: the data panel and the figure panel share this centre, since the two
    // tabs show one of them at a time.
    const engine::Vec2 place(25 + kSidePanelWidth / 2, height / 2);
    _dataPanel = SocialUi::scale9("chat_bg.png", engine::Size(kSidePanelWidth, kSidePanelHeight));
    _dataPanel->setPosition(place);
    _window->addChild(_dataPanel, 5);

    addCaption(_dataPanel, text(kNameCaptionText), 15, 455, 21);
    // A start text, as in the labels below; loadAllData puts in the name and level, onUerInfoResp
    // the birth, place and sign.
    _nameLabel = addCaption(_dataPanel, "NameNameName", 75, 455, 21);

    addIcon(_dataPanel, "data_lv.png", 410);
    engine::Sprite* plate = SocialUi::sprite("data_lvback.png");
    plate->setPosition(110, 410);
    _dataPanel->addChild(plate, 1);
    _levelLabel = SocialUi::label("LvLvLvLvLv", 20);
    _levelLabel->setAlignment(engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
    const engine::Size plateSize = plate->getContentSize();
    _levelLabel->setPosition(plateSize.width / 2, plateSize.height / 2);
    plate->addChild(_levelLabel, 1);

    addIcon(_dataPanel, "data_birth.png", 365);
    _birthLabel = addCaption(_dataPanel, "Birth BirthBirth", 55, 365, 20);

    addIcon(_dataPanel, "data_place.png", 320);
    _placeLabel = SocialUi::label("Place", 20, kBlack);
    // Anchored at its top left with a fixed width of 155 and a free height, so a long place name
    // wraps and grows downwards from y 332 instead of spreading around the icon's middle.
    _placeLabel->setAnchorPoint({0, 1});
    _placeLabel->setDimensions(155, 0);
    _placeLabel->setPosition(55, 332);
    _dataPanel->addChild(_placeLabel, 1);

    addIcon(_dataPanel, "data_sign.png", 250);
    _signText = AutoText::create("", "&");
    _signText->setNormalTextFontName(gameFontFile());
    _signText->setNormalTextFontSize(18);
    _signText->setRichSize(engine::Size(155, 55));
    _signText->setPosition(55 + 155 / 2.0f, 240);
    _dataPanel->addChild(_signText, 1);

    _photoWall = PhotoWall::create(true);
    _photoWall->setPosition(25, 10);
    _dataPanel->addChild(_photoWall, 5);

    _editButton = BaseButton::createButton(ButtonType_Scale, "data_btn1.png", "",
                                           [this](engine::Ref* sender) { onBtnClick_EditData(sender); });
    const engine::Size edit = _editButton->getBtnSize();
    _editButton->setPosition(kSidePanelWidth - 20 - edit.width / 2, kSidePanelHeight - 20 - edit.height / 2);
    // Usable once the profile reply filled the editor.
    _editButton->setBtnEnabled(false);
    _dataPanel->addChild(_editButton, 10);
    _saveButton = BaseButton::createButton(ButtonType_Scale, "data_save.png", "",
                                           [this](engine::Ref* sender) { onBtnClick_SaveData(sender); });
    // Takes nearly the same spot as the edit button. The two are swapped when editing starts and
    // swapped back after a successful save.
    _saveButton->setPosition(_editButton->getPosition() - engine::Vec2(20, 0));
    _saveButton->setVisible(false);
    _dataPanel->addChild(_saveButton, 10);

    _figurePanel = SocialUi::sprite("sales_people_bg.png");
    _figurePanel->setScale(0.97f);
    _figurePanel->setPosition(place);
    _figurePanel->setVisible(false);
    _window->addChild(_figurePanel, 5);
}

void BadgePop::initRoleInfoPanel() {
    const float height = _window->getContentSize().height;
    _roleInfoPanel = SocialUi::scale9("bgRank.png", engine::Size(kRightPanelWidth, kRoleInfoHeight));
    _roleInfoPanel->setAnchorPoint({1, 1});
    _roleInfoPanel->setPosition(kWindowWidth - 25, height - 32);
    _window->addChild(_roleInfoPanel, 3);

    _addFriendButton = BaseButton::createButton(ButtonType_Scale, "btn_add_friend2.png", "",
                                                [this](engine::Ref* sender) { onAddFriendBtnClick(sender); });
    _addFriendButton->setPosition(kRightPanelWidth - 60, 75);
    _roleInfoPanel->addChild(_addFriendButton, 5);

    // The order has to match the values array in loadAllData: status, assets, fans.
    const int captions[3] = {kStatusText, kAssetsText, kFansText};
    for (int box = 0; box < 3; ++box) {
        engine::Scale9Sprite* frame = SocialUi::scale9("medal_info_img.png", kValueBoxSize);
        frame->setCapInsets(kValueBoxInsets);
        frame->setAnchorPoint({0.5f, 0});
        // The middles come to 260 - 170 = 90, 260 and 430. With boxes 160 wide, that leaves gaps
        // of 10 points.
        frame->setPosition(kRightPanelWidth / 2 + kValueBoxOffset * static_cast<float>(box - 1), 6);
        _roleInfoPanel->addChild(frame, 5);
        engine::Label* caption = SocialUi::label(text(captions[box]), 20);
        caption->setAnchorPoint({0, 0});
        caption->setPosition(10, 7);
        frame->addChild(caption);
        _valueLabels[box] = SocialUi::label("10", 20);
        _valueLabels[box]->setAnchorPoint({0, 0});
        _valueLabels[box]->setPosition(70, 7);
        frame->addChild(_valueLabels[box]);
        _valueBoxes[box] = frame;
    }
}

void BadgePop::initEditPanel() {
    const float height = _window->getContentSize().height;
    _editPanel = SocialUi::scale9("chat_bg.png", engine::Size(kRightPanelWidth, kSidePanelHeight));
    _editPanel->setPosition(kWindowWidth - 25 - kRightPanelWidth / 2, height / 2);
    // Hidden in two ways, by scale 0 and by visibility; opening and closing the editor change both
    // together.
    _editPanel->setScale(0);
    _editPanel->setVisible(false);
    _window->addChild(_editPanel, 5);

    addCaption(_editPanel, text(kNameCaptionText), 20, 455);
    _nameBox = engine::EditBox::create(engine::Size(170, 38), SocialUi::scale9("data_txt2.png"));
    _nameBox->setFont(gameFontFile(), 20);
    _nameBox->setFontColor(kBlack);
    _nameBox->setMaxLength(kNameMaxCharacters);
    // Stands in until onUerInfoResp writes the player's name. The editor can't be opened before
    // that.
    _nameBox->setText(text(kNameStartText));
    _nameBox->setPosition(210, 455);
    _editPanel->addChild(_nameBox, 8);
    // The price shown is the same LoginDB value that onBtnClick_SaveData compares with the
    // player's balance.
    addCaption(_editPanel, text(kRenameCostText) + std::to_string(LoginDB::getInstance()->getchangeNameKvalue()), 310,
               455, 18)
        ->setTextColor(engine::Color4B(kNearBlack, 255));

    // Lower rows draw under the lists that open over them.
    struct Row {
        _PulldownType type;
        int zOrder;
        engine::Vec2 position;
    };
    // The z-order falls from 7 at y 395 to 5 at y 285, and the input boxes further down get 4, so
    // an open list covers the rows beneath it.
    const Row rows[] = {
        {PulldownType_Year, 7, {190, 395}},    {PulldownType_Horoscope, 7, {420, 395}},
        {PulldownType_Country, 6, {190, 340}}, {PulldownType_Province, 5, {190, 285}},
        {PulldownType_City, 5, {420, 285}},
    };
    addCaption(_editPanel, "出生年份：", 20, 395);
    addCaption(_editPanel, text(215), 270, 395);
    addCaption(_editPanel, text(216), 20, 340);
    addCaption(_editPanel, text(217), 20, 285);
    addCaption(_editPanel, text(218), 270, 285);
    for (const Row& row : rows) {
        PulldownMenu* menu = PulldownMenu::create(row.type);
        menu->setPosition(row.position);
        menu->setShow_HideCallFun([this](bool shown) { onShow_HideMunu(shown); });
        // These three depend on one another, so a choice in one goes through onCascadeFind to
        // adjust the others. Year and horoscope stand alone.
        if (row.type == PulldownType_Country || row.type == PulldownType_Province || row.type == PulldownType_City)
            menu->setCascadeCallFun([this](_PulldownType type) { onCascadeFind(type); });
        _editPanel->addChild(menu, row.zOrder);
        // Stored by type, not by row. The loops over _pulldowns use its entries without a null
        // check, so a type that has a slot there needs a row above.
        _pulldowns[row.type] = menu;
    }

    addCaption(_editPanel, text(219), 20, 200);
    _placeBox = InputBox::create();
    _placeBox->setPosition(320, 200);
    _editPanel->addChild(_placeBox, 4);
    addCaption(_editPanel, text(220), 20, 95);
    _signBox = InputBox::create();
    _signBox->setPosition(320, 95);
    _editPanel->addChild(_signBox, 4);
}

// --- creation ---

void BadgePop::initView(const protodata::PlayerDataPro* record) {
    if (record)
        loadAllData(BadgePopType_Other, record);
    else
        loadAllData(BadgePopType_Self, nullptr);
}

GameScene* BadgePop::showingScene() const {
    return dynamic_cast<GameScene*>(getParentScene());
}

// Falls back to the manager's current scene when the pop's parent is not a GameScene. With
// neither, the message is dropped.
void BadgePop::showAlert(const std::string& title, const std::string& content) const {
    GameScene* scene = showingScene();
    if (!scene)
        scene = GameManager::getInstance()->getCurScene();
    if (scene)
        scene->showAlert(title, content, nullptr, 1, true);
}

void BadgePop::hideAddFriend() {
    // loadAllData can ask twice for one card, once for a known friend and once for the player's
    // own uid. Without this guard the boxes would be raised twice.
    if (_addFriendHidden)
        return;
    _addFriendHidden = true;
    _addFriendButton->setVisible(false);
    for (engine::Scale9Sprite* box : _valueBoxes)
        box->setPositionY(box->getPosition().y + kBoxRaise);
}

// A missing record turns the card into the player's own whatever the type says, and _type is
// corrected to match, since onBtnClick_EditData relies on it. Both branches fill the same locals,
// so the boxes, the figure and the medals are handled once below them.
void BadgePop::loadAllData(_BadgePopType type, const protodata::PlayerDataPro* record) {
    _type = type;
    std::string clothes;
    int gender = 0;
    int values[3] = {0, 0, 0};
    if (type == BadgePopType_Self || !record) {
        _type = BadgePopType_Self;
        hideAddFriend();
        UserData* user = UserDB::getInstance()->getUserData(0);
        _nameLabel->setString(user->getname());
        _levelLabel->setString("LV. " + std::to_string(user->getlevel()));
        _uidText = ClientInfoDB::getInstance()->getuId();
        HandlerGame::getInstance()->requestUserInfo(readUid(_uidText));
        // The wall gets its scene here because the pop has no parent yet while init runs.
        _photoWall->setGameScene(showingScene());
        values[0] = user->getsocialStatus();
        values[1] = user->getassets();
        values[2] = user->getFans();
        clothes = user->getclothes();
        gender = user->getGender();
        _medalIds = *UserDB::getInstance()->getMedals();
    } else {
        // Someone else's card has no way into the editor: the button is hidden here, and
        // onBtnClick_EditData checks the type as well.
        _editButton->setVisible(false);
        for (const FriendDB::Friend& known : FriendDB::getInstance()->getPlayerFriendDataProVec()) {
            if (known && known->uid() == record->uid()) {
                hideAddFriend();
                break;
            }
        }
        // The player's own record can arrive through this branch too, for instance from a list of
        // players, and must not offer to befriend oneself.
        if (std::to_string(record->uid()) == ClientInfoDB::getInstance()->getuId())
            hideAddFriend();
        _nameLabel->setString(record->playname());
        _levelLabel->setString("LV. " + std::to_string(record->lv()));
        _uidText = std::to_string(record->uid());
        HandlerGame::getInstance()->requestUserInfo(record->uid());
        _photoWall->setIsSelf(false);
        values[0] = record->socialstatus();
        values[1] = record->assets();
        values[2] = record->fans();
        clothes = record->clothes();
        gender = record->sex();
        _medalIds.assign(record->medals().begin(), record->medals().end());
    }
    for (int box = 0; box < 3; ++box)
        _valueLabels[box]->setString(Tools::get_K_String(values[box]));

    // A second load replaces the figure instead of stacking a new one on top of it.
    if (_figure)
        _figure->removeFromParentAndCleanup(true);
    _figure = AutoPeople::create();
    if (_figure) {
        _figure->setScale(0.8f);
        _figure->setPosition(105, 30);
        _figurePanel->addChild(_figure, 5);
        _figure->initPeople(clothes, genderOf(gender));
    }

    // Comes after _medalIds is filled and before the counts, which read the owned lists it builds.
    // Two owned out of nine shows as " ( 2 / 9 ) ".
    sortMedalHave();
    for (int tab = 0; tab < kTabCount; ++tab)
        _medalCounts[tab]->setString(" ( " + std::to_string(_ownedIds[tab].size()) + " / " +
                                     std::to_string(_tabMedals[tab].size()) + " ) ");
    updateMedalView();
}

void BadgePop::delSelf() {
    removeFromParentAndCleanup(true);
}

// --- profile ---

std::string BadgePop::birthText(int yearId, int horoscopeId) {
    IdentityDB* options = IdentityDB::getInstance();
    std::string out;
    const IdentityData year = options->getYearDataByID(yearId);
    if (year.id != 0) {
        // tm_year counts from 1900. The year's id is the birth year itself, so in 2024 an id of
        // 2000 gives 24.
        const int thisYear = engine::WallClock::localTime().tm_year + 1900;
        int age = thisYear - year.id;
        // The current year as birth year would read as age 0; it is shown as 1.
        if (age == 0)
            age = 1;
        out = std::to_string(age) + " " + text(kAgeText) + " ";
    }
    const IdentityData horoscope = options->getHoroscopeDataByID(horoscopeId);
    if (horoscope.id != 0)
        out += horoscope.name;
    return out;
}

// A city is not shown without its province. If just the city is missing, the text keeps the blank
// after the province name.
std::string BadgePop::placeText(int provinceId, int cityId) {
    IdentityDB* options = IdentityDB::getInstance();
    const IdentityData province = options->getProvinceDataByID(provinceId);
    if (province.id == 0)
        return std::string();
    std::string out = province.name + " ";
    const IdentityData city = options->getCityDataByID(cityId);
    if (city.id != 0)
        out += city.name;
    return out;
}

// "a$b" becomes a photo with the parts a and b. An entry that splits into nothing ends the list,
// so the ones after it are not read.
std::vector<PhotoInfo> BadgePop::photosFromEntries(const std::vector<std::string>& entries) {
    std::vector<PhotoInfo> photos;
    for (const std::string& entry : entries) {
        const std::vector<std::string> parts = Tools::getDelimitedVec(entry, "$");
        if (parts.empty())
            break;
        // An entry without "$" has no address: an empty one, never a read past the parts.
        photos.emplace_back(parts[0], AutoText::getVecIndex(parts, 1));
    }
    return photos;
}

// Fills the card and the editor from the same reply, so a save sends back the stored values for
// fields the player leaves alone. The name is not taken from the reply but from the local user
// data.
void BadgePop::onUerInfoResp(protodata::UerInfoResponse* response) {
    if (!response)
        return;
    _birthLabel->setString(birthText(response->year(), response->horoscope()));
    _placeLabel->setString(placeText(response->province(), response->city()));
    _signText->setText(response->sign());
    _photoWall->updataPhotoWall(
        photosFromEntries(std::vector<std::string>(response->photourls().begin(), response->photourls().end())));

    _nameBox->setText(UserDB::getInstance()->getUserData(0)->getname());
    _pulldowns[PulldownType_Year]->setValue(response->year());
    _pulldowns[PulldownType_Horoscope]->setValue(response->horoscope());
    _pulldowns[PulldownType_Country]->setValue(response->country());
    _pulldowns[PulldownType_Province]->setValue(response->province());
    _pulldowns[PulldownType_City]->setValue(response->city());
    _placeBox->setValue(response->place());
    _signBox->setValue(response->sign());
    // From here on the editor holds real values; onBtnClick_EditData refuses to open it before.
    _profileApplied = true;
    _editButton->setBtnEnabled(true);
}

void BadgePop::onBtnClick_EditData(engine::Ref* sender) {
    if (_type != BadgePopType_Self || !SocialUi::isShown(sender))
        return;
    if (!_profileApplied) {
        // The editor still holds its start texts; a save now would wipe the stored profile.
        ENGINE_LOGI(kTag, "the profile has not arrived yet; the editor stays closed");
        return;
    }
    _editButton->setVisible(false);
    _saveButton->setVisible(true);
    _editPanel->setScale(1);
    _editPanel->setVisible(true);
    _editing = true;
}

// Opening a list switches both input boxes off. Closing one switches them on again only when no
// other list is still open, so moving straight from one menu to the next does not free them too
// early.
void BadgePop::onShow_HideMunu(bool shown) {
    if (!shown) {
        for (PulldownMenu* menu : _pulldowns) {
            if (menu->isShowMenu())
                return;
        }
    }
    _placeBox->setEnabled(!shown);
    _signBox->setEnabled(!shown);
}

// Keeps the three place menus in step. A choice sets the parent of the menu below it, and a choice
// made lower down fills in the levels above.
void BadgePop::onCascadeFind(_PulldownType type) {
    PulldownMenu* country = _pulldowns[PulldownType_Country];
    PulldownMenu* province = _pulldowns[PulldownType_Province];
    PulldownMenu* city = _pulldowns[PulldownType_City];
    switch (type) {
    case PulldownType_Country:
        province->setParentId(country->getValue());
        break;
    case PulldownType_Province:
        country->setValue(province->getParentId());
        city->setParentId(province->getValue());
        break;
    case PulldownType_City:
        // The province must be set first, because the country is then read from the province's
        // parent.
        province->setValue(city->getParentId());
        country->setValue(province->getParentId());
        break;
    default:
        break;
    }
}

void BadgePop::onBtnClick_SaveData(engine::Ref* sender) {
    if (!_editing || !SocialUi::isShown(sender))
        return;
    UserData* user = UserDB::getInstance()->getUserData(0);
    const std::string name = _nameBox->getText();
    // Price and name are checked for a changed name alone; other edits go through without them. A
    // balance equal to the price is enough. A refusal leaves the editor open with its contents.
    if (name != user->getname()) {
        if (user->getkValue() < LoginDB::getInstance()->getchangeNameKvalue()) {
            showAlert("", text(kRenameCostlyText));
            return;
        }
        if (!Tools::checkRoleName(name)) {
            showAlert(text(kBadNameTitleText), text(kBadNameText));
            return;
        }
    }
    // Set before the request goes out, so this card recognises the reply as its own.
    _savePending = true;
    HandlerGame::getInstance()->requestChangePlayerInfo(
        name, _pulldowns[PulldownType_Year]->getValue(), _pulldowns[PulldownType_Horoscope]->getValue(),
        _pulldowns[PulldownType_Country]->getValue(), _pulldowns[PulldownType_Province]->getValue(),
        _pulldowns[PulldownType_City]->getValue(), _placeBox->getValue(), _signBox->getValue(), user->getkValue());
}

void BadgePop::onChangePlayerInfoResp(protodata::ChangePlayerInfoResponse* response) {
    // Only the card that saved takes the answer (another card open at the same time stays as it is).
    if (!response || !_savePending)
        return;
    // Without success the editor stays open and the card keeps its old texts.
    if (response->issuccess() != 1)
        return;
    _savePending = false;
    // An open list is closed first, so it is not still open when the editor is shown again.
    for (PulldownMenu* menu : _pulldowns)
        menu->hideMenu();
    _editPanel->setScale(0);
    _editPanel->setVisible(false);
    _editButton->setVisible(true);
    _saveButton->setVisible(false);
    _editing = false;
    const std::string name = _nameBox->getText();
    if (name != _nameLabel->getString()) {
        _nameLabel->setString(name);
        UserDB::getInstance()->setUserName(name);
    }
    // The balance is the one value taken from the reply; the name, birth, place and sign are read
    // back from the editor's fields.
    AmountLedger::ServerAmounts amounts;
    amounts.value[AmountLedger::KValue] = response->kvalue();
    UserDB::getInstance()->applyServerAmounts(amounts);
    _birthLabel->setString(
        birthText(_pulldowns[PulldownType_Year]->getValue(), _pulldowns[PulldownType_Horoscope]->getValue()));
    _placeLabel->setString(
        placeText(_pulldowns[PulldownType_Province]->getValue(), _pulldowns[PulldownType_City]->getValue()));
    _signText->setText(_signBox->getValue());
}

// --- buttons ---

void BadgePop::onCloseBtnClick(engine::Ref* sender) {
    (void)sender;
    GameManager::getInstance()->setCurShowPop(false);
    // Removal may free this pop, so it has to be the last step, with nothing of the object used
    // after it.
    removeFromParentAndCleanup(true);
}

// Changes the visible panel and both tab images together. A tag other than 1 or 2 changes nothing.
void BadgePop::onBtnClick_Data_Image(engine::Ref* sender) {
    auto* tab = dynamic_cast<engine::Node*>(sender);
    if (!tab)
        return;
    if (tab->getTag() == 1) {
        _dataPanel->setVisible(true);
        _figurePanel->setVisible(false);
        _dataTab->setButtonImg("data_actA.png", "");
        _imageTab->setButtonImg("data_defB.png", "");
    } else if (tab->getTag() == 2) {
        _dataPanel->setVisible(false);
        _figurePanel->setVisible(true);
        _dataTab->setButtonImg("data_defA.png", "");
        _imageTab->setButtonImg("data_actB.png", "");
    }
}

void BadgePop::onAddFriendBtnClick(engine::Ref* sender) {
    (void)sender;
    HandlerGame::getInstance()->requestAddFriend(readUid(_uidText), kFriendRelationType, 0);
    // Hidden at once, without waiting for the reply, so the request can't be sent twice from this
    // card. hideAddFriend is not used, so the boxes stay where they are.
    _addFriendButton->setVisible(false);
}

// --- medals ---

void BadgePop::loadBaseMedalData() {
    // Adds to the tab lists without clearing them, so it must run once per pop; a second run would
    // list the medals twice.
    for (const MedalData& medal : MedalDB::getInstance()->getMedalDataAll()) {
        const int tab = tabOfType(medal.medal_type);
        if (tab >= 0)
            _tabMedals[tab].push_back(medal);
    }
}

void BadgePop::initBadgeInfoUI() {
    _medalPanel = SocialUi::scale9("bgRank.png", engine::Size(kRightPanelWidth, kMedalPanelHeight));
    _medalPanel->setAnchorPoint({1, 0});
    _medalPanel->setPosition(kWindowWidth - 25, 22);
    _window->addChild(_medalPanel, 3);

    const char* const startImages[kTabCount] = {"model_tab_act_01.png", "model_tab_def_12.png", "model_tab_def_14.png"};
    for (int tab = 0; tab < kTabCount; ++tab) {
        BaseButton* button = BaseButton::createButton(ButtonType_Scale, startImages[tab], "",
                                                      [this](engine::Ref* sender) { onSelectBtnClick(sender); });
        button->setTag(tab);
        button->setScale(1.1f);
        // The tabs stand at x 70, 190 and 310. At y 353 they rise above the 330-high panel, and
        // their z-order of -1 puts them behind it.
        button->setPosition(70 + 120 * static_cast<float>(tab), 353);
        _medalPanel->addChild(button, -1);
        engine::Label* count = SocialUi::label("50 / 50", 13, kBlack);
        count->setAlignment(engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
        count->setPosition(0, -8);
        button->addChild(count, 1);
        _medalTabs[tab] = button;
        _medalCounts[tab] = count;
    }

    engine::Scale9Sprite* divider = SocialUi::scale9("line.png");
    // Stretches the line to 510 points whatever the image's width: 102 would give a scale of 5. A
    // width of 0 is left alone to avoid dividing by it.
    const float width = divider->getContentSize().width;
    if (width > 0)
        divider->setScaleX(510 / width);
    divider->setPosition(kRightPanelWidth / 2, kMedalPanelHeight + 2);
    _medalPanel->addChild(divider, 1);

    // The table asks this pop for its rows. _shownMedals is still empty now, so there are none
    // until updateMedalView copies a tab in.
    _medalTable = engine::TableView::create(this, kMedalTableSize);
    _medalTable->setDirection(engine::ScrollView::Direction::VERTICAL);
    _medalTable->setVerticalFillOrder(engine::TableView::VerticalFillOrder::TOP_DOWN);
    _medalTable->setDelegate(this);
    _medalTable->setPosition(2, 4);
    _medalPanel->addChild(_medalTable, 2);
}

void BadgePop::sortMedalHave() {
    // Cleared first, so a reload does not add to the old counts. An owned id found in no tab is
    // passed over.
    for (std::vector<int>& owned : _ownedIds)
        owned.clear();
    for (int id : _medalIds) {
        for (int tab = 0; tab < kTabCount; ++tab) {
            for (const MedalData& medal : _tabMedals[tab]) {
                if (medal.id == id)
                    _ownedIds[tab].push_back(id);
            }
        }
    }
}

void BadgePop::updateMedalView() {
    for (int tab = 0; tab < kTabCount; ++tab) {
        // Every tab goes back to its resting look before the selected one is highlighted, so the
        // previous selection needs no tracking.
        _medalTabs[tab]->setButtonImg(kDefaultTabImages[tab], "");
        _medalCounts[tab]->setTextColor(engine::Color4B(kBlack, 255));
    }
    _medalCounts[_selectedTab]->setTextColor(engine::Color4B(kPink, 255));
    _medalTabs[_selectedTab]->setButtonImg(kActiveTabImages[_selectedTab], "");
    // Copied before reloadData, because the table callbacks it leads to read these lists and not
    // the per-tab ones.
    _shownMedals = _tabMedals[_selectedTab];
    _shownOwned = _ownedIds[_selectedTab];
    _medalTable->reloadData();
}

void BadgePop::onSelectBtnClick(engine::Ref* sender) {
    auto* button = dynamic_cast<engine::Node*>(sender);
    // A tag outside the tabs keeps the current selection; the view is redrawn either way.
    if (button && button->getTag() >= 0 && button->getTag() < kTabCount)
        _selectedTab = button->getTag();
    updateMedalView();
}

// Marks the medal as new and jumps to the tab that lists it. It does not add the id to the owned
// ones, and createMedalItem shows the mark just for owned medals. An id in no tab has no effect.
void BadgePop::getMedal(int medalId) {
    for (int tab = 0; tab < kTabCount; ++tab) {
        for (const MedalData& medal : _tabMedals[tab]) {
            if (medal.id == medalId) {
                _newMedalId = medalId;
                _selectedTab = tab;
                updateMedalView();
                return;
            }
        }
    }
}

engine::Node* BadgePop::createMedalItem(int column, int index) {
    engine::Node* slot = engine::Node::create();
    // Columns are 120 apart from x 78 on, so column 1 stands at 198. 53 is half the row height of
    // 106.
    slot->setPosition(static_cast<float>(column) * 120 + 78, 53);
    // The last row may have more columns than medals left; those get an empty slot.
    if (index < 0 || static_cast<size_t>(index) >= _shownMedals.size())
        return slot;
    const MedalData& medal = _shownMedals[static_cast<size_t>(index)];
    const bool owned = std::find(_shownOwned.begin(), _shownOwned.end(), medal.id) != _shownOwned.end();
    const bool isNew = owned && medal.id == _newMedalId;
    MedalItem* item = MedalItem::createMedalItem(showingScene(), "medal_" + std::to_string(medal.id) + ".png", owned,
                                                 isNew, medal.name, medal.content);
    if (item) {
        item->setBadgePop(this);
        slot->addChild(item);
    }
    return slot;
}

void BadgePop::scrollViewDidScroll(engine::ScrollView* view) {
    (void)view;
}

void BadgePop::scrollViewDidZoom(engine::ScrollView* view) {
    (void)view;
}

engine::TableViewCell* BadgePop::tableCellAtIndex(engine::TableView* table, ssize_t idx) {
    // A row the table still holds is handed back as it is, so changed lists need a reloadData to
    // show.
    if (engine::TableViewCell* live = table->cellAtIndex(idx))
        return live;
    engine::TableViewCell* cell = engine::TableViewCell::create();
    // Two points taller than the row and set 2 lower, so it reaches into the row below and leaves
    // no seam.
    engine::Scale9Sprite* bg = SocialUi::scale9("medal_info_fg.png", engine::Size(510, 108));
    bg->setAnchorPoint({0, 0});
    bg->setPosition(0, -2);
    cell->addChild(bg);
    for (int column = 0; column < kMedalsPerRow; ++column)
        cell->addChild(createMedalItem(column, static_cast<int>(idx) * kMedalsPerRow + column));
    return cell;
}

void BadgePop::tableCellTouched(engine::TableView* table, engine::TableViewCell* cell) {
    (void)table;
    (void)cell;
}

engine::Size BadgePop::tableCellSizeForIndex(engine::TableView* table, ssize_t idx) {
    (void)table;
    (void)idx;
    return kMedalRowSize;
}

ssize_t BadgePop::numberOfCellsInTableView(engine::TableView* table) {
    (void)table;
    const size_t n = _shownMedals.size();
    // Rounds up, so a part-filled last row still counts: with four to a row, nine medals give (9 +
    // 3) / 4 = 3 rows. No medals give 0.
    return static_cast<ssize_t>((n + kMedalsPerRow - 1) / kMedalsPerRow);
}
