/*
 * Puts a dressed person into a place, lets them talk through a bubble and carries out the choice
 * tapped there. `initPeople` or `newInitPeople` sets the id, the kind and the outfit;
 * `setHomeScene` comes after them, because it picks the bubble by kind. The bubble is a child of
 * the home scene, not of the person, so `update` moves it to the mouth and `onExit` and the
 * destructor have to let it go. Taps come back through `talkCallBack` to `btnDoMethod`, which
 * records jobs, sends requests or reloads the place. Server replies arrive through the
 * `HandlerGame` listener, registered for the object's whole life.
 */
#include "src/scenery/RelationPerson.h"

#include "engine/armature/Armature.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/store/KeyValueStore.h"
#include "proto/base.data.pb.h"
#include "proto/game.pb.h"
#include "src/app/GameManager.h"
#include "src/dialogue/DialogueTalk.h"
#include "src/dialogue/TalkButtonData.h"
#include "src/home/HomeScene.h"
#include "src/res/SourceCtrl.h"
#include "src/scenery/MPointerTaskManager.h"
#include "src/scenery/People.h"
#include "src/scenery/RewardShellManager.h"
#include "src/scenery/SceneryNode.h"
#include "src/scenery/SceneryTaskLayer.h"
#include "src/store/DateAndWorkMaster.h"
#include "src/store/FriendDB.h"
#include "src/store/MedalGetManage.h"
#include "src/store/PeopleDB.h"
#include "src/store/RewardData.h"
#include "src/store/UserDB.h"
#include "src/store/UserData.h"
#include "src/task/TemporaryTaskManager.h"
#include "src/ui/BaseButton.h"
#include "src/util/Calculate.h"
#include "src/util/TaskText.h"
#include "src/util/Tools.h"

namespace {

const char* const kTag = "RelationPerson";

// Any value other than Man, unknown ones included, becomes Lady.
UserSkeletonModel::Gender genderOf(int sex) {
    return sex == UserSkeletonModel::Man ? UserSkeletonModel::Man : UserSkeletonModel::Lady;
}

// Reloads a place: scene-change type 2, no animation, no car, no visit.
void reload(int location, PointerTaskType type) {
    GameManager::getInstance()->gotoLocation(2, location, type, false, 0, 0);
}

} // namespace

RelationPerson* RelationPerson::create() {
    return engine::createWithInit(new RelationPerson);
}

RelationPerson::RelationPerson() {
    HandlerGame::getInstance()->registerListener(this);
}

RelationPerson::~RelationPerson() {
    if (HandlerGame* handler = HandlerGame::getExisting())
        handler->releaseListener(this);
    // The home scene may be going too: its bubble is left to it unless its scene still runs, but it never
    // calls back here.
    People::letBubbleGo(talkDialog, true, true);
}

bool RelationPerson::init() {
    if (!UserSkeletonModel::init())
        return false;
    scheduleUpdate();
    return true;
}

void RelationPerson::onExit() {
    // Removing the person does not remove the bubble along with it, so it is dropped here, while
    // its callback still points at a living person.
    dropTalkDialog(true);
    UserSkeletonModel::onExit();
}

// ---- set-up ------------------------------------------------------------------------------------------

void RelationPerson::dressArmature(const std::string& name, Gender gender, bool loadAnimation) {
    // Loads the armature that `name` stands for. If the text is no armature name or loading fails,
    // the person is dressed in the fallback outfit and the method returns before any action or
    // scaling.
    engine::Armature* armature = isArmatureName(name) ? loadNamedArmature(name) : nullptr;
    if (!armature) {
        // Other players' records reach here: a text that names no armature never becomes a path.
        ENGINE_LOGW(kTag, "outfit of %d names no armature; the fallback outfit is worn", getM_PeopleID());
        initWithData(gender, People::kTemporaryDecoration);
        return;
    }
    if (loadAnimation) {
        randomLoadAction();
        runRandomAction();
    }
    // The order matters: `setScale` sets both axes, and only then is x turned negative to mirror
    // the figure. Swapped, the mirroring would be overwritten.
    armature->setScale(0.9f);
    armature->setScaleX(-0.9f);
}

void RelationPerson::initPeople(int id, DatePersonType kind, const std::string& clothes, _DialogueFront side) {
    setM_PeopleID(id);
    setM_Clothesstr(clothes);
    front = side;
    setM_PersonType(kind);
    ENGINE_LOGD(kTag, "---%s", clothes.c_str());
    if (getMsceneryLayer() && id == 0)
        getMsceneryLayer()->setLeadPerson(this);
    // Id 0 is dressed from the stored user data, not from the outfit passed in, and returns
    // without starting a random action.
    if (id == 0) {
        const UserData* user = UserDB::getInstance()->getUserData(0);
        initWithData(genderOf(user->getGender()), user->getclothes());
        return;
    }
    const Gender gender = genderOf(PeopleDB::getInstance()->getPeopleGender(id));
    if (kind == DatePerson_Work || kind == DatePerson_Working) {
        // A comma marks an outfit made of several parts, which `initWithData` takes, as it does
        // the texts "null" and "error". Any other text is tried as the name of one armature.
        if (clothes.find(',') != std::string::npos || clothes == "null" || clothes == "error")
            initWithData(gender, clothes);
        else
            dressArmature(clothes, gender, true);
        return;
    }
    if (Tools::getDelimitedVec(clothes, ",", false).size() > 1) {
        initWithData(gender, clothes);
    } else {
        // No animation is asked for here, because both branches go on to the random action below;
        // asking for it would start one twice.
        dressArmature(clothes, gender, false);
    }
    randomLoadAction();
    runRandomAction();
}

void RelationPerson::newInitPeople(const protodata::PlayerDataPro* record, M_PlayType playType, DatePersonType kind,
                                   int talkId, _DialogueFront side) {
    setMPlayType(playType);
    if (!record) {
        ENGINE_LOGW(kTag, "no record to set the person up from");
        return;
    }
    std::string clothes;
    // With `PlayType_None` the id and clothes of the record are not taken: the person keeps the id
    // it had, and neither branch at the end dresses it.
    if (playType != PlayType_None) {
        setM_PeopleID(static_cast<int>(record->uid()));
        clothes = record->clothes();
    }
    const Gender gender = genderOf(record->sex());
    setCurTalkID(talkId);
    front = side;
    setM_PersonType(kind);
    if (getMsceneryLayer() && getM_PeopleID() == 0)
        getMsceneryLayer()->setLeadPerson(this);
    if (playType == PlayType_FriendPlayer || playType == PlayType_StrangerPlayer) {
        // Players' outfits go straight to `initWithData`; those of the NPC types may also name a
        // single armature, so they are told apart by the comma first.
        initWithData(gender, clothes);
    } else if (playType == PlayType_FriendNpc || playType == PlayType_StrangerNpc || playType == PlayType_HelpNpc) {
        if (clothes.find(',') != std::string::npos || clothes == "null") {
            initWithData(gender, clothes);
        } else {
            ENGINE_LOGD(kTag, "-------npc cloth=%s", clothes.c_str());
            dressArmature(clothes, gender, true);
        }
    }
}

void RelationPerson::setHomeScene(HomeScene* scene) {
    homeScene = scene;
    // Visitors and date partners say the talk stored by `newInitPeople`, while a worker's talk is
    // worked out from the game state. Other kinds get no bubble here.
    switch (getM_PersonType()) {
    case DatePerson_Visitor:
    case DatePerson_DatePartner:
        newCreateTalkDialog(0);
        break;
    case DatePerson_Work:
        createTalkDialog(0);
        break;
    default:
        break;
    }
}

// ---- talk --------------------------------------------------------------------------------------------

void RelationPerson::dropTalkDialog(bool remove) {
    // Without this parent `update` stops moving the bubble and leaves the home scene's talk
    // position alone.
    bubbleParent = nullptr;
    People::letBubbleGo(talkDialog, remove);
}

engine::Vec2 RelationPerson::mouthInWorld(float left) const {
    // The mouth point is taken as lying in the space of the person's parent. Without a stored
    // parent it is used unconverted.
    const engine::Vec2 mouth = bubbleParent ? bubbleParent->convertToWorldSpace(getMouthPoint()) : getMouthPoint();
    return engine::Vec2(mouth.x - left, mouth.y);
}

void RelationPerson::newCreateTalkDialog(float unused) {
    (void)unused;
    // A person without a valid id or talk also loses the bubble already shown.
    if (getM_PeopleID() < 0 || getCurTalkID() <= 0) {
        dropTalkDialog(true);
        return;
    }
    int hearts = 0;
    if (getM_PersonType() == DatePerson_DatePartner) {
        TemporaryTaskManager* temporary = TemporaryTaskManager::getInstance();
        const protodata::DateLoveDataPro* rule = temporary->getDateLoveDataByUid(getM_PeopleID());
        if (!rule) {
            ENGINE_LOGW(kTag, "date partner %d has no date-love rule; no bubble", getM_PeopleID());
            dropTalkDialog(true);
            return;
        }
        const int level = temporary->getDateLoveDataTimeByUid(getM_PeopleID());
        // The heart count is the rule's formula evaluated at the partner's level, with the
        // fraction cut off: 7.9 gives 7.
        hearts = Calculate::cutTowardZero(Calculate::getInstance()->evaluteExpr(rule->fomula4d(), level));
    }
    buildBubble(getCurTalkID(), hearts);
}

int RelationPerson::workTalk() const {
    const int location = GameManager::getInstance()->getcurLocationId();
    // The main task is checked first, so from task 45 on an existing job no longer changes the
    // talk. Up to task 44 a job decides before the location does.
    if (UserDB::getInstance()->getMainTaskId() > 44)
        return location == 13 ? kRentTalk : kWorkTalk;
    if (DateAndWorkMaster::getInstance()->getHaveWork())
        return kJobPlaceTalk;
    return location == 13 ? kWorkTalk13 : kWorkTalk;
}

void RelationPerson::createTalkDialog(float unused) {
    (void)unused;
    if (getM_PeopleID() < 0) {
        dropTalkDialog(true);
        return;
    }
    buildBubble(workTalk(), 0);
}

void RelationPerson::buildBubble(int talkId, int hearts) {
    // The old bubble goes first, even if no new one can be built, so a person never holds two.
    dropTalkDialog(true);
    if (!homeScene) {
        ENGINE_LOGD(kTag, "person %d has talk %d but no home scene yet", getM_PeopleID(), talkId);
        return;
    }
    DialogueTalk* bubble = DialogueTalk::create();
    if (!bubble)
        return;
    bubble->setpersonType(PersonBubble_Temporary);
    bubble->setPersonId(getM_PeopleID());
    bubble->sethomeScene(homeScene);
    // The callback holds a bare `this`, so the bubble must be let go before the person is
    // destroyed.
    bubble->initData([this](engine::Ref* sender) { talkCallBack(sender); }, DialogueFront_Left, false);
    bubble->setTalk_id(talkId);
    if (getM_PersonType() == DatePerson_DatePartner)
        bubble->setHeartNum(hearts);
    talkDialog = bubble;
    // Remembered for the conversion in `update`. If the person has no parent yet, the bubble stays
    // where it is first placed.
    bubbleParent = getParent();
    // The first placement has its own left offset; the next `update` replaces it with the one used
    // on each frame.
    bubble->setPosition(mouthInWorld(kBubbleLeftAtBuild));
    bubble->setNodeId(kBubbleNodeId);
    homeScene->addChild(bubble, kBubbleZOrder);
}

void RelationPerson::update(float dt) {
    UserSkeletonModel::update(dt);
    if (!talkDialog || !bubbleParent)
        return;
    const engine::Vec2 at = mouthInWorld(kBubbleLeft);
    talkDialog->setPosition(at);
    if (homeScene)
        homeScene->setCurTalkPosition(at);
}

void RelationPerson::talkCallBack(engine::Ref* sender) {
    // The callback or the chosen action may remove the person from its scene, so a reference is
    // held until this method ends.
    engine::RefPtr<RelationPerson> keep(this);
    // A copy: the owner may replace its callback while it runs.
    const Callback callback = getBtnCallBack();
    if (callback)
        callback(sender);
    auto* node = dynamic_cast<engine::Node*>(sender);
    // Copied as text, so the last check below does not have to read the sender again after the
    // action has run.
    const std::string name = node ? node->getName() : std::string();
    if (name == DialoguePop::kRemoveName) {
        // The bubble goes only if the last action allowed it through `setTalkPopRemove`; otherwise
        // it stays for the talk to go on.
        if (talkDialog && getTalkPopRemove())
            dropTalkDialog(true);
        return;
    }
    if (name == DialoguePop::kOpenName) {
        if (homeScene)
            homeScene->openTalk(dynamic_cast<SceneryNode*>(getParent()), kTalkOffset);
        return;
    }
    auto* button = dynamic_cast<BaseButton*>(sender);
    const TalkButtonData* choice = button ? button->getTalkBtnData() : nullptr;
    if (choice)
        btnDoMethod(button, choice->getoperation(), choice->getCurPeopleId());
    // The action of an ending button runs first, then the talk is closed.
    if (name == DialoguePop::kEndName && homeScene)
        homeScene->closeTalk();
}

// ---- actions -----------------------------------------------------------------------------------------

void RelationPerson::btnDoMethod(engine::Node* sender, int code, int personId) {
    // Carries out one choice by its code. Several cases set `setTalkPopRemove`: true lets the next
    // remove message take the bubble away, false keeps it. Cases that do not set it leave the
    // earlier value standing.
    const int location = UserDB::getInstance()->getCurLocation();
    HandlerGame* handler = HandlerGame::getInstance();
    TemporaryTaskManager* temporary = TemporaryTaskManager::getInstance();
    switch (code) {
    case 93001:
    case 93002: {
        const protodata::VisitorPeople* visitor = UserDB::getInstance()->getvisitorPeople();
        const int type = visitor ? visitor->playertype() : 0;
        // The request goes to the visitor stored in the user data, not to `personId`. Without a
        // visitor the type is 0 and nothing is sent, but the bubble may still be removed.
        if (type >= 1 && type <= 4)
            handler->requestAddFriend(static_cast<int>(visitor->player().uid()), code == 93001 ? 2 : 1, 0);
        setTalkPopRemove(true);
        break;
    }
    case 93003:
        handler->requestAddPraise(personId, 0, 0);
        if (getMsceneryLayer())
            getMsceneryLayer()->clickPraiseDropOut(sender);
        setTalkPopRemove(true);
        break;
    case 100:
    case 101:
        // A paid date (100) is the same date, its price taken by the talk: both record the date job, without which
        // the reloaded place would show neither the partner nor the heart bar. Without a date-love rule no date
        // starts: the job would stay behind unstarted.
        if (temporary->getDateLoveDataByUid(personId)) {
            temporary->setGetJobSuccess(location, personId, JobType_Date, JobStatue_Started);
            startDateing(personId, location);
        } else {
            ENGINE_LOGW(kTag, "person %d has no date-love rule; no date at %d", personId, location);
        }
        break;
    case 200:
        engine::KeyValueStore::getInstance()->setInt("pointDate", 0);
        // The date job has to be gone before the reload, because the reloaded place shows the
        // partner and the heart bar from it.
        temporary->removeCompleteJob(location, JobType_Date);
        setTalkPopRemove(true);
        reload(location, 4);
        break;
    case 300:
        // Removes the friend locally and on the server, then ends the date. Code 301 also removes
        // the friend but keeps the place and moves the same bubble on to another talk; 302 leaves
        // the local friend list alone.
        FriendDB::getInstance()->removeFriendById(getM_PeopleID());
        handler->requestAddFriend(getM_PeopleID(), 0, 0);
        temporary->removeCompleteJob(location, JobType_Date);
        setTalkPopRemove(true);
        reload(location, 4);
        break;
    case 301:
        FriendDB::getInstance()->removeFriendById(getM_PeopleID());
        handler->requestAddFriend(getM_PeopleID(), 3, 0);
        setTalkPopRemove(false);
        if (talkDialog)
            talkDialog->setTalk_id(kBreakUpGoesOnTalk);
        break;
    case 302:
        handler->requestAddFriend(getM_PeopleID(), 4, 0);
        setTalkPopRemove(false);
        if (talkDialog)
            talkDialog->setTalk_id(kKeepGoesOnTalk);
        break;
    case 510:
    case 520:
    case 530:
    case 540: {
        // The hours serve twice, as the key for looking up the stars needed and as the task's
        // length: code 520 gives 4 hours, which is 14400 seconds.
        const int hours = code == 510 ? 1 : code == 520 ? 4 : code == 530 ? 8 : 12;
        const int stars =
            TaskText::number(SourceCtrl::getInstance()->FindAttribute(kCoupleDataFile, 2, hours, "progress_num"));
        MPointerTaskManager::getInstance()->startPointTask(location, hours * 3600, stars, 5);
        temporary->setGetJobSuccess(location, 0, JobType_Work, JobStatue_None);
        reload(location, 5);
        break;
    }
    case 106:
        GameManager::getInstance()->gotoLocation(2, GameManager::kWardrobe,
                                                 GameManager::getInstance()->getpointerTaskType(), false, 0, 0);
        break;
    case 800:
        // The button's world position is stored now, because the money drops only when the reply
        // arrives and the button may be gone by then.
        if (sender && sender->getParent())
            rentDrop = sender->getParent()->convertToWorldSpaceAR(sender->getPosition());
        rentDrop.x -= kRentDropLeft;
        // Set before the request, so the reply finds it whenever it comes.
        rentPending = true;
        handler->requestReceiveRent();
        break;
    case 93004: {
        const protodata::PlayerDataPro* record = temporary->getPlayerDataByUid(personId);
        // A record without houses stops here, since the random pick below needs a count above
        // zero.
        if (!record || record->houseids_size() == 0) {
            ENGINE_LOGW(kTag, "---RelationPerson::btnDoMethod-not have hoseids");
            break;
        }
        const int house = record->houseids(engine::Random::randMod(record->houseids_size()));
        GameManager::getInstance()->gotoLocation(3, house, 4, false, 0, personId);
        break;
    }
    case 111:
        setTalkPopRemove(true);
        break;
    default:
        // An unknown code does nothing but keep the bubble.
        setTalkPopRemove(false);
        break;
    }
}

void RelationPerson::startDateing(int personId, int locationId) {
    TemporaryTaskManager* temporary = TemporaryTaskManager::getInstance();
    // The level is both the input of the star formula and the length of the date in hours: level 2
    // gives 7200 seconds.
    const int level = temporary->getDateLoveDataTimeByUid(personId);
    const protodata::DateLoveDataPro* rule = temporary->getDateLoveDataByUid(personId);
    if (!rule) {
        ENGINE_LOGW(kTag, "person %d has no date-love rule; the date does not start", personId);
        return;
    }
    const int stars = Calculate::cutTowardZero(Calculate::getInstance()->evaluteExpr(rule->fomula4h(), level));
    MPointerTaskManager::getInstance()->startPointTask(locationId, level * 3600, stars, 3);
    // The task and the job state are both written before the reload, which builds the place again
    // from what is stored.
    temporary->updateJobStatue(locationId, JobStatue_Started);
    reload(locationId, 3);
}

// ---- replies -----------------------------------------------------------------------------------------

void RelationPerson::onReceiveRentResp(protodata::ReceiveRantResponse* reply) {
    // Every person hears every rent reply: only the one that asked drops it.
    if (!rentPending || !getMsceneryLayer())
        return;
    // Cleared before the reply is looked at, so an empty or failed reply also ends the wait and
    // the next tap can ask again.
    rentPending = false;
    if (!reply || reply->rentmoney() <= 0)
        return;
    const int rent = reply->rentmoney();
    getMsceneryLayer()->createFallCollect(FallType_Money, rent, rentDrop, true);
    RewardData reward;
    reward.money = rent;
    reward.stamina = 0;
    reward.kValue = 0;
    RewardShellManager::getInstance()->addReward(&reward);
    // Reached only once rent was paid out; a reply without money returns earlier and leaves the
    // stored rent values as they were.
    UserDB::getInstance()->setRentValue(0);
    UserDB::getInstance()->setIsRent(2);
}

void RelationPerson::onAddFriendResp(protodata::AddFriendResponse* reply) {
    // A reply that carries no friend is ignored, so the medal check runs only with a real user id.
    if (reply && reply->has_friends())
        MedalGetManage::getInstance()->getMedal(MedalType_AddFriend, static_cast<int>(reply->friends().uid()));
}
