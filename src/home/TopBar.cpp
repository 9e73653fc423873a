/*
 * Shows the player's level, stamina, money and K value as a strip of gauges, with a card for name,
 * rank and fans and a column of buttons at the right edge. init builds the nodes and fills them
 * from user record 0; after that onUserDataChange, onUnReadInfo and a one-second timer keep them
 * current. Amounts held in the reward shell are subtracted before display, so the strip can show
 * less than the record holds. The activity and chat pops open on homeScene and stay closed without
 * one, and both report back through btnCallBack.
 */
#include "src/home/TopBar.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/Log.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/SpriteFrameCache.h"
#include "engine/gfx/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/text/Label.h"
#include "engine/ui/ProgressTimer.h"
#include "src/app/GameManager.h"
#include "src/app/TimeManager.h"
#include "src/chat/ChatViewPop.h"
#include "src/home/HomeScene.h"
#include "src/home/ProgressTool.h"
#include "src/scenery/RewardShellManager.h"
#include "src/shop/SalesPopup.h"
#include "src/social/BadgePop.h"
#include "src/social/DailyActivitiesPop.h"
#include "src/social/SocialUi.h"
#include "src/store/ActivityDB.h"
#include "src/store/GameStoryDB.h"
#include "src/store/LocationDB.h"
#include "src/store/TopStarsDB.h"
#include "src/task/MainTaskManagement.h"
#include "src/ui/BaseButton.h"
#include "src/ui/BaseScene.h"
#include "src/ui/FrameSprite.h"
#include "src/ui/GameScene.h"
#include "src/ui/SoundCtrl.h"

using engine::Size;
using engine::Vec2;

namespace {

constexpr const char* kTag = "TopBar";
constexpr float kRightEdgeX = 1136;
constexpr SceneChangeType kPlainChange = 2; // no visit, no travel animation

engine::Label* ttfLabel(const std::string& text, engine::TextHAlignment alignment) {
    return engine::Label::createWithTTF(text, gameFontFile(), 18, Size::ZERO, alignment, engine::TextVAlignment::TOP);
}

// value / maximum, or 0 when there is no maximum (a record not loaded yet).
float fraction(int value, int maximum) {
    // The casts matter: integer division would turn 30 of 100 into 0 instead of 0.3. The result is
    // not clamped, so 150 of 100 gives 1.5.
    return maximum > 0 ? static_cast<float>(value) / static_cast<float>(maximum) : 0.f;
}

// A gauge with its icon at the origin, on `parent` at z 10.
ProgressTool* gauge(engine::Node* parent, const char* barFrame, const char* icon, float x, float y) {
    ProgressTool* tool = ProgressTool::create();
    tool->initWithImg("lider_bk.png", barFrame);
    tool->addChild(SocialUi::sprite(icon));
    tool->setPosition(x, y);
    parent->addChild(tool, 10);
    return tool;
}

} // namespace

TopBar* TopBar::create() {
    return engine::createWithInit(new TopBar);
}

// The bar is registered before init has built any node, so a notice may arrive early.
// onUserDataChange tests levelGauge and createUnReadSprite tests chatButton for that reason.
TopBar::TopBar() {
    UserDB::getInstance()->registerListener(this);
    HandlerGame::getInstance()->registerListener(this);
    ManagerFriendChat::getInstance()->registerUnReadInfoListener(this);
}

TopBar::~TopBar() {
    UserDB::getInstance()->releaseListener(this);
    // The handler and the chat store may already be gone when the bar is destroyed; then there is
    // nothing to unregister from.
    if (HandlerGame* handler = HandlerGame::getExisting())
        handler->releaseListener(this);
    // The store releases the slot only while it holds this bar: a newer bar keeps its badge.
    if (ManagerFriendChat* friends = ManagerFriendChat::getExisting())
        friends->releaseUnReadInfoListener(this);
}

// User record 0 must be loaded by now, because the name, the gauges and the comparison values are
// read from it. The order of the steps counts too: helpers called on the way use nodes made just
// before them.
bool TopBar::init() {
    if (!Node::init())
        return false;
    setName("top bar");
    GameManager* manager = GameManager::getInstance();
    const float s = manager->getWinScale();
    const float H = engine::Director::getInstance()->getWinSize().height;
    // The whole bar is scaled, so positions of its children are in unscaled units.
    setScale(s);

    background = SocialUi::scale9("bar_bk.png");
    background->setCapInsets(engine::Rect(30, 30, 2, 2));
    background->setAnchorPoint(Vec2(0, 1));
    background->setPreferredSize(Size(900, 57));
    background->setPosition(266, -5);
    addChild(background);
    // Read after the preferred size is set, since the gauges and the settings button are placed
    // from it. At 900 by 57 the settings button stands at 830, 28.5.
    const Size B = background->getContentSize();

    BaseButton* setting = BaseButton::createButton(ButtonType_Scale, "setting.png", "",
                                                   [this](engine::Ref* sender) { settingBtnClick(sender); });
    setting->setName("settings button");
    setting->setPosition(B.width - 70, B.height / 2);
    background->addChild(setting, 10);

    // One callback serves the three plus buttons; callRechargeShop tells them apart by tag.
    auto recharge = [this](engine::Ref* sender) { callRechargeShop(sender); };
    levelGauge = gauge(background, "lider1.png", "ico_head.png", 30, B.height / 2);
    staminaGauge = gauge(background, "lider2.png", "ico_stamina.png", 220, B.height / 2);
    BaseButton* staminaPlus = BaseButton::createButton(ButtonType_Scale, "btn_bk1.png", "", recharge);
    staminaPlus->setPositionX(143);
    staminaPlus->setTag(kStaminaPlusTag);
    staminaGauge->addChild(staminaPlus);
    staminaBoostSign = SocialUi::sprite("upstamina.png");
    staminaBoostSign->setPositionX(0);
    staminaBoostSign->setVisible(false);
    staminaGauge->addChild(staminaBoostSign);
    // The sign turns from now on, hidden or not; updateTime changes nothing but its visibility.
    staminaBoostSign->runAction(engine::RepeatForever::create(engine::RotateBy::create(0.3f, -360)));

    moneyGauge = gauge(background, "lider2.png", "ico_money.png", 420, B.height / 2);
    moneyPlusButton = BaseButton::createButton(ButtonType_Scale, "btn_bk1.png", "", recharge);
    moneyPlusButton->setPositionX(143);
    moneyPlusButton->setTag(kMoneyPlusTag);
    moneyGauge->addChild(moneyPlusButton);

    kValueGauge = gauge(background, "lider2.png", "ico_kv.png", 620, B.height / 2);
    kValuePlusButton = BaseButton::createButton(ButtonType_Scale, "btn_bk2.png", "", recharge);
    kValuePlusButton->setPositionX(143);
    kValuePlusButton->setTag(kKValuePlusTag);
    kValuePlusButton->setName("premium currency button");
    kValueGauge->addChild(kValuePlusButton, 10);

    heroInfoNode = engine::Node::create();
    addChild(heroInfoNode);
    // Needs heroInfoNode, which becomes the parent of the card.
    initHeroInfo();

    const UserData* record = UserDB::getInstance()->getUserData(0);
    // The setters are called directly rather than through onUserDataChange, so building a bar
    // plays no gain effect and queues no level reward.
    setLevel(record->getlevel(), record->getexp(), record->getmax_exp());
    setStamina(record->getstamina(), record->getmax_stamina());
    setMoney(record->getmoney());
    setKValue(record->getkValue());

    // The 60 points grow with the window scale: a scale of 1 gives x 1076, a scale of 1.5 gives
    // 1046.
    const float edgeX = kRightEdgeX - 60 * s;
    // Made when a promotion is running at this moment, otherwise left out, so later code tests the
    // pointer first.
    if (promotionRunning()) {
        salesButton = BaseButton::createButton(ButtonType_Scale, "sales_ico.png", "",
                                               [this](engine::Ref* sender) { callSalesShop(sender); });
        salesButton->setPosition(edgeX, -H / 2 - 80);
        addChild(salesButton);
    }
    activityButton = BaseButton::createButton(ButtonType_Scale, "activity_ico.png", "",
                                              [this](engine::Ref*) { createActivitiyPop(); });
    // The right-edge buttons count from half the window height. For a height of 640 the chat
    // button is at y -120, this one at -220 and the sales button at -400.
    activityButton->setPosition(edgeX, -H / 2 + 100);
    addChild(activityButton);
    // Called after activityButton exists, because the reminder's place depends on that button's
    // width.
    createWarnSprite();

    chatButton =
        BaseButton::createButton(ButtonType_Scale, "ico_forum.png", "", [this](engine::Ref*) { createChatViewPop(); });
    chatButton->setTag(kChatButtonTag);
    const int unread = ManagerFriendChat::getInstance()->getPlayerInfoUnReadNum();
    // The badge is attached to chatButton, so the button has to come first. As a child it also
    // moves and hides with the button.
    if (unread > 0)
        createUnReadSprite(unread);
    chatButton->setPosition(edgeX, -H / 2 + 200);
    addChild(chatButton);

    // Away from a city's own street (and at 300) the right edge keeps only the chat, or nothing.
    const int L = manager->getcurLocationId();
    // 120 keeps the buttons, 123 keeps the chat and 300 keeps none. 300 needs its own test because
    // it is divisible by 10 and would pass as a street.
    if (L % 10 != 0 || L == 300) {
        if (salesButton)
            salesButton->setVisible(false);
        activityButton->setVisible(false);
        if (L == 300)
            chatButton->setVisible(false);
        if (activityReminder)
            activityReminder->setVisible(false);
    }

    staminaCountdownLabel = ttfLabel("", engine::TextHAlignment::CENTER);
    staminaCountdownLabel->setPosition(290, B.height / 2 - 2);
    background->addChild(staminaCountdownLabel, 10);
    schedule([this](float dt) { updateTime(dt); }, 1.0f, "stamina count-down");

    // Comparison values for onUserDataChange. Without them the first record change could look like
    // new money or a level rise.
    lastMoney = record->getmoney();
    lastKValue = record->getkValue();
    lastLevel = record->getlevel();
    scheduleUpdate();
    return true;
}

void TopBar::initHeroInfo() {
    heroInfoBack = SocialUi::sprite("hero_info.png");
    heroInfoBack->setAnchorPoint(Vec2(0, 0.5f));
    heroInfoBack->setTag(kHeroInfoTag);
    heroInfoBack->setPosition(40, -35);
    heroInfoNode->addChild(heroInfoBack, 100);

    fansBar = engine::ProgressTimer::create(SocialUi::sprite("fans_bar.png"));
    fansBar->setType(engine::ProgressTimer::Type::BAR);
    // Midpoint at the left and a change rate along x alone make the bar grow from left to right at
    // full height.
    fansBar->setMidpoint(Vec2(0, 0.5f));
    fansBar->setBarChangeRate(Vec2(1, 0));
    fansBar->setAnchorPoint(Vec2(0, 0.5f));
    fansBar->setPercentage(0);
    fansBar->setPosition(23, 43);
    heroInfoBack->addChild(fansBar);

    BaseButton* panel = BaseButton::createButton(ButtonType_Gray, "xinxin_bg.png", "",
                                                 [this](engine::Ref* sender) { btnCall(sender); });
    panel->setPosition(0, 35);
    heroInfoBack->addChild(panel);

    // A starting picture; the setRankingFans call at the end of this method puts the real grade in
    // its place.
    fansGradeFrame = "rank_e.png";
    fansGradeSprite = SocialUi::sprite(fansGradeFrame);
    fansGradeSprite->setPosition(-1, 32);
    heroInfoBack->addChild(fansGradeSprite, 10);

    const engine::Color3B white(255, 255, 255);
    rankLabel = ttfLabel("0", engine::TextHAlignment::CENTER);
    rankLabel->setPosition(55, 12);
    rankLabel->setAnchorPoint(Vec2(0, 0.5f));
    rankLabel->setColor(white);
    heroInfoBack->addChild(rankLabel, 10);

    fansLabel = ttfLabel("0 K", engine::TextHAlignment::CENTER);
    fansLabel->setPosition(110, 42);
    fansLabel->setColor(white);
    heroInfoBack->addChild(fansLabel, 10);

    nameLabel = ttfLabel(UserDB::getInstance()->getUserData(0)->getname(), engine::TextHAlignment::CENTER);
    nameLabel->setPosition(100, 12);
    nameLabel->setAnchorPoint(Vec2(0, 0.5f));
    nameLabel->setColor(white);
    heroInfoBack->addChild(nameLabel, 10);

    // Last, because it writes to the bar, the grade sprite and the labels made above.
    setRankingFans(UserDB::getInstance()->getFans());
}

bool TopBar::promotionRunning() const {
    const UserDB* user = UserDB::getInstance();
    const int now = TimeManager::getInstance()->getCurTime();
    // The start counts and the end does not: for a promotion from 100 to 200, times 100 and 199
    // are inside and 200 is outside.
    return user->getpromotionsStartTime() <= now && now < user->getpromotionsEndTime();
}

// ---- the record ---------------------------------------------------------------------------------

void TopBar::setLevel(int level, int exp, int maxExp) {
    // The fill is the share of experience reached: 50 of 200 fills a quarter. A maximum of 0
    // leaves the gauge empty.
    levelGauge->setPro(fraction(exp, maxExp));
    levelGauge->setText("L " + std::to_string(level));
}

void TopBar::setStamina(int stamina, int maxStamina) {
    // Stamina still in the reward shell is held back from the display, while the record keeps its
    // full value. With 80 in the record, 15 in the shell and a maximum of 100, the gauge reads 65
    // and fills to 0.65.
    const int shown = stamina - RewardShellManager::getInstance()->getRewardShell(false)->stamina;
    staminaGauge->setPro(fraction(shown, maxStamina));
    staminaGauge->setText(std::to_string(shown));
}

void TopBar::setMoney(int money) {
    // The money and K-value fills are never set: those gauges stay empty.
    moneyGauge->setText(std::to_string(money - RewardShellManager::getInstance()->getRewardShell(false)->money));
}

// As with money, the amount in the reward shell is taken off first: a record of 12 with 2 in the
// shell shows 10.
void TopBar::setKValue(int kValue) {
    kValueGauge->setText(std::to_string(kValue - RewardShellManager::getInstance()->getRewardShell(false)->kValue));
}

void TopBar::updateShow(float dt) {
    (void)dt;
    // The shown amounts depend on the shell as well as on the record, so a change in the shell
    // needs a redraw even when no record notice comes. The level has no shell part and is left
    // alone.
    if (!RewardShellManager::getInstance()->getIsChange())
        return;
    const UserData* record = UserDB::getInstance()->getUserData(0);
    setStamina(record->getstamina(), record->getmax_stamina());
    setMoney(record->getmoney());
    setKValue(record->getkValue());
}

void TopBar::updateTime(float dt) {
    (void)dt;
    // Every second, shown or not: the count-down also regenerates the stamina due.
    const int left = TimeManager::getInstance()->getDownTime();
    const UserData* record = UserDB::getInstance()->getUserData(0);
    // At zero stamina the count-down takes the place of the gauge's own number; one of the two is
    // visible at a time.
    const bool empty = record->getstamina() == 0;
    // Laid out only while it shows: hidden, its text would change every second for nobody.
    if (empty)
        staminaCountdownLabel->setString(TimeManager::getFormatTime(left));
    staminaCountdownLabel->setVisible(empty);
    staminaGauge->getTextLabel()->setVisible(!empty);

    // The places where stamina regenerates at the home speed.
    staminaBoostSign->setVisible(false);
    // The sign was hidden just above and is shown again further down if a home matches, so each
    // tick decides afresh. At full stamina it stays hidden.
    if (record->getstamina() >= record->getmax_stamina())
        return;
    const int L = GameManager::getInstance()->getcurLocationId();
    for (int home : GameStoryDB::getInstance()->getHomes()) {
        // A home matches its own id whatever its scenery type. Otherwise the ids must agree
        // without their last digit and the current place must be of type 21 or 22: home 120
        // matches 123 under that condition, but not 133.
        if (home == L || (L / 10 == home / 10 && (LocationDB::getInstance()->getSceneryType(L) == 21 ||
                                                  LocationDB::getInstance()->getSceneryType(L) == 22)))
            staminaBoostSign->setVisible(true);
    }
}

void TopBar::playGainEffect() {
    engine::ArmatureDataManager* armatures = engine::ArmatureDataManager::getInstance();
    const std::string file = GameManager::getInstance()->getresPath() + kGainArmatureFile;
    // Registered once and kept: every gain plays it again, and reading the file again would parse it in that frame.
    if (armatures->getFileReferenceCount(file) == 0)
        armatures->addArmatureFileInfo(file);
    engine::Armature* sparkle = engine::Armature::create(kGainArmature);
    // Without the armature the effect is skipped; nothing else depends on it.
    if (!sparkle)
        return;
    // The gauge and the sparkle are both children of background, so the position can be copied
    // unchanged. The effect plays at the money gauge whichever amount set it off.
    sparkle->setPosition(moneyGauge->getPosition());
    background->addChild(sparkle, 10);
    // One play, then the sparkle leaves the strip (after the callback that reached here has returned).
    sparkle->getAnimation()->setMovementEventCallFunc(
        [](engine::Armature* armature, engine::MovementEventType type, const std::string&) {
            // The start event is passed over, or the sparkle would be removed as soon as it began.
            if (type != engine::MovementEventType::START)
                armature->runAction(engine::RemoveSelf::create());
        });
    sparkle->getAnimation()->playWithIndex(0, -1, -1);
}

// Redraws from the new record first, then compares it with the last values seen to find gains and
// level rises, and stores the new values at the end.
void TopBar::onUserDataChange(UserData* record) {
    if (!record || !levelGauge)
        return;
    const int level = record->getlevel();
    setLevel(level, record->getexp(), record->getmax_exp());
    setStamina(record->getstamina(), record->getmax_stamina());
    setMoney(record->getmoney());
    setKValue(record->getkValue());

    // Stamina has to rise to set off the effect, so a drop from 50 to 45 does not; money and K
    // value count on any difference.
    if (record->getstamina() > lastStamina || record->getmoney() != lastMoney || record->getkValue() != lastKValue)
        playGainEffect();

    // A jump over several levels is handled once: from 3 to 5 queues one reward and sends one
    // request, both for level 5. An equal or lower level does nothing here.
    if (level > lastLevel) {
        // Appended directly: two rises to the same level each get their record.
        RewardStruct reward;
        // For level 5 this is 250 + 200 = 450 money, with 20 stamina and 1 K value from the lines
        // below.
        reward.money = level * 50 + (level - 1) * 50;
        reward.stamina = level + 15;
        reward.kValue = 1;
        reward.isLevelUp = 1;
        GameManager::getInstance()->getrewardQue().push_back(reward);
        HandlerGame::getInstance()->requestLevelUp();
        if (homeScene)
            homeScene->leadHappy();
    }

    UserDB* user = UserDB::getInstance();
    // The label's own text serves as the last known name, so an unchanged name does not rebuild
    // the label.
    if (user->getUserName() != nameLabel->getString())
        nameLabel->setString(user->getUserName());
    // Skipped for an unchanged count, which saves the grade lookups and the task check in
    // setRankingFans.
    if (user->getFans() != lastFans)
        setRankingFans(user->getFans());

    // Stored after the comparisons above, which need the previous values. Moving this up would
    // hide gains and level rises.
    lastStamina = record->getstamina();
    lastMoney = record->getmoney();
    lastKValue = record->getkValue();
    lastLevel = level;
}

// The match is exact and in capitals: "SS" gives rank_ss.png, while "F", an empty grade or a
// lower-case "s" gives rank_f.png.
std::string TopBar::gradeFrame(const std::string& grade) {
    static const char* const kGrades[] = {"SSS", "SS", "S", "A", "B", "C", "D", "E"};
    for (const char* known : kGrades) {
        if (grade != known)
            continue;
        std::string lower(known);
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return "rank_" + lower + ".png";
    }
    return "rank_f.png";
}

// Each of the two numbers gets its own unit, so they can differ within one text. 1500 fans with
// 5000 next gives "1.50K/5.00K", and 80 fans with 250000 next gives "80/0.25M".
std::string TopBar::fansText(int fans, int next) {
    double shownNext = next;
    const char* unit = "";
    if (next > 100000) {
        shownNext = next / 1000000.0;
        unit = "M";
    } else if (next > 1000) {
        shownNext = next / 1000.0;
        unit = "K";
    }
    char text[96];
    // The limits are strict and lie below the unit itself: 100000 fans still read 100.00K, while
    // 150000 read 0.15M.
    if (fans > 100000)
        std::snprintf(text, sizeof text, "%0.2fM/%0.2f%s", fans / 1000000.0, shownNext, unit);
    else if (fans > 100)
        std::snprintf(text, sizeof text, "%0.2fK/%0.2f%s", fans / 1000.0, shownNext, unit);
    else
        std::snprintf(text, sizeof text, "%d/%0.2f%s", fans, shownNext, unit);
    return text;
}

// Turns a fan count into the grade, and from it derives the picture, the bar's fill and the next
// goal. Besides drawing, it can complete a task step, so calling it is not a pure refresh.
void TopBar::setRankingFans(int fans) {
    TopStarsDB* stars = TopStarsDB::getInstance();
    const std::string grade = stars->getFansLv(fans);
    // Remembered so that onUserDataChange calls this again only for a different count.
    lastFans = fans;
    fansGradeFrame = gradeFrame(grade);
    // If the frame is not in the cache, the sprite keeps its previous picture.
    if (engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(fansGradeFrame))
        fansGradeSprite->setSpriteFrame(frame);
    fansBar->setPercentage(stars->getFansRatio(fans));
    UserDB* user = UserDB::getInstance();
    // Task 17, step 1 completes at exactly grade D. As initHeroInfo also ends here, a bar built
    // for a player who already has that grade completes it too.
    if (user->getMainTaskId() == 17 && user->getChildTaskId() == 1 && grade == "D")
        MainTaskManagement::getInstance()->completeChildTask();
    // The rank comes from user record 0 and is not derived from the fan count.
    rankLabel->setString(std::to_string(user->getUserData(0)->getrank()));
    fansLabel->setString(fansText(fans, stars->getNextFans(grade)));
}

// ---- right edge ---------------------------------------------------------------------------------

void TopBar::hideRankingFans(bool visible) {
    // The argument is the wanted visibility, despite the method's name: true shows the buttons and
    // false hides them.
    if (activityButton)
        activityButton->setVisible(visible);
    if (activityReminder)
        activityReminder->setVisible(visible);
    if (chatButton)
        chatButton->setVisible(visible);
    if (salesButton && promotionRunning())
        salesButton->setVisible(visible);
}

// Brings the reminder in line with the activity state and can be called at any time: it adds a
// missing sign, removes one no longer due, and otherwise changes nothing.
void TopBar::createWarnSprite() {
    const bool workable = ActivityDB::getInstance()->getCurActWorkable();
    if (workable && !activityReminder) {
        const float s = GameManager::getInstance()->getWinScale();
        const float H = engine::Director::getInstance()->getWinSize().height;
        const float w = activityButton ? activityButton->getBtnSize().width : 0;
        activityReminder = SocialUi::sprite("ico_reminder.png");
        // With scale 1, a button 80 wide and a height of 640 this is x 1136 - 60 - 80 + 50 = 1046
        // and y -200, which is 20 above the activity button.
        activityReminder->setPosition(kRightEdgeX - 60 * s - w + 50, -H / 2 + 120);
        addChild(activityReminder);
    } else if (!workable && activityReminder) {
        activityReminder->removeFromParent();
        // Set to null so that the next call can make a new sign and nobody touches the removed
        // one.
        activityReminder = nullptr;
    }
}

// A positive count creates the badge or updates its number; zero or less removes an existing badge
// and does nothing without one. unreadLabel is a child of unreadBadge, so the two pointers are set
// and cleared together.
void TopBar::createUnReadSprite(int count) {
    if (!unreadBadge && count > 0) {
        // A count can arrive before the button is built. Dropping it loses nothing, as init asks
        // for the number itself once the button exists.
        if (!chatButton)
            return;
        const Size button = chatButton->getBtnSize();
        unreadBadge = SocialUi::sprite("ico_red.png");
        // Offsets from the button's centre towards its upper right corner: a button of 80 by 60
        // puts the badge at 30, 20.
        unreadBadge->setPosition(button.width / 2 - 10, button.height / 2 - 10);
        chatButton->addChild(unreadBadge);
        unreadLabel = ttfLabel(std::to_string(count), engine::TextHAlignment::LEFT);
        const Size badge = unreadBadge->getContentSize();
        unreadLabel->setPosition(badge.width / 2, badge.height / 2);
        unreadBadge->addChild(unreadLabel);
    } else if (unreadBadge && count > 0) {
        unreadLabel->setString(std::to_string(count));
    } else if (unreadBadge) {
        unreadBadge->removeAllChildren();
        unreadBadge->removeFromParent();
        unreadBadge = nullptr;
        unreadLabel = nullptr;
    }
}

void TopBar::onUnReadInfo(int count) {
    createUnReadSprite(count);
    ENGINE_LOGD(kTag, "----------p2pInfoStatueIsReadMap__NUM=%d", count);
}

// ---- pops ---------------------------------------------------------------------------------------

void TopBar::createActivitiyPop() {
    // The loading flag covers the time between the tap and the finished pictures, so a second tap
    // does not start a second load.
    if (activitiesPop || activityPopLoading)
        return;
    if (!homeScene) {
        ENGINE_LOGW(kTag, "no home scene to show the activities on");
        return;
    }
    // The background picture is in the list in any case, so the list is never empty and a last
    // callback can open the pop even when there are no activities.
    std::vector<std::string> pictures{GameManager::getInstance()->getresPath() + "activity_bg.png"};
    for (const protodata::ActivitiesDataPro& activity : ActivityDB::getInstance()->getActiviesDataVec()) {
        const std::string picture = DailyActivitiesPop::getActImg(activity.imgurl());
        if (!picture.empty())
            pictures.push_back(picture);
    }
    // The flag and the full count are in place before the first request. Counting up per request
    // instead would let a picture that answers at once open the pop too early.
    activityPopLoading = true;
    auto left = std::make_shared<size_t>(pictures.size());
    // Loading may outlast the bar. The callback holds this weak pointer and gives up, without
    // touching a member, once the bar is gone.
    const std::weak_ptr<int> present = alive;
    for (const std::string& picture : pictures) {
        engine::TextureCache::getInstance()->addImageAsync(picture, [this, present, left](engine::Texture2D*) {
            // Of three pictures, the first two callbacks bring the count to 2 and 1 and return;
            // the third reaches 0 and goes on. The texture is not looked at, so a null one counts
            // as done too.
            if (--*left > 0 || !present.lock())
                return;
            activityPopLoading = false;
            showActivityPop();
        });
    }
}

void TopBar::showActivityPop() {
    // Checked again, because time has passed since the tap and the home scene may have changed
    // during loading.
    if (activitiesPop || !homeScene)
        return;
    DailyActivitiesPop* pop = DailyActivitiesPop::create();
    if (!pop)
        return;
    pop->setHomeScene(homeScene);
    pop->setScale(GameManager::getInstance()->getWinScale());
    pop->setBtnCallBack([this](engine::Ref* sender) { btnCallBack(sender); });
    pop->show(homeScene, PopAction_Scale);
    // The bar keeps a counted reference, which btnCallBack later uses to recognise this pop and to
    // close it.
    activitiesPop = engine::RefPtr<DailyActivitiesPop>(pop);
}

void TopBar::createChatViewPop() {
    // A pop that is still open blocks a second one until btnCallBack clears the pointer.
    if (chatViewPop || !homeScene)
        return;
    ChatViewPop* pop = ChatViewPop::create();
    if (!pop)
        return;
    pop->setHomeScene(homeScene);
    pop->getNode()->setScale(GameManager::getInstance()->getWinScale());
    pop->setBtnCallBack([this](engine::Ref* sender) { btnCallBack(sender); });
    pop->show(homeScene, PopAction_Scale);
    chatViewPop = pop;
}

void TopBar::btnCallBack(engine::Ref* sender) {
    // Both pops report here, so the sender is followed up through its parents. If the activities
    // pop is met, that one is closed; a sender outside it, or one that is not a node, falls
    // through to the chat.
    for (auto* node = dynamic_cast<engine::Node*>(sender); node && activitiesPop; node = node->getParent()) {
        if (node != activitiesPop.get())
            continue;
        // Removed from its scene; freed once the bar lets go, outside the click that got here.
        activitiesPop->deleteMe();
        activitiesPop.reset();
        createWarnSprite(); // joining may have ended the workable activity
        return;
    }
    if (chatViewPop) {
        chatViewPop->removeFromParent();
        // Cleared so that the chat button can open a new pop.
        chatViewPop = nullptr;
    }
    // The number of unread messages may have changed while the chat was open, so it is read again
    // for the badge.
    createUnReadSprite(ManagerFriendChat::getInstance()->getPlayerInfoUnReadNum());
}

// ---- buttons ------------------------------------------------------------------------------------

void TopBar::settingBtnClick(engine::Ref* sender) {
    (void)sender;
    GameManager* manager = GameManager::getInstance();
    manager->gotoLocation(kPlainChange, GameManager::kSettings, manager->getpointerTaskType(), false, 0, 0);
    // Without a home scene the change of location is all that happens.
    if (homeScene)
        homeScene->collectAll();
}

void TopBar::callRechargeShop(engine::Ref* sender) {
    SoundCtrl::getInstance()->playEffect(Effect_ButtonClick);
    const auto* node = dynamic_cast<engine::Node*>(sender);
    const int tag = node ? node->getTag() : 0;
    GameManager* manager = GameManager::getInstance();
    // The K value button gives shop type 1 and the money button 2. The stamina button, and a
    // sender that is not a node, give 3.
    manager->setshopType(tag == kKValuePlusTag ? 1 : tag == kMoneyPlusTag ? 2 : 3);
    manager->gotoLocation(kPlainChange, GameManager::kRechargeShop, manager->getpointerTaskType(), false, 0, 0);
    if (homeScene)
        homeScene->collectAll();
}

void TopBar::callSalesShop(engine::Ref* sender) {
    (void)sender;
    SoundCtrl::getInstance()->playEffect(Effect_ButtonClick);
    // The bar's scene: the game scene layer it lies on.
    BaseScene* host = nullptr;
    // Goes up from the bar's parent to the nearest BaseScene, so this pop, unlike the activities
    // and the chat, can open without a home scene.
    for (engine::Node* node = getParent(); node && !host; node = node->getParent())
        host = dynamic_cast<BaseScene*>(node);
    if (!host) {
        ENGINE_LOGW(kTag, "no scene to show the offer packs on");
        return;
    }
    SalesPopup* pop = SalesPopup::create();
    if (!pop)
        return;
    // May be null here; it was not needed to find the host.
    pop->setHomeScener(homeScene);
    pop->initView(0);
    pop->show(host, PopAction_Scale);
}

void TopBar::btnCall(engine::Ref* sender) {
    (void)sender;
    ENGINE_LOGD(kTag, "打开勋章系统"); // the panel's trace line, through the log rather than stdout
    // The card opens on the current game scene instead of homeScene, so it also works where the
    // bar has no home scene.
    GameScene* scene = GameManager::getInstance()->getCurScene();
    if (!scene)
        return;
    BadgePop* card = BadgePop::create();
    if (!card)
        return;
    card->show(scene, PopAction_Scale);
    card->initView(nullptr);
}
