#pragma once
// The base of the task runners: plays one task record on the current scene, first its start talks one after
// the other, then its child tasks in order. Each child is set up once (`initChildTaskData`) and carried out
// on the scene (`carryChildTask`): characters and talks placed, markers shown, point sets started,
// count-downs started, children that need no player action completed. `MainTaskManagement` plays the main
// story and `TriggerTaskManager` one open trigger task; they decide where the ids and indexes are kept (the
// player record and the progress text) and what completing a child or a task means.
//
//   Play state   taskData, the start talks (TalkVec), story people, children, current talk and child, StartTask
//   Slots        initDataTask ... getStoryTalkIndex (overridden by the runners), then the accessor pairs
//   Set-up       initData -> taskGetSuccess | nextStartTalk | initChildTaskData -> carryChildTask
//   Placing      setTalk, getAllTalkVec, getNextTaskTalkVec, managerTemporaryTalkVec
//   Questions    curLocalHaveTask, getLocalHavePointTask, repeatCallPhone, getCurTalkIndex,
//                getCurMainTaskCountTimeItemTask
//   Links        setHomeScene, setSceneTaskLayer (weak: the scene and the layer clear them when they go)
//   Reset        clearTaskManagerData (play state), clearData (log-out: also the home scene)
//
// Runners are engine reference-counted objects. Every record they point at belongs to the task store
// (`MainTaskDB`), which outlives them until the log-out reset clears the runners first. A missing task,
// child, talk or link makes an operation do nothing; nothing is reported. Engine thread only.

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "src/app/ChangeLocationIds.h"

class HomeScene;
class ItemData;
class MainTaskData;
class SceneryTaskLayer;
class StoryPeople;
class TalkDirectData;
class UserData;

class TaskManager : public engine::Ref {
public:
    // The runner kinds, also passed to the scenery as the pointer task type.
    static constexpr int kMainRunner = 0;
    static constexpr int kTriggerRunner = 1;

    ~TaskManager() override;

    // ---- slots the runners override ------------------------------------------------------------
    // Loads the runner's task and sets it up (`initData`).
    virtual void initDataTask() {}
    virtual void completeTask() {}
    virtual void completeChildTask() {}
    // Whether the task has something to do at the location.
    virtual bool getCurSceneHaveItem(int location) { return (void)location, false; }
    // The task record (owned by the task store), looked up again and kept in `taskData`; null when none.
    virtual MainTaskData* getTaskData() { return nullptr; }
    // The start talks are done.
    virtual void taskGetSuccess() {}
    // Empties the play state; the links stay.
    virtual void clearTaskManagerData();
    // The task that follows, whose people are placed ahead; null when none.
    virtual MainTaskData* getNextMainData() { return nullptr; }
    // The current child index; below 0 while the start talks are pending.
    virtual int getChildTaskId() { return 0; }
    // The index of the next start talk.
    virtual int startTalkIndex() { return 0; }
    // The stored start second of the task's count-down, or the empty text.
    virtual std::string getTaskCountTime() { return std::string(); }
    // The state of the current child: empty (not set up), "_prepare" (set up), "0" (shown on the scene).
    virtual std::string getChildTaskDes() { return std::string(); }
    virtual void setChildTaskDes(const std::string& des) { (void)des; }
    // The index of the current talk within a talk child.
    virtual int getChildItemTalkIndex() { return 0; }
    virtual void setChildItemTalkIndex(int index) { (void)index; }
    // The index of the story person whose talk is placed.
    virtual void setStoryTalkIndex(int index) { (void)index; }
    virtual int getStoryTalkIndex() { return 0; }

    // ---- play state (list getters return copies; the records stay the store's) ----------------
    virtual std::vector<TalkDirectData*> getTalkVec() const { return TalkVec; }
    virtual void setTalkVec(std::vector<TalkDirectData*> talks) { TalkVec = std::move(talks); }
    virtual std::vector<StoryPeople*> getTemporaryTalkVec() const { return TemporaryTalkVec; }
    virtual void setTemporaryTalkVec(std::vector<StoryPeople*> people) { TemporaryTalkVec = std::move(people); }
    virtual TalkDirectData* getCurTalkData() const { return CurTalkData; }
    virtual void setCurTalkData(TalkDirectData* talk) { CurTalkData = talk; }
    virtual std::vector<ItemData*> getItemDataVec() const { return ItemDataVec; }
    virtual void setItemDataVec(std::vector<ItemData*> children) { ItemDataVec = std::move(children); }
    virtual ItemData* getCurItemData() const { return CurItemData; }
    virtual void setCurItemData(ItemData* child) { CurItemData = child; }
    virtual bool getStartTask() const { return StartTask; }
    virtual void setStartTask(bool started) { StartTask = started; }

    // ---- set-up and carrying -------------------------------------------------------------------
    // Sets `task` (the record in `taskData`) up on the scene: waits while it must let the trigger tasks
    // finish; plays the start talks from `startTalkIndex`, or sets the current child up.
    void initData(MainTaskData* task);
    // The one-time set-up of a child by its kind, then `carryChildTask`.
    void initChildTaskData(ItemData* child);
    // Carries a set-up child out on the scene by its kind.
    void carryChildTask(ItemData* child);
    // Places the start talk at `index` (a repeating call is skipped for a talk here, or rings again after
    // 60 s).
    void nextStartTalk(int index);
    // Hands `CurTalkData` to the scenery (the argument is that record), for the pointer types 0, 1 and 4.
    void setTalk(TalkDirectData* talk);
    // The talks at the current location (start talks, the children's, then the next task's), one per person,
    // no phone talks; handed to the scenery to place the people.
    std::vector<TalkDirectData*> getAllTalkVec();
    // `talks` with the next task's talks at the current location appended.
    std::vector<TalkDirectData*> getNextTaskTalkVec(std::vector<TalkDirectData*> talks);
    // Whether a talk of `talks` has the person of `talk`.
    static bool haveCommonPerson(const std::vector<TalkDirectData*>& talks, const TalkDirectData* talk);
    // Whether `child` (null: the start talks, or the current child) takes place at the location.
    bool curLocalHaveTask(ItemData* child, int location);
    // Whether the current child is a point set at the location (300 stands for any).
    bool getLocalHavePointTask(int location);
    // The next talk of a talk child: the current child set up again.
    void nextItemTalk();
    // Whether a start talk is a repeating call (a phone talk at person slot 1).
    bool repeatCallPhone();
    // The index in the start talks of the first talk like `CurTalkData`, or -1.
    int getCurTalkIndex();
    // Gives the current story person's talk to its figures on the scenery that have none.
    void managerTemporaryTalkVec();
    // The first child with a count-down, or null.
    ItemData* getCurMainTaskCountTimeItemTask();
    // Whether a finished point task of `type` counts for `child`: type 2 for kind 11, and for kind 12 at a
    // location of scenery type 2 or kind 10 at one of type 3 or 7 (the game state's current location);
    // type 3 for kind 13.
    static bool countsPointTask(PointerTaskType type, const ItemData* child);

    // ---- links (weak) --------------------------------------------------------------------------
    void setHomeScene(HomeScene* scene) { homeScene = scene; }
    HomeScene* getHomeScene() const { return homeScene; }
    void setSceneTaskLayer(SceneryTaskLayer* layer) { sceneTaskLayer = layer; }
    SceneryTaskLayer* getSceneTaskLayer() const { return sceneTaskLayer; }

    // The log-out reset: the play state as `TaskManager::clearTaskManagerData` empties it, and no home scene.
    void clearData();

protected:
    TaskManager();

    // The task id of `taskData`, 0 without a task.
    int taskId() const;
    // The title of `taskData`, empty without a task.
    std::string taskTitle() const;
    // Whether the game state's pointer task type lets the runners place people and talks.
    static bool placesPeople();
    // `done` of `count` children in percent, computed in single precision and cut toward zero (1 of 3: 33).
    static int shareOfChildren(int done, int count);

    UserData* userData = nullptr;               // the player record (main runner only); not owned
    MainTaskData* taskData = nullptr;           // the task being played; the store's
    int curLocationId = 0;                      // the location at the last set-up or carrying
    HomeScene* homeScene = nullptr;             // weak
    SceneryTaskLayer* sceneTaskLayer = nullptr; // weak
    int runnerType = kMainRunner;
    std::vector<int> triggerIds;          // trigger runner: [trigger id, child index]
    std::vector<TalkDirectData*> TalkVec; // the start talks, kept after they are done
    std::vector<StoryPeople*> TemporaryTalkVec;
    TalkDirectData* CurTalkData = nullptr;
    std::vector<ItemData*> ItemDataVec;
    ItemData* CurItemData = nullptr;
    bool StartTask = false;

private:
    // Stores the count-down start of the task once, when its first child is set up.
    void startCountDown(int child);
    // Places a phone talk only while no main count-down is stored.
    void placeUnlessCounting(TalkDirectData* talk);
    void setUpPointSet(ItemData* child, bool& endSetUp);
};
