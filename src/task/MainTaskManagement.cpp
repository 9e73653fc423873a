/*
 * Moves the player through the main story: it loads the current task, advances its child tasks,
 * and closes it and opens the next. Progress lives in the user record as a main task id and a
 * child index, where -1 means the task is not yet taken, 0 to count - 1 names the current child,
 * and count means all children are done. Methods write these ids first and then reload or refresh,
 * because the loading code and the screens work from them. The home scene and the scenery layer
 * are optional, so progress also works without them.
 */
#include "src/task/MainTaskManagement.h"

#include <algorithm>
#include <string>

#include "engine/base/ResetRegistry.h"
#include "src/app/GameManager.h"
#include "src/bridge/ThirdInterHelper.h"
#include "src/home/HomeScene.h"
#include "src/net/HandlerGame.h"
#include "src/scenery/SceneryTaskLayer.h"
#include "src/store/GameStoryDB.h"
#include "src/store/ItemData.h"
#include "src/store/MainTaskDB.h"
#include "src/store/MainTaskData.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/store/TalkDirectData.h"
#include "src/store/TextDB.h"
#include "src/store/TopStarsDB.h"
#include "src/store/UserDB.h"
#include "src/task/MenuTask.h"
#include "src/task/TriggerTaskManager.h"
#include "src/task/TriggerTaskVecManager.h"
#include "src/util/TaskText.h"

namespace {
// Lets getExisting return the manager without creating one; null before construction and after
// destruction.
MainTaskManagement* g_live = nullptr;

const ProType kMainProType = 21;
const int kTakenTextId = 7;
const char* const kMainInfoReset = "0:0:-1:0";
// Story points tied to task ids.
const int kFansGoalTask = 17;
const int kTriggerThreeTask = 58;
const int kTriggerThree = 3;
const int kFansGoalChild = 1;

bool hasPointSet(const std::vector<ItemData*>& children) {
    for (const ItemData* child : children)
        if (child->gettaskType() == MainTaskType_ManyPoint)
            return true;
    return false;
}

ManagerUserDataDes* des() {
    return ManagerUserDataDes::getInstance();
}

// Main info fields are stored as text, so numbers are parsed on each read and the setters write
// them with to_string.
int mainInfoNumber(_mainInfoType field) {
    return TaskText::number(des()->getMainInfoStatue(field));
}

void pushProgress(const std::string& title, int progress, ShowType show) {
    GameManager::getInstance()->pushProData(title, "", progress, kMainProType, show, 0, nullptr, 0);
}
} // namespace

MainTaskManagement* MainTaskManagement::getInstance() {
    return engine::processSingleton<MainTaskManagement>();
}

MainTaskManagement* MainTaskManagement::getExisting() {
    return g_live;
}

MainTaskManagement::MainTaskManagement() {
    g_live = this;
}

MainTaskManagement::~MainTaskManagement() {
    // Only the registered object clears the pointer, so destroying an older instance would not
    // unregister a newer one.
    if (g_live == this)
        g_live = nullptr;
}

// ---- slots -------------------------------------------------------------------------------------

void MainTaskManagement::initDataTask() {
    runnerType = kMainRunner;
    getTaskData();
    if (!taskData)
        return;
    initData(taskData);
    checkCurTaskAlreadyComplete();
}

MainTaskData* MainTaskManagement::getTaskData() {
    userData = UserDB::getInstance()->getUserData();
    MainTaskDB* store = MainTaskDB::getInstance();
    // An id equal to the count is still valid. With 60 tasks, id 60 is looked up, while 61 means
    // the story is over: the manager's task data is cleared and null returned.
    if (store->getMainTaskCount() < userData->getcur_main_task_id()) {
        clearTaskManagerData();
        return nullptr;
    }
    taskData = store->getItem(userData->getcur_main_task_id());
    return taskData;
}

MainTaskData* MainTaskManagement::getNextMainData() {
    // Goes by number alone; the jumps that completeTask follows play no part here.
    return MainTaskDB::getInstance()->getItem(UserDB::getInstance()->getMainTaskId() + 1);
}

int MainTaskManagement::getChildTaskId() {
    return UserDB::getInstance()->getChildTaskId();
}

int MainTaskManagement::startTalkIndex() {
    return mainInfoNumber(MainInfo_StartTalkIndex);
}

std::string MainTaskManagement::getTaskCountTime() {
    return des()->getMainTaskCountTime();
}

std::string MainTaskManagement::getChildTaskDes() {
    return des()->getMainInfoStatue(MainInfo_ChildTaskDes);
}

void MainTaskManagement::setChildTaskDes(const std::string& text) {
    des()->setMainInfoData(MainInfo_ChildTaskDes, text);
}

int MainTaskManagement::getChildItemTalkIndex() {
    return mainInfoNumber(MainInfo_ChildItemTalkIndex);
}

void MainTaskManagement::setChildItemTalkIndex(int index) {
    des()->setMainInfoData(MainInfo_ChildItemTalkIndex, std::to_string(index));
}

void MainTaskManagement::setStoryTalkIndex(int index) {
    des()->setMainInfoData(MainInfo_StoryTalkIndex, std::to_string(index));
}

int MainTaskManagement::getStoryTalkIndex() {
    return mainInfoNumber(MainInfo_StoryTalkIndex);
}

// ---- task flow ---------------------------------------------------------------------------------

void MainTaskManagement::taskGetSuccess() {
    StartTask = true;
    // The index must leave -1 before the reload, since initDataTask compares it with the number of
    // children.
    UserDB::getInstance()->setChildTaskId(0);
    initDataTask();
    if (homeScene)
        homeScene->createTaskBar();
    pushProgress(TextDB::getInstance()->getStringById(kTakenTextId), 0, 1);
}

void MainTaskManagement::checkCurTaskAlreadyComplete() {
    if (!taskData || !userData)
        return;
    // The cast matters: compared with an unsigned size, an index of -1 would become a huge number
    // and an untaken task would count as complete. With three children, index 3 queues the 100
    // entry and index 2 does not.
    if (getChildTaskId() >= static_cast<int>(taskData->getTaskVec().size()))
        pushProgress(taskData->gettaskTitle(), 100, 0);
}

void MainTaskManagement::completeChildTask() {
    if (!taskData)
        return;
    // The talk position belongs to the child being finished, so the next one starts from 0.
    setChildItemTalkIndex(0);
    const int count = static_cast<int>(ItemDataVec.size());
    // Never past the last child: the 100 entry is queued again instead.
    const int next = std::min(getChildTaskId() + 1, count);
    // Stored before the screens are refreshed. With three children, index 1 becomes 2 and a
    // partial share is queued; index 2 becomes 3 and gives 100.
    UserDB::getInstance()->setChildTaskId(next);
    const bool pointSet = hasPointSet(ItemDataVec);
    if (homeScene) {
        if (pointSet)
            homeScene->createTaskBar();
        else
            homeScene->refreshTaskItemState(TaskType_Main, taskId());
    }
    // Also guards the vector access below, as next may equal count. This method then leaves
    // CurItemData on the last child.
    if (next >= count) {
        pushProgress(taskTitle(), 100, 0);
        return;
    }
    pushProgress(taskTitle(), shareOfChildren(next, count), 0);
    CurItemData = ItemDataVec[next];
    initChildTaskData(CurItemData);
    // A next of 0 means the task has only just left the untaken state, so the positions are set up
    // again only after a real child was finished.
    if (pointSet && count >= 2 && next > 0 && sceneTaskLayer)
        sceneTaskLayer->initPeoplePositionManager();
}

void MainTaskManagement::completeTask() {
    if (!taskData)
        return;
    // Kept aside because initDataTask replaces taskData with the next task, while the steps before
    // it still need the finished one.
    MainTaskData* done = taskData;
    const int doneId = done->getitemId();
    TriggerTaskVecManager* triggers = TriggerTaskVecManager::getInstance();
    if (done->getTriggerId() > 0) {
        triggers->insertNewTriggerIds(done->getTriggerId());
        triggers->initTask(0);
    }
    if (doneId == kTriggerThreeTask) {
        if (TriggerTaskManager* three = triggers->getCurTriggerTaskData(kTriggerThree)) {
            // Holds a reference during the call, so the trigger task stays alive even if
            // completing it makes its owner let go.
            engine::RefPtr<TriggerTaskManager> keep(three);
            three->completeChildTask();
            triggers->initTask(0);
        }
    }
    if (doneId == kFansGoalTask)
        ThirdInterHelper::getInstance()->showAppStoreGood();
    GameStoryDB::getInstance()->addUnlockCitys(done->getunlockCityIds());

    UserDB* user = UserDB::getInstance();
    // The user's own next id wins over the record's, and that wins over the following number.
    // After task 12 the default is 13; a record naming 20 gives 20; a user value of 30 gives 30
    // and is then reset to -1, so it works once.
    int next = doneId + 1;
    if (user->getNextMainTaskId() > 0) {
        next = user->getNextMainTaskId();
        user->setNextMainTaskId(-1);
    } else if (done->getNextTaskId() > 0) {
        next = done->getNextTaskId();
    }
    user->setMainTaskId(next);

    StartTask = false;
    des()->alterUserDataDes(DesData_MainTaskCountTime, "");
    // Marks the new task as not yet taken. This and the info reset must come before initDataTask,
    // which would otherwise load the new task with the old one's child index.
    user->setChildTaskId(-1);
    des()->alterUserDataDes(DesData_MainInfo, kMainInfoReset);
    initDataTask();
    // Called last, when the user record already holds the new task's ids. It is also sent after
    // the last task, when initDataTask finds nothing to load.
    HandlerGame::getInstance()->requestCompleteTask(0, 0);
}

// ---- questions ---------------------------------------------------------------------------------

bool MainTaskManagement::getCurSceneHaveItem(int location) {
    userData = UserDB::getInstance()->getUserData();
    if (!taskData)
        taskData = MainTaskDB::getInstance()->getItem(userData->getcur_main_task_id());
    if (!taskData)
        return false;
    const int child = getChildTaskId();
    // Before the task is taken, only its opening talks can tie it to a place, and phone talks are
    // left out because they do not count for a location.
    if (child < 0) {
        for (const TalkDirectData* talk : taskData->getStartDataVec())
            if (!talk->getisTel() && talk->getlocationId() == location)
                return true;
        return false;
    }
    const std::vector<ItemData*> children = taskData->getTaskVec();
    // All children are done, so no place holds anything more and the index would be out of range.
    if (child >= static_cast<int>(children.size()))
        return false;
    return curLocalHaveTask(children[child], location);
}

std::vector<int> MainTaskManagement::mainTalkId() {
    std::vector<int> ids;
    // Reloads the current task as a side effect, and past the last task clears the manager's data.
    // The ids come out in story order, opening talks before those of the children, and duplicates
    // are kept.
    if (!getTaskData())
        return ids;
    for (const TalkDirectData* talk : taskData->getStartDataVec())
        if (!talk->getisTel())
            ids.push_back(talk->gettalkId());
    for (const ItemData* child : taskData->getTaskVec())
        for (const TalkDirectData* talk : child->getspeakDataVec())
            if (!talk->getisTel())
                ids.push_back(talk->gettalkId());
    return ids;
}

// ---- counting ----------------------------------------------------------------------------------

void MainTaskManagement::updateLvCheck() {
    UserDB* user = UserDB::getInstance();
    if (user->getMainTaskId() != kFansGoalTask || !CurItemData)
        return;
    if (CurItemData->gettaskType() != MainTaskType_FansLevel || getChildTaskId() != kFansGoalChild)
        return;
    // Reaching the threshold exactly is enough. Completing the child moves the index on from 1, so
    // in a task with more children later calls stop at the test above.
    if (user->getFans() >= TopStarsDB::getInstance()->getNextFans("F"))
        completeChildTask();
}

void MainTaskManagement::completeSpecificTask(PointerTaskType type) {
    bool counted = false;
    // Any child of the task may make the type count, not just the current one, so work done ahead
    // of its child is added to the total. A type no child asks for leaves the store unchanged.
    for (const ItemData* child : ItemDataVec) {
        if (countsPointTask(type, child)) {
            counted = true;
            break;
        }
    }
    if (!counted)
        return;
    const int mainId = UserDB::getInstance()->getMainTaskId();
    const int count = des()->getCompleteAsignTaskNum(mainId) + 1;
    des()->setCompleteAsignTask(mainId, count);
    // The total is kept per main task, and only a matching current child can be finished by it. If
    // that child needs 3 and 2 are stored, this call makes 3 and completes it; with 1 stored, only
    // the task display is refreshed.
    if (CurItemData && countsPointTask(type, CurItemData) && count >= CurItemData->getCompleteTaskNum())
        completeChildTask();
    else if (homeScene)
        homeScene->refreshTaskItemState(TaskType_Main, mainId);
}
