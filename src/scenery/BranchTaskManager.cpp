/*
 * Places the figures of a side-job visit and acts on the choices their talk bubbles send back.
 * initData copies the layer's figures, reads the location and the side job, then chooses between
 * no job, photo scenery and bar scenery; figures are placed through createPeople. A tap comes back
 * through g_live to talkBtnClick, which reads the job afresh and lets talkEndBranchData start the
 * task or change the location. The home scene must be set before initData, because a figure
 * receives it while being placed.
 */
#include "src/scenery/BranchTaskManager.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "proto/base.data.pb.h"
#include "src/app/GameManager.h"
#include "src/dialogue/DialoguePop.h"
#include "src/dialogue/TalkButtonData.h"
#include "src/scenery/MPointerTaskManager.h"
#include "src/scenery/People.h"
#include "src/scenery/PeoplePositionManager.h"
#include "src/scenery/SceneryNode.h"
#include "src/scenery/SceneryTaskLayer.h"
#include "src/store/LocationDB.h"
#include "src/store/LoginDB.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/store/PointerRecordData.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"
#include "src/ui/BaseButton.h"
#include "src/util/Calculate.h"

namespace {

const char* const kTag = "BranchTaskManager";
// The constructor fills this and the destructor empties it, so a bubble callback that fires after
// the manager is gone finds null and does nothing.
BranchTaskManager* g_live = nullptr;

constexpr PointerTaskType kSideJob = 2;
// The pop-up kind the task layer turns into the incoming side-job call.
constexpr int kSideJobCallPop = 3;
constexpr int kSideJobCallPriority = 4;
// A location id, not a scenery type: it is compared with locationId, while the two helpers below
// take types.
constexpr int kAnyPlace = 300;

bool isPhotoScenery(int type) {
    return type == 2 || type == 9;
}

bool isBarScenery(int type) {
    return type == 3 || type == 7;
}

int sceneryType(int location) {
    return LocationDB::getInstance()->getSceneryType(location);
}

bool hasSideJobRecord(int location) {
    return LocationDB::getInstance()->getRecord(location, kSideJob) != nullptr;
}

} // namespace

BranchTaskManager* BranchTaskManager::getInstance() {
    return engine::processSingleton<BranchTaskManager>();
}

BranchTaskManager* BranchTaskManager::getExisting() {
    return g_live;
}

BranchTaskManager::BranchTaskManager() {
    g_live = this;
}

BranchTaskManager::~BranchTaskManager() {
    if (g_live == this)
        g_live = nullptr;
}

void BranchTaskManager::clearData() {
    layer = nullptr;
    homeScene = nullptr;
    branch.reset();
    figures.clear();
    locationId = 0;
}

// The pointer is compared and never followed, so this works even for a figure in the middle of its
// destruction.
void BranchTaskManager::forgetFigure(const People* figure) {
    figures.erase(std::remove(figures.begin(), figures.end(), figure), figures.end());
}

// ---- set-up ------------------------------------------------------------------------------------

void BranchTaskManager::initData(SceneryTaskLayer* target) {
    layer = target;
    if (!target) {
        figures.clear();
        return;
    }
    GameManager* manager = GameManager::getInstance();
    locationId = manager->getcurLocationId();
    // Starts from the layer's own figures, since createPeople appends to this list and then hands
    // the whole of it back; starting empty would drop them from the layer.
    figures = target->getPeopleVec();
    ManagerUserDataDes* des = ManagerUserDataDes::getInstance();
    branch = des->getBranchData();
    const bool sideJobVisit = manager->getpointerTaskType() == kSideJob;
    if (!branch) {
        // This comes before the visit test, so the call is queued on an ordinary visit too, as
        // long as the residue time text is empty.
        if (des->getCallPhoneResidueTime().empty())
            manager->pushPopData(0, kSideJobCallPop, 0, kSideJobCallPriority);
        if (!sideJobVisit)
            return;
        // With no job the type comes from the place the player is in; with one, further down, from
        // the job's location. The 300 case is tried last, so it applies only if that place has
        // neither a photo nor a bar type.
        const int type = sceneryType(locationId);
        createPeople(0, 0, 0, 0, true, PersonBubble_Story);
        if (isPhotoScenery(type))
            createPeople(3, kNoJobPhotoTalk, 1, 0, false, PersonBubble_Story);
        else if (isBarScenery(type))
            createPeople(14, kNoJobPartyTalk, 2, 0, false, PersonBubble_Story);
        else if (locationId == kAnyPlace)
            createPeople(14, kNoJobPartyTalk, 1, 0, false, PersonBubble_Story);
        return;
    }
    if (!sideJobVisit)
        return;
    const int type = sceneryType(branch->locationId);
    if (isPhotoScenery(type))
        initBranchPhotoData();
    else if (isBarScenery(type))
        initBranchAppreanceData();
}

// ---- placing -----------------------------------------------------------------------------------

void BranchTaskManager::createPeople(int peopleId, int talkId, int key, int starNum, bool removable,
                                     _PersonBubbleType type) {
    // The node is looked up before the figure is made, so a key with no node leaves the list and
    // the layer unchanged.
    SceneryNode* holder = PeoplePositionManager::personNode(layer, key, peopleId);
    if (!holder)
        return;
    People* figure = People::create();
    if (!figure)
        return;
    figure->setSceneryTaskLayer(layer);
    figure->initPeople(peopleId, talkId, DialogueFront_Left, type);
    figure->setTalkPopRemove(removable);
    figure->setStarNum(starNum);
    figure->setTalkID(talkId, 0);
    // Captures nothing and looks the manager up at the tap, since the figure lives as long as its
    // node, not as long as the manager.
    figure->setBtnCallBack([](engine::Ref* sender) {
        if (BranchTaskManager* manager = BranchTaskManager::getExisting())
            manager->talkBtnClick(sender);
    });
    holder->addChild(figure);
    figure->setHomeScene(homeScene);
    figures.push_back(figure);
    layer->setPeopleVec(figures);
}

// Without a side-job record here the figure on key 1 stays and offers the start talk with the
// stars to reach; with one, both figures stand on keys 3 and 2 with talk 0 and can be removed.
void BranchTaskManager::initBranchPhotoData() {
    if (!branch || locationId != branch->locationId)
        return;
    if (!hasSideJobRecord(locationId)) {
        createPeople(0, 0, 0, 0, true, PersonBubble_Story);
        createPeople(3, kStartTalk, 1, getCoefficientOfDress(branch->fansRuleId), false, PersonBubble_Story);
    } else {
        createPeople(0, 0, 3, 0, true, PersonBubble_Story);
        createPeople(3, 0, 2, 0, true, PersonBubble_Story);
    }
}

void BranchTaskManager::initBranchAppreanceData() {
    if (!branch)
        return;
    // Place 300 gives the start talk itself, and nobody is placed once a record exists there.
    if (locationId == kAnyPlace) {
        if (hasSideJobRecord(kAnyPlace))
            return;
        createPeople(0, 0, 0, 0, true, PersonBubble_Story);
        createPeople(14, kStartTalk, 1, getCoefficientOfDress(branch->fansRuleId), false, PersonBubble_Story);
        return;
    }
    createPeople(0, 0, 0, 0, true, PersonBubble_Story);
    // Locations 22, 133 and 103 use key 4; another one, such as 130, uses key 3.
    const int key = (locationId == 22 || locationId == 133 || locationId == 103) ? 4 : 3;
    createPeople(branch->personId, kPartyTalk, key, 0, true, PersonBubble_Temporary);
}

int BranchTaskManager::getCoefficientOfDress(int gradeId) const {
    const protodata::PunishmentDataPro* rule = LoginDB::getInstance()->getPunishmentDataById(gradeId);
    if (!rule)
        return 0;
    const int level = UserDB::getInstance()->getUserData(0)->getlevel();
    return Calculate::cutTowardZero(Calculate::getInstance()->evaluteExpr(rule->fomula4d(), level));
}

// ---- talk ends ---------------------------------------------------------------------------------

void BranchTaskManager::talkBtnClick(engine::Ref* sender) {
    const auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node || node->getName() == DialoguePop::kRemoveName || node->getName() == DialoguePop::kOpenName)
        return;
    auto* button = dynamic_cast<BaseButton*>(sender);
    // Assigning here frees the job read before, so a pointer obtained earlier from getBranchData
    // must not be used after a tap.
    branch = ManagerUserDataDes::getInstance()->getBranchData();
    talkEndBranchData(branch.get(), button ? button->getTalkBtnData() : nullptr);
}

void BranchTaskManager::talkEndBranchData(const BranchData* job, const TalkButtonData* choice) {
    if (!choice)
        return;
    GameManager* manager = GameManager::getInstance();
    switch (choice->getoperation()) {
    case 101:
        // Integer division drops the last digit: location 133 gives 130.
        if (job && isBarScenery(sceneryType(job->locationId)))
            manager->gotoLocation(2, job->locationId / 10 * 10, 4, false, 0, 0);
        break;
    case 102: {
        if (!job)
            break;
        MPointerTaskManager* points = MPointerTaskManager::getInstance();
        // A task already running is not started again, yet the player still travels to the place.
        if (!points->isInTask(job->locationId, kSideJob)) {
            // Without its grading rule the job has no star total: no point task starts.
            if (const protodata::PunishmentDataPro* rule =
                    LoginDB::getInstance()->getPunishmentDataById(job->fansRuleId))
                points->startPointTask(job->locationId, choice->getTime(), rule->starnum(), kSideJob);
            else
                ENGINE_LOGW(kTag, "side job at %d has no grading rule %d; no point task", job->locationId,
                            job->fansRuleId);
        }
        if (isPhotoScenery(sceneryType(job->locationId)))
            manager->gotoLocation(2, -1, kSideJob, false, 0, 0);
        else
            manager->gotoLocation(2, job->locationId, kSideJob, false, 0, 0);
        break;
    }
    // Needs no job, and passes the current task type on so that the visit keeps its kind.
    case 103:
        manager->gotoLocation(2, GameManager::kWardrobe, manager->getpointerTaskType(), false, 0, 0);
        break;
    default:
        break;
    }
}
