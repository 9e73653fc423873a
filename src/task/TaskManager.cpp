/*
 * Plays one task from its start talks to its children. initData copies the lists out of taskData
 * and then either places the next start talk or sets the current child up, and initChildTaskData
 * ends in carryChildTask, which puts the child on the scenery. Progress is asked through the
 * virtual slots at each step, while CurTalkData and CurItemData hold the records in play.
 * CurTalkData has to be set before setTalk, which places that record. The placing code compares
 * against curLocationId, which initData and carryChildTask refresh.
 */
#include "src/task/TaskManager.h"

#include "src/app/GameManager.h"
#include "src/app/TimeManager.h"
#include "src/home/HomeScene.h"
#include "src/scenery/MPointerTaskManager.h"
#include "src/scenery/People.h"
#include "src/scenery/SceneryTaskLayer.h"
#include "src/store/ItemData.h"
#include "src/store/LocationDB.h"
#include "src/store/MainTaskData.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/store/StoryPeople.h"
#include "src/store/TalkDirectData.h"
#include "src/store/TopStarsDB.h"
#include "src/store/UserDB.h"
#include "src/task/MenuTask.h"
#include "src/task/TriggerTaskVecManager.h"

namespace {
// A repeating task call asks again after this many seconds.
const int kCallRepeatSeconds = 60;
// The main task whose point set first makes person 3 talk, and that talk.
const int kPhotoTaskId = 8;
const int kPhotoPersonId = 3;
const int kPhotoTalkId = 9888;
// Any location, for the point-set question.
const int kAnyLocation = 300;

// A phone talk that rings again until it is taken.
bool isRepeatingCall(const TalkDirectData* talk) {
    // Both tests are needed: a phone talk at another person location is placed like an ordinary
    // talk.
    return talk->getisTel() && talk->getPersonLocation() == 1;
}

// The rank of a fans grade, F lowest; -1 for a text that is none.
int gradeRank(const std::string& grade) {
    // The position in the table is the rank, so F gives 0, A gives 5 and SSS gives 8; entries must
    // stay ordered from lowest to highest.
    static const char* const kGrades[] = {"F", "E", "D", "C", "B", "A", "S", "SS", "SSS"};
    for (int i = 0; i < static_cast<int>(sizeof kGrades / sizeof kGrades[0]); ++i)
        if (grade == kGrades[i])
            return i;
    return -1;
}

// Whether a player at `grade` has reached `needed`: by rank, so S, SS and SSS rank above A; texts that are
// no grade compare as they always did, byte-wise.
bool gradeReached(const std::string& needed, const std::string& grade) {
    const int neededRank = gradeRank(needed);
    const int gradeRankNow = gradeRank(grade);
    // One unknown text is enough to send both into the byte comparison, where an earlier letter
    // counts as the better grade: needed "C" against "A" holds.
    if (neededRank < 0 || gradeRankNow < 0)
        return needed >= grade;
    // Needed A (5) is reached by S (6). Comparing the bytes would refuse it, because "S" sorts
    // after "A".
    return gradeRankNow >= neededRank;
}

// nextStartTalk subtracts a stored second from this one, so both have to come from the same clock.
int currentSecond() {
    return TimeManager::getInstance()->getCurTime();
}
} // namespace

TaskManager::TaskManager() = default;
// Nothing is deleted here, since the records, the scene and the layer are only pointed at.
TaskManager::~TaskManager() = default;

int TaskManager::taskId() const {
    return taskData ? taskData->getitemId() : 0;
}

std::string TaskManager::taskTitle() const {
    return taskData ? taskData->gettaskTitle() : std::string();
}

// The type is read anew at each call. Under a type that does not place people, getAllTalkVec still
// builds and returns its list but hands nothing to the scenery.
bool TaskManager::placesPeople() {
    const PointerTaskType type = GameManager::getInstance()->getpointerTaskType();
    return type == 0 || type == 1 || type == 4;
}

// Needs a count other than 0, as the quotient has no int value otherwise. 2 of 3 gives 66 and 3 of
// 3 gives 100.
int TaskManager::shareOfChildren(int done, int count) {
    return static_cast<int>(static_cast<float>(done) / static_cast<float>(count) * 100.0f);
}

// Drops pointers and list copies only; curLocationId, runnerType and triggerIds keep their values.
void TaskManager::clearTaskManagerData() {
    taskData = nullptr;
    CurTalkData = nullptr;
    CurItemData = nullptr;
    StartTask = false;
    TalkVec.clear();
    TemporaryTalkVec.clear();
    ItemDataVec.clear();
}

void TaskManager::clearData() {
    // The qualified name bypasses a runner's override, so just the base play state is emptied
    // here.
    TaskManager::clearTaskManagerData();
    homeScene = nullptr;
    userData = nullptr; // the store makes a new record at log-out
}

// ---- set-up ------------------------------------------------------------------------------------

void TaskManager::initData(MainTaskData* task) {
    (void)task; // the same record as taskData
    // Taken before the test for a task, so the location is current even when there is nothing to
    // set up.
    curLocationId = GameManager::getInstance()->getcurLocationId();
    if (!taskData)
        return;
    // Leaves before any list is loaded: the lists keep what they held, and the task goes on only
    // when initData is called again with the trigger tasks done.
    if (taskData->getFinishTriggerTask() && TriggerTaskVecManager::getInstance()->getHaveTriggerTaskUnComplete())
        return;
    // Loaded before both branches because getAllTalkVec walks ItemDataVec to find the people of
    // the children.
    ItemDataVec = taskData->getTaskVec();
    TemporaryTalkVec = taskData->getStoryPeopleVec();
    const int child = getChildTaskId();
    // An index of 0 or more means the start talks are over. TalkVec is not loaded in this branch,
    // so getAllTalkVec sees what it already held.
    if (child >= 0) {
        getAllTalkVec();
        StartTask = true;
        // With three children an index of 3 passes this test by: StartTask is true, but
        // CurItemData stays as it was and no child is set up.
        if (child < static_cast<int>(ItemDataVec.size())) {
            CurItemData = ItemDataVec[child];
            startCountDown(child);
            initChildTaskData(CurItemData);
        }
        return;
    }
    StartTask = false;
    TalkVec = taskData->getStartDataVec();
    getAllTalkVec();
    const int next = startTalkIndex();
    // With two talks a next index of 2 means that both are done. A task without start talks takes
    // the same way out.
    if (TalkVec.empty() || next >= static_cast<int>(TalkVec.size()))
        taskGetSuccess();
    else
        nextStartTalk(next);
}

void TaskManager::startCountDown(int child) {
    if (child != 0)
        return;
    // One start second serves the whole task, so the first child with a count time above 0 causes
    // the store, even if it is a later child than the one being set up.
    for (ItemData* item : ItemDataVec) {
        // A start already stored blocks the write, so setting child 0 up again does not restart
        // the count-down.
        if (!getTaskCountTime().empty() || item->getcountTime() <= 0)
            continue;
        const int second = currentSecond();
        // The main task has a single field in the player record, while trigger tasks keep their
        // start under the task id.
        if (runnerType == kMainRunner)
            ManagerUserDataDes::getInstance()->alterUserDataDes(DesData_MainTaskCountTime, std::to_string(second));
        else
            TriggerTaskVecManager::getInstance()->insertNewCountTime(taskId(), second);
        return;
    }
}

void TaskManager::initChildTaskData(ItemData* child) {
    if (!child)
        return;
    // A case that breaks goes on to the state mark and carryChildTask below; a return skips both.
    switch (child->gettaskType()) {
    case MainTaskType_Talk: {
        const std::vector<TalkDirectData*> talks = child->getspeakDataVec();
        // An index outside the list leaves CurTalkData unchanged, and carryChildTask then works
        // with that earlier record.
        const int index = getChildItemTalkIndex();
        if (index >= 0 && index < static_cast<int>(talks.size()))
            CurTalkData = talks[index];
        // Written before the test for an empty state after the switch, so a runner that stores the
        // text does not get "_prepare" for a talk child.
        setChildTaskDes("0");
        break;
    }
    case MainTaskType_ManyPoint: {
        bool endSetUp = false;
        setUpPointSet(child, endSetUp);
        // Set when the point set lies at another location. The child then keeps its empty state
        // and is not carried out, so the next set-up starts from the same point.
        if (endSetUp)
            return;
        break;
    }
    case MainTaskType_Clothes: {
        if (homeScene)
            homeScene->setExclamatoryMarkClothVisible(true);
        UserDB* user = UserDB::getInstance();
        const int clothesId = child->getclothesId();
        // The owned clothes are one comma-separated text: adding 12 turns "3,7" into "3,7,12" and
        // an empty text into "12". The check keeps an id from being added twice.
        if (clothesId >= 0 && !user->checkHasOwndClothes(clothesId)) {
            const std::string owned = user->getColthesOwnd();
            user->setClothesOwnd(owned.empty() ? std::to_string(clothesId) : owned + "," + std::to_string(clothesId));
        }
        break;
    }
    case MainTaskType_FansLevel: {
        // The fans count is turned into a grade text first, then compared with the level the child
        // asks for. A player who already has the grade completes the child during set-up, without
        // any action.
        const std::string grade = TopStarsDB::getInstance()->getFansLv(UserDB::getInstance()->getFans());
        if (gradeReached(child->getlevel(), grade)) {
            completeChildTask();
            if (homeScene)
                homeScene->refreshTaskItemState(TaskType_Main, taskId());
        }
        break;
    }
    // Only the moment is stored; carryChildTask has no case for this kind, so nothing is placed.
    case MainTaskType_TimeStamp:
        ManagerUserDataDes::getInstance()->alterUserDataDes(DesData_MainLimitTaskTime, std::to_string(currentSecond()));
        break;
    // Picks its talk like a talk child but does not write "0", so the first set-up leaves
    // "_prepare".
    case MainTaskType_Phone: {
        const std::vector<TalkDirectData*> talks = child->getspeakDataVec();
        const int index = getChildItemTalkIndex();
        if (index >= 0 && index < static_cast<int>(talks.size()))
            CurTalkData = talks[index];
        break;
    }
    default:
        break;
    }
    // A state already stored is kept, so setting a child up again does not throw it back to the
    // beginning.
    if (getChildTaskDes().empty())
        setChildTaskDes("_prepare");
    carryChildTask(child);
}

// The main runner's point set: main task 8 makes person 3 talk first; a task whose only child it is reloads
// the location the first time and starts the point set the time after.
void TaskManager::setUpPointSet(ItemData* child, bool& endSetUp) {
    // endSetUp stays false here, so a trigger runner's point set still gets its state mark and is
    // carried out.
    if (runnerType != kMainRunner)
        return;
    if (taskId() == kPhotoTaskId) {
        // A record for the location, or a missing layer, means the photo talk is not given.
        // Otherwise each figure of that person gets it, as the loop does not stop at the first.
        if (!LocationDB::getInstance()->getRecord(curLocationId, 0) && sceneTaskLayer) {
            for (People* figure : sceneTaskLayer->getPeopleVec()) {
                if (figure->getPeopleID() != kPhotoPersonId)
                    continue;
                figure->setTalkID(kPhotoTalkId, 0);
                figure->setIsAutoPop(false);
                figure->setTalkPopRemove(false);
            }
        }
        return;
    }
    // With several children there is no reload and no start here; the caller goes straight on to
    // carryChildTask.
    if (ItemDataVec.size() != 1)
        return;
    const PointerDirectData* point = child->getpointerData();
    if (!point)
        return;
    // The empty state tells the first set-up from later ones, because initChildTaskData writes
    // "_prepare" only after this method has returned.
    if (getChildTaskDes().empty()) {
        if (point->getlocationId() != curLocationId) {
            endSetUp = true;
            return;
        }
        // endSetUp stays false so that the caller still marks the child; without the mark the next
        // set-up would load the location again.
        GameManager::getInstance()->gotoLocation(2, -1, runnerType, false, 0, 0);
        return;
    }
    MPointerTaskManager* points = MPointerTaskManager::getInstance();
    // The test keeps a running point set from being started over when the child is set up again.
    if (!points->isInTask(point->getlocationId(), 0))
        points->startPointTask(point->getlocationId(), point->gettime(), point->getstarTotalNum(), runnerType);
}

void TaskManager::carryChildTask(ItemData* child) {
    if (!child)
        return;
    // Read again because this can be called on its own, without initData, after the location has
    // changed.
    curLocationId = GameManager::getInstance()->getcurLocationId();
    switch (child->gettaskType()) {
    case MainTaskType_Talk:
        if (CurTalkData)
            placeUnlessCounting(CurTalkData);
        break;
    case MainTaskType_SinglePoint:
        // Only "_prepare" moves on to "0"; any other state is left alone, so carrying the child
        // out twice does no harm to it.
        if (getChildTaskDes() == "_prepare")
            setChildTaskDes("0");
        if (sceneTaskLayer)
            sceneTaskLayer->addSimplePointTaskShow(child, curLocationId);
        break;
    case MainTaskType_ManyPoint: {
        PointerDirectData* point = child->getpointerData();
        if (!point)
            break;
        // Stays -1 for a point type not listed below, and the test for 0 or more then keeps the
        // points from being shown.
        int target = -1;
        switch (point->getMainPointType()) {
        case 1:
        case 2:
        case 4:
        case 5:
        case 6:
            target = point->getlocationId();
            break;
        case 3:
            // Replaces the last digit by 9: location 123 gives 12 * 10 + 9 = 129.
            target = point->getlocationId() / 10 * 10 + 9;
            break;
        default:
            break;
        }
        const _ProgressType progress = point->getMainPointType() == 2 ? ProgressType_Heart : ProgressType_Star;
        const PointerTaskType entered = GameManager::getInstance()->getpointerTaskType();
        // The points show only at the target location and once the set is running for this runner.
        // Pointer type 4, which placesPeople accepts, is left out here.
        if (target == curLocationId && target >= 0 && (entered == 0 || entered == 1) && sceneTaskLayer &&
            MPointerTaskManager::getInstance()->isInTask(curLocationId, runnerType)) {
            sceneTaskLayer->initPoints(runnerType, taskId());
            sceneTaskLayer->createProgressBar(point, progress, taskTitle(), taskId());
        }
        break;
    }
    case MainTaskType_GoTo:
        // Being there is all this child asks for, so it also completes when the player already
        // stands at the location.
        if (curLocationId == child->getlocationId())
            completeChildTask();
        break;
    case MainTaskType_Phone:
        // A trigger runner places nothing for a phone child.
        if (runnerType == kMainRunner && CurTalkData)
            placeUnlessCounting(CurTalkData);
        break;
    default:
        break;
    }
}

void TaskManager::placeUnlessCounting(TalkDirectData* talk) {
    // Talks that are no phone talks pass whatever the count-down says.
    if (talk->getisTel() && !ManagerUserDataDes::getInstance()->getMainTaskCountTime().empty())
        return;
    setTalk(talk);
}

// ---- placing -----------------------------------------------------------------------------------

void TaskManager::nextStartTalk(int index) {
    const int count = static_cast<int>(TalkVec.size());
    if (index < 0 || index >= count)
        return;
    TalkDirectData* talk = TalkVec[index];
    // A lone repeating call has no talk after it to lead to, so standing at its location ends the
    // start talks, and anywhere else nothing is placed.
    if (count == 1) {
        if (isRepeatingCall(talk)) {
            if (talk->getlocationId() == curLocationId)
                taskGetSuccess();
            return;
        }
        CurTalkData = talk;
        setTalk(CurTalkData);
        return;
    }
    if (!isRepeatingCall(talk)) {
        CurTalkData = talk;
        setTalk(CurTalkData);
        return;
    }
    // A repeating call at the end of a longer list is not placed.
    if (index + 1 >= count)
        return;
    TalkDirectData* following = TalkVec[index + 1];
    // CurTalkData moves one ahead of the stored start index here, which this method does not
    // change.
    if (following->getlocationId() == curLocationId) {
        CurTalkData = following;
        setTalk(CurTalkData);
        return;
    }
    const int calledAt = ManagerUserDataDes::getInstance()->getCountTimeCallPhone();
    // 0 means no call is stored, so it rings at once. After a call at second 1000 it stays silent
    // at 1059 and rings at 1060; until then CurTalkData is unchanged.
    if (calledAt == 0 || currentSecond() - calledAt >= kCallRepeatSeconds) {
        CurTalkData = talk;
        setTalk(CurTalkData);
    }
}

void TaskManager::setTalk(TalkDirectData* talk) {
    (void)talk; // the same record as CurTalkData
    if (placesPeople() && sceneTaskLayer && CurTalkData)
        sceneTaskLayer->setTalk(CurTalkData, runnerType, taskId(), false);
}

bool TaskManager::haveCommonPerson(const std::vector<TalkDirectData*>& talks, const TalkDirectData* talk) {
    // Compares person ids, not records, so two different talks of one person count as common.
    for (const TalkDirectData* kept : talks)
        if (kept->getpersonId() == talk->getpersonId())
            return true;
    return false;
}

namespace {
// Appends each talk at `location` that is no phone talk and whose person has none yet.
void keepLocalTalks(std::vector<TalkDirectData*>& kept, const std::vector<TalkDirectData*>& talks, int location) {
    // The check covers what earlier calls put into the list as well, so the order of the calls
    // sets which talk a person gets.
    for (TalkDirectData* talk : talks) {
        if (talk->getlocationId() == location && !talk->getisTel() && !TaskManager::haveCommonPerson(kept, talk))
            kept.push_back(talk);
    }
}
} // namespace

std::vector<TalkDirectData*> TaskManager::getAllTalkVec() {
    std::vector<TalkDirectData*> talks;
    // A person with both a start talk and a child talk here appears with the start talk, because
    // it goes in first.
    keepLocalTalks(talks, TalkVec, curLocationId);
    for (ItemData* child : ItemDataVec)
        keepLocalTalks(talks, child->getspeakDataVec(), curLocationId);
    talks = getNextTaskTalkVec(std::move(talks));
    if (placesPeople() && sceneTaskLayer)
        sceneTaskLayer->addMaintaskPerson(talks);
    return talks;
}

std::vector<TalkDirectData*> TaskManager::getNextTaskTalkVec(std::vector<TalkDirectData*> talks) {
    // Without a next task the list comes back unchanged.
    if (MainTaskData* next = getNextMainData()) {
        keepLocalTalks(talks, next->getStartDataVec(), curLocationId);
        for (ItemData* child : next->getTaskVec())
            keepLocalTalks(talks, child->getspeakDataVec(), curLocationId);
    }
    return talks;
}

void TaskManager::managerTemporaryTalkVec() {
    const int index = getStoryTalkIndex();
    if (index < 0 || index >= static_cast<int>(TemporaryTalkVec.size()) || !sceneTaskLayer)
        return;
    StoryPeople* person = TemporaryTalkVec[index];
    const TalkDirectData* talk = person->getMTalkDirectData();
    if (talk->getlocationId() != curLocationId)
        return;
    for (People* figure : sceneTaskLayer->getPeopleVec()) {
        // Only a figure with talk id 0 takes the story talk, so a talk it already has is not
        // overwritten.
        if (figure->getPeopleID() == talk->getpersonId() && figure->getCurTalkID() == 0) {
            figure->setTalkID(talk->gettalkId(), 0);
            figure->setIsAutoPop(person->getIsAutoPopup());
        }
    }
}

// ---- questions ---------------------------------------------------------------------------------

bool TaskManager::curLocalHaveTask(ItemData* child, int location) {
    // Without a child the stored progress decides. The lists come from taskData, not from the
    // members, so the answer does not depend on initData having filled them.
    if (!child) {
        if (!taskData)
            return false;
        const int index = getChildTaskId();
        if (index < 0) {
            for (const TalkDirectData* talk : taskData->getStartDataVec())
                if (talk->getlocationId() == location)
                    return true;
            return false;
        }
        const std::vector<ItemData*> children = taskData->getTaskVec();
        if (index >= static_cast<int>(children.size()))
            return false;
        child = children[index];
    }
    switch (child->gettaskType()) {
    case MainTaskType_Talk:
        for (const TalkDirectData* talk : child->getspeakDataVec())
            if (talk->getlocationId() == location)
                return true;
        return false;
    case MainTaskType_SinglePoint:
        return child->getsinglePointerData() && child->getsinglePointerData()->getsceneId() == location;
    case MainTaskType_ManyPoint:
        return child->getpointerData() && child->getpointerData()->getlocationId() == location;
    case MainTaskType_GoTo:
    case MainTaskType_ActAt:
        return child->getlocationId() == location;
    // Phone, clothes and fans-level children, among others, are tied to no location, so they give
    // false even while current.
    default:
        return false;
    }
}

bool TaskManager::getLocalHavePointTask(int location) {
    // Goes by CurItemData, not by the stored index, so it is false as long as no child has been
    // made current.
    if (!CurItemData || CurItemData->gettaskType() != MainTaskType_ManyPoint || !CurItemData->getpointerData())
        return false;
    return location == CurItemData->getpointerData()->getlocationId() || location == kAnyLocation;
}

void TaskManager::nextItemTalk() {
    // The talk index has to be moved on beforehand: the set-up reads it again, and an unchanged
    // index places the same talk once more.
    if (CurItemData)
        initChildTaskData(CurItemData);
}

bool TaskManager::repeatCallPhone() {
    for (const TalkDirectData* talk : TalkVec)
        if (isRepeatingCall(talk))
            return true;
    return false;
}

int TaskManager::getCurTalkIndex() {
    if (!CurTalkData)
        return -1;
    for (size_t i = 0; i < TalkVec.size(); ++i) {
        const TalkDirectData* talk = TalkVec[i];
        // Three fields are compared instead of the pointers, so a different record with the same
        // values matches too.
        if (talk->getpersonId() == CurTalkData->getpersonId() &&
            talk->getPersonLocation() == CurTalkData->getPersonLocation() &&
            talk->gettalkId() == CurTalkData->gettalkId())
            return static_cast<int>(i);
    }
    return -1;
}

ItemData* TaskManager::getCurMainTaskCountTimeItemTask() {
    if (!taskData)
        return nullptr;
    for (ItemData* child : taskData->getTaskVec())
        if (child->getcountTime() > 0)
            return child;
    return nullptr;
}

bool TaskManager::countsPointTask(PointerTaskType type, const ItemData* child) {
    const _MainTaskType kind = child->gettaskType();
    if (type == 3)
        return kind == MainTaskType_CountType3;
    // Point types other than 2 and 3 count for no child.
    if (type != 2)
        return false;
    if (kind == MainTaskType_CountAnywhere)
        return true;
    if (kind != MainTaskType_CountScenery2 && kind != MainTaskType_CountScenery37)
        return false;
    // Asked from the game state because a static method has no curLocationId to read.
    const int sceneryType = LocationDB::getInstance()->getSceneryType(GameManager::getInstance()->getcurLocationId());
    // Scenery type 7 counts for CountScenery37 but not for CountScenery2, and type 2 the other way
    // round.
    return (sceneryType == 2 && kind == MainTaskType_CountScenery2) ||
           ((sceneryType == 3 || sceneryType == 7) && kind == MainTaskType_CountScenery37);
}
