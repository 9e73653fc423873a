/*
 * Plays one trigger task from its start talks through its children to its completion. The position
 * is read from and written to the lists of `TriggerTaskVecManager` under the trigger id, so
 * `initMyData` has to set that id before anything else is called. The runner's own open entry and
 * record are cached copies: `getTaskData` refreshes both, and other methods work on what it last
 * found. Finishing a child moves the stored index on and queues a progress entry, and completing
 * the task clears its lists and may open a successor.
 */
#include "src/task/TriggerTaskManager.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "src/app/GameManager.h"
#include "src/home/HomeScene.h"
#include "src/net/HandlerGame.h"
#include "src/store/ItemData.h"
#include "src/store/MainTaskDB.h"
#include "src/store/MainTaskData.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/store/TalkDirectData.h"
#include "src/store/TextDB.h"
#include "src/store/UserDB.h"
#include "src/task/MenuTask.h"
#include "src/task/TriggerTaskVecManager.h"
#include "src/util/TaskText.h"

namespace {
const char* const kTag = "TriggerTaskManager";
const ProType kTriggerProType = 23;
const int kReceivedTextId = 30;
// Trigger task 3 opens its successor only from main task 58, child 2, on.
const int kTriggerThree = 3;
const int kTriggerThreeMainTask = 58;
const int kTriggerThreeMainChild = 2;

TriggerTaskVecManager* lists() {
    return TriggerTaskVecManager::getInstance();
}

void pushProgress(const std::string& title, int progress, ShowType show, int id) {
    GameManager::getInstance()->pushProData(title, "", progress, kTriggerProType, show, id, nullptr, 0);
}
} // namespace

TriggerTaskManager* TriggerTaskManager::create() {
    // The autorelease pool owns the first reference, so whoever keeps the runner has to hold one
    // of its own, as `TriggerTaskVecManager` does with `RefPtr`.
    return static_cast<TriggerTaskManager*>((new TriggerTaskManager)->autorelease());
}

TriggerTaskManager::TriggerTaskManager() = default;
TriggerTaskManager::~TriggerTaskManager() = default;

void TriggerTaskManager::initMyData(int id) {
    // The id comes first because `initDataTask` looks up the open entry by it.
    triggerId = id;
    initDataTask();
}

void TriggerTaskManager::clearData() {
    // The cached entry and record stay until the next `getTaskData`, which finds nothing for id 0
    // because the open list holds ids from 1 on.
    triggerId = 0;
}

// ---- lists -------------------------------------------------------------------------------------

MainTaskData* TriggerTaskManager::getTaskData() {
    // Holds {trigger id, child index}, or is empty once the task is closed. It stays filled when
    // the task is open but the table has no record, and `initDataTask` uses that to tell the two
    // cases apart.
    triggerIds = lists()->getTriggerTaskMainId(triggerId);
    if (triggerIds.empty()) {
        taskData = nullptr; // no longer open: nothing to play
        return nullptr;
    }
    taskData = MainTaskDB::getInstance()->getTriggerItem(triggerId);
    return taskData;
}

// Reads the cached entry, not the list, so `getTaskData` or `setTaskInfo` should have run before.
// Without an entry it gives 0, the same as for the first child.
int TriggerTaskManager::getChildTaskId() {
    return triggerIds.size() >= 2 ? triggerIds[1] : 0;
}

// Reading can also write: `getTriXmlInfo` stores the default "0" for a task that has no entry yet.
// The other getters on the info lists share this.
int TriggerTaskManager::startTalkIndex() {
    return TaskText::number(lists()->getTriXmlInfo(TriXML_StartTalk, triggerId));
}

int TriggerTaskManager::getStoryTalkIndex() {
    return TaskText::number(lists()->getTriXmlInfo(TriXML_StoryTalk, triggerId));
}

void TriggerTaskManager::setStoryTalkIndex(int index) {
    lists()->setTriXmlInfo(TriXML_StoryTalk, triggerId, std::to_string(index));
}

std::string TriggerTaskManager::getChildTaskDes() {
    const std::string text = lists()->getTriXmlInfo(TriXML_ChildDes, triggerId);
    // "-1" is the default of this list and means no text has been set; callers see it as an empty
    // text.
    return text == "-1" ? std::string() : text;
}

void TriggerTaskManager::setChildTaskDes(const std::string& text) {
    lists()->setTriXmlInfo(TriXML_ChildDes, triggerId, text);
}

int TriggerTaskManager::getChildItemTalkIndex() {
    return TaskText::number(lists()->getTriXmlInfo(TriXML_ChildTalk, triggerId));
}

void TriggerTaskManager::setChildItemTalkIndex(int index) {
    lists()->setTriXmlInfo(TriXML_ChildTalk, triggerId, std::to_string(index));
}

std::string TriggerTaskManager::getTaskCountTime() {
    return lists()->getCountTime(triggerId);
}

void TriggerTaskManager::setTaskInfo(int id, int child) {
    // The list changes only if the id is open, while the runner's copy is set regardless; the next
    // `getTaskData` brings the copy back in line with the list.
    lists()->setTriggerIds(id, child);
    triggerIds = {id, child};
}

// The trigger id is kept, since `completeTask` still needs it after this call. The count-down
// start and the open entry are not touched here; `completeTask` removes those itself.
void TriggerTaskManager::clearTaskManagerData() {
    for (TriXMLType type : {TriXML_StartTalk, TriXML_ChildDes, TriXML_ChildTalk, TriXML_MenuStatue, TriXML_StoryTalk})
        lists()->removeTriXmlInfo(type, triggerId);
    taskData = nullptr;
}

// ---- task flow ---------------------------------------------------------------------------------

void TriggerTaskManager::initDataTask() {
    runnerType = kTriggerRunner;
    getTaskData();
    if (!taskData) {
        if (!triggerIds.empty())
            ENGINE_LOGW(kTag, "trigger task %d is open but has no record; its runner stays idle", triggerId);
        return;
    }
    initData(taskData);
    // When a task whose children are all done is set up again, for example at index 3 of 3, its
    // 100 entry is queued anew, so the player can still complete it.
    if (triggerIds.size() >= 2)
        checkCurTaskAlreadyComplete(taskData, triggerIds[1]);
}

void TriggerTaskManager::checkCurTaskAlreadyComplete(MainTaskData* task, int child) {
    // The size is cast to int because the index may be -1; compared as unsigned, -1 would become a
    // huge number and count as finished.
    if (task && child >= static_cast<int>(task->getTaskVec().size()))
        pushProgress(task->gettaskTitle(), 100, 0, task->getitemId());
}

void TriggerTaskManager::taskGetSuccess() {
    StartTask = true;
    // Moves the entry from -1 to the first child. It has to be stored before `initDataTask`, which
    // reads the list again and would otherwise set the task up with the start talks still pending.
    setTaskInfo(triggerId, 0);
    initDataTask();
    if (homeScene)
        homeScene->createTaskBar();
    pushProgress(TextDB::getInstance()->getStringById(kReceivedTextId), 0, 1, 0);
}

void TriggerTaskManager::completeChildTask() {
    if (!taskData)
        return;
    // The talk index belongs to the current child, so it returns to 0 before the next one starts.
    setChildItemTalkIndex(0);
    const int count = static_cast<int>(ItemDataVec.size());
    // Never past the last child: the 100 entry is queued again instead.
    const int child = std::min(getChildTaskId() + 1, count);
    // With 3 children, index 0 moves to 1, and index 2 moves to 3, which means all done; a further
    // call stays at 3. The list is written before the scene is told, and without a scene the step
    // is still stored.
    setTaskInfo(triggerId, child);
    if (homeScene) {
        if (taskData->getTaskAheadOfSchedule())
            homeScene->createTaskBar();
        else
            homeScene->refreshTaskItemState(TaskType_Trigger, triggerId);
    }
    if (child >= count) {
        pushProgress(taskTitle(), 100, 0, triggerId);
        // Returning here keeps `ItemDataVec[child]` below from reading past the last child.
        return;
    }
    pushProgress(taskTitle(), shareOfChildren(child, count), 0, 0);
    CurItemData = ItemDataVec[child];
    initChildTaskData(CurItemData);
}

void TriggerTaskManager::completeTask() {
    if (!taskData)
        return;
    // Read before `clearTaskManagerData` drops the record.
    const int next = taskData->getTriggerId();
    if (next > 0) {
        bool opens = true;
        if (triggerId == kTriggerThree) {
            UserDB* user = UserDB::getInstance();
            // Main task 58 at child 1 does not open the successor; 58 at child 2 does, and so does
            // 59 at any child. When the condition fails, the rest of the method still closes this
            // task.
            opens = user->getMainTaskId() > kTriggerThreeMainTask || (user->getMainTaskId() == kTriggerThreeMainTask &&
                                                                      user->getChildTaskId() >= kTriggerThreeMainChild);
        }
        if (opens)
            lists()->insertNewTriggerIds(next);
    }
    StartTask = false;
    lists()->removeCountTime(triggerId);
    clearTaskManagerData();
    ManagerUserDataDes::getInstance()->removeAsignTask(triggerId);
    lists()->removeTriggerIds(triggerId);
    if (homeScene)
        homeScene->createTaskBar();
    // Sent last, when the lists already show the task as closed; nothing here waits for an answer.
    HandlerGame::getInstance()->requestCompleteTask(0, 0);
}

// ---- questions ---------------------------------------------------------------------------------

bool TriggerTaskManager::getCurSceneHaveItem(int location) {
    // Reads the entry again first, so the answer follows the list and a closed task answers false.
    if (!getTaskData())
        return false;
    const int child = getChildTaskId();
    const std::vector<ItemData*> children = taskData->getTaskVec();
    // An index equal to the number of children means all are done, so no location matches any
    // more.
    if (child >= 0)
        return child < static_cast<int>(children.size()) && curLocalHaveTask(children[child], location);
    const std::vector<TalkDirectData*> talks = taskData->getStartDataVec();
    // Negative indexes count through the start talks: -1 gives talk 0, -2 gives talk 1, -3 gives
    // talk 2.
    const size_t index = static_cast<size_t>(std::abs(child + 1));
    return index < talks.size() && talks[index]->getlocationId() == location;
}
