/*
 * Turns the present state of the stores into display entries, with no cache apart from the last
 * task-bar list. The list functions call one builder per source, leave out the null results and
 * pass the growing list by value through the appending builders, so the order of the calls is the
 * order on screen. Building is not free of side effects: finished jobs queue progress records, and
 * menu states that are still empty get their first value. The count-down functions share one
 * calculation and differ only in where the start time is stored.
 */
#include "src/task/ManagerTaskMenu.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

#include "engine/base/ResetRegistry.h"
#include "proto/base.data.pb.h"
#include "src/app/GameManager.h"
#include "src/app/TimeManager.h"
#include "src/res/SourceCtrl.h"
#include "src/store/BranchData.h"
#include "src/store/ItemData.h"
#include "src/store/LocationDB.h"
#include "src/store/MainTaskDB.h"
#include "src/store/MainTaskData.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/store/TextDB.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"
#include "src/task/MainTaskManagement.h"
#include "src/task/MenuStatueManager.h"
#include "src/task/TemporaryTaskManager.h"
#include "src/task/TriggerTaskVecManager.h"
#include "src/util/TaskText.h"

namespace {

// Texts of the text database.
enum : int {
    kTypeTwoBranchEnd = 8, // end of a branch title at scenery type 2 or 9
    kBranchEnd = 9,        // end of a branch title elsewhere
    kFinishSideTasks = 10,
    kDateTitleHead = 11,
    kDateTitleTail = 12,
    kAgreedHead = 13, // a date agreed, partner sex 1 or more: 13, name, 14, place, 15
    kAgreedPlace = 14,
    kAgreedTail = 15,
    kAgreedHeadSexZero = 16, // the same for sex 0 or less: 16, name, 14, place, 17
    kAgreedTailSexZero = 17,
    kHereHead = 18, // a date begun, the player at its place: 18, name, 19 (sex 0 or less: name, 20)
    kHereTail = 19,
    kHereTailSexZero = 20,
    kElsewhereHead = 21, // a date begun, the player elsewhere: 21, place, 22 (sex 0 or less: 23, place, 24)
    kElsewhereTail = 22,
    kElsewhereHeadSexZero = 23,
    kElsewhereTailSexZero = 24,
    kWorkTitle = 25,
    kWorkHereHead = 26, // work at the player's location: 26, place, 27; elsewhere 28, place, 29
    kWorkHereTail = 27,
    kWorkElsewhereHead = 28,
    kWorkElsewhereTail = 29,
    kBranchWord = 98, // the word a branch title at scenery type 2 or 9 holds
    kDateDone = 119,
    kWorkDone = 120,
    kHours = 134,
    kMinutes = 135,
    kSeconds = 136,
};

// Progress kinds of the done records.
constexpr ProType kProBranch = 22;
constexpr ProType kProWork = 24;
constexpr ProType kProDate = 25;

// Story trigger tasks run 1 to 1000 for the lowest-id rule, activity tasks above.
constexpr int kLastStoryTrigger = 1000;

// The state value written both for the info hint and for a trigger entry that has no state yet.
const char* const kOpening = "opening";

std::string text(int id) {
    return TextDB::getInstance()->getStringById(id);
}

std::string menuInfo(int item, int subItem, const char* attribute) {
    return SourceCtrl::getInstance()->FindAttribute(XmlMenuTaskInfo, item, subItem, attribute);
}

std::string placeName(int placeId) {
    return LocationDB::getInstance()->getName(placeId);
}

// A one-line entry with no rewards.
std::shared_ptr<MenuTask> simpleEntry(int taskId, std::string title, _taskType type, std::string content, int limitTime,
                                      bool done) {
    auto entry = std::make_shared<MenuTask>();
    entry->taskId = taskId;
    entry->title = std::move(title);
    entry->taskType = type;
    auto line = std::make_shared<MenuItemTask>();
    line->content = std::move(content);
    line->limitTime = limitTime;
    line->isComplete = done;
    entry->childTasks.push_back(std::move(line));
    return entry;
}

// The 100 is the full share of the progress record. A finished job gets here at every build, with
// the same title, kind and id for as long as its data stays the same.
void pushDone(const std::string& title, ProType kind, int id) {
    GameManager::getInstance()->pushProData(title, std::string(), 100, kind, 0, id, nullptr, 0);
}

// Seconds left of `limit` since `start` on the game clock; 0 once the time is over. Computed wide: the start
// comes from the progress text.
int secondsLeft(int64_t limit, int64_t start) {
    // With a limit of 3600, a start of 1000 and a clock of 1600, 600 seconds have passed and 3000
    // are left.
    const int64_t elapsed = static_cast<int64_t>(TimeManager::getInstance()->getCurTime()) - start;
    if (elapsed > limit)
        return 0;
    // The difference can't be negative after the test above, but a start later than the clock
    // makes it larger than the limit: a limit of 60 with a start 100 seconds ahead gives 160. The
    // cap keeps such a value within int.
    return static_cast<int>(std::min<int64_t>(limit - elapsed, INT_MAX));
}

// The result points into the list itself and holds only until the list changes, so callers copy
// the shared pointer at once. Null entries are passed over.
const MenuTaskList::value_type* firstOfKind(const MenuTaskList& list, _taskType type) {
    for (const auto& entry : list) {
        if (entry && entry->taskType == type)
            return &entry;
    }
    return nullptr;
}

} // namespace

ManagerTaskMenu* ManagerTaskMenu::getInstance() {
    return engine::processSingleton<ManagerTaskMenu>();
}

ManagerTaskMenu::ManagerTaskMenu() = default;
ManagerTaskMenu::~ManagerTaskMenu() = default;

// ---- lists -------------------------------------------------------------------------------------

MenuTaskList ManagerTaskMenu::getMenuTaskVec() {
    // The kept list is moved into the trigger and job builders below and assigned back from their
    // results. While they run the member doesn't hold the list, so they must not read it, for
    // example through getDateTask.
    menuTasks.clear();
    if (std::shared_ptr<MenuTask> info = getInfoTask())
        menuTasks.push_back(std::move(info));
    else
        MenuStatueManager::getInstance()->setInfoHintMenuStatue(kOpening); // the next hint shows unfolded
    if (std::shared_ptr<MenuTask> main = getMainTask())
        menuTasks.push_back(std::move(main));
    menuTasks = getTriggerTaskVec(std::move(menuTasks));
    if (std::shared_ptr<MenuTask> branch = getBranchTask())
        menuTasks.push_back(std::move(branch));
    menuTasks = getDataAndWorkVec(std::move(menuTasks));
    if (std::shared_ptr<MenuTask> call = getCallPhoneTask())
        menuTasks.push_back(std::move(call));
    // The caller's copy has its own order and length, but its entries are the same objects the
    // kept list holds.
    return menuTasks;
}

MenuTaskList ManagerTaskMenu::getTaskPopVec() {
    MenuTaskList goals;
    // While the main task waits for side tasks this is the notice, whose kind is TaskType_Info, so
    // a goals list can hold an entry of that kind too.
    if (std::shared_ptr<MenuTask> main = getMainTask())
        goals.push_back(std::move(main));
    if (std::shared_ptr<MenuTask> branch = getBranchTask())
        goals.push_back(std::move(branch));
    goals = getTriggerTaskVec(std::move(goals));
    return getDataAndWorkVec(std::move(goals));
}

// ---- entries -----------------------------------------------------------------------------------

std::shared_ptr<MenuTask> ManagerTaskMenu::getInfoTask() {
    const int hint = getInfoHint(UserDB::getInstance()->getUserData());
    if (hint == -1)
        return nullptr;
    // A hint belongs to no task id, hence the 0. The hint id doubles as the item index of its
    // text.
    return simpleEntry(0, std::string(), TaskType_Info,
                       SourceCtrl::getInstance()->FindAttribute(XmlNewbieGuide, hint, "content"), 0, false);
}

std::shared_ptr<MenuTask> ManagerTaskMenu::getMainTask() {
    MainTaskData* task = MainTaskManagement::getInstance()->getTaskData();
    if (!task)
        return nullptr;
    // Tested before the child index, so the notice also shows while the start talks are pending.
    // It needs both the flag on the task record and at least one open trigger in the map.
    if (task->getFinishTriggerTask() && !TriggerTaskVecManager::getInstance()->getNoActivityTriggerIdsMap().empty())
        return getCompleteInfoTask();
    const int child = UserDB::getInstance()->getChildTaskId();
    if (child < 0) // the start talks still run
        return nullptr;
    return taskEntry(*task, TaskType_Main, child);
}

std::shared_ptr<MenuTask> ManagerTaskMenu::getCompleteInfoTask() {
    return simpleEntry(0, std::string(), TaskType_Info, text(kFinishSideTasks), 0, false);
}

// Builds one line per child from the static record; only the ticks and the done count depend on
// the player's state.
std::shared_ptr<MenuTask> ManagerTaskMenu::taskEntry(const MainTaskData& task, _taskType type, int child) {
    auto entry = std::make_shared<MenuTask>();
    entry->taskId = task.getitemId();
    entry->title = task.gettaskTitle();
    entry->taskType = type;
    entry->rewardMoney = task.getrewardMoney();
    entry->rewardExp = task.getrewardExp();
    entry->rewardStamina = task.getrewardStamina();
    const std::vector<ItemData*> children = task.getTaskVec();
    // The count is stored per task and not per child, so every counted child of the task shows the
    // same number. The -1 marks it as not read yet, and tasks without counted children never look
    // it up.
    int assigned = -1; // read once, for the first counted child
    for (size_t i = 0; i < children.size(); ++i) {
        const ItemData& item = *children[i];
        auto line = std::make_shared<MenuItemTask>();
        line->content = item.getdes();
        line->limitTime = item.getcountTime();
        line->isComplete = static_cast<int>(i) < child;
        line->needNum = item.getCompleteTaskNum();
        const _MainTaskType kind = item.gettaskType();
        // The range test relies on the counted kinds being neighbours in the enum: a kind inserted
        // between the two ends would be treated as counted as well.
        if (kind >= MainTaskType_CountScenery37 && kind <= MainTaskType_CountType3) {
            if (assigned < 0)
                assigned = ManagerUserDataDes::getInstance()->getCompleteAsignTaskNum(task.getitemId());
            line->completeNum = assigned;
        }
        entry->childTasks.push_back(std::move(line));
    }
    return entry;
}

MenuTaskList ManagerTaskMenu::getTriggerTaskVec(MenuTaskList menus) {
    TriggerTaskVecManager* set = TriggerTaskVecManager::getInstance();
    // A local copy, so the loop and the lookup below work on one state of the map whatever the
    // calls in between do to the set.
    const std::map<int, int> open = set->getTriggerTaskIdsMap();
    auto append = [&](int id, int child) {
        std::shared_ptr<MenuTask> entry = getTriggerTask(id, child);
        if (!entry)
            return;
        menus.push_back(std::move(entry));
        // Written only when nothing is stored, so a state set earlier survives the rebuild of the
        // menu.
        if (set->getTriXmlInfo(TriXML_MenuStatue, id).empty())
            set->setTriXmlInfo(TriXML_MenuStatue, id, kOpening);
    };
    // Activity tasks come first, in rising id order. A negative child index gives no entry.
    for (const auto& idChild : open) {
        if (idChild.first > kLastStoryTrigger && idChild.second >= 0)
            append(idChild.first, idChild.second);
    }
    // Only the lowest key is considered for the story entry, and no other steps in for it. With
    // {3: -1, 5: 0, 1001: 2} the list gets 1001 alone: task 3 is the lowest but has no current
    // child, and task 5 stays hidden behind it. If the lowest key is above 1000, the loop has
    // already handled it and the range test prevents a second entry.
    if (!open.empty()) {
        const int lowest = getCurMinTriggerTaskId(open);
        const int child = open.at(lowest);
        if (lowest >= 1 && lowest <= kLastStoryTrigger && child >= 0)
            append(lowest, child);
    }
    return menus;
}

std::shared_ptr<MenuTask> ManagerTaskMenu::getTriggerTask(int triggerId, int child) {
    MainTaskData* task = MainTaskDB::getInstance()->getTriggerItem(triggerId);
    if (!task)
        return nullptr;
    std::shared_ptr<MenuTask> entry = taskEntry(*task, TaskType_Trigger, child);
    // Replaces the item id that taskEntry took from the record with the id the record was looked
    // up by, which is also the key of the open-trigger map and of the menu state. The done count
    // has been read under the item id by then.
    entry->taskId = triggerId;
    return entry;
}

std::shared_ptr<MenuTask> ManagerTaskMenu::getBranchTask() {
    // The record is owned here and freed on return, so the entry takes copies of what it needs.
    const std::unique_ptr<BranchData> branch = ManagerUserDataDes::getInstance()->getBranchData();
    if (!branch)
        return nullptr;
    const int sceneryType = LocationDB::getInstance()->getSceneryType(branch->locationId);
    std::string title = branch->name;
    if (sceneryType == 2 || sceneryType == 9) {
        // The word is added only if the name lacks it, so that it doesn't appear twice; the end
        // text follows in both cases.
        const std::string word = text(kBranchWord);
        if (title.find(word) == std::string::npos)
            title += word;
        title += text(kTypeTwoBranchEnd);
    } else {
        title += text(kBranchEnd);
    }
    // The title is copied in, not moved, because the done record below needs it again. The limit
    // is in hours here, while the lines of main and trigger tasks carry seconds.
    std::shared_ptr<MenuTask> entry =
        simpleEntry(0, title, TaskType_Branch, getBranchContent(branch->locationId, sceneryType), branch->hours,
                    branch->isComplete);
    if (branch->isComplete)
        pushDone(title, kProBranch, branch->locationId);
    return entry;
}

std::shared_ptr<MenuTask> ManagerTaskMenu::getCallPhoneTask() {
    ManagerUserDataDes* des = ManagerUserDataDes::getInstance();
    // An empty start time means no call is pending. A branch job hides the call even when a start
    // time is stored.
    if (des->getBranchData() || des->getCallPhoneResidueTime().empty())
        return nullptr;
    // The 1 appears twice and must agree: it is the hour the remaining time is worked out from and
    // the limit stored in the line. A start 600 seconds ago leaves 3000, shown as 50 minutes and 0
    // seconds.
    return simpleEntry(0, std::string(), TaskType_CallPhone, getBranchRemainingInfo(getBranchRemainingTime(1)), 1,
                       false);
}

MenuTaskList ManagerTaskMenu::getDataAndWorkVec(MenuTaskList menus) {
    // Entries keep the order of the jobs. Other job types are skipped, and the results need no
    // null test because both builders return an entry in every case.
    for (const JobTaskData& job : TemporaryTaskManager::getInstance()->getAllJobTaskData()) {
        if (job.jobType == JobType_Date)
            menus.push_back(getDateMenu(JobType_Date, job.placeId, job.jobStatue, job.uid, job.isComplete));
        else if (job.jobType == JobType_Work)
            menus.push_back(getWorkMenu(JobType_Work, job.placeId, job.isComplete));
    }
    return menus;
}

std::shared_ptr<MenuTask> ManagerTaskMenu::getDateMenu(JobType, int placeId, JobStatue statue, int uid, bool done) {
    TemporaryTaskManager* temporary = TemporaryTaskManager::getInstance();
    // A partner missing from the people map keeps the entry (its done record must still queue).
    const protodata::PlayerDataPro* partner = temporary->getPlayerDataByUid(uid);
    const std::string name = partner ? partner->playname() : temporary->getPlayerNameByUid(uid);
    // A missing partner falls on the sex 0 side, as does any value below 1.
    const bool man = partner && partner->sex() >= 1;
    const std::string place = placeName(placeId);
    // Stays empty for a status other than the two below; the entry is still made, with its title
    // and done mark.
    std::string line;
    if (statue == JobStatue_Agreed) {
        line = man ? text(kAgreedHead) + name + text(kAgreedPlace) + place + text(kAgreedTail)
                   : text(kAgreedHeadSexZero) + name + text(kAgreedPlace) + place + text(kAgreedTailSexZero);
    } else if (statue == JobStatue_Started) {
        // The wording depends on where the player is at build time, so an entry made before a move
        // keeps the old line until the list is built again.
        if (GameManager::getInstance()->getcurLocationId() != placeId)
            line = man ? text(kElsewhereHead) + place + text(kElsewhereTail)
                       : text(kElsewhereHeadSexZero) + place + text(kElsewhereTailSexZero);
        else
            line = man ? text(kHereHead) + name + text(kHereTail) : name + text(kHereTailSexZero);
    }
    // A date has no task id of its own; the place id stands in and also identifies the done
    // record.
    std::shared_ptr<MenuTask> entry =
        simpleEntry(placeId, text(kDateTitleHead) + name + text(kDateTitleTail), TaskType_Date, line, 0, done);
    if (done)
        pushDone(text(kDateDone), kProDate, placeId);
    return entry;
}

std::shared_ptr<MenuTask> ManagerTaskMenu::getWorkMenu(JobType, int placeId, bool done) {
    const std::string place = placeName(placeId);
    const std::string line = GameManager::getInstance()->getcurLocationId() == placeId
                                 ? text(kWorkHereHead) + place + text(kWorkHereTail)
                                 : text(kWorkElsewhereHead) + place + text(kWorkElsewhereTail);
    std::shared_ptr<MenuTask> entry = simpleEntry(placeId, text(kWorkTitle), TaskType_Work, line, 0, done);
    if (done)
        pushDone(text(kWorkDone), kProWork, placeId);
    return entry;
}

// ---- the kept list -----------------------------------------------------------------------------

std::shared_ptr<MenuTask> ManagerTaskMenu::getDateTask() const {
    // Returns a shared copy, so the entry outlives the next rebuild. The result is null before the
    // first task-bar build and after clearData.
    const auto* entry = firstOfKind(menuTasks, TaskType_Date);
    return entry ? *entry : nullptr;
}

std::shared_ptr<MenuTask> ManagerTaskMenu::getWorkTask() const {
    const auto* entry = firstOfKind(menuTasks, TaskType_Work);
    return entry ? *entry : nullptr;
}

// ---- helpers -----------------------------------------------------------------------------------

int ManagerTaskMenu::getInfoHint(const UserData* user) {
    if (!user)
        return -1;
    SourceCtrl* content = SourceCtrl::getInstance();
    const int count = content->GetChildCount(XmlNewbieGuide);
    // Both numbers must match, and the first match wins, so a later hint for the same task and
    // child would not be reached.
    for (int id = 0; id < count; ++id) {
        if (TaskText::number(content->FindAttribute(XmlNewbieGuide, id, "mainTaskId")) == user->getcur_main_task_id() &&
            TaskText::number(content->FindAttribute(XmlNewbieGuide, id, "childId")) == user->getcur_child_task_id())
            return id;
    }
    return -1;
}

int ManagerTaskMenu::getCurMinTriggerTaskId(const std::map<int, int>& ids) {
    // A std::map is sorted by key, so its first key is the smallest. The 0 for an empty map lies
    // outside the story range, which starts at 1.
    return ids.empty() ? 0 : ids.begin()->first;
}

std::string ManagerTaskMenu::getBranchContent(int placeId, int sceneryType) {
    // Scenery type 9 takes sub-item 1 here, although its title is built in the same way as that of
    // type 2.
    const int subItem = sceneryType == 2 ? 0 : 1;
    // The city id is the place id with its last digit set to 0: integer division turns 123 into
    // 12, and the product is 120.
    return menuInfo(1, subItem, "headContent") + placeName(placeId / 10 * 10) + menuInfo(1, subItem, "centerContent") +
           placeName(placeId) + menuInfo(1, subItem, "tailContent");
}

// ---- time --------------------------------------------------------------------------------------

int ManagerTaskMenu::getBranchRemainingTime(int hours) {
    // Widened before the multiplication so that a large hour count can't overflow int.
    return secondsLeft(static_cast<int64_t>(hours) * 3600,
                       TaskText::number(ManagerUserDataDes::getInstance()->getCallPhoneResidueTime()));
}

std::string ManagerTaskMenu::getBranchRemainingInfo(int seconds) {
    // Zero is what the count-down returns once the time is over, so it selects the finished text
    // and no time is shown.
    if (seconds == 0)
        return menuInfo(0, 1, "headContent");
    return menuInfo(0, 0, "headContent") + getTimeText(seconds) + menuInfo(0, 0, "tailContent");
}

int ManagerTaskMenu::getMainCountTime(int limit) {
    // The limit is already in seconds here, unlike the hours that getBranchRemainingTime takes.
    return secondsLeft(limit, TaskText::number(ManagerUserDataDes::getInstance()->getMainTaskCountTime()));
}

int ManagerTaskMenu::getTriggerCountTime(int limit, int triggerId) {
    return secondsLeft(limit, TaskText::number(TriggerTaskVecManager::getInstance()->getCountTime(triggerId)));
}

std::string ManagerTaskMenu::getTimeText(int seconds) {
    // Only the two largest units are shown, so seconds are dropped from one hour up. 7265 gives 2
    // hours and, from 121 % 60, 1 minute; the 5 seconds are lost. Exactly 3600 gives 1 hour and 0
    // minutes.
    const int hours = seconds / 3600;
    const int minutes = seconds / 60 % 60;
    if (hours > 0)
        return std::to_string(hours) + text(kHours) + std::to_string(minutes) + text(kMinutes);
    if (minutes > 0)
        return std::to_string(minutes) + text(kMinutes) + std::to_string(seconds % 60) + text(kSeconds);
    return std::to_string(seconds % 60) + text(kSeconds);
}
