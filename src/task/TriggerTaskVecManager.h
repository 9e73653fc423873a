#pragma once
// The trigger-task set: the lists that say which trigger tasks are open and how far each has come, and one
// runner per open task.
//
//   Open tasks   insertNewTriggerIds, setTriggerIds, removeTriggerIds; getTriggerTaskIdsMap,
//                getNoActivityTriggerIdsMap, getHaveTriggerTaskUnComplete, getTriggerTaskMainId,
//                getTriggerTaskMinTaskId                                   (record TT: id:child index)
//   Count-downs  getTriggerTaskCountTimeMap, getCountTime, insertNewCountTime, removeCountTime
//                                                                          (record TC: id:start second)
//   Info lists   getTriXmlInfo, setTriXmlInfo, removeTriXmlInfo; readXml, writeXml, initXml (TriXMLType:
//                record TI's four fields, and the trigger fold states of MenuStatueManager)
//   Runners      initTask (rebuild from TT), getCurTriggerTaskData, getTaskData, completeChildTask,
//                completeTask, completeSpecificTask (counted point tasks), getCurSceneHaveItem,
//                getCurLocalTriggerTask, getLocalHavePointTask, getCurLocalTaskData, getLocalTriggerTaskMainId
//   Links        setSceneryTaskLayer, setHomeScene (weak; handed to every runner), clearData
//
// Every list is "id:value" entries joined by "~"; on reading, pieces without both parts are skipped and the
// first entry of an id counts; every change rewrites the list whole (TT in ascending id order, a newly opened
// id last). Ids 1 to 999 are story trigger tasks, ids above 1000 activity tasks, 1000 neither.
//
// The set owns its runners; every rebuild releases the old ones, so a caller uses a runner right after looking
// it up and never keeps it across `initTask`. A runner knows nothing the lists do not: a rebuild or a restart
// resumes each task where its lists stand. Queries ask the runners in ascending id order; the first that
// answers wins. Engine thread only.

#include <map>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "src/app/ChangeLocationIds.h"
#include "src/task/TriggerTaskManager.h"

namespace engine {
struct SingletonAccess;
}

class HomeScene;
class MainTaskData;
class SceneryTaskLayer;

// One per-trigger-task info list.
enum TriXMLType : int {
    TriXML_StartTalk = 0,  // start talks played (TI field 0), "0" at first
    TriXML_ChildDes = 1,   // the child task's description state (TI field 2), "-1" at first
    TriXML_ChildTalk = 2,  // talk index within the current child (TI field 3), "0" at first
    TriXML_MenuStatue = 3, // task-bar fold state (MenuStatueManager), "opening" at first
    TriXML_StoryTalk = 4,  // which story person talks next (TI field 1), "0" at first
};

class TriggerTaskVecManager : public engine::Ref {
public:
    static TriggerTaskVecManager* getInstance();
    // The set if it exists, else null (never makes one); for code that runs while the run is torn down.
    static TriggerTaskVecManager* getExisting();
    ~TriggerTaskVecManager() override;

    // --- open trigger tasks (TT) ---
    // Opens the id with child index -1, appended last; an open id keeps its entry.
    void insertNewTriggerIds(int taskId);
    // Sets the child index of an open id; an id that is not open is not added.
    void setTriggerIds(int taskId, int child);
    void removeTriggerIds(int taskId);
    // Open id -> child index, ids 1 and above.
    std::map<int, int> getTriggerTaskIdsMap();
    // The open story trigger tasks (ids 1 to 999).
    std::map<int, int> getNoActivityTriggerIdsMap();
    // Whether a story trigger task is open.
    bool getHaveTriggerTaskUnComplete();
    // [id, child index] when the id is open, else empty.
    std::vector<int> getTriggerTaskMainId(int taskId);
    // The lowest open id, plus every open id above 1000.
    std::map<int, int> getTriggerTaskMinTaskId();

    // --- count-down starts (TC) ---
    std::map<int, int> getTriggerTaskCountTimeMap();
    // The start second in decimal, or the empty text.
    std::string getCountTime(int taskId);
    // Stores the start second unless the id has one.
    void insertNewCountTime(int taskId, int second);
    void removeCountTime(int taskId);

    // --- info lists ---
    // The id's value; an id without one gets the list's first value, stored now and returned.
    std::string getTriXmlInfo(TriXMLType type, int taskId);
    // Sets (or adds) the id's value.
    void setTriXmlInfo(TriXMLType type, int taskId, const std::string& value);
    void removeTriXmlInfo(TriXMLType type, int taskId);
    // The raw list text; a type outside 0 to 4 reads empty and writes nothing (logged).
    std::string readXml(TriXMLType type);
    void writeXml(TriXMLType type, const std::string& text);
    // Stores the list's first value for the id.
    void initXml(TriXMLType type, int taskId);

    // --- runners ---
    // Rebuilds the runners from the open tasks, in ascending id order (the argument is not used).
    void initTask(int unused);
    // The runner whose task record has that id (each runner's open entry read again), or null.
    TriggerTaskManager* getCurTriggerTaskData(int taskId);
    // The trigger table's record of that id, or null.
    MainTaskData* getTaskData(int taskId);
    // The runner of that id completes its current child / its task (then the runners are rebuilt); nothing
    // without a runner for the id.
    void completeChildTask(int taskId);
    void completeTask(int taskId);
    // Counts one finished point task of `type` for each of the lowest open task and the activity tasks that
    // has a child counted so; completes the task's current child when it is that counted kind and the count
    // reaches its need.
    void completeSpecificTask(PointerTaskType type);
    // Whether some runner has something to do at the location; the first such runner's task record.
    bool getCurSceneHaveItem(int location);
    MainTaskData* getCurLocalTriggerTask(int location);
    // Whether some runner's current child is a point set at the location; the first such runner, and its
    // [id, child index] (empty when none).
    bool getLocalHavePointTask(int location);
    TriggerTaskManager* getCurLocalTaskData(int location);
    std::vector<int> getLocalTriggerTaskMainId(int location);

    // --- links (weak; each set also reaches the runners built already) ---
    void setSceneryTaskLayer(SceneryTaskLayer* layer);
    SceneryTaskLayer* getSceneryTaskLayer() const { return sceneryTaskLayer; }
    void setHomeScene(HomeScene* scene);
    HomeScene* getHomeScene() const { return homeScene; }

    // The runners in ascending id order (owned by the set), and a replacement list.
    virtual std::vector<TriggerTaskManager*> getTriggerTaskVec() const;
    virtual void setTriggerTaskVec(const std::vector<TriggerTaskManager*>& list);
    virtual std::string getTrigger_menu_statue() const { return triggerMenuStatue; }
    virtual void setTrigger_menu_statue(const std::string& text) { triggerMenuStatue = text; }

    // Drops every runner and the working copy of the open tasks (the lists stay in the progress text).
    void clearData();

private:
    friend struct engine::SingletonAccess;
    TriggerTaskVecManager();

    // Refreshes the working copy of TT.
    void readTriggerIds();
    // Stores `text` as TT.
    static void writeTriggerIds(const std::string& text);
    static std::map<int, int> readCountTimes();
    static void writeCountTimes(const std::string& text);

    // The active map: open id -> child index, as last read from TT.
    std::map<int, int> triggerIdsMap;
    std::vector<engine::RefPtr<TriggerTaskManager>> runners;
    SceneryTaskLayer* sceneryTaskLayer = nullptr;
    HomeScene* homeScene = nullptr;
    std::string triggerMenuStatue;
};
