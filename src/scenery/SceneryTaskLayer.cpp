#include "src/scenery/SceneryTaskLayer.h"

#include <deque>
#include <string>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/store/KeyValueStore.h"
#include "proto/base.data.pb.h"
#include "proto/game.pb.h"
#include "src/app/GameManager.h"
#include "src/app/ProData.h"
#include "src/home/FallCollect.h"
#include "src/home/HomeScene.h"
#include "src/scenery/BranchTaskManager.h"
#include "src/scenery/MPointerTaskManager.h"
#include "src/scenery/PeoplePositionManager.h"
#include "src/scenery/PointerDB.h"
#include "src/scenery/ProgressBar.h"
#include "src/scenery/RelationPerson.h"
#include "src/scenery/RewardData.h"
#include "src/scenery/RewardShellManager.h"
#include "src/scenery/SceneryNode.h"
#include "src/store/LocationDB.h"
#include "src/store/MainAchieveDB.h"
#include "src/store/PointerRecordData.h"
#include "src/store/TextDB.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"
#include "src/task/GuideManager.h"
#include "src/task/ItemData.h"
#include "src/task/JobTaskData.h"
#include "src/task/MainTaskData.h"
#include "src/task/MainTaskManagement.h"
#include "src/task/PointerData.h"
#include "src/task/PointerDirectData.h"
#include "src/task/TalkDirectData.h"
#include "src/task/TaskProgressBar.h"
#include "src/task/TaskText.h"
#include "src/task/TemporaryTaskManager.h"
#include "src/task/TriggerTaskVecManager.h"
#include "src/ui/GeneralPop.h"
#include "src/ui/MyActionManager.h"
#include "src/ui/SoundCtrl.h"
#include "src/util/Tools.h"

namespace {
const char* const kTag = "SceneryTaskLayer";
const char* const kBroom = "saoba_1";

std::string broomFile() {
    return GameManager::getInstance()->getresPath() + "animation/saoba_1.ExportJson";
}

// rand() % n of the POSIX 48-bit generator.
int rnd(int n) {
    return static_cast<int>(engine::Random::lrand48() % n);
}
} // namespace

SceneryTaskLayer* SceneryTaskLayer::create() {
    return engine::createWithInit(new SceneryTaskLayer());
}

SceneryTaskLayer::SceneryTaskLayer() {
    MainTaskManagement::getInstance()->setSceneTaskLayer(this);
    TriggerTaskVecManager::getInstance()->setSceneryTaskLayer(this);
    HandlerGame::getInstance()->registerListener(this);
}

// A newer layer may have registered already: only links that still point here are cleared.
SceneryTaskLayer::~SceneryTaskLayer() {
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

int SceneryTaskLayer::getCurManyPointTaskStarNum(PointerTaskType type, int taskId) {
    (void)type;
    (void)taskId;
    return 0;
}

void SceneryTaskLayer::removeGeneralPop(int taskId) {
    (void)taskId;
    if (!generalPop)
        return;
    generalPop->removeFromParent();
    generalPop = nullptr;
    std::deque<RewardStruct>& rewards = GameManager::getInstance()->getrewardQue();
    if (!rewards.empty())
        rewards.pop_front();
}

void SceneryTaskLayer::addMaintaskPerson(std::vector<TalkDirectData*> talks) {
    runnerCalls.people.push_back(std::move(talks));
}

void SceneryTaskLayer::setTalk(TalkDirectData* talk, PointerTaskType type, int taskId, bool autoOpen) {
    runnerCalls.talks.push_back({talk, type, taskId, autoOpen});
}

void SceneryTaskLayer::initPoints(PointerTaskType type, int taskId) {
    runnerCalls.points.emplace_back(type, taskId);
}

void SceneryTaskLayer::createProgressBar(PointerDirectData* data, _ProgressType kind, std::string title, int taskId) {
    runnerCalls.bars.push_back({data, kind, std::move(title), taskId});
}

void SceneryTaskLayer::addSimplePointTaskShow(ItemData* item, int sceneryId) {
    runnerCalls.markers.push_back({item, sceneryId});
}

void SceneryTaskLayer::initPeoplePositionManager() {
    ++runnerCalls.peoplePlacements;
}

// ---- progress strip ------------------------------------------------------------------------------

namespace {

constexpr int kStripZOrder = 6;

// Takes `pro` off the progress queue when it is the head; the queue's later records stay.
void popIfHead(const std::shared_ptr<ProData>& pro) {
    std::deque<std::shared_ptr<ProData>>& queue = GameManager::getInstance()->getproDataQue();
    if (pro && !queue.empty() && queue.front() == pro)
        queue.pop_front();
}

} // namespace

void SceneryTaskLayer::taskProShow(std::shared_ptr<ProData> pro, float unused) {
    (void)unused;
    if (taskProgressBar || !pro)
        return;
    HomeScene* home = dynamic_cast<HomeScene*>(getParent());
    if (!home)
        return;
    TaskProgressBar* strip = TaskProgressBar::create();
    if (!strip)
        return;
    shownPro = pro;
    taskProgressBar = strip;
    strip->setM_proData(pro);
    strip->setHomeScene(home);
    strip->setM_func([this](engine::Ref* sender) { taskProClick(sender); });
    strip->initData();
    home->addChild(strip, kStripZOrder);
    if (strip->getAutoClose())
        popIfHead(pro);
}

void SceneryTaskLayer::taskProClick(engine::Ref* sender) {
    auto* strip = dynamic_cast<TaskProgressBar*>(sender);
    if (!strip)
        return;
    engine::RefPtr<SceneryTaskLayer> keep(this);
    engine::RefPtr<TaskProgressBar> hold(strip);
    const std::shared_ptr<ProData> pro = strip->getM_proData();
    const bool tapped = strip->getTag() == 1;
    if (tapped && pro)
        stripCompletions.emplace_back(strip->getCurProType(), pro->taskId);
    strip->removeFromParent();
    if (taskProgressBar.get() == strip)
        taskProgressBar.reset();
    shownPro.reset();
    GuideManager::getInstance()->openGuide(dynamic_cast<engine::Node*>(getParent()),
                                           GameManager::getInstance()->getcurLocationId(), 11);
    if (tapped)
        popIfHead(pro);
}

void SceneryTaskLayer::setCurPointerRecord(std::unique_ptr<PointerRecordData> record) {
    curPointerRecord = std::move(record);
}

// ---- set-up ------------------------------------------------------------------------------------

void SceneryTaskLayer::setScenery(int sceneryId, std::vector<std::string> ownedFurniture, std::vector<int> garbage) {
    GameManager* manager = GameManager::getInstance();
    manager->setGoToScene(false);
    curLocationId = manager->getcurLocationId();
    SceneryMoveLayer::setScenery(sceneryId, std::move(ownedFurniture), std::move(garbage));
    enterPointerTaskType = manager->getpointerTaskType();

    initMaintask();
    TriggerTaskVecManager::getInstance()->initTask(0);
    refreshFeedUpInfo();
    initPeoplePositionManager();
    if (enterPointerTaskType == 0 || enterPointerTaskType == 1 || enterPointerTaskType == 4) {
        initStroyPeoPle();
        setStroyPeoPleTalk();
        MainTaskManagement::getInstance()->managerTemporaryTalkVec();
    }

    const int type = LocationDB::getInstance()->getSceneryType(curLocationId);
    UserDB* user = UserDB::getInstance();
    if (user->getMainTaskId() > 16) {
        BranchTaskManager::getInstance()->initData(this);
        startManyPointTask();
        if (type == 6 || type == 22) {
            const UserData* data = user->getUserData(0);
            attentionView(data->getCurPraiseValue(), data->getCurMockValue(), 0);
        }
    }
    placeJobPartner(type);

    schedule([this](float dt) { updatepopQue(dt); }, kPopQueueInterval, "pop queue");
    refreshSceneryBtn();
    if (curLocationId % 10 == 0 && curLocationId < 300)
        randomPasserby();
    engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
    if (store->getBool("callPhone", false))
        callPhone(kPendingCallTalk, store->getInt("phonePeopleId", 0), 0);
}

void SceneryTaskLayer::placeJobPartner(int type) {
    TemporaryTaskManager* temporary = TemporaryTaskManager::getInstance();
    std::unique_ptr<JobTaskData> job = (type == 3 || type == 7)
                                           ? temporary->getCurSceneJobTaskData(curLocationId, JobType_Call)
                                           : temporary->getCurSceneJobTaskData(curLocationId);
    if (!job)
        return;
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
    if (holder->second->getactionCommand() == "sit")
        person->setisSit(true);
}

void SceneryTaskLayer::updatepopQue(float dt) {
    (void)dt;
    ++setUpCalls.popQueueTicks;
}

void SceneryTaskLayer::refreshSceneryBtn() {
    MainTaskData* task = MainTaskManagement::getInstance()->getTaskData();
    const int child = UserDB::getInstance()->getChildTaskId();
    const int here = curLocationId;
    bool lock = false;
    if (task && child < 0) {
        const std::vector<TalkDirectData*> starts = task->getStartDataVec();
        lock = !starts.empty() && starts.front() && starts.front()->getpersonId() > 0 &&
               starts.front()->getlocationId() == here;
    } else if (task) {
        const std::vector<ItemData*> items = task->getTaskVec();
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
    PData* point = node->getPData();
    if (!point)
        return;
    GameManager* manager = GameManager::getInstance();
    // A pointer costs at least one tap: a missing cost would make the rewards negative.
    const int cost = point->spending > 0 ? point->spending : 1;
    int money = 0, exp = 0, stamina = 0, stars = 0;
    if (point->progress == 100) {
        node->endPoint();
        MPointerTaskManager::getInstance()->createPoint(getPointerMarkers(), curPointerRecord);
        const std::vector<std::string> fields = Tools::getDelimitedVec(node->getactionCommand(), ",", false);
        const int number = fields.empty() ? 0 : TaskText::number(fields.front());
        const int achieve = TaskText::number(PointerDB::getPointer(manager->getcurSceneryId(), number)["achieve_id"]);
        if (achieve != 0)
            MainAchieveDB::getInstance()->growAchieve(achieve, 1);
        money = cost - 1 + rnd(3);
        exp = cost - 1 + rnd(3);
        stars = cost - 1 + rnd(3);
        if (stars < 1)
            stars = 1;
    } else {
        money = rnd(3);
        exp = rnd(3);
        stamina = rnd(20) == 0 ? 1 : 0;
    }

    PointerTaskType type = manager->getpointerTaskType();
    if (type == 4 && LocationDB::getInstance()->getSceneryType(curLocationId) == 4)
        type = 5;
    std::unique_ptr<PointerRecordData> record = LocationDB::getInstance()->getRecord(curLocationId, type);
    MPointerTaskManager::getInstance()->writePoint(getPointerMarkers(), record);

    dropRewards(node, money, exp, stamina);
    _FallType starType = FallType_CoupleStar;
    if (record && record->type == 0) {
        const ItemData* item = MainTaskManagement::getInstance()->getCurItemData();
        if (item && item->gettaskType() == MainTaskType_ManyPoint && item->getpointerData() &&
            item->getpointerData()->getMainPointType() == MainManyPoint_2)
            starType = FallType_Heart5;
    }
    for (int i = 0; i < stars; ++i)
        createFallCollect(starType, 1, node, true);
}

void SceneryTaskLayer::singlePointerTap(SceneryNode* node) {
    PData* point = node->getPData();
    if (!point)
        return;
    const int cost = point->spending > 0 ? point->spending : 1;
    int money = 0, exp = 0, stamina = 0;
    const bool finished = point->progress == 100;
    if (finished) {
        node->endPoint();
        money = cost - 1 + rnd(3);
        exp = cost - 1 + rnd(3);
    } else {
        money = rnd(3);
        exp = rnd(3);
        stamina = rnd(5) == 1 ? 1 : 0;
    }
    dropRewards(node, money, exp, stamina);
    SoundCtrl::getInstance()->playEffect(Effect_ButtonClick, false);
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
    if (type == NodeType_SinglePointer)
        MainTaskManagement::getInstance()->completeChildTask();
}

// ---- cleaning ----------------------------------------------------------------------------------

void SceneryTaskLayer::rubbishTap(SceneryNode* node) {
    if (cleaning)
        return;
    cleaningRubbish = node;
    engine::ArmatureDataManager* data = engine::ArmatureDataManager::getInstance();
    data->removeArmatureFileInfo(broomFile());
    data->addArmatureFileInfo(broomFile());
    // Without the broom the cleaning still runs (the flag, not the armature, holds it).
    cleanArmature = engine::Armature::create(kBroom);
    if (cleanArmature) {
        node->addChild(cleanArmature);
        cleanArmature->getAnimation()->playWithIndex(0);
    } else {
        ENGINE_LOGW(kTag, "no broom animation; cleaning garbage %s without it", node->getactionCommand().c_str());
    }
    cleaning = true;
    userData = UserDB::getInstance()->getUserData(0);
    HandlerGame::getInstance()->requestCleanGarbage(userData->getRoleId(),
                                                    GameManager::getInstance()->getcurLocationId(),
                                                    TaskText::number(node->getactionCommand()));
    // A refused request never answers: the cleaning ends without one, the rubbish kept.
    scheduleOnce([this](float) { endCleaning(false); }, kCleanTimeout, "clean timeout");
}

void SceneryTaskLayer::onCleanGarbageResp(protodata::CleanGarbageResponse* reply) {
    if (!cleaning || !reply)
        return;
    if (reply->issuccess()) {
        const std::vector<std::string> fields = Tools::getDelimitedVec(reply->rewardstr(), ",", false);
        engine::Vec2 at;
        if (cleaningRubbish && cleaningRubbish->getParent())
            at = cleaningRubbish->getParent()->convertToWorldSpace(cleaningRubbish->getPosition());
        if (at.y < 100)
            at.y = 100;
        RewardData reward;
        reward.money = 0;
        reward.stamina = 0;
        reward.kValue = 0;
        const _FallType kinds[] = {FallType_Money, FallType_KValue, FallType_Stamina};
        for (size_t i = 0; i < fields.size() && i < 3; ++i) {
            const int value = TaskText::number(fields[i]);
            if (value <= 0)
                continue;
            if (i == 0)
                reward.money = value;
            else if (i == 1)
                reward.kValue = value;
            else
                reward.stamina = value;
            createFallCollect(kinds[i], value, at, true);
        }
        RewardShellManager::getInstance()->addReward(&reward);
    } else if (HomeScene* home = getHomeScene()) {
        home->showDialog(TextDB::getInstance()->getStringById(kCleanFailText));
    }
    // A refused clean may mean "already cleaned": the rubbish goes either way.
    endCleaning(true);
}

void SceneryTaskLayer::endCleaning(bool emptied) {
    unschedule("clean timeout");
    if (cleanArmature) {
        cleanArmature->removeFromParentAndCleanup(true);
        cleanArmature = nullptr;
    }
    cleaning = false;
    if (emptied) {
        rubbishToEmpty = cleaningRubbish;
        scheduleOnce(&SceneryTaskLayer::removeRubish, kRubbishDelay);
    }
    cleaningRubbish = nullptr;
    engine::ArmatureDataManager::getInstance()->removeArmatureFileInfo(broomFile());
}

void SceneryTaskLayer::removeRubish(float dt) {
    (void)dt;
    if (rubbishToEmpty)
        rubbishToEmpty->removeAllChildrenWithCleanup(true);
    rubbishToEmpty = nullptr;
}

// ---- collect -----------------------------------------------------------------------------------

void SceneryTaskLayer::collectRes(engine::Ref* sender) {
    SceneryLayer::collectRes(sender);
    auto* drop = dynamic_cast<FallCollect*>(sender);
    if (!drop || !curProgressBar)
        return;
    const _FallType type = drop->getfallType();
    if (type != FallType_CoupleStar && type != FallType_Heart5 && type != FallType_Heart6)
        return;
    if (curPointerRecord)
        MPointerTaskManager::getInstance()->writeStar(curPointerRecord.get());
    curProgressBar->addStar(1);
}
