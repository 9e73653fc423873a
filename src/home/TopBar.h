#pragma once
// The head-up strip along the top of the home screen: level with its exp gauge, stamina with its gauge and,
// while stamina is used up, the count-down to the next point, money, the premium currency (K-value) and the
// player panel (name, rank, fans grade, fans bar and text). Its buttons open the settings, the recharge shop
// on one of its tabs, the offer packs, the daily activities, the chat window and the player's own card.
// Down the right edge: the offer packs (only when the promotion ran at init), the activities with their
// reminder and the chat button with its unread badge, hidden by the location rule.
//
//     TopBar* bar = TopBar::create();
//     bar->sethomeScene(home);              // the wardrobe and the recharge shop give none
//     home->addChild(bar, 7); bar->setPosition(0, winHeight);
//
// Index: set-up (create, init, initHeroInfo, createWarnSprite, createUnReadSprite) · the record
//        (onUserDataChange, setLevel, setStamina, setMoney, setKValue, setRankingFans, updateTime, updateShow)
//        · right edge (hideRankingFans, onUnReadInfo) · pops and buttons (createActivitiyPop,
//        createChatViewPop, btnCallBack, settingBtnClick, callRechargeShop, callSalesShop, btnCall)
//
// Every number shown is the player record's less the rewards still lying uncollected (RewardShellManager).
// A level rise seen by a living bar queues one level-up record (from the new level) and sends LevelUp; a
// level gained while no bar exists is not. The constructor registers with the player store, the command
// client and the private-chat store's single unread slot (newest bar wins); the destructor releases all three,
// the slot only while it still holds this bar. Widgets are children owned by the scene graph; the home scene
// is not owned. Engine thread only.

#include <memory>
#include <string>

#include "engine/core/Ref.h"
#include "engine/scene/Node.h"
#include "src/chat/ManagerFriendChat.h"
#include "src/net/HandlerGame.h"
#include "src/store/UserDB.h"

namespace engine {
class Label;
class ProgressTimer;
class Scale9Sprite;
class Sprite;
} // namespace engine

class BaseButton;
class ChatViewPop;
class DailyActivitiesPop;
class HomeScene;
class ProgressTool;

class TopBar : public engine::Node,
               public UserDB::Listener,
               public HandlerGame::Listener,
               public ManagerFriendChat::ChatUnReadInfoListener {
public:
    static constexpr int kChatButtonTag = 30;
    static constexpr int kKValuePlusTag = 100;
    static constexpr int kMoneyPlusTag = 200;
    static constexpr int kStaminaPlusTag = 300;
    static constexpr int kHeroInfoTag = 4;
    static constexpr const char* kGainArmature = "san_xingxing";
    static constexpr const char* kGainArmatureFile = "animation/san_xingxing.ExportJson";

    static TopBar* create();
    ~TopBar() override;
    bool init() override;

    virtual HomeScene* gethomeScene() const { return homeScene; }
    virtual void sethomeScene(HomeScene* scene) { homeScene = scene; }

    // ---- the record -----------------------------------------------------------------------------
    // Every player-store tick: the numbers, the gain sparkle, a level rise, the name and the fans.
    void onUserDataChange(UserData* data) override;
    void setLevel(int level, int exp, int maxExp);
    void setStamina(int stamina, int maxStamina);
    void setMoney(int money);
    void setKValue(int kValue);
    // The fans grade picture, bar, rank and text; reaching grade D completes child 1 of main task 17.
    void setRankingFans(int fans);
    // 1 s: stamina regeneration and the count-down shown in place of a stamina of 0.
    void updateTime(float dt);
    // Every frame: the numbers again when the uncollected rewards changed.
    void updateShow(float dt);

    // ---- right edge -----------------------------------------------------------------------------
    // The activities and chat buttons and the reminder to `visible`; the offer packs too while the
    // promotion runs now.
    void hideRankingFans(bool visible);
    // The activities reminder follows whether an activity can be joined now.
    void createWarnSprite();
    // The unread badge for `count` (above 0 shows it with the count; 0 or less removes it).
    void createUnReadSprite(int count);
    // From the private-chat store: 1 while any friend has unread messages, else 0.
    void onUnReadInfo(int count) override;

    // ---- pops and buttons -----------------------------------------------------------------------
    // One activities pop at a time on the home scene; none without a home scene. Its background and its rows'
    // pictures are decoded on the texture loader first: the pop is built in the frame they are all cached, so that
    // frame decodes nothing.
    void createActivitiyPop();
    bool isActivityPopLoading() const { return activityPopLoading; }
    // One chat window at a time on the home scene; none without a home scene.
    void createChatViewPop();
    // The close callback of both pops: a sender inside the activities pop closes it (and re-checks the
    // reminder); any other sender closes the chat window and redraws the unread badge.
    void btnCallBack(engine::Ref* sender);
    void settingBtnClick(engine::Ref* sender);
    // Tag 100 opens the premium tab, 200 the coins, anything else the stamina.
    void callRechargeShop(engine::Ref* sender);
    // The offer packs on the bar's scene, with the bar's home scene.
    void callSalesShop(engine::Ref* sender);
    // The player's own card.
    void btnCall(engine::Ref* sender);

    // ---- readers, for the scenes and tests ------------------------------------------------------
    ProgressTool* getLevelGauge() const { return levelGauge; }
    ProgressTool* getStaminaGauge() const { return staminaGauge; }
    ProgressTool* getMoneyGauge() const { return moneyGauge; }
    ProgressTool* getKValueGauge() const { return kValueGauge; }
    engine::Scale9Sprite* getBackground() const { return background; }
    engine::Sprite* getStaminaBoostSign() const { return staminaBoostSign; }
    engine::Label* getStaminaCountdownLabel() const { return staminaCountdownLabel; }
    engine::Sprite* getFansGradeSprite() const { return fansGradeSprite; }
    const std::string& getFansGradeFrame() const { return fansGradeFrame; }
    engine::ProgressTimer* getFansBar() const { return fansBar; }
    engine::Label* getNameLabel() const { return nameLabel; }
    engine::Label* getRankLabel() const { return rankLabel; }
    engine::Label* getFansLabel() const { return fansLabel; }
    BaseButton* getSalesButton() const { return salesButton; }
    BaseButton* getActivityButton() const { return activityButton; }
    BaseButton* getChatButton() const { return chatButton; }
    engine::Sprite* getActivityReminder() const { return activityReminder; }
    engine::Sprite* getUnreadBadge() const { return unreadBadge; }
    engine::Label* getUnreadLabel() const { return unreadLabel; }
    bool isUnreadMarkShown() const { return unreadBadge != nullptr; }
    DailyActivitiesPop* getActivityPop() const { return activitiesPop.get(); }
    ChatViewPop* getChatViewPop() const { return chatViewPop; }

    // The fans text for `fans` and the next threshold `next` ("2.50K/5.00K").
    static std::string fansText(int fans, int next);
    // The grade picture of a fans grade text ("SS" -> "rank_ss.png"; unknown grades -> "rank_f.png").
    static std::string gradeFrame(const std::string& grade);

protected:
    TopBar();

private:
    bool promotionRunning() const;
    void showActivityPop();
    void playGainEffect();
    void initHeroInfo();

    engine::Scale9Sprite* background = nullptr;
    ProgressTool* levelGauge = nullptr;
    ProgressTool* staminaGauge = nullptr;
    ProgressTool* moneyGauge = nullptr;
    ProgressTool* kValueGauge = nullptr;
    engine::Sprite* staminaBoostSign = nullptr;
    engine::Sprite* unreadBadge = nullptr; // a child of the chat button while the count is above 0
    engine::Label* unreadLabel = nullptr;  // a child of the badge
    BaseButton* moneyPlusButton = nullptr;
    BaseButton* kValuePlusButton = nullptr;
    BaseButton* salesButton = nullptr; // only when the promotion ran at init
    BaseButton* activityButton = nullptr;
    BaseButton* chatButton = nullptr;
    engine::Node* heroInfoNode = nullptr;
    engine::Sprite* heroInfoBack = nullptr;
    engine::Sprite* fansGradeSprite = nullptr;
    std::string fansGradeFrame;
    engine::ProgressTimer* fansBar = nullptr;
    engine::Label* nameLabel = nullptr;
    engine::Label* rankLabel = nullptr;
    engine::Label* fansLabel = nullptr;
    engine::Label* staminaCountdownLabel = nullptr;
    int lastStamina = 0;
    int lastMoney = 0;
    int lastKValue = 0;
    int lastFans = 0;
    int lastLevel = 0;                          // the level this bar saw last (and rewarded)
    engine::Sprite* activityReminder = nullptr; // a child while an activity can be joined
    engine::RefPtr<DailyActivitiesPop> activitiesPop;
    bool activityPopLoading = false; // its pictures are being decoded
    // Held by the bar alone: a picture landing after it went finds it gone.
    std::shared_ptr<int> alive = std::make_shared<int>(0);
    ChatViewPop* chatViewPop = nullptr; // on the home scene while open
    HomeScene* homeScene = nullptr;     // not owned
};
