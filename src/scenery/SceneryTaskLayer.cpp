/*
 * Runs the tasks of one scenery: it places figures and markers, hands out talks, runs the
 * count-down bar and pays the rewards. Set-up starts in setScenery, which ends by scheduling
 * updatepopQue. A finished point task goes from the bar to completePointerTask, which queues a
 * reward; updatepopQue shows it, removeGeneralPop completes the task and may queue a progress
 * record, and taskProClick settles that record. The queues live in GameManager, while the pop-up
 * pointers here act as gates that hold back the next entry. The layer registers itself with
 * several managers and unregisters when destroyed.
 */
#include "src/scenery/SceneryTaskLayer.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <set>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/scene/Director.h"
#include "engine/store/KeyValueStore.h"
#include "proto/base.data.pb.h"
#include "proto/game.pb.h"
#include "src/app/GameManager.h"
#include "src/app/ProData.h"
#include "src/app/TimeManager.h"
#include "src/dialogue/IncomingTelegramBar.h"
#include "src/dialogue/TalkButtonData.h"
#include "src/home/FallCollect.h"
#include "src/home/FeedUpWidget.h"
#include "src/home/HomeScene.h"
#include "src/res/SourceCtrl.h"
#include "src/scenery/BranchTaskManager.h"
#include "src/scenery/CoupleWorkButton.h"
#include "src/scenery/MPointerTaskManager.h"
#include "src/scenery/People.h"
#include "src/scenery/PeoplePositionManager.h"
#include "src/scenery/PointerDB.h"
#include "src/scenery/ProgressBar.h"
#include "src/scenery/RelationPerson.h"
#include "src/scenery/SceneryNode.h"
#include "src/store/ActivityDB.h"
#include "src/store/BranchData.h"
#include "src/store/FeedDB.h"
#include "src/store/FriendDB.h"
#include "src/store/ItemData.h"
#include "src/store/LocationDB.h"
#include "src/store/LoginDB.h"
#include "src/store/MainAchieveDB.h"
#include "src/store/MainTaskData.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/store/MedalGetManage.h"
#include "src/store/PointerData.h"
#include "src/store/PointerDirectData.h"
#include "src/store/PointerRecordData.h"
#include "src/store/RewardData.h"
#include "src/store/StoryPeople.h"
#include "src/store/TalkDirectData.h"
#include "src/store/TextDB.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"
#include "src/task/GuideManager.h"
#include "src/task/JobTaskData.h"
#include "src/task/MainTaskManagement.h"
#include "src/task/ManagerTaskMenu.h"
#include "src/task/MenuStatueManager.h"
#include "src/task/MenuTask.h"
#include "src/task/ShowRoom.h"
#include "src/task/TaskProgressBar.h"
#include "src/task/TemporaryTaskManager.h"
#include "src/task/TriggerTaskManager.h"
#include "src/task/TriggerTaskVecManager.h"
#include "src/ui/BaseButton.h"
#include "src/ui/GeneralPop.h"
#include "src/ui/MyActionManager.h"
#include "src/ui/SoundCtrl.h"
#include "src/util/Calculate.h"
#include "src/util/TaskText.h"
#include "src/util/Tools.h"

namespace {
const char* const kTag = "SceneryTaskLayer";

// rand() % n of the POSIX 48-bit generator.
int rnd(int n) {
    // lrand48 gives no negative values, so the remainder lies in 0 to n - 1: rnd(3) is 0, 1 or 2.
    // The caller must pass n above 0, as a remainder by zero is undefined.
    return static_cast<int>(engine::Random::lrand48() % n);
}

engine::Size winSize() {
    return engine::Director::getInstance()->getWinSize();
}

// Both integers of a "min/max" rule text; false for any other text.
bool readRange(const std::string& text, int& low, int& high) {
    // Exactly one slash is accepted: "10/20" gives 10 and 20, while "10" and "1/2/3" give false.
    // The low value may already be written when the high one fails, so the outputs count only when
    // the result is true.
    const size_t slash = text.find('/');
    if (slash == std::string::npos || text.find('/', slash + 1) != std::string::npos)
        return false;
    auto whole = [](const std::string& piece, int& out) {
        if (piece.empty())
            return false;
        // strtol sets errno on overflow but does not clear it on success, so an old value would
        // reject a good number. The check of the end pointer turns away text such as "12a". The
        // lowest accepted value is -2147483647, which can still be negated as an int;
        // completeBranchTask negates a number drawn from such a range.
        errno = 0;
        char* end = nullptr;
        const long value = std::strtol(piece.c_str(), &end, 10);
        if (errno != 0 || *end != '\0' || value < -2147483647L || value > 2147483647L)
            return false;
        out = static_cast<int>(value);
        return true;
    };
    return whole(text.substr(0, slash), low) && whole(text.substr(slash + 1), high);
}

// min + lrand48() % (max - min); min itself when the range is empty.
int drawInRange(int low, int high) {
    // The upper bound is left out unless the range is empty: 5 and 8 give 5, 6 or 7, while 5 and 5
    // give 5. This early return also keeps the span above zero for the remainder below.
    if (high <= low)
        return low;
    // The span is worked out in 64 bits because the difference of two ints can be larger than an
    // int holds.
    const long long span = static_cast<long long>(high) - low;
    return static_cast<int>(low + static_cast<long long>(engine::Random::lrand48()) % span);
}

// A main-info field as an integer.
int mainInfo(_mainInfoType field) {
    ManagerUserDataDes* des = ManagerUserDataDes::getInstance();
    des->getMainInfoData();
    return TaskText::number(des->getMainInfoStatue(field));
}

// A name as a field of a "/"-joined feed text.
std::string feedField(const std::string& name) {
    // getFeedUpContent joins its fields with "/", so a slash inside a name would shift the fields
    // after it. "A/B" becomes "AB".
    std::string clean;
    for (char c : name) {
        if (c != '/')
            clean += c;
    }
    return clean;
}

// Entries are compared by value because openInformation and createFeedUp keep copies of the
// queue's head. Two queued entries with the same four fields count as the same one.
bool samePop(const PopData& a, const PopData& b) {
    return a.id == b.id && a.type == b.type && a.value == b.value && a.priority == b.priority;
}

// A sender that is no node gives an empty text rather than null, so callers can build a
// std::string from the result without a check.
const char* nameOf(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    return node ? node->getName().c_str() : "";
}
} // namespace

SceneryTaskLayer* SceneryTaskLayer::create() {
    return engine::createWithInit(new SceneryTaskLayer());
}

// The managers and the server handler keep a plain link to this layer from here on. The destructor
// has to undo every registration made here; a new one added here needs its counterpart there.
SceneryTaskLayer::SceneryTaskLayer() {
    MainTaskManagement::getInstance()->setSceneTaskLayer(this);
    TriggerTaskVecManager::getInstance()->setSceneryTaskLayer(this);
    HandlerGame::getInstance()->registerListener(this);
}

// A newer layer may have registered already: only links that still point here are cleared.
SceneryTaskLayer::~SceneryTaskLayer() {
    // getExisting may give null, so teardown copes with a manager that is not there. The same
    // check guards each of the managers below that link back to this layer.
    if (HandlerGame* handler = HandlerGame::getExisting())
        handler->releaseListener(this);
    MyActionManager::getInstance()->releaseBezierConfigVec();
    if (BranchTaskManager* branch = BranchTaskManager::getExisting()) {
        if (branch->getLayer() == this)
            branch->initData(nullptr);
    }
    if (PeoplePositionManager* people = PeoplePositionManager::getExisting()) {
        if (people->getLayer() == this)
            people->initData(nullptr);
    }
    if (MainTaskManagement* main = MainTaskManagement::getExisting()) {
        if (main->getSceneTaskLayer() == this)
            main->setSceneTaskLayer(nullptr);
    }
    if (TriggerTaskVecManager* set = TriggerTaskVecManager::getExisting()) {
        if (set->getSceneryTaskLayer() == this)
            set->setSceneryTaskLayer(nullptr);
    }
}

// Task type 4 is counted as 5 in a scenery of type 4 and stays 4 elsewhere. The result is the key
// under which the stored record is looked up, so completePointerTask, removeGeneralPop and
// pointerTap must all use this method and not the manager's raw type.
PointerTaskType SceneryTaskLayer::currentPointerType() const {
    PointerTaskType type = GameManager::getInstance()->getpointerTaskType();
    if (type == 4 && LocationDB::getInstance()->getSceneryType(curLocationId) == 4)
        type = 5;
    return type;
}

// ---- point tasks -------------------------------------------------------------------------------

void SceneryTaskLayer::initPoints(PointerTaskType type, int taskId) {
    // Beside starting the pointers, the call is noted in runnerCalls. startBar makes no bar while
    // curPointerRecord is null, so the pointers have to be set up before a bar is asked for.
    runnerCalls.points.emplace_back(type, taskId);
    MPointerTaskManager::getInstance()->initPointers(getPointerMarkers(), curPointerRecord, type, taskId);
}

void SceneryTaskLayer::createProgressBar(PointerDirectData* data, _ProgressType kind, std::string title, int taskId) {
    runnerCalls.bars.push_back({data, kind, title, taskId});
    // The dress bonus is met when the needed number is at most what the player has, counted in
    // hearts for MainManyPoint_2 and in stars otherwise. A need of 12 with 12 owned earns it;
    // without data there is no bonus.
    bool bonus = false;
    if (data) {
        UserDB* user = UserDB::getInstance();
        const int have = data->getMainPointType() == MainManyPoint_2 ? user->getHeart() : user->getStar();
        bonus = data->getclothesNum() <= have;
    }
    startBar(kind, taskId, title, bonus);
}

void SceneryTaskLayer::startBar(_ProgressType kind, int taskId, const std::string& title, bool bonus) {
    HomeScene* home = getHomeScene();
    if (!home || !curPointerRecord) {
        ENGINE_LOGW(kTag, "no point task record at %d (or no home scene); no count-down bar", curLocationId);
        return;
    }
    // Only one bar runs at a time. The old one is taken off the scene before the pointer is
    // overwritten, because afterwards nothing here could reach it to remove it.
    if (curProgressBar) {
        ENGINE_LOGW(kTag, "a second count-down bar at %d replaces the running one", curLocationId);
        curProgressBar->removeFromParent();
        curProgressBar = nullptr;
    }
    ProgressBar* bar =
        ProgressBar::createProgressBar(kind, [this](engine::Ref* sender) { completePointerTask(sender); });
    if (!bar)
        return;
    // A task complete already ends inside setData, which removes the bar: keep it for the call.
    const engine::RefPtr<ProgressBar> keep(bar);
    // The pointer and the task id are set before setData, since a task that is already complete
    // calls completePointerTask from inside it. That method reads the id from the bar and clears
    // curProgressBar; setting either afterwards would lose the id or leave a pointer to a removed
    // bar.
    curProgressBar = bar;
    bar->setTaskId(taskId);
    // The name is hidden before setData for the same reason: completePointerTask shows it again,
    // and hiding it afterwards would leave it hidden with no bar on screen.
    home->setPlaseNameVisible(false);
    home->addChild(bar, kPopZOrder);
    const PointerRecordData& record = *curPointerRecord;
    bar->setData(title, bonus, record.progressNum, record.stars, record.startTime, record.duration);
}

void SceneryTaskLayer::startManyPointTask() {
    ++setUpCalls.manyPointTasks;
    // Resumes a running branch job, and only when the current pointer task is of type 2, the job
    // belongs to this location and its record is stored. Otherwise neither markers nor a bar
    // appear.
    if (GameManager::getInstance()->getpointerTaskType() != 2)
        return;
    const std::unique_ptr<BranchData> branch = ManagerUserDataDes::getInstance()->getBranchData();
    if (!branch || branch->locationId != curLocationId || !LocationDB::getInstance()->getRecord(curLocationId, 2))
        return;
    // The call node gets its button here when the location has no call job of its own. Scenery
    // types 2 and 9 use the work relation, the others the third job relation.
    if (!TemporaryTaskManager::getInstance()->getSceneHaveTypeJob(curLocationId, JobType_Call)) {
        const int type = LocationDB::getInstance()->getSceneryType(curLocationId);
        CoupleWorkButton::createButton(getCallNode(), getHomeScene(),
                                       (type == 2 || type == 9) ? RelationData_Work : RelationData_Job3,
                                       engine::Vec2(0, 0));
    }
    MPointerTaskManager::getInstance()->initPointers(getPointerMarkers(), curPointerRecord, 2, 0);
    // The general title is the fallback; the title of the branch entry in the task menu replaces
    // it when there is one.
    std::string title = TextDB::getInstance()->getStringById(kPointTitleText);
    if (const std::shared_ptr<MenuTask> entry = ManagerTaskMenu::getInstance()->getBranchTask())
        title = entry->title;
    startBar(ProgressType_Star, 0, title, getHasCoefficientOfDress(getDressNum(branch->fansRuleId)));
}

// The count-down bar calls this when its task ends. It works out the reward by the type of the
// stored record, queues it and takes the bar away. The tasks of types 0, 2, 3 and 5 are closed for
// the player later, when the reward pop goes through removeGeneralPop.
void SceneryTaskLayer::completePointerTask(engine::Ref* sender) {
    ++setUpCalls.pointerTasksCompleted;
    auto* bar = dynamic_cast<ProgressBar*>(sender);
    const int taskId = bar ? bar->getTaskId() : 0;
    // The managers called below may change the scene, so the layer is held until the method
    // returns.
    const engine::RefPtr<SceneryTaskLayer> keep(this);
    GameManager* manager = GameManager::getInstance();
    HomeScene* home = getHomeScene();
    const std::unique_ptr<PointerRecordData> record =
        LocationDB::getInstance()->getRecord(curLocationId, currentPointerType());
    LoginDB* rules = LoginDB::getInstance();
    TemporaryTaskManager* temporary = TemporaryTaskManager::getInstance();
    // The stored record decides the case, not the manager's current type. Without a record no
    // reward is queued, yet the code after the switch still removes the bar and brings the place
    // name back.
    switch (record ? record->type : -1) {
    case 0:
        if (MainTaskData* task = MainTaskManagement::getInstance()->getTaskData()) {
            createRewardStruct(task->getrewardMoney(), task->getrewardExp(), task->getrewardStamina(), 0, 0, taskId);
            if (home)
                home->refreshTaskItemState(TaskType_Main, task->getitemId());
        }
        break;
    case 1: {
        TriggerTaskVecManager* triggers = TriggerTaskVecManager::getInstance();
        // Task ids below 1001 have a running manager and pay a reward. Ids from 1001 up are
        // completed directly and queue no reward, so removeGeneralPop will not clear their markers
        // and that is done here.
        if (taskId < 1001) {
            MainTaskData* task = triggers->getTaskData(taskId);
            if (TriggerTaskManager* runner = triggers->getCurTriggerTaskData(taskId))
                runner->completeChildTask();
            if (task) {
                createRewardStruct(task->getrewardMoney(), task->getrewardExp(), task->getrewardStamina(), 0, 1,
                                   taskId);
                if (home)
                    home->refreshTaskItemState(TaskType_Trigger, task->getitemId());
            }
        } else {
            triggers->completeChildTask(taskId);
            if (home)
                home->refreshTaskItemState(TaskType_Trigger, 0);
            MPointerTaskManager::getInstance()->removeAllPoint(getPointerMarkers(), curPointerRecord);
        }
        break;
    }
    case 2: {
        const std::unique_ptr<BranchData> branch = ManagerUserDataDes::getInstance()->getBranchData();
        const protodata::PunishmentDataPro* rule = branch ? rules->getPunishmentDataById(branch->fansRuleId) : nullptr;
        const std::vector<std::string> reward =
            rule ? Tools::getDelimitedVec(rule->reward(), "/", false) : std::vector<std::string>();
        if (!rule) {
            ENGINE_LOGW(kTag, "no punishment rule for the branch job; no reward");
        } else if (reward.size() >= 2) {
            // The rule text holds money and experience, and the grade picks a percentage from the
            // rule numbered grade - 1. With "200/50", grade 3 and a percentage of 120 in rule 2,
            // the reward is 240 money and 60 experience. The integer division drops fractions.
            const int grade = getCurManyPointTaskStarNum(2, taskId);
            if (const protodata::FansUpRuleDataPro* up = rules->getFansUpRuleDataById(grade - 1)) {
                createRewardStruct(TaskText::number(reward[0]) * up->reward() / 100,
                                   TaskText::number(reward[1]) * up->reward() / 100, 0, 0, 2, taskId);
            } else {
                ENGINE_LOGW(kTag, "no fans-up rule for grade %d; the branch job pays nothing", grade);
            }
        }
        ManagerUserDataDes::getInstance()->completeBranch();
        if (home)
            home->refreshTaskItemState(TaskType_Branch, 0);
        break;
    }
    case 3: {
        const int here = manager->getcurLocationId();
        const std::unique_ptr<JobTaskData> job = temporary->getCurSceneJobTaskData(here, JobType_Date);
        if (!job) {
            ENGINE_LOGW(kTag, "no date job at %d; no reward", here);
        } else if (job->uid == 0) {
            // A partner with uid 0 has no love rule to follow: the date pays no money and a
            // twentieth of the player's maximum experience, so 50 for a maximum of 1000.
            const double maxExp = UserDB::getInstance()->getUserData(0)->getmax_exp();
            createRewardStruct(0, static_cast<int>(maxExp * 0.05), 0, 0, 3, here);
        } else {
            const int grade = getCurManyPointTaskStarNum(3, here);
            const protodata::DateLoveDataPro* love = temporary->getDateLoveDataByUid(job->uid);
            const protodata::FansUpRuleDataPro* up = rules->getFansUpRuleDataById(grade - 1);
            const std::vector<std::string> reward =
                love ? Tools::getDelimitedVec(love->rewards(), "/", false) : std::vector<std::string>();
            if (!love || !up) {
                ENGINE_LOGW(kTag, "no date-love or fans-up rule for partner %d; the date pays nothing", job->uid);
            } else if (reward.size() >= 2) {
                // Both rewards are formulas evaluated at the partner's date level. Each result is
                // cut to an integer before the grade's percentage applies: 57.9 becomes 57, and
                // 150 percent of that is 85.
                const int level = temporary->getDateLoveDataTimeByUid(job->uid);
                Calculate* calc = Calculate::getInstance();
                const int money = Calculate::cutTowardZero(calc->evaluteExpr(reward[0], level));
                const int exp = Calculate::cutTowardZero(calc->evaluteExpr(reward[1], level));
                createRewardStruct(money * up->reward() / 100, exp * up->reward() / 100, 0, 0, 3, here);
            }
        }
        temporary->completeJob(here);
        if (home)
            home->refreshTaskItemState(TaskType_Date, here);
        break;
    }
    case 5: {
        // Whole hours select the row of the reward table, so 7200 seconds look up 2 and 5400
        // seconds look up 1. The grade plays no part in this reward.
        const int hours = record->duration / 3600;
        const int here = manager->getcurLocationId();
        SourceCtrl* source = SourceCtrl::getInstance();
        const int exp = TaskText::number(source->FindAttribute(XmlCoupleData, 2, hours, "add_exp"));
        const int money = TaskText::number(source->FindAttribute(XmlCoupleData, 2, hours, "add_money"));
        createRewardStruct(money, exp, 0, 0, 5, here);
        temporary->completeJob(here);
        if (home)
            home->refreshTaskItemState(TaskType_Work, here);
        break;
    }
    default:
        break;
    }
    // This undoes what startBar did, whichever case ran. The task id was read from the bar at the
    // top, since the bar may be gone after this.
    if (curProgressBar) {
        curProgressBar->removeFromParent();
        curProgressBar = nullptr;
    }
    if (home)
        home->setPlaseNameVisible(true);
}

void SceneryTaskLayer::createRewardStruct(int money, int exp, int stamina, int fourth, PointerTaskType type,
                                          int taskId) {
    // The zero in isLevelUp marks a task reward, which updatepopQue shows with a grade and
    // removeGeneralPop follows by completing the task. The pointer type stored here drives both:
    // it selects the record to grade and the way of completion.
    RewardStruct reward;
    reward.taskId = taskId;
    reward.money = money;
    reward.exp = exp;
    reward.stamina = stamina;
    reward.kValue = fourth;
    reward.isLevelUp = 0;
    reward.locationId = curLocationId;
    reward.spare = 0;
    reward.pointerType = type;
    GameManager::getInstance()->pushRewardQue(reward);
}

// Grades a point task from its stored record, so it has to be called before removeAllPoint takes
// that record away. Types outside 0, 1, 2, 3 and 5, or a missing record, grade 0. The grade
// numbers the percentage rules from grade - 1.
int SceneryTaskLayer::getCurManyPointTaskStarNum(PointerTaskType type, int taskId) {
    if (type != 0 && type != 1 && type != 2 && type != 3 && type != 5)
        return 0;
    const std::unique_ptr<PointerRecordData> record = LocationDB::getInstance()->getRecord(curLocationId, type);
    if (!record)
        return 0;
    UserDB* user = UserDB::getInstance();
    bool bonus = false;
    // Main and trigger tasks share this test, which is the same comparison as in
    // createProgressBar: hearts for MainManyPoint_2, stars otherwise. An item without pointer data
    // earns no bonus.
    auto childBonus = [user](const ItemData* item) {
        const PointerDirectData* point = item ? item->getpointerData() : nullptr;
        if (!point)
            return false;
        const int have = point->getMainPointType() == MainManyPoint_2 ? user->getHeart() : user->getStar();
        return point->getclothesNum() <= have;
    };
    // Each type has its own source for the bonus: the current item for main and trigger tasks, the
    // punishment rule for branch jobs, and the love formula against the hearts for dates. Work
    // tasks of type 5 fall to the default and get none.
    switch (type) {
    case 0:
        bonus = childBonus(MainTaskManagement::getInstance()->getCurItemData());
        break;
    case 1:
        if (TriggerTaskManager* runner = TriggerTaskVecManager::getInstance()->getCurTriggerTaskData(taskId))
            bonus = childBonus(runner->getCurItemData());
        break;
    case 2:
        if (const std::unique_ptr<BranchData> branch = ManagerUserDataDes::getInstance()->getBranchData())
            bonus = getHasCoefficientOfDress(getDressNum(branch->fansRuleId));
        break;
    case 3: {
        TemporaryTaskManager* temporary = TemporaryTaskManager::getInstance();
        const std::unique_ptr<JobTaskData> job = temporary->getCurSceneJobTaskData(curLocationId, JobType_Date);
        const protodata::DateLoveDataPro* love = job ? temporary->getDateLoveDataByUid(job->uid) : nullptr;
        if (job && !love) {
            ENGINE_LOGW(kTag, "no date-love rule for partner %d; no dress bonus", job->uid);
        } else if (love) {
            const int need = Calculate::cutTowardZero(
                Calculate::getInstance()->evaluteExpr(love->fomula4d(), temporary->getDateLoveDataTimeByUid(job->uid)));
            bonus = need <= user->getHeart();
        }
        break;
    }
    default:
        break;
    }
    // A fifth of the stars per grade; a task of fewer than five stars grades one per star.
    const int perGrade = std::max(1, record->progressNum / 5);
    // With 20 points and 13 stars a grade costs 4 stars, so the grade is 3, or 4 with the bonus.
    // The bonus adds nothing to a grade of 5. For a task of 3 points the lower limit of 1 in
    // perGrade prevents a division by zero.
    int grade = record->stars / perGrade;
    if (bonus && grade != 5)
        ++grade;
    return grade;
}

int SceneryTaskLayer::getDressNum(int punishmentId) {
    const protodata::PunishmentDataPro* rule = LoginDB::getInstance()->getPunishmentDataById(punishmentId);
    if (!rule) {
        ENGINE_LOGW(kTag, "no punishment rule %d; no dress need", punishmentId);
        return 0;
    }
    // The player's record is loaded on first need and then kept in userData, which rubbishTap
    // loads anew. The formula of the rule is evaluated at the player's level and cut to an
    // integer.
    if (!userData)
        userData = UserDB::getInstance()->getUserData(0);
    return Calculate::cutTowardZero(Calculate::getInstance()->evaluteExpr(rule->fomula4d(), userData->getlevel()));
}

bool SceneryTaskLayer::getHasCoefficientOfDress(int need) {
    return need <= UserDB::getInstance()->getStar();
}

int SceneryTaskLayer::getCoefficientOfDress(int stars, int total, int need) {
    // When the need is met, the result is the number of full fifths plus one: 8 stars of 20 give a
    // fifth of 4 and a result of 3. When it is not met the result is 0, however many stars there
    // are.
    const int fifth = std::max(1, total / 5);
    return getHasCoefficientOfDress(need) ? (stars + fifth) / fifth : 0;
}

// Turns the item's single pointer into fresh marker data with progress 0. A pointer of another
// scenery is passed over, so the caller may offer any item. The position becomes pointerId, which
// startSinglePoint uses as the key of the marker place.
void SceneryTaskLayer::addSimplePointTaskShow(ItemData* item, int sceneryId) {
    runnerCalls.markers.push_back({item, sceneryId});
    const PointerData* single = item ? item->getsinglePointerData() : nullptr;
    if (!single || single->getsceneId() != sceneryId)
        return;
    auto data = std::make_shared<PData>();
    data->pointerId = single->getM_Possiton();
    data->sceneryId = single->getsceneId();
    data->spending = single->getneedStamina();
    data->text = single->gettitle();
    data->progress = 0;
    data->isSingle = true;
    startSinglePoint(std::move(data));
}

void SceneryTaskLayer::startSinglePoint(std::shared_ptr<PData> data) {
    if (!data)
        return;
    const std::map<int, SceneryNode*>& singles = getSinglePointerMarkers();
    const auto found = singles.find(data->pointerId);
    SceneryNode* node = found != singles.end() ? found->second : nullptr;
    if (node)
        node->startPoint(std::move(data));
    // The guide is told about the marker place even if none was found, in which case it gets null.
    // The node must be handed over before the steps are opened, since they may point at it.
    GuideManager* guide = GuideManager::getInstance();
    guide->setReferNode_PointerTask(node);
    const int here = GameManager::getInstance()->getcurLocationId();
    for (int step : {3, 6, 8, 18})
        guide->openGuide(getHomeScene(), here, step);
}

// A grade of at least 1 posts the feed for success, a grade of 0 the one for failure, and an id
// below 1 means no feed. The grade comes from the stored record, so this must run before the
// record is removed.
void SceneryTaskLayer::mainManyPointFeedUp(ItemData* item, PointerTaskType type, int taskId) {
    if (!item || item->gettaskType() != MainTaskType_ManyPoint || !item->getpointerData())
        return;
    const PointerDirectData* point = item->getpointerData();
    const int feed =
        getCurManyPointTaskStarNum(type, taskId) >= 1 ? point->getupFansFeedId() : point->getloseFansFeedId();
    if (feed >= 1)
        FeedDB::getInstance()->addAFeedAction(feed);
}

void SceneryTaskLayer::childTaskComplete() {
    MainTaskManagement::getInstance()->completeChildTask();
}

void SceneryTaskLayer::popFallCollectReward(int money, int kValue, int stamina, int exp) {
    // These drops fall from the scenery's common anchor, as no tapped node belongs to them.
    // Without an anchor nothing drops. Amounts of zero or less are skipped.
    SceneryNode* anchor = getDropAnchor();
    if (!anchor)
        return;
    if (exp > 0)
        createFallCollect(FallType_Exp, exp, anchor, false);
    if (money > 0)
        createFallCollect(FallType_Money, money, anchor, false);
    if (stamina > 0)
        createFallCollect(FallType_Stamina, stamina, anchor, false);
    if (kValue > 0)
        createFallCollect(FallType_KValue, kValue, anchor, false);
}

// ---- progress strip ------------------------------------------------------------------------------

namespace {

// Takes `pro` off the progress queue when it is the head; the queue's later records stay.
void popIfHead(const std::shared_ptr<ProData>& pro) {
    // The record is matched by identity. A strip that closes by itself has its record taken off
    // when it is shown, and a later tap on it calls this again; the check keeps that second call
    // from removing the next record.
    std::deque<std::shared_ptr<ProData>>& queue = GameManager::getInstance()->getproDataQue();
    if (pro && !queue.empty() && queue.front() == pro)
        queue.pop_front();
}

} // namespace

void SceneryTaskLayer::taskProShow(std::shared_ptr<ProData> pro, float unused) {
    (void)unused;
    // A record that arrives while a strip is open stays at the head of the queue, and updatepopQue
    // offers it again on a later tick.
    if (taskProgressBar || !pro)
        return;
    HomeScene* home = getHomeScene() ? getHomeScene() : dynamic_cast<HomeScene*>(getParent());
    if (!home)
        return;
    TaskProgressBar* strip = TaskProgressBar::create();
    if (!strip) {
        // The record has to go here. updatepopQue returns after trying the head of this queue, so
        // a record that cannot be shown would hold back all the information entries behind it.
        ENGINE_LOGW(kTag, "no progress strip could be made; the record leaves the queue");
        popIfHead(pro);
        return;
    }
    // The record, home scene and callback are set before initData, so the strip has all of them
    // when it builds itself.
    setproData(pro);
    taskProgressBar = strip;
    strip->setM_proData(pro);
    strip->setHomeScene(home);
    strip->setM_func([this](engine::Ref* sender) { taskProClick(sender); });
    strip->initData();
    home->addChild(strip, kPopZOrder);
    // A strip that closes by itself gives up its record at once. Any other strip keeps it queued
    // until the tap reaches taskProClick.
    if (strip->getAutoClose())
        popIfHead(pro);
}

// Leaves a call for later when this favour raises the partner's level. The keys stay in the store,
// and the next setScenery reads callPhone and phonePeopleId from it and rings the pending call.
void SceneryTaskLayer::armUpgradeCall(int uid, int favour) {
    TemporaryTaskManager* temporary = TemporaryTaskManager::getInstance();
    if (!temporary->haveUpgrade(uid, favour))
        return;
    engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
    store->setBool("callPhone", true);
    store->setInt("phonePeopleId", uid);
    store->setString("callPhoneName", temporary->getPlayerNameByUid(uid));
}

// Settles a tapped strip by its kind. The return value says whether the server has to hear of it.
// uid and favour are filled only when a job is found, so the caller must set them to 0 first.
bool SceneryTaskLayer::releaseStrip(const ProData& pro, int& uid, int& favour) {
    GameManager* manager = GameManager::getInstance();
    HomeScene* home = getHomeScene();
    UserDB* user = UserDB::getInstance();
    MainTaskManagement* main = MainTaskManagement::getInstance();
    TriggerTaskVecManager* triggers = TriggerTaskVecManager::getInstance();
    TemporaryTaskManager* temporary = TemporaryTaskManager::getInstance();
    ManagerUserDataDes* des = ManagerUserDataDes::getInstance();
    const int kind = pro.proType;
    const int target = pro.taskId;
    bool send = false;

    if (user->getMainTaskId() == 2 && user->getChildTaskId() == 2)
        GuideManager::getInstance()->openGuide(home, manager->getcurLocationId(), 11);
    // Kinds 1 to 19 take their reward from the manager. The kinds from 21 up are finished tasks
    // and are handled by the switch below.
    if (kind >= 1 && kind <= 19) {
        if (const RewardData* reward = manager->getproReward())
            popFallCollectReward(reward->money, reward->kValue, reward->stamina, reward->exp);
    }
    // Copies the partner and the favour out of the job, arms the possible upgrade call and removes
    // the job last. Without such a job uid and favour keep the caller's zeros.
    auto takeJob = [&](JobType type) {
        if (const std::unique_ptr<JobTaskData> job = temporary->getCurSceneJobTaskData(target, type)) {
            uid = job->uid;
            favour = job->addGoodOption;
            armUpgradeCall(uid, favour);
            temporary->removeCompleteJob(target, job->jobType);
        }
    };
    switch (kind) {
    // Kind 22 is what removeGeneralPop queues for a branch job. The stored branch text is emptied
    // here, then trigger and main tasks that wait for a job of kind 2 are completed.
    case 22:
        refreshFeedUpInfo();
        des->alterUserDataDes(DesData_Branch, "");
        triggers->completeSpecificTask(2);
        main->completeSpecificTask(2);
        if (home)
            home->createTaskBar();
        send = true;
        takeJob(JobType_Call);
        break;
    case 23:
        // Only trigger ids above 1000 are reported to the server, where taskProClick sends a join
        // request for an activity instead of the usual completion.
        send = target > 1000;
        triggers->completeTask(target);
        temporary->removeCompleteJob(curLocationId, JobType_Call);
        break;
    case 21: {
        MenuStatueManager::getInstance()->setMainMenuStatue("opening");
        des->alterUserDataDes(DesData_MainAssignTask, "");
        if (MainTaskData* task = main->getTaskData()) {
            // Task 78 is timed against the limit of its first child. Started at 1000 with a limit
            // of 3600, it posts feed 190 at 4600 or later and feed 189 before that. Other tasks
            // post their own list of feeds.
            if (task->getitemId() == 78) {
                des->removeAsignTask(78);
                const std::vector<ItemData*> children = task->getTaskVec();
                const int limit = !children.empty() && children.front() ? children.front()->getcountTime() : 0;
                const int started = TaskText::number(des->getMainTaskCountTime());
                const int spent = TimeManager::getInstance()->getCurTime() - started;
                FeedDB::getInstance()->addAFeedAction(spent >= limit ? 190 : 189);
            } else {
                for (int feed : task->getFeedIds())
                    FeedDB::getInstance()->addAFeedAction(feed);
            }
            // The task record may go with the completion: take its rewards first.
            const int money = task->getrewardMoney();
            const int stamina = task->getrewardStamina();
            const int exp = task->getrewardExp();
            popFallCollectReward(money, 0, stamina, exp);
        }
        main->completeTask();
        if (home)
            home->createTaskBar();
        refreshFeedUpInfo();
        break;
    }
    case 24:
        // Work jobs carry no partner or favour out of this case, so the completion sent to the
        // server has 0 for both.
        triggers->completeSpecificTask(5);
        main->completeSpecificTask(5);
        temporary->removeCompleteJob(target, JobType_Work);
        if (home)
            home->createTaskBar();
        send = true;
        break;
    case 25: {
        // A date also completes the current main child when that child asks for an act at this
        // very location, or when main task 78 is at its first child. This comes before the
        // specific tasks are completed, as completing them may move the main task on.
        const ItemData* child = main->getCurItemData();
        if ((child && child->gettaskType() == MainTaskType_ActAt &&
             child->getlocationId() == manager->getcurLocationId()) ||
            (user->getMainTaskId() == 78 && user->getChildTaskId() == 0)) {
            des->alterUserDataDes(DesData_MainAssignTask, "1");
            main->completeChildTask();
        }
        triggers->completeSpecificTask(3);
        main->completeSpecificTask(3);
        takeJob(JobType_Date);
        if (home)
            home->createTaskBar();
        send = true;
        break;
    }
    default:
        break;
    }
    // Any of the cases may have changed the main task or its child, and these decide the lock on
    // the scene buttons.
    refreshSceneryBtn();
    return send;
}

void SceneryTaskLayer::taskProClick(engine::Ref* sender) {
    auto* strip = dynamic_cast<TaskProgressBar*>(sender);
    if (!strip)
        return;
    // The strip is the sender and is removed below, and the handling may change the scene. Both
    // are held so that this method can finish.
    engine::RefPtr<SceneryTaskLayer> keep(this);
    engine::RefPtr<TaskProgressBar> hold(strip);
    const std::shared_ptr<ProData> pro = strip->getM_proData();
    // Tag 1 means the player claimed the result. With any other tag the strip just closes: nothing
    // is completed and this method leaves the queue as it is.
    const bool tapped = strip->getTag() == 1;
    if (tapped && pro) {
        stripCompletions.emplace_back(pro->proType, pro->taskId);
        int uid = 0;
        int favour = 0;
        if (releaseStrip(*pro, uid, favour)) {
            // An activity task is reported by joining its activity with state 2. The rest first
            // add the favour to the local friend record and then send the same values to the
            // server.
            if (pro->proType == 23 && pro->taskId > 1000) {
                HandlerGame::getInstance()->requestJoinActivities(
                    ActivityDB::getInstance()->getActivitiesIdByTaskId(pro->taskId), 2);
            } else {
                FriendDB::getInstance()->addFriendGoodPtion(uid, favour);
                HandlerGame::getInstance()->requestCompleteTask(uid, favour);
            }
        }
    }
    refreshFeedUpInfo();
    strip->removeFromParent();
    // The handling above may have put another strip in place, so the pointer is cleared only if it
    // still means this one. Until it is cleared, updatepopQue opens nothing new.
    if (taskProgressBar.get() == strip)
        taskProgressBar.reset();
    proData.reset();
    if (tapped)
        popIfHead(pro);
    if (HomeScene* home = getHomeScene())
        home->refreshBottomBar();
}

// ---- people and talks ----------------------------------------------------------------------------

void SceneryTaskLayer::initMaintask() {
    ++setUpCalls.initMaintask;
    MainTaskManagement* main = MainTaskManagement::getInstance();
    main->initDataTask();
    main->getAllTalkVec();
}

void SceneryTaskLayer::initPeoplePositionManager() {
    ++runnerCalls.peoplePlacements;
    PeoplePositionManager::getInstance()->initData(this);
}

void SceneryTaskLayer::initStroyPeoPle() {
    ++setUpCalls.storyPeople;
    // Adds a figure for each story talk at this location whose person is not standing here yet.
    // The figures come with talk 0; setStroyPeoPleTalk then gives the current talk to one of them,
    // so it must run after this.
    for (StoryPeople* entry : MainTaskManagement::getInstance()->getTemporaryTalkVec()) {
        TalkDirectData* talk = entry ? entry->getMTalkDirectData() : nullptr;
        if (!talk || talk->getlocationId() != curLocationId)
            continue;
        const bool standing = std::any_of(PeopleVec.begin(), PeopleVec.end(), [talk](const People* figure) {
            return figure && figure->getPeopleID() == talk->getpersonId();
        });
        if (!standing)
            addPeople(talk, 0);
    }
}

void SceneryTaskLayer::setStroyPeoPleTalk() {
    ++setUpCalls.storyPeopleTalk;
    const std::vector<StoryPeople*> story = MainTaskManagement::getInstance()->getTemporaryTalkVec();
    // The stored index says how far the player has come in the story talks. It can lie past the
    // end of the list once all are done, and then no figure gets a talk.
    const int index = mainInfo(MainInfo_StoryTalkIndex);
    if (index < 0 || static_cast<size_t>(index) >= story.size() || !story[static_cast<size_t>(index)])
        return;
    const StoryPeople* entry = story[static_cast<size_t>(index)];
    const TalkDirectData* talk = entry->getMTalkDirectData();
    if (!talk || talk->getlocationId() != curLocationId)
        return;
    for (People* figure : PeopleVec) {
        // Only a figure without a talk is chosen, so a talk given by a task is not overwritten by
        // the story.
        if (figure && figure->getPeopleID() == talk->getpersonId() && figure->getCurTalkID() == 0) {
            figure->setTalkID(talk->gettalkId(), 0);
            figure->setIsAutoPop(entry->getIsAutoPopup());
            return;
        }
    }
}

void SceneryTaskLayer::randomPasserby() {
    ++setUpCalls.passersby;
    const int type = LocationDB::getInstance()->getSceneryType(curLocationId);
    // Passers-by appear at locations whose number ends in 0 and in sceneries of type 3 or 7.
    // Locations 120 and 130 qualify by number; 123 needs one of the two types.
    if (curLocationId % 10 != 0 && type != 3 && type != 7)
        return;
    const std::map<int, SceneryNode*> persons = getPersonVec();
    // The passer-by stands on place 10, 11 or 12. If the scenery lacks the place drawn, nobody
    // appears this time; no second draw is made.
    const auto place = persons.find(10 + rnd(3));
    if (place == persons.end() || !place->second)
        return;
    const protodata::VisitorPeople* visitor = UserDB::getInstance()->getvisitorPeople();
    if (!visitor || visitor->playertype() == 0 || visitor->player().uid() <= 0)
        return;
    RelationPerson* person = RelationPerson::create();
    if (!person)
        return;
    person->setMsceneryLayer(this);
    person->newInitPeople(&visitor->player(), static_cast<M_PlayType>(visitor->playertype()), DatePerson_Visitor,
                          100002, DialogueFront_Left);
    place->second->addChild(person);
    person->setHomeScene(getHomeScene());
    if (place->second->isSeat())
        person->setisSit(true);
}

void SceneryTaskLayer::addMaintaskPerson(std::vector<TalkDirectData*> talks) {
    runnerCalls.people.push_back(talks);
    // Figures already present mean that the scenery has its people, so later calls add nobody.
    if (!PeopleVec.empty())
        return;
    // Several talks may belong to one person, who must stand here once. Phone talks are left out
    // because their speaker is not present.
    std::set<int> added;
    for (TalkDirectData* talk : talks) {
        if (!talk || talk->getlocationId() != curLocationId || talk->getisTel())
            continue;
        if (added.insert(talk->getpersonId()).second)
            addPeople(talk, 0);
    }
}

void SceneryTaskLayer::addPeople(TalkDirectData* talk, int talkId) {
    if (!talk || talk->getlocationId() != curLocationId)
        return;
    People* figure = People::create();
    if (!figure)
        return;
    figure->setSceneryTaskLayer(this);
    figure->initPeople(talk->getpersonId(), talkId, DialogueFront_Left, PersonBubble_Story);
    figure->setBtnCallBack([this](engine::Ref* sender) { talkBtnClick(sender); });
    // The place must be a known person place and also smaller than the number of places: with 6
    // places, 5 can pass and 6 cannot. A talk that fails this adds no figure, and PeopleVec stays
    // unchanged.
    const std::map<int, SceneryNode*> persons = getPersonVec();
    const int place = talk->getPersonLocation();
    const auto holder = persons.find(place);
    if (place < 0 || static_cast<size_t>(place) >= persons.size() || holder == persons.end() || !holder->second) {
        ENGINE_LOGW(kTag, "People position more than personVec size--------- ");
        return;
    }
    // The holder is cleared, where needed, before the new figure joins PeopleVec and the node; the
    // other way round the new figure would be swept away with the old ones.
    const int person = talk->getpersonId();
    // The figures that go leave PeopleVec and the lead pointer first: none is walked after it is freed.
    if (UserDB::getInstance()->getUserData(0)->getcur_main_task_id() == 9 && (person == 28 || person == 24))
        PeoplePositionManager::clearPersonNode(holder->second, this);
    PeopleVec.push_back(figure);
    holder->second->addChild(figure);
    figure->setHomeScene(getHomeScene());
}

void SceneryTaskLayer::setTalk(TalkDirectData* talk, PointerTaskType type, int taskId, bool autoOpen) {
    runnerCalls.talks.push_back({talk, type, taskId, autoOpen});
    if (!talk)
        return;
    // A phone talk does not start at once. It is queued as kind 1 under the main task's id or as
    // kind 2 under the trigger task's id, and openInformation looks the talk up again when it may
    // ring.
    if (talk->getisTel()) {
        GameManager* manager = GameManager::getInstance();
        if (type == 0)
            manager->pushPopData(UserDB::getInstance()->getMainTaskId(), 1, talk->gettalkId(), 4);
        else
            manager->pushPopData(taskId, 2, talk->gettalkId(), 4);
        return;
    }
    if (!PeopleVec.empty())
        setPeopleTalk(talk, taskId, autoOpen);
}

void SceneryTaskLayer::setPeopleTalk(TalkDirectData* talk, int taskId, bool autoOpen) {
    if (!talk)
        return;
    // Gives the talk to the person it names and switches automatic opening off for everyone else,
    // so an earlier figure does not open its bubble as well. A talk of another location changes
    // nobody.
    auto faceToFace = [this](const TalkDirectData* face, int task, bool open) {
        if (face->getlocationId() != curLocationId)
            return;
        for (People* figure : PeopleVec) {
            if (!figure)
                continue;
            if (figure->getPeopleID() == face->getpersonId()) {
                figure->setCurTaskId(task);
                figure->setTalkID(face->gettalkId(), 0);
                figure->setIsAutoPop(open);
            } else {
                figure->setIsAutoPop(false);
            }
        }
    };
    if (!talk->getisTel()) {
        faceToFace(talk, taskId, autoOpen);
        return;
    }
    MainTaskManagement* main = MainTaskManagement::getInstance();
    // A main task may have a second start talk that is held face to face. If that one belongs to
    // this location, the figure here gets it and no call is queued.
    if (talk->getPersonLocation() != 0) {
        const MainTaskData* task = main->getTaskData();
        const std::vector<TalkDirectData*> starts = task ? task->getStartDataVec() : std::vector<TalkDirectData*>();
        if (starts.size() >= 2 && starts[1] && starts[1]->getlocationId() == curLocationId) {
            curPhoneTalk = starts[1];
            faceToFace(starts[1], 0, false);
            return;
        }
    }
    curPhoneTalk = talk;
    ManagerUserDataDes* des = ManagerUserDataDes::getInstance();
    // A stored time of 0 means the player did not put the call off. Otherwise the call rings once
    // kCallDeferral has passed since that time, and the stored time is emptied. A call for this
    // location with person 0 rings regardless.
    const int deferred = des->getCountTimeCallPhone();
    bool ring = (talk->getlocationId() == curLocationId && talk->getpersonId() == 0) || deferred == 0;
    if (!ring && TimeManager::getInstance()->getCurTime() - deferred >= kCallDeferral) {
        des->alterUserDataDes(DesData_CountTimeCallPhone, "");
        ring = true;
    }
    if (!ring)
        return;
    // The entry carries the task's id and no talk id, because openInformation asks the main task
    // for its current talk.
    if (const MainTaskData* task = main->getTaskData())
        GameManager::getInstance()->pushPopData(task->getitemId(), 1, 0, 4);
    else
        ENGINE_LOGW(kTag, "a phone talk without a main task; no call queued");
}

void SceneryTaskLayer::removePersonTalk(int personId) {
    for (People* figure : PeopleVec) {
        if (figure && figure->getPeopleID() == personId) {
            // Talk 0 means the figure has nothing to say; setStroyPeoPleTalk may give such a
            // figure a story talk again. The search stops at the first figure with this id.
            figure->setTalkID(0, 0);
            return;
        }
    }
}

void SceneryTaskLayer::advanceMainInfo(int field) {
    const _mainInfoType which = static_cast<_mainInfoType>(field);
    // Main-info fields are kept as text, so the counter is read as a number, raised by one and
    // written back: "3" becomes "4".
    ManagerUserDataDes::getInstance()->setMainInfoData(which, std::to_string(mainInfo(which) + 1));
}

void SceneryTaskLayer::talkBtnClick(engine::Ref* sender) {
    const std::string name = nameOf(sender);
    // Buttons with these two names belong to the opening and closing of the talk and carry no
    // answer to act on.
    if (name == "remove" || name == "open")
        return;
    auto* button = dynamic_cast<BaseButton*>(sender);
    const TalkButtonData* choice = button ? button->getTalkBtnData() : nullptr;
    if (!choice)
        return;
    // An answer may travel to another location or complete a task, which can replace the scenery
    // during this call.
    const engine::RefPtr<SceneryTaskLayer> keep(this);
    GameManager* manager = GameManager::getInstance();
    MainTaskManagement* main = MainTaskManagement::getInstance();
    UserDB* user = UserDB::getInstance();
    HandlerGame* handler = HandlerGame::getInstance();
    // The trigger, the follow-up call and the feeds belong to every answer and are handled before
    // its operation code. An answer without a known code still has these effects.
    if (choice->getEndTriggerId() > 0)
        TriggerTaskVecManager::getInstance()->completeChildTask(choice->getEndTriggerId());
    if (choice->getNextCallPhonePeoId() > 0)
        manager->pushPopData(choice->getCallTalkId(), 4, 0, choice->getCurCallPhonePeoId());
    for (int feed : choice->getfeedIds())
        FeedDB::getInstance()->addAFeedAction(feed);

    // Asks the server to befriend the speaker of the current story talk, then moves the story on.
    // The talk must be read before the index rises, or the request would name the next speaker. An
    // index outside the list sends nothing and stays as it is.
    auto storyFriend = [&](int relation) {
        const std::vector<StoryPeople*> story = main->getTemporaryTalkVec();
        const int index = mainInfo(MainInfo_StoryTalkIndex);
        if (index < 0 || static_cast<size_t>(index) >= story.size() || !story[static_cast<size_t>(index)])
            return;
        const TalkDirectData* talk = story[static_cast<size_t>(index)]->getMTalkDirectData();
        if (!talk)
            return;
        handler->requestAddFriend(talk->getpersonId(), relation, 0);
        advanceMainInfo(MainInfo_StoryTalkIndex);
    };
    switch (choice->getoperation()) {
    case 93001:
        storyFriend(2);
        break;
    case 93002:
        storyFriend(1);
        break;
    case 93003:
        handler->requestAddPraise(choice->getCurPeopleId(), 0, 0);
        clickPraiseDropOut(dynamic_cast<engine::Node*>(sender));
        break;
    case 80001:
        // The index is raised first so that managerTemporaryTalkVec sorts the story talks by the
        // new position.
        advanceMainInfo(MainInfo_StoryTalkIndex);
        main->managerTemporaryTalkVec();
        break;
    case 80002: {
        const UserData* data = user->getUserData(0);
        if (data->getcur_main_task_id() == 9 && data->getcur_child_task_id() == 2 && getHomeScene())
            getHomeScene()->openPhonePop();
        advanceMainInfo(MainInfo_StoryTalkIndex);
        break;
    }
    case 80004:
        advanceMainInfo(MainInfo_StoryTalkIndex);
        break;
    case 91004: {
        const MainTaskData* task = main->getTaskData();
        // Accepting task 69 takes the player to location 2 before the task moves on. For every
        // task, a started one completes its current child, and one not yet started is accepted.
        if (task && task->getitemId() == 69 && user->getMainTaskId() > 0) {
            user->setMainTaskId(user->getMainTaskId());
            user->setNextMainTaskId(-1);
            manager->gotoLocation(2, -1, 0, false, 0, 0);
        }
        if (main->getStartTask())
            main->completeChildTask();
        else
            main->taskGetSuccess();
        refreshSceneryBtn();
        break;
    }
    case 91003:
        if (!main->getStartTask()) {
            // Before the task has started, the answer leads to the next start talk. The new index
            // is stored before initDataTask, which sets the task up again from the stored state.
            if (main->repeatCallPhone()) {
                const int index = main->getCurTalkIndex();
                if (index > 0)
                    ManagerUserDataDes::getInstance()->setMainInfoData(MainInfo_StartTalkIndex,
                                                                       std::to_string(index + 1));
                main->initDataTask();
            }
        } else {
            // Once the task has started, the talks of the current child advance instead. The
            // stored index is raised before the next talk is asked for.
            advanceMainInfo(MainInfo_ChildItemTalkIndex);
            main->nextItemTalk();
        }
        break;
    case 91006:
        user->setMainTaskId(user->getMainTaskId());
        // Child -1 is the state before a task has started; refreshSceneryBtn treats a negative
        // child in the same way. It has to be stored before initDataTask sets the task up again.
        user->setChildTaskId(-1);
        main->initDataTask();
        handler->requestCompleteTask(0, 0);
        break;
    case 92004: {
        TriggerTaskVecManager* triggers = TriggerTaskVecManager::getInstance();
        if (MainTaskData* task = triggers->getCurLocalTriggerTask(manager->getcurLocationId()))
            triggers->completeChildTask(task->getitemId());
        break;
    }
    default:
        break;
    }
}

void SceneryTaskLayer::clickPraiseDropOut(engine::Node* node) {
    ++setUpCalls.praiseDrops;
    if (!node || !node->getParent())
        return;
    // The button's position is local to its parent, so it is turned into a world point for the
    // home scene. The drop then lands 250 units to the left of it.
    engine::Vec2 point = node->getParent()->convertToWorldSpace(node->getPosition());
    point.x -= 250;
    const std::vector<protodata::ElemData*> rules = LoginDB::getInstance()->getElemDataVec();
    if (rules.empty()) {
        ENGINE_LOGW(kTag, "------TalkDB::clickPraiseDropOut-----not find ElemData");
        return;
    }
    // One rule is drawn evenly from the list, then its own chance decides in percent. A chance of
    // 30 lets the draws 0 to 29 through; 30 to 99 drop nothing.
    const protodata::ElemData* rule = rules[static_cast<size_t>(rnd(static_cast<int>(rules.size())))];
    if (!rule || rnd(100) >= rule->chance()) {
        ENGINE_LOGI(kTag, "-----not somthing drop out");
        return;
    }
    // drawInRange would return the minimum for a reversed range, so such a rule is turned away
    // first. With 2 and 5 the amount is 2, 3 or 4.
    if (rule->scopemax() < rule->scopemin()) {
        ENGINE_LOGW(kTag, "maxnum<minnum");
        return;
    }
    const int amount = drawInRange(rule->scopemin(), rule->scopemax());
    HomeScene* home = getHomeScene();
    if (amount <= 0 || !home)
        return;
    switch (rule->types()) {
    case 1:
        home->createFallCollect(FallType_Money, amount, point);
        break;
    case 2:
        home->createFallCollect(FallType_Stamina, amount, point);
        break;
    case 3:
        home->createFallCollect(FallType_KValue, amount, point);
        break;
    default:
        break;
    }
}

void SceneryTaskLayer::onAddFriendResp(protodata::AddFriendResponse* reply) {
    if (reply && reply->has_friends())
        MedalGetManage::getInstance()->getMedal(MedalType_AddFriend, static_cast<int>(reply->friends().uid()));
}

void SceneryTaskLayer::onCompleteTaskResp(protodata::CompleteTaskResponse* reply) {
    (void)reply;
    if (UserDB::getInstance()->getMainTaskId() == 16)
        GameManager::getInstance()->runFileDownload(true);
}

void SceneryTaskLayer::onJoinActivitiesDataPro(protodata::JoinActivitiesResponse* reply) {
    if (!reply || reply->issuccess() == 0)
        return;
    // The local copy of the activity is updated for every successful join. State 3 additionally
    // tells the player that the activity has ended.
    const protodata::ActivitiesDataPro activity = reply->activitiesdata();
    ActivityDB::getInstance()->updateActivityData(activity);
    if (activity.actstate() == 3) {
        if (HomeScene* home = getHomeScene())
            home->showDialog(TextDB::getInstance()->getStringById(kActivityEndedText));
    }
}

// ---- pop-up queue --------------------------------------------------------------------------------

void SceneryTaskLayer::dropInformation(const PopData& entry, const char* why) {
    // Removes the entry only while it is still at the head, so a late call cannot take away
    // another one. A null reason stands for a normal end and is not logged.
    std::deque<PopData>& queue = GameManager::getInstance()->getpopDataQue();
    if (queue.empty() || !samePop(queue.front(), entry))
        return;
    if (why)
        ENGINE_LOGW(kTag, "pop-up entry of kind %d for %d leaves the queue: %s", entry.type, entry.id, why);
    queue.pop_front();
}

// Decides on each tick what opens next, at most one thing at a time. Show rooms come first, then
// rewards, progress records and information. Each early return leaves the remaining queues
// untouched until a later tick.
void SceneryTaskLayer::updatepopQue(float dt) {
    (void)dt;
    ++setUpCalls.popQueueTicks;
    GameManager* manager = GameManager::getInstance();
    HomeScene* home = getHomeScene();
    if (!home || showRoom)
        return;
    // An open call bar, progress strip or feed pop-up takes the place of the bottom bar and blocks
    // everything behind it.
    if (telegramBar || taskProgressBar || feedUpWidget) {
        home->setBottomBarVisible(false);
        return;
    }
    if (generalPop)
        return;
    if (manager->getCurShowPop()) {
        home->setBottomBarVisible(true);
        return;
    }
    std::deque<ShowRoomData>& shows = manager->getshowRoomQue();
    if (!shows.empty()) {
        // A show room leaves its queue before it opens, unlike the other kinds, whose entries stay
        // at the head until they are settled. The gate here is the showRoom pointer, which
        // showRoomEnd clears.
        const ShowRoomData show = shows.front();
        shows.pop_front();
        showRoom = home->popShowRoom(show.title, show.content, show.reward);
        if (showRoom)
            showRoom->setEndCallback([this](ShowRoom* room, int event) { showRoomEnd(room, event); });
        return;
    }
    // An open talk holds back the queues for main task 7 and from main task 20 on. The check of
    // the home scene that follows applies to every task.
    const int mainTask = UserDB::getInstance()->getMainTaskId();
    if (manager->getTalkOpen() && (mainTask >= 20 || mainTask == 7))
        return;
    if (home->getHaveTalkIsOpen())
        return;
    std::deque<RewardStruct>& rewards = manager->getrewardQue();
    if (!rewards.empty()) {
        // The reward stays at the head while its pop is open, because removeGeneralPop reads it
        // again to complete the task and then removes it. Taking it off here would make that
        // method settle the wrong reward.
        const RewardStruct reward = rewards.front();
        const engine::Size size(kRewardPopWidth, kRewardPopHeight);
        if (reward.isLevelUp == 0) {
            const int stars = getCurManyPointTaskStarNum(reward.pointerType, reward.taskId);
            generalPop = GeneralPop::createATaskPop(reward, stars, reward.taskId, size);
        } else {
            generalPop = GeneralPop::createALevelPop(reward, reward.taskId, size);
        }
        if (generalPop) {
            generalPop->show(home, static_cast<_PopActionType>(0));
            generalPop->setSceneryTaskLayer(this);
        }
        return;
    }
    std::deque<std::shared_ptr<ProData>>& progress = manager->getproDataQue();
    if (!progress.empty()) {
        home->setBottomBarVisible(false);
        taskProShow(progress.front(), 0);
        return;
    }
    std::deque<PopData>& information = manager->getpopDataQue();
    if (!information.empty())
        openInformation(information.front());
    // openInformation hides the bottom bar even for a call that has to wait. If nothing opened,
    // the bar is shown again here.
    if (!telegramBar && !taskProgressBar && !feedUpWidget && !generalPop)
        home->setBottomBarVisible(true);
}

void SceneryTaskLayer::openInformation(const PopData& entry) {
    const PopData head = entry; // the queue may move while it rings
    GameManager* manager = GameManager::getInstance();
    HomeScene* home = getHomeScene();
    if (head.type == InfoPopType_Feed)
        createFeedUp();
    home->setBottomBarVisible(false);
    // Calls ring at locations whose number ends in 0, except in scenery 200, or anywhere after the
    // player tapped the call in the task bar. The tap's flag is cleared when a call is taken up,
    // so one tap serves one call.
    const bool mayRing =
        (manager->getcurSceneryId() != 200 && curLocationId % 10 == 0) || manager->getCurClickCallPhone();
    switch (head.type) {
    case 1: {
        if (!mayRing && UserDB::getInstance()->getMainTaskId() != 7)
            return; // waits for the city location or a tap on the task bar's call
        manager->setCurClickCallPhone(false);
        MainTaskManagement* main = MainTaskManagement::getInstance();
        curPhoneTalk = main->getCurTalkData();
        // Setting the main task up again may replace its talks, so the pointer is read a second
        // time afterwards and the first one is not used further.
        if (curPhoneTalk) {
            initMaintask();
            curPhoneTalk = main->getCurTalkData();
        }
        if (!curPhoneTalk || !curPhoneTalk->getisTel()) {
            dropInformation(head, "the main task has no phone talk now");
            return;
        }
        createCallingBackPhone(curPhoneTalk, head.id, &head);
        home->openTaskItemShow(TaskType_Main, head.id);
        break;
    }
    case 2: {
        if (!mayRing)
            return;
        manager->setCurClickCallPhone(false);
        TriggerTaskManager* runner = TriggerTaskVecManager::getInstance()->getCurTriggerTaskData(head.id);
        // The entry names a task that may have ended since it was queued. It is dropped then,
        // since an entry that can no longer open would stay at the head and block those behind it.
        if (!runner) {
            dropInformation(head, "no trigger task runs under that id");
            return;
        }
        curPhoneTalk = runner->getCurTalkData();
        if (!curPhoneTalk || !curPhoneTalk->getisTel()) {
            dropInformation(head, "the trigger task has no phone talk now");
            return;
        }
        createCallingBackPhone(curPhoneTalk, head.id, &head);
        home->openTaskItemShow(TaskType_Trigger, head.id);
        break;
    }
    case 3:
        // The offer waits while a branch job runs.
        if (!ManagerUserDataDes::getInstance()->getBranchData()) {
            callPhone(kBranchOfferTalk, kBranchOfferPerson, 0, &head);
            home->openTaskItemShow(TaskType_CallPhone, 0);
        }
        break;
    case 4:
        // For this kind the priority field holds the calling person, which talkBtnClick passes as
        // the last argument when it queues the call.
        callPhone(head.id, head.priority, 0, &head);
        break;
    case InfoPopType_Feed:
        break;
    default:
        // An unknown kind has no handler that would ever remove it, so it leaves the queue here.
        dropInformation(head, "no such kind of pop-up");
        break;
    }
}

// Closes the reward pop and carries out what the reward stands for: feeds, favour, completion of
// the child or a progress record. Only then do the markers and the reward itself go.
void SceneryTaskLayer::removeGeneralPop(int taskId) {
    if (SceneryNode* call = getCallNode())
        call->removeAllChildrenWithCleanup(true);
    // Without an open pop the queue is left alone, so a second call cannot settle the next reward
    // unseen.
    if (!generalPop)
        return;
    const engine::RefPtr<SceneryTaskLayer> keep(this);
    // The pop calls from its own button: it stays alive until that call returns.
    const engine::RefPtr<GeneralPop> pop(generalPop);
    generalPop->removeFromParent();
    generalPop = nullptr;
    GameManager* manager = GameManager::getInstance();
    std::deque<RewardStruct>& rewards = manager->getrewardQue();
    if (rewards.empty())
        return;
    // A copy is taken because the completion steps below may queue further rewards while this one
    // is still being read.
    const RewardStruct reward = rewards.front();
    if (reward.isLevelUp == 0) {
        std::unique_ptr<PointerRecordData> record =
            LocationDB::getInstance()->getRecord(curLocationId, currentPointerType());
        const int type = LocationDB::getInstance()->getSceneryType(curLocationId);
        if (record) {
            TemporaryTaskManager* temporary = TemporaryTaskManager::getInstance();
            HomeScene* home = getHomeScene();
            const int here = manager->getcurLocationId();
            // The reward's type covers branch, main and trigger tasks. Dates and work jobs are
            // told apart by the type of the stored record.
            if (reward.pointerType == 2) {
                const std::unique_ptr<BranchData> branch = ManagerUserDataDes::getInstance()->getBranchData();
                if (branch && type != 2 && type != 9)
                    removePersonTalk(branch->personId);
                if (const std::unique_ptr<JobTaskData> job = temporary->getCurSceneJobTaskData(here, JobType_Call))
                    temporary->setCurFriendAddGoodOption(job->placeId, record->progressNum);
                // The branch feeds are graded from the stored record, so they must be written
                // before removeAllPoint below. The favour was handed to the job just before, for
                // releaseStrip to read later.
                completeBranchTask(record.get());
                const std::shared_ptr<MenuTask> entry = ManagerTaskMenu::getInstance()->getBranchTask();
                // Kind 22 makes the strip that settles the branch job on a tap. Dates use kind 25
                // and work jobs kind 24 in the same way, and releaseStrip has the matching cases.
                manager->pushProData(entry ? entry->title : std::string(), "", 100, 22, 0, here, nullptr, 0);
            } else if (reward.pointerType == 0) {
                const MainTaskData* task = MainTaskManagement::getInstance()->getTaskData();
                const std::vector<ItemData*> children = task ? task->getTaskVec() : std::vector<ItemData*>();
                if (!children.empty())
                    mainManyPointFeedUp(children.back(), 0, 0);
                childTaskComplete();
            } else if (reward.pointerType == 1) {
                TriggerTaskVecManager* triggers = TriggerTaskVecManager::getInstance();
                if (TriggerTaskManager* runner = triggers->getCurTriggerTaskData(taskId)) {
                    const MainTaskData* task = runner->getTaskData();
                    const std::vector<ItemData*> children = task ? task->getTaskVec() : std::vector<ItemData*>();
                    if (!children.empty())
                        mainManyPointFeedUp(children.back(), 1, taskId);
                    // The second id is the current child of the trigger task. It is raised by one,
                    // so a task at child 2 is stored at child 3, before the completion is
                    // reported.
                    const std::vector<int> ids = triggers->getTriggerTaskMainId(taskId);
                    if (ids.size() >= 2)
                        triggers->setTriggerIds(taskId, ids[1] + 1);
                    if (home)
                        home->refreshTaskItemState(TaskType_Trigger, 0);
                    triggers->completeChildTask(taskId);
                }
            } else if (record->type == 3) {
                if (const std::unique_ptr<JobTaskData> job = temporary->getCurSceneJobTaskData(here, JobType_Date))
                    temporary->setCurFriendAddGoodOption(job->placeId, record->progressNum);
                manager->pushProData(TextDB::getInstance()->getStringById(kDateDoneText), "", 100, 25, 0, here, nullptr,
                                     0);
            } else if (record->type == 5) {
                manager->pushProData(TextDB::getInstance()->getStringById(kWorkDoneText), "", 100, 24, 0, here, nullptr,
                                     0);
            }
            // A task whose pointers were never shown here still has its record: it goes all the same, so the
            // finished task is not resumed on the next visit.
            if (!curPointerRecord)
                curPointerRecord = std::move(record);
            // This comes last because the feeds and grades above still read the stored record.
            const std::map<int, SceneryNode*> markers = getPointerMarkers();
            MPointerTaskManager::getInstance()->removeAllPoint(markers, curPointerRecord);
        }
    }
    // The queue is checked again, as the calls above had access to it. With the head gone and
    // generalPop cleared, the next tick can show what follows.
    if (!rewards.empty())
        rewards.pop_front();
}

void SceneryTaskLayer::showRoomEnd(engine::Ref* sender, int event) {
    // Event 1 pays the show room's reward at a fixed point, 280 units from the right edge: x is
    // 856 on a screen 1136 wide. Event 2 clears the pointer, which lets updatepopQue go on.
    if (event == 1) {
        auto* show = dynamic_cast<ShowRoom*>(sender);
        if (!show)
            return;
        const RewardData& reward = show->getReward();
        const engine::Vec2 point(winSize().width - 280, 300);
        if (reward.money > 0)
            createFallCollect(FallType_Money, reward.money, point, true);
        if (reward.kValue > 0)
            createFallCollect(FallType_KValue, reward.kValue, point, true);
        if (reward.stamina > 0)
            createFallCollect(FallType_Stamina, reward.stamina, point, true);
    } else if (event == 2) {
        showRoom = nullptr;
    }
}

// ---- feeds and branch jobs -----------------------------------------------------------------------

void SceneryTaskLayer::refreshFeedUpInfo() {
    ++setUpCalls.refreshFeedUpInfo;
    SceneryLayer::refreshFeedUpInfo();
    // A positive result is the id of a feed to announce. It is queued as information, so it waits
    // behind rewards and progress records.
    const int feed = FeedDB::getInstance()->refreshFeedStates();
    if (feed > 0)
        GameManager::getInstance()->pushPopData(feed, InfoPopType_Feed, 0, 4);
}

void SceneryTaskLayer::createFeedUp() {
    HomeScene* home = getHomeScene();
    std::deque<PopData>& queue = GameManager::getInstance()->getpopDataQue();
    if (feedUpWidget || !home || queue.empty())
        return;
    const PopData entry = queue.front();
    FeedUpWidget* widget = FeedUpWidget::create();
    if (!widget) {
        dropInformation(entry, "the feed pop-up could not be made");
        return;
    }
    // The entry is remembered beside the widget, because it stays in the queue until the widget
    // closes and has to be recognised there.
    feedUpWidget = widget;
    feedEntry = entry;
    widget->initData([this](engine::Ref* sender) { feedUpCallBack(sender); });
    widget->setBottomBar(home->getM_BottomBar());
    widget->setPosition(winSize().width, 10);
    home->addChild(widget, kPopZOrder);
}

void SceneryTaskLayer::feedUpCallBack(engine::Ref* sender) {
    // Only the button that moves the widget away ends it; other buttons report here too and change
    // nothing.
    if (std::string(nameOf(sender)) != FeedUpWidget::kMoveName)
        return;
    if (feedUpWidget) {
        // The widget may be the one calling, so it is held until its callback returns. Clearing
        // the pointer opens the gate in updatepopQue, and dropping the entry keeps the same feed
        // from opening again.
        const engine::RefPtr<FeedUpWidget> keep(feedUpWidget);
        feedUpWidget->removeFromParent();
        feedUpWidget = nullptr;
    }
    if (feedEntry) {
        dropInformation(*feedEntry, nullptr);
        feedEntry.reset();
    }
}

std::vector<std::string> SceneryTaskLayer::getFeedUpContent(const BranchData* branch, int sceneryType) {
    if (!branch)
        return {};
    // Sceneries of type 2 and 9 draw from feed groups 0 and 1, those of type 3 and 7 from groups 2
    // and 3. Other types have no branch feeds, and the empty result makes completeBranchTask stop.
    int first = 0;
    if (sceneryType == 2 || sceneryType == 9)
        first = 0;
    else if (sceneryType == 3 || sceneryType == 7)
        first = 2;
    else
        return {};
    FeedDB* feeds = FeedDB::getInstance();
    const std::string type = std::to_string(sceneryType);
    const std::string name = feedField(branch->name);
    // The sign of hours is dropped before it is added to the current time: 7200 and -7200 both
    // give 8200 at time 1000. The sum is made in 64 bits, so it cannot overflow an int.
    const long long due = static_cast<long long>(TimeManager::getInstance()->getCurTime()) +
                          std::llabs(static_cast<long long>(branch->hours));
    return {type + "/" + std::to_string(branch->locationId) + "/" + name + "/" + std::to_string(due) + "/" +
                std::to_string(feeds->getRandBranchFeedId(first)),
            type + "/" + name + "/" + std::to_string(feeds->getRandBranchFeedId(first + 1))};
}

void SceneryTaskLayer::completeBranchTask(PointerRecordData* record) {
    (void)record;
    const std::unique_ptr<BranchData> branch = ManagerUserDataDes::getInstance()->getBranchData();
    if (!branch) {
        ENGINE_LOGW(kTag, "no branch job recorded; no branch feeds");
        return;
    }
    const int type = LocationDB::getInstance()->getSceneryType(branch->locationId);
    const std::vector<std::string> texts = getFeedUpContent(branch.get(), type);
    if (texts.size() < 2)
        return;
    FeedDB* feeds = FeedDB::getInstance();
    // The place feed is written before the fans rule is looked up, so a missing or unreadable rule
    // costs only the second feed.
    feeds->addAFeedAction(branch->locationId, static_cast<PlaceType>(1), texts[0], 0, 0);

    const int stars = getCurManyPointTaskStarNum(2, 0);
    LoginDB* rules = LoginDB::getInstance();
    const protodata::PunishmentDataPro* rule = rules->getPunishmentDataById(branch->fansRuleId);
    if (!rule) {
        ENGINE_LOGW(kTag, "no grade rule %d for the branch job; no fans feed", branch->fansRuleId);
        return;
    }
    int low = 0;
    int high = 0;
    // Grade 0 loses fans and reads the punishment range; any other grade reads the reward range.
    const std::string& range = stars == 0 ? rule->fanspunish() : rule->fansreward();
    if (!readRange(range, low, high)) {
        ENGINE_LOGW(kTag, "fans rule text \"%s\" of rule %d is not two integers; no fans feed", range.c_str(),
                    branch->fansRuleId);
        return;
    }
    int fans = 0;
    if (stars == 0) {
        fans = -drawInRange(low, high);
    } else {
        const protodata::FansUpRuleDataPro* up = rules->getFansUpRuleDataById(stars - 1);
        if (!up) {
            ENGINE_LOGW(kTag, "no fans-up rule for grade %d; no fans feed", stars);
            return;
        }
        // The drawn number is scaled by the percentage of the grade: a draw of 150 at 120 percent
        // gives 180 fans. The product is made in 64 bits before the division.
        fans = static_cast<int>(static_cast<long long>(drawInRange(low, high)) * up->reward() / 100);
    }
    if (type == 2 || type == 9)
        feeds->addAFeedAction(1001, PlaceType_Person, texts[1], fans, branch->hours);
    else
        feeds->addAFeedAction(1000, PlaceType_Location, texts[1], fans, branch->hours);
}

// ---- calls ---------------------------------------------------------------------------------------

void SceneryTaskLayer::callPhone(int talkId, int personId, int taskId) {
    callPhone(talkId, personId, taskId, nullptr);
}

void SceneryTaskLayer::callPhone(int talkId, int personId, int taskId, const PopData* entry) {
    setUpCalls.calls.push_back({talkId, personId, taskId});
    HomeScene* home = getHomeScene();
    // Only one call rings at a time. A queued entry is not dropped here, so it can ring on a later
    // tick when the line is free.
    if (telegramBar)
        return;
    if (!home) {
        ENGINE_LOGW(kTag, "no home scene to ring call %d on", talkId);
        return;
    }
    IncomingTelegramBar* bar = IncomingTelegramBar::create();
    if (!bar) {
        // A bar that cannot be made would fail again on every tick, so its queue entry goes. A
        // call started directly has no entry to remove.
        if (entry)
            dropInformation(*entry, "the call bar could not be made");
        return;
    }
    telegramBar = bar;
    bar->setCurTaskId(taskId);
    bar->setPersonId(personId);
    bar->setCurTaskId(taskId);
    bar->setTalk_id(talkId);
    bar->setHomeScene(home);
    bar->setSceneTaskLayer(this);
    // The bar gets its queue entry along with the call; a call that came from no queue leaves it
    // unset. This has to precede initData, like the other settings.
    if (entry)
        bar->setPopEntry(*entry);
    bar->initData([this](engine::Ref* sender) { phoneTalkBtnClick(sender); });
    bar->setPosition(winSize().width, 0);
    home->addChild(bar, kPopZOrder);
}

void SceneryTaskLayer::createCallingBackPhone(TalkDirectData* talk, int taskId) {
    createCallingBackPhone(talk, taskId, nullptr);
}

void SceneryTaskLayer::createCallingBackPhone(TalkDirectData* talk, int taskId, const PopData* entry) {
    if (talk && talk->getisTel())
        callPhone(talk->gettalkId(), talk->getpersonId(), taskId, entry);
}

void SceneryTaskLayer::phoneTalkBtnClick(engine::Ref* sender) {
    // The talk's other buttons report here as well; only the one that removes the bar matters.
    // Clearing telegramBar is what lets the next call or pop-up open.
    if (std::string(nameOf(sender)) != IncomingTelegramBar::kRemoveName || !telegramBar)
        return;
    const engine::RefPtr<IncomingTelegramBar> keep(telegramBar);
    telegramBar->removeFromParent();
    telegramBar = nullptr;
}

// ---- the operations without callers --------------------------------------------------------------

void SceneryTaskLayer::createCallNode(int type) {
    CoupleWorkButton::createButton(getCallNode(), getHomeScene(), static_cast<RelationDataType>(type),
                                   engine::Vec2(0, 0));
}

void SceneryTaskLayer::apartmentManager() {
    (void)curSceneHaveTask(curLocationId);
}

void SceneryTaskLayer::setCurPointerRecord(std::unique_ptr<PointerRecordData> record) {
    curPointerRecord = std::move(record);
}

// ---- set-up ------------------------------------------------------------------------------------

void SceneryTaskLayer::setScenery(int sceneryId, std::vector<std::string> ownedFurniture, std::vector<int> garbage) {
    GameManager* manager = GameManager::getInstance();
    manager->setGoToScene(false);
    // The location is fixed before the base class builds the scenery, because nearly every later
    // step compares its data with curLocationId.
    curLocationId = manager->getcurLocationId();
    SceneryMoveLayer::setScenery(sceneryId, std::move(ownedFurniture), std::move(garbage));
    enterPointerTaskType = manager->getpointerTaskType();

    initMaintask();
    TriggerTaskVecManager::getInstance()->initTask(0);
    refreshFeedUpInfo();
    initPeoplePositionManager();
    // Story figures come only with task types 0, 1 and 4. They are placed first and given their
    // talk next; the list of story talks is tidied last, since both steps before read it.
    if (enterPointerTaskType == 0 || enterPointerTaskType == 1 || enterPointerTaskType == 4) {
        initStroyPeoPle();
        setStroyPeoPleTalk();
        MainTaskManagement::getInstance()->managerTemporaryTalkVec();
    }

    const int type = LocationDB::getInstance()->getSceneryType(curLocationId);
    UserDB* user = UserDB::getInstance();
    // Branch jobs exist for the player only after main task 16. Its manager gets this layer before
    // startManyPointTask may resume a job.
    if (user->getMainTaskId() > 16) {
        BranchTaskManager::getInstance()->initData(this);
        startManyPointTask();
        if (type == 6 || type == 22) {
            const UserData* data = user->getUserData(0);
            attentionView(data->getCurPraiseValue(), data->getCurMockValue(), 0);
        }
    }
    placeJobPartner(type);

    // The queue starts ticking once tasks, people and jobs are in place, so no pop-up opens over a
    // half-built scenery.
    schedule([this](float dt) { updatepopQue(dt); }, kPopQueueInterval, "pop queue");
    refreshSceneryBtn();
    // Locations below 300 that end in 0 get a passer-by: 120 does, 123 and 300 do not.
    if (curLocationId % 10 == 0 && curLocationId < 300)
        randomPasserby();
    engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
    // This is the call that armUpgradeCall stored earlier, possibly in another scenery. It rings
    // without a queue entry.
    if (store->getBool("callPhone", false))
        callPhone(kPendingCallTalk, store->getInt("phonePeopleId", 0), 0);
}

void SceneryTaskLayer::placeJobPartner(int type) {
    TemporaryTaskManager* temporary = TemporaryTaskManager::getInstance();
    // In sceneries of type 3 and 7 only a call job brings a partner; elsewhere any job at the
    // location does.
    std::unique_ptr<JobTaskData> job = (type == 3 || type == 7)
                                           ? temporary->getCurSceneJobTaskData(curLocationId, JobType_Call)
                                           : temporary->getCurSceneJobTaskData(curLocationId);
    if (!job)
        return;
    // The partner stands on place 62 in a scenery of type 5 and on place 34 in types 2, 3, 7 and
    // 9. Place 0 means that this type shows no partner.
    int place = 0;
    if (type == 5)
        place = 62;
    else if (type == 2 || type == 9 || type == 3 || type == 7)
        place = 34;
    if (place == 0)
        return;
    const protodata::PlayerDataPro* partner = temporary->getPlayerDataByUid(job->uid);
    const std::map<int, SceneryNode*> persons = getPersonVec();
    const auto holder = persons.find(place);
    if (!partner || holder == persons.end() || !holder->second)
        return;
    RelationPerson* person = RelationPerson::create();
    if (!person)
        return;
    person->initPeople(static_cast<int>(partner->uid()), static_cast<DatePersonType>(partner->friendtype()),
                       partner->clothes(), DialogueFront_Right);
    holder->second->addChild(person);
    person->setHomeScene(getHomeScene());
    if (holder->second->isSeat())
        person->setisSit(true);
}

void SceneryTaskLayer::refreshSceneryBtn() {
    MainTaskData* task = MainTaskManagement::getInstance()->getTaskData();
    const int child = UserDB::getInstance()->getChildTaskId();
    const int here = curLocationId;
    bool lock = false;
    // A negative child means the task has not started, so its first start talk decides: the
    // buttons are locked when a real person gives it at this location. That keeps the player here
    // until the talk is held.
    if (task && child < 0) {
        const std::vector<TalkDirectData*> starts = task->getStartDataVec();
        lock = !starts.empty() && starts.front() && starts.front()->getpersonId() > 0 &&
               starts.front()->getlocationId() == here;
    } else if (task) {
        const std::vector<ItemData*> items = task->getTaskVec();
        // The child index may lie past the last item, and then nothing is locked. A single point
        // task locks its own scenery; a talk task locks only when it has more than one talk and
        // the first is here.
        if (static_cast<size_t>(child) < items.size() && items[static_cast<size_t>(child)]) {
            const ItemData* item = items[static_cast<size_t>(child)];
            if (item->gettaskType() == MainTaskType_SinglePoint) {
                lock = item->getsinglePointerData() && item->getsinglePointerData()->getsceneId() == here;
            } else if (item->gettaskType() == MainTaskType_Talk) {
                const std::vector<TalkDirectData*> talks = item->getspeakDataVec();
                lock = talks.size() > 1 && talks.front() && talks.front()->getlocationId() == here;
            }
        }
    }
    lockSceneBtn(lock);
}

// ---- taps --------------------------------------------------------------------------------------

void SceneryTaskLayer::nodeClick(engine::Ref* sender) {
    // The handling may remove the node's marker or children: keep the node for the call.
    const engine::RefPtr<engine::Ref> keep(sender);
    // The base class handles travel, lists and collecting first. The switch adds just the taps on
    // markers and garbage.
    SceneryMoveLayer::nodeClick(sender);
    auto* node = dynamic_cast<SceneryNode*>(sender);
    if (!node)
        return;
    switch (node->getactionType()) {
    case ActType_Pointer:
        pointerTap(node);
        break;
    case ActType_SinglePointer:
        singlePointerTap(node);
        break;
    case ActType_Rubbish:
        rubbishTap(node);
        break;
    default:
        break;
    }
}

void SceneryTaskLayer::pointerTap(SceneryNode* node) {
    // A place without a marker has no pointer, so a tap on it does nothing. With one, each tap
    // drops a little, and the tap that finds progress at 100 ends the marker.
    PData* point = node->getPData();
    if (!point)
        return;
    GameManager* manager = GameManager::getInstance();
    // A pointer costs at least one tap: a missing cost would make the rewards negative.
    const int cost = point->spending > 0 ? point->spending : 1;
    int money = 0, exp = 0, stamina = 0, stars = 0;
    if (point->progress == 100) {
        // The finished marker has to go before createPoint looks for a place for the next one. The
        // point belongs to the marker, so its cost was copied out above and the point is not read
        // after this.
        node->endPoint();
        MPointerTaskManager::getInstance()->createPoint(getPointerMarkers(), curPointerRecord);
        const std::vector<std::string> fields = Tools::getDelimitedVec(node->getactionCommand(), ",", false);
        const int number = fields.empty() ? 0 : TaskText::number(fields.front());
        const int achieve = TaskText::number(PointerDB::getPointer(manager->getcurSceneryId(), number)["achieve_id"]);
        if (achieve != 0)
            MainAchieveDB::getInstance()->growAchieve(achieve, 1);
        // With a cost of 3 each amount is 2, 3 or 4. With a cost of 1 it is 0, 1 or 2, and the
        // stars are then raised to at least 1, so a finished marker moves the task on every time.
        money = cost - 1 + rnd(3);
        exp = cost - 1 + rnd(3);
        stars = cost - 1 + rnd(3);
        if (stars < 1)
            stars = 1;
    } else {
        // An unfinished tap drops 0 to 2 money and experience, and one stamina in one of twenty
        // taps on average. It gives no stars.
        money = rnd(3);
        exp = rnd(3);
        stamina = rnd(20) == 0 ? 1 : 0;
    }

    std::unique_ptr<PointerRecordData> record =
        LocationDB::getInstance()->getRecord(curLocationId, currentPointerType());
    // The markers are written after the old one ended and the new one was made, so the saved state
    // matches the screen when the task is resumed.
    MPointerTaskManager::getInstance()->writePoint(getPointerMarkers(), record);

    dropRewards(node, money, exp, stamina);
    _FallType starType = FallType_CoupleStar;
    if (record && record->type == 0) {
        const ItemData* item = MainTaskManagement::getInstance()->getCurItemData();
        if (item && item->gettaskType() == MainTaskType_ManyPoint && item->getpointerData() &&
            item->getpointerData()->getMainPointType() == MainManyPoint_2)
            starType = FallType_Heart5;
    }
    // Each star is a drop of its own with the value 1, because collectRes counts one star per
    // collected drop.
    for (int i = 0; i < stars; ++i)
        createFallCollect(starType, 1, node, true);
}

void SceneryTaskLayer::singlePointerTap(SceneryNode* node) {
    PData* point = node->getPData();
    if (!point)
        return;
    const int cost = point->spending > 0 ? point->spending : 1;
    int money = 0, exp = 0, stamina = 0;
    // Remembered before endPoint, which removes the marker holding the point; the last step below
    // still needs the answer.
    const bool finished = point->progress == 100;
    if (finished) {
        node->endPoint();
        money = cost - 1 + rnd(3);
        exp = cost - 1 + rnd(3);
    } else {
        money = rnd(3);
        exp = rnd(3);
        // Stamina comes in one of five taps on average here. There are no stars, since a single
        // pointer has no count-down bar to fill.
        stamina = rnd(5) == 1 ? 1 : 0;
    }
    dropRewards(node, money, exp, stamina);
    SoundCtrl::getInstance()->playEffect(Effect_ButtonClick, false);
    // The task is completed after the drops and the sound, because completing it may change the
    // scenery around the node.
    if (finished)
        completeTask(node->getnodeType());
}

void SceneryTaskLayer::dropRewards(SceneryNode* node, int money, int exp, int stamina) {
    if (money != 0)
        createFallCollect(FallType_Money, money, node, true);
    if (exp != 0)
        createFallCollect(FallType_Exp, exp, node, true);
    if (stamina != 0)
        createFallCollect(FallType_Stamina, stamina, node, true);
}

void SceneryTaskLayer::completeTask(_NodeType type) {
    // Only the single marker's node stands for a whole child task; other node types are finished
    // through the count-down bar.
    if (type == NodeType_SinglePointer)
        MainTaskManagement::getInstance()->completeChildTask();
}

// ---- cleaning ----------------------------------------------------------------------------------

void SceneryTaskLayer::rubbishTap(SceneryNode* node) {
    // The player's record is loaded anew on each tap, which also refreshes the copy that
    // getDressNum keeps using.
    userData = UserDB::getInstance()->getUserData(0);
    startCleaning(node, userData->getRoleId());
}

void SceneryTaskLayer::onCleanGarbageResp(protodata::CleanGarbageResponse* reply) {
    if (reply)
        finishCleaning(*reply, kCleanDropFloor, kCleanFailText);
}

// ---- collect -----------------------------------------------------------------------------------

void SceneryTaskLayer::collectRes(engine::Ref* sender) {
    SceneryLayer::collectRes(sender);
    auto* drop = dynamic_cast<FallCollect*>(sender);
    // Without a running bar there is no task to count stars for, and the drop has already been
    // collected by the base class.
    if (!drop || !curProgressBar)
        return;
    const _FallType type = drop->getfallType();
    if (type != FallType_CoupleStar && type != FallType_Heart5 && type != FallType_Heart6)
        return;
    // The star goes into the record before the bar. Should the bar end the task on this star,
    // completePointerTask grades it from the stored record, which must already count it.
    if (curPointerRecord)
        MPointerTaskManager::getInstance()->writeStar(curPointerRecord.get());
    curProgressBar->addStar(1);
}
