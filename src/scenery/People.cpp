/*
 * Dresses a scenery figure, keeps at most one talk bubble attached to it and turns the bubble's
 * events into changes of its talk state. Set-up stores the ids and picks the outfit; setHomeScene,
 * or the timer started by setTalkID, then leads to createTalkDialog, which replaces the bubble.
 * From there update moves the bubble each frame, and events return through talkCallBack, which
 * applies the figure's own reaction before the owner's callback. The layer has to be set before
 * the figure is initialised, and the figure should hang on its node before the bubble is built.
 */
#include "src/scenery/People.h"

#include "engine/armature/Armature.h"
#include "engine/base/Log.h"
#include "proto/base.data.pb.h"
#include "src/app/GameManager.h"
#include "src/app/TimeManager.h"
#include "src/dialogue/DialogueTalk.h"
#include "src/dialogue/TalkButtonData.h"
#include "src/home/HomeScene.h"
#include "src/scenery/SceneryNode.h"
#include "src/scenery/SceneryTaskLayer.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/store/PeopleDB.h"
#include "src/store/UserDB.h"
#include "src/task/GuideManager.h"
#include "src/task/TemporaryTaskManager.h"
#include "src/ui/BaseButton.h"

namespace {

constexpr const char* kTag = "People";

// An outfit dressed on the figure itself rather than naming an armature.
bool dressesFigure(const std::string& outfit) {
    // A comma is what marks a list, so "2048,2049" dresses the figure while a lone "2048" goes on
    // to the armature name check.
    return outfit.find(',') != std::string::npos || outfit == "null" || outfit == "error";
}

UserSkeletonModel::Gender genderOf(int sex) {
    // Any value other than Man becomes Lady, so a record with an unknown number still yields a
    // valid gender.
    return sex == UserSkeletonModel::Man ? UserSkeletonModel::Man : UserSkeletonModel::Lady;
}

} // namespace

People* People::create() {
    return engine::createWithInit(new People);
}

People::~People() {
    // The home scene may be going too: its bubble is left to it unless its scene still runs, but it never
    // calls back here.
    letBubbleGo(talkDialog, true, true);
}

void People::letBubbleGo(engine::RefPtr<DialogueTalk>& bubble, bool remove, bool dying) {
    if (!bubble)
        return;
    DialogueTalk* held = bubble.get();
    // The callback captures the figure as a plain pointer, so it is cut before any step that could
    // make the bubble fire an event.
    held->setBtnCallBack(nullptr);
    if (dying) {
        held->setVisible(false);
        // This overrides the caller's `remove`. A bubble without a parent gives false through the
        // short circuit and is left alone.
        remove = held->getParent() && held->getParent()->isRunning();
    }
    // The pair keeps the bubble alive past the reset below. With the parent and the figure as
    // holders the count is 2: retain makes it 3, the reset 2, the removal 1, and the pool's later
    // release 0.
    held->retain();
    held->autorelease();
    // The link is emptied before the removal, so code that runs during the removal already finds
    // the figure without a bubble.
    bubble.reset();
    if (remove)
        held->removeFromParent();
}

bool People::init() {
    if (!UserSkeletonModel::init())
        return false;
    // Without this the engine would not call update, and the bubble would stay where it was
    // created while the scenery moves.
    scheduleUpdate();
    return true;
}

void People::onExit() {
    // The bubble is a child of the home scene and not of this figure, so it would stay on screen
    // if it were not taken off here.
    removeTalkDialog();
    UserSkeletonModel::onExit();
}

// ---- set-up ------------------------------------------------------------------------------------------

void People::initPeople(int peopleId, int talkId, _DialogueFront side, _PersonBubbleType type) {
    setPeopleID(peopleId);
    // Only the number is stored at this point; a bubble appears once setHomeScene or setTalkID
    // leads to createTalkDialog.
    setCurTalkID(talkId);
    setPeopleType(type);
    front = side;
    if (peopleId == 0) {
        const UserData* user = UserDB::getInstance()->getUserData(0);
        initWithData(genderOf(user->getGender()), user->getclothes());
        setModelScale(0.9f);
        if (sceneryTaskLayer)
            sceneryTaskLayer->setLeadPerson(this);
    } else {
        std::string outfit;
        // A story figure reads its outfit from the non-player records. Other types look for a
        // temporary record by uid and wear the constant outfit when there is none.
        if (type == PersonBubble_Story) {
            outfit = PeopleDB::getInstance()->getDecoration(peopleId);
        } else if (const protodata::PlayerDataPro* record =
                       TemporaryTaskManager::getInstance()->getPlayerDataByUid(peopleId)) {
            outfit = record->clothes();
        } else {
            outfit = kTemporaryDecoration;
        }
        // dressWith passes the fallback straight to initWithData without testing it, so it has to
        // be an outfit the figure itself can wear, not an armature name.
        const char* fallback = type == PersonBubble_Story ? PeopleDB::kDefaultDecoration : kTemporaryDecoration;
        dressWith(outfit, genderOf(PeopleDB::getInstance()->getPeopleGender(peopleId)), fallback);
    }
    setMouthPointFor(side);
}

void People::initPasserbyPeople(const protodata::PlayerDataPro& record, int talkId, M_PlayType playType,
                                _DialogueFront side) {
    setCurTalkID(talkId);
    setMPlayType(playType);
    front = side;
    const Gender gender = genderOf(record.sex());
    // Player types become the layer's lead figure and wear their clothes directly, while the two
    // Npc types may also name an armature. With another play type the figure stays undressed and
    // only gets its mouth point. The people id is not set here, so it keeps its earlier value, 0
    // by default.
    if (playType == PlayType_FriendPlayer || playType == PlayType_StrangerPlayer) {
        if (sceneryTaskLayer)
            sceneryTaskLayer->setLeadPerson(this);
        initWithData(gender, record.clothes());
    } else if (playType == PlayType_FriendNpc || playType == PlayType_StrangerNpc) {
        dressWith(record.clothes(), gender, kTemporaryDecoration);
    }
    setMouthPointFor(side);
}

void People::dressWith(const std::string& outfit, Gender gender, const std::string& fallback) {
    if (dressesFigure(outfit)) {
        initWithData(gender, outfit);
        return;
    }
    if (!isArmatureName(outfit)) {
        // Other players' records reach here: a text that is no plain name never becomes a path.
        ENGINE_LOGW(kTag, "outfit of %d names no armature; the fallback outfit is worn", getPeopleID());
        initWithData(gender, fallback);
        return;
    }
    if (engine::Armature* armature = loadNamedArmature(outfit)) {
        randomLoadAction();
        runRandomAction();
        armature->setScale(0.9f);
        // This must follow setScale, which writes both axes: the result is x = -0.9 and y = 0.9.
        // In the other order the mirroring would be lost.
        armature->setScaleX(-0.9f);
    }
}

void People::setMouthPointFor(_DialogueFront side) {
    // Both points lie at height 390 and differ only in the sign of x. Every side other than right
    // gets the point at +60.
    setMouthPoint(side == DialogueFront_Right ? engine::Vec2(-60, 390) : engine::Vec2(60, 390));
}

void People::setHomeScene(HomeScene* scene) {
    // The scene is stored first because createTalkDialog gives up without one.
    homeScene = scene;
    createTalkDialog(0);
}

// ---- talk --------------------------------------------------------------------------------------------

void People::setTalkID(int talkId, int taskId) {
    setCurTalkID(talkId);
    if (talkId > 0)
        setCurTaskId(taskId);
    // The delay lets the caller finish its set-up: a callback, star number or home scene set right
    // after this call is in place when the bubble is built.
    scheduleOnce([this](float dt) { createTalkDialog(dt); }, 0.01f, "createTalkDialog");
}

void People::removeTalkDialog() {
    dropTalkDialog(true);
}

void People::dropTalkDialog(bool remove) {
    // The home scene's exit walks its children while this figure leaves: the bubble is freed later.
    letBubbleGo(talkDialog, remove);
}

engine::Vec2 People::mouthInWorld() const {
    // The mouth point is read in the parent's coordinates. A figure without a parent returns it
    // unconverted, which is no world position yet.
    const engine::Node* base = getParent();
    return base ? base->convertToWorldSpace(getMouthPoint()) : getMouthPoint();
}

void People::createTalkDialog(float dt) {
    (void)dt;
    // The old bubble goes before the talk is checked, so setting the talk to 0 is also the way to
    // close a bubble.
    removeTalkDialog();
    if (getCurTalkID() <= 0)
        return;
    if (!homeScene) {
        ENGINE_LOGD(kTag, "figure %d has talk %d but no home scene yet", getPeopleID(), getCurTalkID());
        return;
    }
    DialogueTalk* bubble = DialogueTalk::create();
    if (!bubble)
        return;
    bubble->setCurTaskId(getCurTaskId());
    bubble->initData([this](engine::Ref* sender) { talkCallBack(sender); }, front, getIsAutoPop());
    bubble->setPersonId(getPeopleID());
    bubble->setStarNum(getStarNum());
    bubble->setHeartNum(getHeartNum());
    bubble->setpersonType(getPeopleType());
    bubble->sethomeScene(homeScene);
    bubble->setTalk_id(getCurTalkID());
    bubble->setCurTaskId(getCurTaskId());

    // The holder is remembered for the zoom on "open" and for the guide. It is null when the
    // figure has no parent or its parent is not a SceneryNode, so the figure should be added to
    // its node first.
    holder = dynamic_cast<SceneryNode*>(getParent());
    bubble->setPosition(mouthInWorld());
    bubble->setNodeId(kBubbleNodeId);
    homeScene->addChild(bubble, kBubbleZOrder);
    talkDialog = bubble;

    GuideManager* guide = GuideManager::getInstance();
    guide->setReferNode_TalkBtn(holder);
    const int location = GameManager::getInstance()->getcurLocationId();
    for (int step : {1, 5, 14})
        guide->openGuide(homeScene, location, step);
}

void People::update(float dt) {
    UserSkeletonModel::update(dt);
    if (!talkDialog)
        return;
    // The bubble does not inherit the movement of the figure's node, so the point is computed anew
    // each frame.
    const engine::Vec2 mouth = mouthInWorld();
    talkDialog->setPosition(mouth);
    if (homeScene)
        homeScene->setCurTalkPosition(mouth);
}

void People::talkCallBack(engine::Ref* sender) {
    // The reference lasts until the function returns, because the calls below can take away the
    // last other one while members are still being read.
    engine::RefPtr<People> keep(this);
    const auto* node = dynamic_cast<engine::Node*>(sender);
    // A sender that is no node gives an empty name, which should match none of the events and then
    // only reaches the owner's callback.
    const std::string name = node ? node->getName() : std::string();
    if (name == DialoguePop::kRemoveName) {
        if (talkDialog && getTalkPopRemove())
            removeTalkDialog();
    } else if (name == DialoguePop::kOpenName) {
        GuideManager::getInstance()->closeGuide(30);
        // The sign follows the bubble's side: -200 for left, +200 for right.
        if (homeScene)
            homeScene->openTalk(holder, front == DialogueFront_Left ? -200.f : 200.f);
    } else if (name == DialoguePop::kEndName) {
        if (homeScene)
            homeScene->closeTalk();
        auto* button = dynamic_cast<BaseButton*>(sender);
        const TalkButtonData* choice = button ? button->getTalkBtnData() : nullptr;
        // -1 stands for "no choice" and equals none of the codes tested below.
        const int operation = choice ? choice->getoperation() : -1;
        // The talk is cleared on the first figure in the layer's list with this people id and then
        // on this one, since the two may be different objects. The bubble itself is not removed
        // here.
        if ((operation == 80001 || operation == 91003) && getTalkPopRemove()) {
            if (sceneryTaskLayer) {
                for (People* figure : sceneryTaskLayer->getPeopleVec()) {
                    if (figure && figure->getPeopleID() == getPeopleID()) {
                        figure->setCurTalkID(0);
                        break;
                    }
                }
            }
            setCurTalkID(0);
        } else if (operation == 91005) {
            // From now on a "remove" event leaves the bubble in place and codes 80001 and 91003 no
            // longer clear the talk, until 91004 switches it back.
            setTalkPopRemove(false);
        } else if (operation == 91004) {
            setTalkPopRemove(true);
        } else if (operation == 10004) {
            ManagerUserDataDes::getInstance()->alterUserDataDes(
                DesData_MainTaskCountTime, std::to_string(TimeManager::getInstance()->getCurTime()));
        }
    }
    // A copy: the owner may replace its callback or remove this figure while it runs.
    const Callback callback = getBtnCallBack();
    if (callback)
        callback(sender);
}
