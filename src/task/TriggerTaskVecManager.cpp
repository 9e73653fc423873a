/*
 * Manages the stored lists of the open trigger tasks and one runner for each task. The list
 * methods parse the stored text afresh, change it and write it back whole, so `triggerIdsMap` is a
 * working copy that the next read replaces. `initTask` builds the runners from the open list, and
 * the runners store their own progress through this class, which means a call into a runner can
 * change that map. Completing a task therefore ends with a rebuild. The home scene and the task
 * layer are kept here and handed to present and later runners.
 */
#include "src/task/TriggerTaskVecManager.h"

#include <climits>

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "src/home/HomeScene.h"
#include "src/store/ItemData.h"
#include "src/store/MainTaskDB.h"
#include "src/store/MainTaskData.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/task/MenuStatueManager.h"
#include "src/task/MenuTask.h"
#include "src/util/TaskText.h"

namespace {
// Set by the constructor and cleared by the destructor, so `getExisting` can answer without
// creating the manager.
TriggerTaskVecManager* g_live = nullptr;
const char* const kTag = "TriggerTaskVecManager";
const int kLastStoryId = 999;
// Id 1000 falls in neither group: `isStory` ends at 999, and the search above this bound starts at
// 1001.
const int kLastNonActivityId = 1000;

bool isStory(int taskId) {
    return taskId >= 1 && taskId <= kLastStoryId;
}

// The entries of a map of numbers in ascending id order, then `extra` when given.
std::string writeNumbers(const std::map<int, int>& entries, const TaskText::IdEntry* extra) {
    std::vector<TaskText::IdEntry> list;
    list.reserve(entries.size() + 1);
    for (const auto& entry : entries)
        list.push_back({std::to_string(entry.first), std::to_string(entry.second)});
    // The extra entry goes last even if its id is smaller than the others. The next read sorts it
    // in, because `readNumbers` fills a map.
    if (extra)
        list.push_back(*extra);
    return TaskText::writeIdList(list);
}

// Id -> number of a list, the first entry of an id counting; ids below `lowestId` dropped.
std::map<int, int> readNumbers(const std::string& text, int lowestId) {
    std::map<int, int> entries;
    for (const TaskText::IdEntry& entry : TaskText::readIdList(text)) {
        const int id = TaskText::number(entry.id);
        // `emplace` ignores an id it already has, which is how the first entry wins. With a lowest
        // id of 1, entries of 0 and below are dropped; INT_MIN lets every id through.
        if (id >= lowestId)
            entries.emplace(id, TaskText::number(entry.value));
    }
    return entries;
}

// What an info list holds for an id before anything was written.
const char* defaultOf(TriXMLType type) {
    switch (type) {
    case TriXML_ChildDes:
        // `TriggerTaskManager::getChildTaskDes` turns this value into an empty text.
        return "-1";
    case TriXML_MenuStatue:
        return "opening";
    case TriXML_StartTalk:
    case TriXML_ChildTalk:
    case TriXML_StoryTalk:
        return "0";
    }
    return "";
}

// The TI field that keeps an info list; false for the fold-state list and unknown types.
bool infoFieldOf(TriXMLType type, TriggerInfoType& field) {
    // On false `field` is left as it was, so callers give it a start value and use it only after
    // true.
    switch (type) {
    case TriXML_StartTalk:
        field = TriggerInfo_StartTalk;
        return true;
    case TriXML_StoryTalk:
        field = TriggerInfo_StoryTalk;
        return true;
    case TriXML_ChildDes:
        field = TriggerInfo_ChildDes;
        return true;
    case TriXML_ChildTalk:
        field = TriggerInfo_ChildTalk;
        return true;
    case TriXML_MenuStatue:
        break;
    }
    return false;
}

// A range test on the enum: a new list type has to lie between these two enumerators, and needs
// its own case in `defaultOf` and `infoFieldOf` too.
bool isKnown(TriXMLType type) {
    return type >= TriXML_StartTalk && type <= TriXML_StoryTalk;
}
} // namespace

TriggerTaskVecManager* TriggerTaskVecManager::getInstance() {
    return engine::processSingleton<TriggerTaskVecManager>();
}

// Null while no manager is alive, so callers have to test the result.
TriggerTaskVecManager* TriggerTaskVecManager::getExisting() {
    return g_live;
}

TriggerTaskVecManager::TriggerTaskVecManager() {
    g_live = this;
}

TriggerTaskVecManager::~TriggerTaskVecManager() {
    // The test keeps the end of one instance from clearing the pointer to another.
    if (g_live == this)
        g_live = nullptr;
}

// --- open trigger tasks ---

void TriggerTaskVecManager::readTriggerIds() {
    // Replaces the map completely, so a change made to it is lost unless it is written before the
    // next read. Ids below 1 are dropped.
    triggerIdsMap = readNumbers(ManagerUserDataDes::getInstance()->getTriggerTaskId(), 1);
}

// Both setters receive the same text, so the two places hold the same list; `writeCountTimes`
// follows the same pattern.
void TriggerTaskVecManager::writeTriggerIds(const std::string& text) {
    ManagerUserDataDes* des = ManagerUserDataDes::getInstance();
    des->alterUserDataDes(DesData_TriggerTasks, text);
    des->setTriggerTaskIdDes(text);
}

void TriggerTaskVecManager::insertNewTriggerIds(int taskId) {
    readTriggerIds();
    const TaskText::IdEntry opened{std::to_string(taskId), "-1"};
    // A task already open keeps its child index: opening task 7 again while it is at child 2
    // leaves it at 2. A new one starts at -1, with its start talks pending.
    const bool isNew = !triggerIdsMap.count(taskId);
    writeTriggerIds(writeNumbers(triggerIdsMap, isNew ? &opened : nullptr));
    // The map takes the new entry under the same limit `readTriggerIds` applies, ids from 1 on, so
    // it matches what the next read will give.
    if (isNew && taskId >= 1)
        triggerIdsMap.emplace(taskId, -1);
}

void TriggerTaskVecManager::setTriggerIds(int taskId, int child) {
    readTriggerIds();
    auto it = triggerIdsMap.find(taskId);
    // An id that is not open is not added, so a late update from the runner of a closed task does
    // not open it again.
    if (it != triggerIdsMap.end())
        it->second = child;
    writeTriggerIds(writeNumbers(triggerIdsMap, nullptr));
}

void TriggerTaskVecManager::removeTriggerIds(int taskId) {
    readTriggerIds();
    triggerIdsMap.erase(taskId);
    writeTriggerIds(writeNumbers(triggerIdsMap, nullptr));
}

std::map<int, int> TriggerTaskVecManager::getTriggerTaskIdsMap() {
    readTriggerIds();
    return triggerIdsMap;
}

std::map<int, int> TriggerTaskVecManager::getNoActivityTriggerIdsMap() {
    readTriggerIds();
    std::map<int, int> story;
    for (const auto& entry : triggerIdsMap) {
        if (isStory(entry.first))
            story.insert(entry);
    }
    return story;
}

// Completing a task removes its entry, so any story id still listed means an unfinished task,
// whatever its child index.
bool TriggerTaskVecManager::getHaveTriggerTaskUnComplete() {
    readTriggerIds();
    for (const auto& entry : triggerIdsMap) {
        if (isStory(entry.first))
            return true;
    }
    return false;
}

std::vector<int> TriggerTaskVecManager::getTriggerTaskMainId(int taskId) {
    readTriggerIds();
    auto it = triggerIdsMap.find(taskId);
    if (it == triggerIdsMap.end())
        return {};
    // The id first, then the child index, for example {7, 2}; `TriggerTaskManager` relies on this
    // order when it reads index 1.
    return {it->first, it->second};
}

std::map<int, int> TriggerTaskVecManager::getTriggerTaskMinTaskId() {
    readTriggerIds();
    std::map<int, int> ids;
    // Needed before the dereference of `begin()` below, which is not valid on an empty map.
    if (triggerIdsMap.empty())
        return ids;
    // The smallest open id plus all ids above 1000: from 5, 9, 1000 and 1003 this gives 5 and
    // 1003. If the smallest is itself above 1000, the loop meets it again and the map ignores the
    // second insert.
    ids.insert(*triggerIdsMap.begin());
    for (auto it = triggerIdsMap.upper_bound(kLastNonActivityId); it != triggerIdsMap.end(); ++it)
        ids.insert(*it);
    return ids;
}

// --- count-down starts ---

std::map<int, int> TriggerTaskVecManager::readCountTimes() {
    // INT_MIN as the lowest id means no entry is filtered out, unlike in the list of open tasks.
    return readNumbers(ManagerUserDataDes::getInstance()->getTriggerTaskCountTime(), INT_MIN);
}

void TriggerTaskVecManager::writeCountTimes(const std::string& text) {
    ManagerUserDataDes* des = ManagerUserDataDes::getInstance();
    des->alterUserDataDes(DesData_TriggerCountTime, text);
    des->setTriggerCountTime(text);
}

std::map<int, int> TriggerTaskVecManager::getTriggerTaskCountTimeMap() {
    return readCountTimes();
}

std::string TriggerTaskVecManager::getCountTime(int taskId) {
    const std::map<int, int> times = readCountTimes();
    auto it = times.find(taskId);
    // An empty text means no count-down was started, which differs from a stored start of "0".
    return it == times.end() ? std::string() : std::to_string(it->second);
}

void TriggerTaskVecManager::insertNewCountTime(int taskId, int second) {
    const std::map<int, int> times = readCountTimes();
    const TaskText::IdEntry started{std::to_string(taskId), std::to_string(second)};
    // The first start stays: calling this again for the same task does not restart its count-down.
    // `removeCountTime` has to run before a new start can be stored.
    writeCountTimes(writeNumbers(times, times.count(taskId) ? nullptr : &started));
}

void TriggerTaskVecManager::removeCountTime(int taskId) {
    std::map<int, int> times = readCountTimes();
    times.erase(taskId);
    writeCountTimes(writeNumbers(times, nullptr));
}

// --- info lists ---

std::string TriggerTaskVecManager::readXml(TriXMLType type) {
    TriggerInfoType field = TriggerInfo_StartTalk;
    if (infoFieldOf(type, field))
        return ManagerUserDataDes::getInstance()->getTriggerStatue(field);
    // The fold states are kept by `MenuStatueManager`, not with the other four lists, so reading
    // and writing both branch here.
    if (type == TriXML_MenuStatue)
        return MenuStatueManager::getInstance()->getTriggerMenuStatue();
    ENGINE_LOGW(kTag, "no trigger info list of type %d", static_cast<int>(type));
    return std::string();
}

void TriggerTaskVecManager::writeXml(TriXMLType type, const std::string& text) {
    TriggerInfoType field = TriggerInfo_StartTalk;
    if (infoFieldOf(type, field))
        ManagerUserDataDes::getInstance()->setTriggerInfoData(field, text);
    else if (type == TriXML_MenuStatue)
        MenuStatueManager::getInstance()->setTriggerMenuStatue(text);
    else
        ENGINE_LOGW(kTag, "no trigger info list of type %d; nothing written", static_cast<int>(type));
}

// Writes the default as a real entry, replacing a value the task already has in that list.
void TriggerTaskVecManager::initXml(TriXMLType type, int taskId) {
    setTriXmlInfo(type, taskId, defaultOf(type));
}

std::string TriggerTaskVecManager::getTriXmlInfo(TriXMLType type, int taskId) {
    // Checked up front so that an unknown type does not go on to `initXml`, which would try to
    // read and write a list that does not exist.
    if (!isKnown(type)) {
        ENGINE_LOGW(kTag, "no trigger info list of type %d", static_cast<int>(type));
        return std::string();
    }
    std::string value;
    if (TaskText::findIdValue(readXml(type), taskId, value))
        return value;
    // A first read stores the default, so the getter changes the progress data; from then on the
    // entry is found by the lookup above.
    initXml(type, taskId);
    return defaultOf(type);
}

void TriggerTaskVecManager::setTriXmlInfo(TriXMLType type, int taskId, const std::string& value) {
    // Reads, changes and writes the list in one go, so a text read earlier by a caller may be
    // stale after this.
    writeXml(type, TaskText::setIdValue(readXml(type), taskId, value));
}

void TriggerTaskVecManager::removeTriXmlInfo(TriXMLType type, int taskId) {
    writeXml(type, TaskText::removeId(readXml(type), taskId));
}

// --- runners ---

void TriggerTaskVecManager::initTask(int) {
    // Drops the references to the old runners, so code that is still working with one has to hold
    // its own.
    runners.clear();
    readTriggerIds();
    // A copy, because `initMyData` leads back to `readTriggerIds`, which replaces `triggerIdsMap`
    // and would invalidate the iterators of a loop over it.
    const std::map<int, int> open = triggerIdsMap;
    for (const auto& entry : open) {
        engine::RefPtr<TriggerTaskManager> runner(TriggerTaskManager::create());
        runner->setHomeScene(homeScene);
        runner->setSceneTaskLayer(sceneryTaskLayer);
        // Called after both links are set, so the setup of the task already has the scene and the
        // layer.
        runner->initMyData(entry.first);
        runners.push_back(runner);
    }
}

TriggerTaskManager* TriggerTaskVecManager::getCurTriggerTaskData(int taskId) {
    for (const engine::RefPtr<TriggerTaskManager>& runner : runners) {
        // `getTaskData` reads the open list again, so a runner whose task has been closed in the
        // meantime gives null and is passed over.
        MainTaskData* task = runner->getTaskData();
        if (task && task->getitemId() == taskId)
            return runner.get();
    }
    return nullptr;
}

// Looks in the table alone, so it also finds tasks that are not open; `getCurTriggerTaskData`
// requires an open one with a runner.
MainTaskData* TriggerTaskVecManager::getTaskData(int taskId) {
    return MainTaskDB::getInstance()->getTriggerItem(taskId);
}

void TriggerTaskVecManager::completeChildTask(int taskId) {
    // Held for the call: the runner stays alive even if the call leads to a rebuild.
    engine::RefPtr<TriggerTaskManager> runner(getCurTriggerTaskData(taskId));
    if (runner)
        runner->completeChildTask();
}

void TriggerTaskVecManager::completeTask(int taskId) {
    // Holds the runner through the call and the rebuild after it, which empties `runners`.
    engine::RefPtr<TriggerTaskManager> runner(getCurTriggerTaskData(taskId));
    if (!runner)
        return;
    runner->completeTask();
    // Drops the runner of the finished task and makes one for the successor that `completeTask`
    // may have opened.
    initTask(0);
}

void TriggerTaskVecManager::completeSpecificTask(PointerTaskType type) {
    // Narrows the work to the smallest open id and the ids above 1000; other open tasks do not
    // count this action.
    triggerIdsMap = getTriggerTaskMinTaskId();
    // Iterates over a copy because `completeChildTask` below reads the list again and replaces the
    // member.
    const std::map<int, int> open = triggerIdsMap;
    ManagerUserDataDes* des = ManagerUserDataDes::getInstance();
    for (const auto& entry : open) {
        const int taskId = entry.first;
        MainTaskData* task = taskId >= 1 ? MainTaskDB::getInstance()->getTriggerItem(taskId) : nullptr;
        if (!task)
            continue;
        const std::vector<ItemData*> children = task->getTaskVec();
        bool counted = false;
        for (const ItemData* child : children) {
            // One matching child anywhere in the task is enough to raise the count, even if it is
            // not the current child.
            if (TaskManager::countsPointTask(type, child)) {
                counted = true;
                break;
            }
        }
        if (!counted)
            continue;
        const int count = des->getCompleteAsignTaskNum(taskId) + 1;
        des->setCompleteAsignTask(taskId, count);
        const int index = entry.second;
        // Null while the start talks are pending (index -1) and when all children are done; the
        // count still rises in both cases, but no child is completed.
        const ItemData* current =
            index >= 0 && index < static_cast<int>(children.size()) ? children[static_cast<size_t>(index)] : nullptr;
        // If the current child needs 3 and 2 were stored, this action makes the count 3 and
        // completes it. Below that number the scene's task item is just refreshed.
        if (current && TaskManager::countsPointTask(type, current) && count >= current->getCompleteTaskNum())
            completeChildTask(taskId);
        else if (homeScene)
            homeScene->refreshTaskItemState(TaskType_Trigger, taskId);
    }
}

bool TriggerTaskVecManager::getCurSceneHaveItem(int location) {
    return getCurLocalTriggerTask(location) != nullptr;
}

MainTaskData* TriggerTaskVecManager::getCurLocalTriggerTask(int location) {
    for (const engine::RefPtr<TriggerTaskManager>& runner : runners) {
        // The first runner that matches wins; after `initTask` the runners stand in ascending id
        // order, so the lowest id has priority.
        if (runner->getCurSceneHaveItem(location))
            return runner->getTaskData();
    }
    return nullptr;
}

bool TriggerTaskVecManager::getLocalHavePointTask(int location) {
    return getCurLocalTaskData(location) != nullptr;
}

TriggerTaskManager* TriggerTaskVecManager::getCurLocalTaskData(int location) {
    for (const engine::RefPtr<TriggerTaskManager>& runner : runners) {
        if (runner->getLocalHavePointTask(location))
            return runner.get();
    }
    return nullptr;
}

std::vector<int> TriggerTaskVecManager::getLocalTriggerTaskMainId(int location) {
    TriggerTaskManager* runner = getCurLocalTaskData(location);
    // Takes the id from the runner but the child index from the list, so the pair shows the stored
    // position; it is empty if the task has since been closed.
    return runner ? getTriggerTaskMainId(runner->getTriggerId()) : std::vector<int>();
}

// --- links ---

void TriggerTaskVecManager::setSceneryTaskLayer(SceneryTaskLayer* layer) {
    // Kept as well as passed on, since `initTask` gives it to the runners it makes later.
    sceneryTaskLayer = layer;
    for (const engine::RefPtr<TriggerTaskManager>& runner : runners)
        runner->setSceneTaskLayer(layer);
}

void TriggerTaskVecManager::setHomeScene(HomeScene* scene) {
    homeScene = scene;
    for (const engine::RefPtr<TriggerTaskManager>& runner : runners)
        runner->setHomeScene(scene);
}

// The pointers are lent: a rebuild by `initTask` drops the references behind them, so a caller
// that goes on past one has to hold its own.
std::vector<TriggerTaskManager*> TriggerTaskVecManager::getTriggerTaskVec() const {
    std::vector<TriggerTaskManager*> list;
    list.reserve(runners.size());
    for (const engine::RefPtr<TriggerTaskManager>& runner : runners)
        list.push_back(runner.get());
    return list;
}

void TriggerTaskVecManager::setTriggerTaskVec(const std::vector<TriggerTaskManager*>& list) {
    // Takes a reference to each runner given and releases the former ones; the stored lists are
    // not changed, so the next `initTask` replaces this set.
    runners.assign(list.begin(), list.end());
}

// Clears what is in memory and leaves the stored texts alone, so `initTask` can build the runners
// again from them. The scene and layer links stay set.
void TriggerTaskVecManager::clearData() {
    runners.clear();
    triggerIdsMap.clear();
}
