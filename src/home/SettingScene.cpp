/*
 * Builds the settings screen once in init and then reacts to button clicks, edit-box notices and
 * replies from HandlerGame. The panel's buttons share btnClick, which picks the action by tag, and
 * the same tags let swapSwitch and the reply handlers find, show or remove a button later. Switch
 * states and login mode live in the key-value store under keys built by GameManager::useKey, so a
 * new screen reads back what an earlier one wrote. The panel has to exist before addButton or
 * addInfoLabel is called, since both attach to it.
 */
#include "src/home/SettingScene.h"

#include <cstdio>

#include "engine/base/Log.h"
#include "engine/fs/FileUtils.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/store/KeyValueStore.h"
#include "engine/text/Label.h"
#include "proto/game.pb.h"
#include "src/app/GameManager.h"
#include "src/bridge/ClientInfoDB.h"
#include "src/bridge/ThirdInterHelper.h"
#include "src/home/SettingPop.h"
#include "src/social/SocialUi.h"
#include "src/store/TextDB.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"
#include "src/ui/BaseButton.h"
#include "src/ui/FrameSprite.h"
#include "src/ui/SceneMusicManager.h"
#include "src/ui/SoundCtrl.h"

namespace {
const char* const kTag = "SettingScene";
constexpr int kPanelZOrder = 10;
constexpr float kInfoFontSize = 18;

engine::KeyValueStore* settings() {
    return engine::KeyValueStore::getInstance();
}

std::string text(int id) {
    return TextDB::getInstance()->getStringById(id);
}
} // namespace

// The setting is read again on each call. A stored 0 or -3 gives 5, while a stored 1 lets the very
// first tap reach the threshold.
int SettingScene::getTestGatewayTaps() {
    const int taps = settings()->getInt(kTestGatewayTapsKey, kDefaultTestGatewayTaps);
    return taps >= 1 ? taps : kDefaultTestGatewayTaps;
}

SettingScene* SettingScene::create() {
    return engine::createWithInit(new SettingScene);
}

SettingScene* SettingScene::createGameScene() {
    return inNewScene(create());
}

// Registration comes before init, so a reply can find panel and giftBox still null; the reply
// handlers test them before use.
SettingScene::SettingScene() {
    HandlerGame::getInstance()->registerListener(this);
}

SettingScene::~SettingScene() {
    // The box was handed this object as its delegate. Clearing it keeps a late edit notice from
    // reaching a scene that is being destroyed, because child nodes are released after this body
    // has run.
    if (giftBox)
        giftBox->setDelegate(nullptr);
    // No handler means nothing to unregister from, so null is an accepted result here.
    if (HandlerGame* handler = HandlerGame::getExisting())
        handler->releaseListener(this);
}

bool SettingScene::init() {
    if (!GameScene::init())
        return false;
    setName("setting scene");
    // Needed before initView, which centres the background and the panel from this size.
    windowSize = engine::Director::getInstance()->getWinSize();
    isEditing = false;
    initView();
    return true;
}

// Needs panel to be set. x and y are in the panel's own space, and the tag is what btnClick
// switches on and getButton searches for. The button is returned so that the caller can hide or
// move it.
BaseButton* SettingScene::addButton(int tag, const std::string& picture, float x, float y, int zOrder) {
    BaseButton* button =
        BaseButton::createButton(ButtonType_Scale, picture, "", [this](engine::Ref* sender) { btnClick(sender); });
    button->setTag(tag);
    button->setPosition(x, y);
    panel->addChild(button, zOrder);
    return button;
}

void SettingScene::addInfoLabel(const std::string& line, float anchorX, float x, float y, bool yellow) {
    engine::Label* label = engine::Label::createWithTTF(line, gameFontFile(), kInfoFontSize, engine::Size::ZERO,
                                                        engine::TextHAlignment::CENTER, engine::TextVAlignment::TOP);
    // The vertical anchor 1 makes y the top of the line. anchorX 0 makes x the left end of the
    // text and 1 the right end, so long text grows away from the panel's edge.
    label->setAnchorPoint(engine::Vec2(anchorX, 1));
    label->setPosition(x, y);
    label->setTextColor(yellow ? engine::Color4B(255, 255, 0, 255) : engine::Color4B(255, 255, 255, 255));
    panel->addChild(label, kPanelZOrder);
}

void SettingScene::initView() {
    const float winW = windowSize.width;
    const float winH = windowSize.height;
    // Done before the pictures below are requested. A missing sheet is logged and the build
    // continues.
    if (engine::FileUtils::getInstance()->exists(kSheet))
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
    else
        ENGINE_LOGW(kTag, "no sheet %s; the screen shows the pictures already loaded", kSheet);
    engine::Node* root = engine::Node::create();
    addChild(root);

    engine::Sprite* background = SocialUi::sprite(GameManager::getInstance()->getresPath() + "bk_normal.png");
    background->setPosition(winW / 2, winH / 2);
    root->addChild(background);

    // This button hangs on the background with its own callback, so its taps skip btnClick: no
    // click sound, and no block while the gift code is being edited.
    cornerButton = BaseButton::createButton(ButtonType_Scale, "btn_selecedurl.png", "",
                                            [this](engine::Ref* sender) { cornerClick(sender); });
    cornerButton->setPosition(40, 600);
    cornerButton->setScale(1.5f);
    background->addChild(cornerButton);

    panel = SocialUi::scale9("setting_bg.png", engine::Size(580, 600));
    panel->setPosition(winW / 2, winH / 2);
    root->addChild(panel);
    // Positions from here on are in panel space. For a panel of 580 by 600 the two button columns
    // stand at x 160 and 420, and the rows at y 480, 375 and 270.
    const float w = panel->getContentSize().width;
    const float h = panel->getContentSize().height;

    engine::Sprite* title = SocialUi::sprite("setting_title.png");
    title->setPosition(w / 2, h - 50);
    panel->addChild(title, kPanelZOrder);

    // A BaseButton keeps a zero content size, so the close button stands 15 points inside the corner.
    addButton(Tag_Close, "btn_close.png", w - 15, h - 15);

    // The stored flags mean "off", so a key that was never written reads false and leaves the
    // sound on. The two buttons of a pair share one spot and start with opposite visibility, which
    // swapSwitch then keeps.
    const bool musicOff = settings()->getBool(GameManager::useKey(kMusicOffKey), false);
    addButton(Tag_MusicOff, "music_off.png", w / 2 - 130, h / 2 + 180)->setVisible(!musicOff);
    addButton(Tag_MusicOn, "music_on.png", w / 2 - 130, h / 2 + 180)->setVisible(musicOff);
    const bool effectOff = settings()->getBool(GameManager::useKey(kEffectOffKey), false);
    addButton(Tag_EffectOff, "effect_off.png", w / 2 + 130, h / 2 + 180)->setVisible(!effectOff);
    addButton(Tag_EffectOn, "effect_on.png", w / 2 + 130, h / 2 + 180)->setVisible(effectOff);

    addButton(Tag_About, "setting_about.png", w / 2 - 130, h / 2 + 75);
    addButton(Tag_Help, "setting_help.png", w / 2 + 130, h / 2 + 75);
    // Created at 0, 0 first because its final place depends on its own size. With a width of 100
    // and a panel 580 wide, x becomes 580 + 50 + 55 = 685.
    BaseButton* exitButton = addButton(Tag_Exit, "btn_exitSys.png", 0, 0, 50);
    const engine::Size exitSize = exitButton->getBtnSize();
    exitButton->setPosition(w + exitSize.width / 2 + 55, exitSize.height);
    addButton(Tag_Feedback, "setting_opinion.png", w / 2 - 130, h / 2 - 30);
    // Binding and log-out share one slot. A mode never stored reads 0, which is not a guest login,
    // so showLogoutBtn then decides whether the slot is filled.
    const int loginMode = settings()->getInt(GameManager::useKey(kLoginModeKey), 0);
    if (loginMode == kGuestLogin)
        addButton(Tag_Bind, "set_banding.png", w / 2 + 130, h / 2 - 30);
    else if (ThirdInterHelper::getInstance()->showLogoutBtn())
        addButton(Tag_Logout, "game_out.png", w / 2 + 130, h / 2 - 30);

    // The record may be null; the name line is then shown with nothing after its caption.
    UserData* user = UserDB::getInstance()->getUserData(0);
    ClientInfoDB* info = ClientInfoDB::getInstance();
    addInfoLabel("Name: " + (user ? user->getname() : std::string()), 0, w / 2 - 250, h / 2 - 90, false);
    addInfoLabel("UID: " + info->getuId(), 0, w / 2 - 250, h / 2 - 120, false);
    addInfoLabel("Partition: " + info->getserverNameBefore(), 0, w / 2 - 250, h / 2 - 150, false);
    addInfoLabel("ChanneId: " + info->getChannelId(), 0, w / 2 + 45, h / 2 - 90, false);
    addInfoLabel(text(192), 1, w / 2 + 250, h / 2 - 150, true);
    char version[64];
    // In UTF-8 the caption takes 18 bytes and an int at most 11 characters, so with the terminator
    // 30 of the 64 bytes are enough.
    std::snprintf(version, sizeof version, "客服端版本：%d", info->getVersion());
    addInfoLabel(version, 0, w / 2 + 45, h / 2 - 120, true);

    engine::Scale9Sprite* frame = SocialUi::scale9("guide_rect.png", engine::Size(570, 100));
    frame->setPosition(w / 2, 55);
    panel->addChild(frame);
    giftBox = engine::EditBox::create(engine::Size(300, 45), SocialUi::scale9("bgRank.png"));
    giftBox->setPosition(190, 55);
    giftBox->setFontSize(20);
    giftBox->setFontColor(engine::Color4B(255, 255, 255, 255));
    giftBox->setMaxLength(kGiftCodeLength);
    giftBox->setPlaceHolder(text(194));
    giftBox->setPlaceholderFontColor(engine::Color4B(255, 255, 255, 255));
    giftBox->setPlaceholderFontSize(20);
    // These notices drive isEditing, which btnClick tests; the destructor takes the delegate away
    // again.
    giftBox->setDelegate(this);
    panel->addChild(giftBox, kPanelZOrder);
    addButton(Tag_Redeem, "package_btn.png", 450, 55);
}

// Gives null before the panel is built, when no child has the tag, and when the child is not a
// BaseButton.
BaseButton* SettingScene::getButton(int tag) const {
    return panel ? dynamic_cast<BaseButton*>(panel->getChildByTag(tag)) : nullptr;
}

void SettingScene::btnClick(engine::Ref* sender) {
    if (isEditing)
        return;
    SoundCtrl::getInstance()->playEffect(Effect_ButtonClick, false);
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node)
        return;
    GameManager* manager = GameManager::getInstance();
    switch (node->getTag()) {
    case Tag_Close:
        // Change type 3 is used while another player's apartment is being visited, 2 otherwise.
        manager->gotoLocation(manager->getCurVisitOtherPeopleApartment() ? 3 : 2, -1, manager->getpointerTaskType(),
                              false, 0, 0);
        break;
    case Tag_MusicOff:
        swapSwitch(node, Tag_MusicOn, kMusicOffKey, true);
        SoundCtrl::getInstance()->setMusic(false);
        break;
    case Tag_MusicOn:
        swapSwitch(node, Tag_MusicOff, kMusicOffKey, false);
        // The off flag is already cleared and flushed when the music is started.
        SceneMusicManager::getInstance()->playMusic(0);
        break;
    case Tag_EffectOff:
        swapSwitch(node, Tag_EffectOn, kEffectOffKey, true);
        SoundCtrl::getInstance()->setEffect(false);
        break;
    case Tag_EffectOn:
        swapSwitch(node, Tag_EffectOff, kEffectOffKey, false);
        SoundCtrl::getInstance()->setEffect(true);
        break;
    case Tag_Help:
        openPage(URLTYPE_Help);
        break;
    case Tag_About:
        openPage(URLTYPE_About);
        break;
    case Tag_Feedback:
        openPage(URLTYPE_Feedback);
        break;
    case Tag_Logout:
        manager->resetGameData();
        ThirdInterHelper::getInstance()->logout();
        break;
    case Tag_Bind:
        // Marks a binding as under way before the login opens. The flush keeps the mark even if
        // the app is closed meanwhile; onBindAccountResp sets it back to 0.
        settings()->setInt(GameManager::useKey(kBindingKey), 1);
        settings()->flush();
        ThirdInterHelper::getInstance()->showLogin();
        break;
    case Tag_Exit:
        ThirdInterHelper::getInstance()->exit();
        break;
    case Tag_Redeem: {
        const std::string code = giftBox ? giftBox->getText() : std::string();
        // An empty box sends no request and shows no alert. The text stays in the box until the
        // reply reports success.
        if (!code.empty())
            HandlerGame::getInstance()->requestReceivePackage(code);
        break;
    }
    default:
        break;
    }
}

// For a tap on Tag_MusicOff this stores true under key 4, hides button 101 and shows 102. The
// partner is looked up among the button's siblings, so both must have the same parent.
void SettingScene::swapSwitch(engine::Node* button, int partnerTag, int key, bool value) {
    settings()->setBool(GameManager::useKey(key), value);
    settings()->flush();
    button->setVisible(false);
    if (engine::Node* parent = button->getParent()) {
        if (engine::Node* partner = parent->getChildByTag(partnerTag))
            partner->setVisible(true);
    }
}

void SettingScene::openPage(int type) {
    SettingPop* pop = SettingPop::create();
    if (!pop)
        return;
    pop->initView(static_cast<URLTYPE>(type));
    pop->show(this, PopAction_Scale);
}

void SettingScene::cornerClick(engine::Ref* sender) {
    (void)sender;
    // With the default of 5, taps one to four return early and the fifth sets the switch. The
    // count is not reset, so later taps store the same 1 again, without the log line.
    ++cornerTapCount;
    if (cornerTapCount < getTestGatewayTaps())
        return;
    if (ClientInfoDB::getInstance()->getswitchUrl() != 1)
        ENGINE_LOGI(kTag, "the next gateway logins go to the test gateway");
    ClientInfoDB::getInstance()->setswitchUrl(1);
}

void SettingScene::alert(int titleId, int contentId) {
    // The empty callback means that closing the alert runs nothing in this class.
    showAlert(text(titleId), text(contentId), BasePop::PopCallback(), 1, true);
}

void SettingScene::onReceivePackageResp(protodata::ReceivePackageResponse* response) {
    if (!response)
        return;
    switch (response->issuccess()) {
    case 1:
        alert(201, 197);
        // Cleared on success alone, so a rejected code stays in the box and can be corrected.
        if (giftBox)
            giftBox->setText("");
        break;
    case -1:
        alert(202, 198);
        break;
    default:
        alert(202, 199);
        break;
    }
}

void SettingScene::onBindAccountResp(protodata::BindAccountResponse* response) {
    (void)response;
    // The bound mode is flushed before the binding mark is cleared, so a stop between the two
    // writes leaves the account already recorded as bound. This happens even when there is no
    // panel to update.
    settings()->setInt(GameManager::useKey(kLoginModeKey), kAccountBound);
    settings()->flush();
    settings()->setInt(GameManager::useKey(kBindingKey), 0);
    settings()->flush();
    if (!panel)
        return;
    if (engine::Node* bind = panel->getChildByTag(Tag_Bind))
        bind->removeFromParentAndCleanup(true);
    // One log-out button at most: a bound player's screen may already show one.
    if (!panel->getChildByTag(Tag_Logout)) {
        // The same place initView uses, 420 and 270 on a 580 by 600 panel, which the removed
        // binding button has just left free.
        const engine::Size size = panel->getContentSize();
        addButton(Tag_Logout, "game_out.png", size.width / 2 + 130, size.height / 2 - 30);
    }
    alert(195, 196);
}

void SettingScene::editBoxEditingDidBegin(engine::EditBox* box) {
    (void)box;
    ENGINE_LOGD(kTag, "is Begin");
    isEditing = true;
}

// The end and return notices both clear the flag, so it does not matter which comes first or
// whether both come.
void SettingScene::editBoxEditingDidEnd(engine::EditBox* box) {
    (void)box;
    ENGINE_LOGD(kTag, "is End");
    isEditing = false;
}

void SettingScene::editBoxTextChanged(engine::EditBox* box, const std::string& changed) {
    (void)box;
    (void)changed;
    ENGINE_LOGD(kTag, "is Changed");
    // Typing already lifts the block, so a tap on the redeem button works even if no end notice
    // has arrived yet.
    isEditing = false;
}

void SettingScene::editBoxReturn(engine::EditBox* box) {
    (void)box;
    ENGINE_LOGD(kTag, "is Return");
    isEditing = false;
}
