#pragma once
// The home scene: the main game screen at one location, made by `GameManager::toLocation` for every
// location change inside a physics scene (the falling collectibles need its world). It hosts exactly one
// scenery layer, chosen by the location's scenery type and the task condition (task, bar, work scenery or
// the visited apartment), lays the head-up display over it (top bar and bottom bar at z-order 7, the
// place-name bar at 7, the task bar at 6; the scenery at 3) and is the hub the task runners, the dialogue
// code, the scenery and the bars reach each other through. A failed spend while it is a registered player
// listener offers the recharge shop.
//
//   Set-up       create, createGameScene (physics scene), init, setData, initView, setSceneryId
//   Task bar     createMenu, createTaskBar, removeMenu, openTaskItemShow, refreshTaskItemState, closeAllMenu,
//                addMenuTaskItem
//   Bottom bar   setBottomBarVisible, setExclamatoryMarkClothVisible, openPhonePop, openTaskPop,
//                refreshBottomBar
//   Place name   setPlaseNameVisible, setPlaceName
//   Scenery      openTalk, closeTalk, createFallCollect, collectAll, scollToPostionX, leadAngry, leadHappy,
//                getLocationId
//   Pops         popShowRoom, runGetMedalAction, setUIVisible, setUIReturnBack, onUserDataChangeError,
//                shopHandle
//
// Every forwarding operation is a no-op while its target is missing (the bottom bar while visiting, the task
// bar while a talk is open, the scenery before `setData`). The talk views, falling rewards, lead reactions,
// task-bar refreshes and task-pop requests are also recorded for the runners' and the talk tests.
// Links to children are plain pointers valid while the children stay in the tree; the task bar is held.
// The destructor takes the runners' links back while they are still its own. Engine thread only.

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Vec2.h"
#include "src/app/ChangeLocationIds.h"
#include "src/home/ControlNodeState.h"
#include "src/net/HandlerGame.h"
#include "src/scenery/FallType.h"
#include "src/store/UserDB.h"
#include "src/task/MenuTask.h"
#include "src/ui/BasePop.h"
#include "src/ui/GameScene.h"

class BottomBar;
class People;
class PlaceNameBar;
class SceneryLayer;
class SceneryNode;
class ShowRoom;
class TaskBar;
class TopBar;
struct ProData;

class HomeScene : public GameScene, public UserDB::Listener, public HandlerGame::Listener {
public:
    static constexpr int kSceneryZOrder = 3;
    static constexpr int kTaskBarZOrder = 6;
    static constexpr int kBarZOrder = 7;
    static constexpr float kBottomBarSlide = 150;
    static constexpr float kBottomBarSlideTime = 0.02f;
    static constexpr int kPurchaseText = 156;

    // The sheets every home scene draws from besides its scenery's (loaded ahead by the location change); the
    // furnishing and car bars, the slots' buy buttons and the visit's praise buttons draw from "ui/furniture".
    static constexpr const char* kSheets[] = {"ui/home.plist",     "ui/hud.plist",   "ui/task.plist",
                                              "ui/task_pop.plist", "ui/guide.plist", "ui/story.plist",
                                              "ui/furniture.plist"};

    static HomeScene* create();
    // A new home scene inside a new physics scene (getScene()).
    static HomeScene* createGameScene();
    ~HomeScene() override;
    // The game scene's set-up, the managers' home scene and the first-run presets.
    bool init() override;
    // Builds the screen for the location, entered for a point task of `pointerType` (once, after creation).
    void setData(int locationId, PointerTaskType pointerType);
    // The background, the bars and the scenery, in that order.
    void initView();
    // Chooses, builds and adds the scenery layer of the location; then the purchase alert, once.
    void setSceneryId(int sceneryId);
    // Whether a talk of the current main-task step takes place at the player's location.
    bool getIsInMainTask() const;

    // ---- properties -----------------------------------------------------------------------------
    virtual SceneryLayer* getCurCity() const { return scenery; }
    virtual void setCurCity(SceneryLayer* layer) { scenery = layer; }
    virtual engine::Vec2 getCurTalkPosition() const { return curTalkPosition; }
    virtual void setCurTalkPosition(const engine::Vec2& position) { curTalkPosition = position; }
    virtual BottomBar* getM_BottomBar() const { return bottomBar; }
    virtual void setM_BottomBar(BottomBar* bar) { bottomBar = bar; }
    virtual PointerTaskType getpointerTaskType() const { return pointerType; }
    virtual void setpointerTaskType(PointerTaskType type) { pointerType = type; }
    virtual bool getHaveTalkIsOpen() const { return haveTalkIsOpen; }
    virtual void setHaveTalkIsOpen(bool open) { haveTalkIsOpen = open; }
    virtual bool getShowName() const { return showName; }
    virtual void setShowName(bool show) { showName = show; }
    virtual People* getRolePeoPle() const { return rolePeople; }
    virtual void setRolePeoPle(People* people) { rolePeople = people; }
    PointerTaskType getPointerType() const { return pointerType; }
    int getLocationId() const { return m_locationid; }
    int getsceneryId() const { return sceneryId; }

    // ---- task bar -------------------------------------------------------------------------------
    // Creates the task bar when there is none (it builds its items at once); otherwise nothing.
    void createMenu();
    // Creates the task bar when there is none, then rebuilds it from the task menu.
    void createTaskBar();
    // Removes the task bar (a talk opens).
    void removeMenu();
    // Refreshes the task-bar entry of that kind and task id.
    void refreshTaskItemState(_taskType type, int taskId);
    // Unfolds the task-bar entry of that kind and task id at once.
    void openTaskItemShow(_taskType type, int taskId);
    // Clears the task-bar tap flag and folds every task-bar entry.
    void closeAllMenu();
    void addMenuTaskItem(_taskType type) { (void)type; }
    TaskBar* getTaskBar() const { return taskBar.get(); }

    // ---- bottom bar -----------------------------------------------------------------------------
    // Slides the bottom bar in (and offers guide step 41) or out; nothing when it is there already.
    void setBottomBarVisible(bool visible);
    bool getBottomBarShown() const { return bottomBarShown; }
    // Replaces the bottom bar (added at z-order 7 when it has no parent; the old one leaves).
    void setBottomBar(BottomBar* bar);
    BottomBar* getBottomBar() const { return bottomBar; }
    // Shows or hides the exclamation mark on the bottom bar's clothes button.
    void setExclamatoryMarkClothVisible(bool visible);
    // Folds the task bar, then opens the bottom bar's phone book or goals pop.
    void openPhonePop();
    void openTaskPop();
    void refreshBottomBar();

    // ---- place-name bar -------------------------------------------------------------------------
    void setPlaseNameVisible(bool visible);
    void setPlaceName(const std::string& name);

    // ---- scenery --------------------------------------------------------------------------------
    // A talk opens on the speaker's node, which the scenery centres `offsetX` points left of the middle: no
    // task bar, the bottom bar hidden and untouchable, guide steps 2 and 28.
    void openTalk(SceneryNode* speaker, float offsetX);
    // The talk closed: the task bar and the bottom bar come back.
    void closeTalk();
    // Drops a plain collectible (credited when collected) at a world position.
    void createFallCollect(_FallType type, int value, const engine::Vec2& worldPosition);
    // Every collectible still lying in the scenery is collected at once.
    void collectAll() override;
    void scollToPostionX(float x);
    // The player's figure on the scenery reacts.
    void leadAngry();
    void leadHappy();

    // ---- pops and screenshots -------------------------------------------------------------------
    // The reward show, added at z-order 7 (the caller sets its end callback); null when it cannot be made.
    ShowRoom* popShowRoom(const std::string& title, const std::string& content, const std::string& reward);
    // The player's own card with the medal of the progress record selected.
    void runGetMedalAction(const ProData* pro, const std::string& image);
    // Hides (false) or shows (true) every child but the scenery layer; returns each one's previous visibility.
    std::vector<ControlNodeState> setUIVisible(bool visible);
    // Puts back the visibilities `setUIVisible` returned (children gone since are skipped).
    void setUIReturnBack(const std::vector<ControlNodeState>& states);
    // A failed spend: the alert that offers the recharge shop on the matching tab.
    void onUserDataChangeError(UserDataChangeErrType kind) override;
    // The alert's callback: OK goes to the recharge shop.
    void shopHandle(BasePop* pop, _PopEventType event);
    void onDailyActivitiesDataPro(protodata::ActivitiesResponse* response) override { (void)response; }
    void playStartAction() {}
    void talkBtnClick(engine::Ref* sender) { (void)sender; }

    // ---- children and records, for the scenes and tests ------------------------------------------
    TopBar* getTopBar() const { return topBar; }
    PlaceNameBar* getPlaceNameBar() const { return placeNameBar; }
    // The scenery layer, which `setUIVisible` leaves alone; null before `setData`.
    SceneryLayer* getSceneryLayer() const { return scenery; }
    struct TalkView {
        SceneryNode* speaker = nullptr; // not owned
        float offset = 0;
    };
    struct FallDrop {
        _FallType type = FallType_Money;
        int amount = 0;
        engine::Vec2 position;
    };
    const std::vector<TalkView>& getOpenedTalks() const { return openedTalks; }
    int getClosedTalks() const { return closedTalks; }
    const std::vector<FallDrop>& getFallDrops() const { return fallDrops; }
    int getHappyReactions() const { return happyReactions; }
    int getAngryReactions() const { return angryReactions; }
    int getTaskBarBuilds() const { return taskBarBuilds; }
    int getMenuCloses() const { return menuCloses; }
    const std::vector<std::pair<_taskType, int>>& getRefreshedTaskItems() const { return refreshedTaskItems; }
    int getTaskPopRequests() const { return taskPopRequests; }
    bool getExclamatoryMarkCloth() const { return exclamatoryMarkCloth; }

protected:
    HomeScene();

private:
    TopBar* topBar = nullptr;
    BottomBar* bottomBar = nullptr;
    engine::RefPtr<TaskBar> taskBar; // also a child
    PlaceNameBar* placeNameBar = nullptr;
    bool bottomBarShown = true;
    SceneryLayer* scenery = nullptr;
    int sceneryId = 0;
    int m_locationid = 0;
    PointerTaskType pointerType = 0;
    engine::Vec2 curTalkPosition;
    bool haveTalkIsOpen = false;
    bool showName = true;
    People* rolePeople = nullptr;

    int taskBarBuilds = 0;
    int menuCloses = 0;
    std::vector<std::pair<_taskType, int>> refreshedTaskItems;
    int taskPopRequests = 0;
    bool exclamatoryMarkCloth = false;
    std::vector<TalkView> openedTalks;
    int closedTalks = 0;
    std::vector<FallDrop> fallDrops;
    int happyReactions = 0;
    int angryReactions = 0;
};
