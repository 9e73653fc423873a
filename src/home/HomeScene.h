#pragma once
// The home scene at a location. It registers with the task runners in `init` and takes those links back in
// its destructor while they are still its own. It holds the task bar (z-order 6, at (30, window height -
// 80)) and forwards the game's task-bar requests to it; builds and refreshes are also counted. The bottom
// bar's operations, and the talk view, the falling rewards and the lead figure's reactions the talk bubbles
// ask for, are recorded for now; the scenery layer, its zoom and the bottom bar come with the home screen.

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Vec2.h"
#include "src/app/ChangeLocationIds.h"
#include "src/home/ControlNodeState.h"
#include "src/scenery/FallType.h"
#include "src/task/MenuTask.h"
#include "src/ui/GameScene.h"

class BottomBar;
class People;
class SceneryNode;
class ShowRoom;
class TaskBar;
struct ProData;

class HomeScene : public GameScene {
public:
    static HomeScene* create();
    // A new scene layer inside a new engine scene (getScene()).
    static HomeScene* createGameScene();
    ~HomeScene() override;
    // Also makes the home scene the one the main runner and the trigger-task set refresh.
    bool init() override;
    // Builds the screen for the location, entered for a point task of `pointerType`.
    void setData(int locationId, PointerTaskType pointerType);
    void collectAll() override {}
    int getLocationId() const { return locationId; }
    // Hides (false) or shows (true) every child but the scenery layer; returns each one's previous visibility.
    std::vector<ControlNodeState> setUIVisible(bool visible);
    // Puts back the visibilities `setUIVisible` returned (children gone since are skipped).
    void setUIReturnBack(const std::vector<ControlNodeState>& states);
    // The scenery layer, which `setUIVisible` leaves alone; null until the home screen builds one.
    engine::Node* getSceneryLayer() const { return sceneryLayer; }
    void setSceneryLayer(engine::Node* layer) { sceneryLayer = layer; }
    PointerTaskType getPointerType() const { return pointerType; }
    // The player's own figure on the scenery; null until the home screen places one (not owned).
    People* getRolePeoPle() const { return rolePeople; }
    void setRolePeoPle(People* people) { rolePeople = people; }

    // ---- task bar -----------------------------------------------------------------------------
    // Creates the task bar when there is none (it builds its items at once); otherwise nothing.
    void createMenu();
    // Creates the task bar when there is none, then rebuilds it from the task menu.
    void createTaskBar();
    // Removes the task bar (a talk opens, another player's apartment shows).
    void removeMenu();
    // Refreshes the task-bar entry of that kind and task id.
    void refreshTaskItemState(_taskType type, int taskId);
    // Unfolds the task-bar entry of that kind and task id at once.
    void openTaskItemShow(_taskType type, int taskId);
    // Clears the task-bar tap flag and folds every task-bar entry.
    void closeAllMenu();
    // Folds the task bar and has the bottom bar open the goals pop (requests are counted; nothing opens
    // while the home scene has no bottom bar).
    void openTaskPop();
    // The task bar, or null.
    TaskBar* getTaskBar() const { return taskBar.get(); }
    int getTaskBarBuilds() const { return taskBarBuilds; }
    const std::vector<std::pair<_taskType, int>>& getRefreshedTaskItems() const { return refreshedTaskItems; }
    int getTaskPopRequests() const { return taskPopRequests; }

    // ---- pops ---------------------------------------------------------------------------------------
    // Makes a reward show, opens it with the three texts and adds it at z-order 7; returns it.
    ShowRoom* popShowRoom(const std::string& title, const std::string& content, const std::string& reward);
    // Opens the player's own card at the record's medal (the picture name is not used).
    void runGetMedalAction(const ProData* pro, const std::string& picture);

    // ---- bottom bar (recorded) ------------------------------------------------------------------
    // The bottom bar (a child), or null until the home screen builds one.
    BottomBar* getBottomBar() const { return bottomBar.get(); }
    void setBottomBar(BottomBar* bar);
    // Shows or hides the exclamation mark on the bottom bar's clothes button.
    void setExclamatoryMarkClothVisible(bool visible);
    bool getExclamatoryMarkCloth() const { return exclamatoryMarkCloth; }

    // ---- talks (recorded) -----------------------------------------------------------------------
    struct TalkView {
        SceneryNode* speaker = nullptr; // not owned
        float offset = 0;
    };
    struct FallDrop {
        _FallType type = FallType_Money;
        int amount = 0;
        engine::Vec2 position;
    };
    // Opens the talk view on the speaker's node, which the scenery centres `offset` points left of the middle.
    void openTalk(SceneryNode* speaker, float offset) { openedTalks.push_back({speaker, offset}); }
    // Closes the talk view.
    void closeTalk() { ++closedTalks; }
    // Drops a collectible of that kind and amount at a world position, credited when collected.
    void createFallCollect(_FallType type, int amount, const engine::Vec2& position) {
        fallDrops.push_back({type, amount, position});
    }
    // The world position of the talk bubble shown now.
    void setCurTalkPosition(const engine::Vec2& position) { curTalkPosition = position; }
    // The lead figure's happy and angry reactions.
    void leadHappy() { ++happyReactions; }
    void leadAngry() { ++angryReactions; }
    const std::vector<TalkView>& getOpenedTalks() const { return openedTalks; }
    int getClosedTalks() const { return closedTalks; }
    const std::vector<FallDrop>& getFallDrops() const { return fallDrops; }
    engine::Vec2 getCurTalkPosition() const { return curTalkPosition; }
    int getHappyReactions() const { return happyReactions; }
    int getAngryReactions() const { return angryReactions; }

protected:
    HomeScene() = default;

private:
    int locationId = 0;
    PointerTaskType pointerType = 0;
    engine::Node* sceneryLayer = nullptr; // a child, owned by the scene graph
    engine::RefPtr<TaskBar> taskBar;      // also a child
    People* rolePeople = nullptr;         // a node of the scenery, owned by the scene graph
    engine::RefPtr<BottomBar> bottomBar;  // also a child
    int taskBarBuilds = 0;
    std::vector<std::pair<_taskType, int>> refreshedTaskItems;
    int taskPopRequests = 0;
    bool exclamatoryMarkCloth = false;
    std::vector<TalkView> openedTalks;
    int closedTalks = 0;
    std::vector<FallDrop> fallDrops;
    engine::Vec2 curTalkPosition;
    int happyReactions = 0;
    int angryReactions = 0;
};
