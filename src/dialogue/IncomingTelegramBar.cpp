/*
 * Runs one call as a chain of action callbacks. `moveEnd` closes both slides and uses `ending` to
 * tell them apart; `IsOpen`, set by the first answer, blocks a second one from a tap or from the
 * end of the ringing. Once the phone dialogue is up, each choice comes back through
 * `dialogBtnClickCallback`, which applies its code and ends the call when TalkDB has no current
 * talk left. The codes write user records first and then refresh the home scene and the scenery
 * layer, where these are set. The id setters belong before `initData`, since the view reads the
 * ids while it is built.
 */
#include "src/dialogue/IncomingTelegramBar.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "engine/actions/InstantActions.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "engine/store/KeyValueStore.h"
#include "engine/text/LabelTTF.h"
#include "proto/base.data.pb.h"
#include "src/app/GameManager.h"
#include "src/app/TimeManager.h"
#include "src/dialogue/DialoguePhone.h"
#include "src/dialogue/TalkButtonData.h"
#include "src/dialogue/TalkDB.h"
#include "src/home/HomeScene.h"
#include "src/net/HandlerGame.h"
#include "src/res/SourceCtrl.h"
#include "src/scenery/SceneryTaskLayer.h"
#include "src/store/FeedDB.h"
#include "src/store/ItemData.h"
#include "src/store/LocationDB.h"
#include "src/store/LoginDB.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/store/PeopleDB.h"
#include "src/store/TextDB.h"
#include "src/store/UserDB.h"
#include "src/task/GuideManager.h"
#include "src/task/MainTaskManagement.h"
#include "src/task/MenuStatueManager.h"
#include "src/task/TriggerTaskVecManager.h"
#include "src/ui/BaseButton.h"
#include "src/ui/FrameSprite.h"
#include "src/ui/MyActionManager.h"
#include "src/ui/SoundCtrl.h"
#include "src/util/TaskText.h"

namespace {
constexpr const char* kTag = "IncomingTelegramBar";
constexpr float kFontSize = 18;
constexpr const char* kOpening = "opening";
constexpr int kCountDownGuideStep = 39;

// Entries with the same four values cannot be told apart, so `takeOwnPopEntry` takes the first
// such entry in the queue.
bool samePop(const PopData& a, const PopData& b) {
    return a.id == b.id && a.value == b.value && a.type == b.type && a.priority == b.priority;
}

// The three keys belong together: `captionText` uses the stored name only while the flag is set
// and the id is this caller's.
void clearPendingCallBack() {
    engine::KeyValueStore* keys = engine::KeyValueStore::getInstance();
    keys->setBool("callPhone", false);
    keys->setInt("phonePeopleId", 0);
    keys->setString("callPhoneName", "");
}

std::string now() {
    return std::to_string(TimeManager::getInstance()->getCurTime());
}

// A stored talk index moved on by one; a text that is no number reads 0, the largest index stays.
std::string nextIndex(const std::string& stored) {
    const int index = TaskText::number(stored);
    // "7" becomes "8" and an empty text becomes "1". Adding to INT_MAX would overflow, hence the
    // test.
    return std::to_string(index < INT_MAX ? index + 1 : index);
}
} // namespace

IncomingTelegramBar* IncomingTelegramBar::create() {
    return engine::createWithInit(new IncomingTelegramBar);
}

IncomingTelegramBar::~IncomingTelegramBar() {
    setBtnCallBack({});
}

bool IncomingTelegramBar::init() {
    return engine::Layer::init();
}

void IncomingTelegramBar::initData(Callback callback) {
    setBtnCallBack(std::move(callback));
    initView();
}

// The first two tests compare the id with its sign, while the name lookup drops the sign. Caller
// 40 is shown with text 97, but caller -40, with no call-back pending for it, gets the name of
// person 40.
std::string IncomingTelegramBar::captionText() const {
    const std::string suffix = TextDB::getInstance()->getStringById(kSuffixText);
    if (getPersonId() == 5 || getPersonId() == 40)
        return TextDB::getInstance()->getStringById(kFixedCallerText) + suffix;
    engine::KeyValueStore* keys = engine::KeyValueStore::getInstance();
    if (keys->getBool("callPhone") && keys->getInt("phonePeopleId") == getPersonId())
        return keys->getString("callPhoneName") + suffix;
    return PeopleDB::getInstance()->getName(std::abs(getPersonId())) + suffix;
}

// Four people have a head picture of their own: 8 and -8 both give "phone_head_08.png", and person
// 3 gives the common "phone_head.png".
std::string IncomingTelegramBar::headFrame() const {
    const int person = std::abs(getPersonId());
    if (person != 2 && person != 4 && person != 5 && person != 8)
        return "phone_head.png";
    char name[32];
    std::snprintf(name, sizeof name, "phone_head_%02d.png", person);
    return name;
}

void IncomingTelegramBar::initView() {
    container = engine::Node::create();
    addChild(container);
    background = engine::Scale9Sprite::createWithSpriteFrameName("bar_bk.png", engine::Rect(31, 31, 2, 2));
    if (!background)
        background = engine::Scale9Sprite::create();
    // The frame's natural size is read before the bar is stretched, because the final width adds
    // it to the label and the icon.
    const engine::Size own = background->getContentSize();
    container->addChild(background);

    caption = engine::LabelTTF::create(captionText(), gameFontFile(), kFontSize, engine::Size::ZERO,
                                       engine::TextHAlignment::CENTER, engine::TextVAlignment::TOP);
    caption->setTextColor(engine::Color4B(255, 255, 255, 255));
    container->addChild(caption);
    const engine::Size label = caption->getBoundingBox().size;

    phoneIcon = engine::Sprite::createWithSpriteFrameName("ico_phone.png");
    if (!phoneIcon)
        phoneIcon = engine::Sprite::create();
    phoneIcon->setPosition(label.width / 2 - 10, 0);
    const engine::Size icon = phoneIcon->getContentSize();
    container->addChild(phoneIcon);
    // The head may be missing and is then left out. The icon gets an empty sprite instead, because
    // the layout, the touch test and the ringing use it without a null check.
    head = engine::Sprite::createWithSpriteFrameName(headFrame());
    if (head) {
        head->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        head->setPosition(icon.width / 2 + 1, icon.height / 2 + 11);
        phoneIcon->addChild(head);
    }
    caption->setPosition(-icon.width / 2 - 10, 0);
    // With a label 120 wide, an icon 60 and a frame 64, the bar is 244 wide. The icon sits at 50,
    // the caption at -40, and the slide moves the container by 20 - 244 = -224. `endCall` moves it
    // by +224, back to where it started.
    background->setPreferredSize(engine::Size(label.width + own.width + icon.width, own.height));
    const engine::Size bar = background->getBoundingBox().size;
    container->setPosition(bar.width / 2, bar.height / 2 + 20);

    phone = DialoguePhone::create();
    if (phone) {
        phone->initData([this](engine::Ref* sender) { dialogBtnClickCallback(sender); });
        phone->setCallPhonePeopleId(getPersonId());
        phone->setTalk_id(getTalk_id());
        phone->setCurTaskId(getCurTaskId());
        phone->setPosition(label.width / 2 + 10, -110);
        container->addChild(phone);
    }

    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this](engine::Touch* touch, engine::Event*) {
        // A tap counts only if it starts and ends on the icon of an unanswered call; `pressed`
        // carries the first half of that test to the release.
        pressed = !getIsOpen() && getCurrentRect().containsPoint(phoneIcon->convertToNodeSpaceAR(touch->getLocation()));
        // The bar claims every touch while it exists.
        return true;
    };
    listener->onTouchEnded = [this](engine::Touch* touch, engine::Event*) {
        if (pressed && getCurrentRect().containsPoint(phoneIcon->convertToNodeSpaceAR(touch->getLocation())))
            touchPhone();
        pressed = false;
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, phoneIcon);

    container->runAction(MyActionManager::getInstance()->createMoveAction(
        engine::Vec2(20 - bar.width, 0), engine::CallFunc::create([this] { moveEnd(); })));
}

// The rectangle is centred on zero to match `convertToNodeSpaceAR`: a 40 x 30 icon gives (-20,
// -15, 40, 30). Before `initView` it is empty.
engine::Rect IncomingTelegramBar::getCurrentRect() const {
    const engine::Size size = phoneIcon ? phoneIcon->getContentSize() : engine::Size();
    return engine::Rect(-size.width / 2, -size.height / 2, size.width, size.height);
}

void IncomingTelegramBar::moveEnd() {
    // The slide in ended: it rings, unless a quick tap has answered already (the phone is rising).
    if (!ending) {
        if (!getIsOpen()) {
            SoundCtrl::getInstance()->playEffect(Effect_CallPhone, false);
            // The first callback runs after each ring cycle and stops the ringing once the call is
            // answered. The second answers the call when nobody has tapped.
            phoneIcon->runAction(MyActionManager::getInstance()->createPhoneSkake(
                engine::CallFunc::create([this] { phoneSkakeCallBack(); }),
                engine::CallFunc::create([this] { touchPhone(); })));
        }
        return;
    }
    takeOwnPopEntry();
    // The creator removes the bar on this notice.
    const engine::RefPtr<IncomingTelegramBar> self(this);
    // `self` keeps the bar alive while the creator's callback removes it. The node's tag tells the
    // creator which talk has ended.
    if (getBtnCallBack()) {
        engine::Node* notice = engine::Node::create();
        notice->setName(kRemoveName);
        notice->setTag(getTalk_id());
        getBtnCallBack()(notice);
    } else {
        removeFromParentAndCleanup(true);
    }
}

void IncomingTelegramBar::phoneSkakeCallBack() {
    if (getIsOpen())
        phoneIcon->stopAllActions();
}

// A tap and the end of the ringing both arrive here. `IsOpen` is set before the phone starts to
// rise, so a second call during the rise does nothing. Without a phone dialogue the call ends at
// once.
void IncomingTelegramBar::touchPhone() {
    if ((phone && phone->getIsOpen()) || getIsOpen())
        return;
    setIsOpen(true);
    if (!phone) {
        endCall();
        return;
    }
    phone->runAction(MyActionManager::getInstance()->createMoveAction(
        engine::Vec2(-80, 280), engine::CallFunc::create([this] { showPhone(); })));
}

void IncomingTelegramBar::showPhone() {
    if (getTalk_id() != 0) {
        phone->showDialogPhone();
        if (phone->getIsOpen())
            return;
    }
    // No talk, or one without a first line: nothing could ever end the call.
    ENGINE_LOGW(kTag, "不存在对话");
    endCall();
}

void IncomingTelegramBar::endCall() {
    if (ending)
        return;
    // Set before the new slide starts, since `moveEnd` reads it to tell slide-out from slide-in.
    // Stopping the container's actions below also drops the `moveEnd` still pending from an
    // unfinished slide-in.
    ending = true;
    if (phone) {
        phone->removeFromParentAndCleanup(true);
        phone = nullptr;
    }
    const float width = background->getBoundingBox().size.width;
    // A call ended while the bar still slides in slides out from where it is.
    container->stopAllActions();
    container->runAction(MyActionManager::getInstance()->createMoveAction(
        engine::Vec2(width - 20, 0), engine::CallFunc::create([this] { moveEnd(); })));
}

// Clearing `popEntry` makes a second call do nothing, so both the last choice and the end of the
// slide-out may call this.
void IncomingTelegramBar::takeOwnPopEntry() {
    if (!popEntry)
        return;
    std::deque<PopData>& queue = GameManager::getInstance()->getpopDataQue();
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (samePop(*it, *popEntry)) {
            queue.erase(it);
            break;
        }
    }
    popEntry.reset();
}

void IncomingTelegramBar::dialogBtnClickCallback(engine::Ref* sender) {
    auto* button = dynamic_cast<BaseButton*>(sender);
    TalkButtonData* choice = button ? button->getTalkBtnData() : nullptr;
    if (!choice)
        return;
    const engine::RefPtr<IncomingTelegramBar> self(this);
    // The talk is checked twice. The first check frees the queue entry before the code is applied;
    // the second, after the code has done its work, decides whether the call ends. `self` holds
    // the bar in case that work removes it.
    const bool talkEnds = TalkDB::getInstance()->getCurTalk().empty();
    if (talkEnds)
        takeOwnPopEntry();
    const int code = choice->getoperation();
    applyCode(code, choice);
    if (code == 93005 || code == 93006)
        clearPendingCallBack();
    if (TalkDB::getInstance()->getCurTalk().empty())
        endCall();
}

// A code without a case here changes nothing. The scene and layer pointers may be null, in which
// case the records are still written and the refresh is skipped.
void IncomingTelegramBar::applyCode(int code, TalkButtonData* choice) {
    ManagerUserDataDes* des = ManagerUserDataDes::getInstance();
    MainTaskManagement* main = MainTaskManagement::getInstance();
    switch (code) {
    case 101:
        // A job is recorded only with both a time and a place. The refusal of a paid call in
        // `getBrachTaskTalkStr` also uses code 101 but adds no time or place tokens.
        if (choice->getWorkHours() != 0 && choice->getLocalID() != 0) {
            initBranchData(choice);
            MenuStatueManager::getInstance()->setBranchMenuStatue(kOpening);
            if (homeScene)
                homeScene->createTaskBar();
        }
        if (sceneTaskLayer)
            sceneTaskLayer->refreshSceneryBtn();
        break;
    case 1003: {
        // The old time is read before it is overwritten: only a first refusal, with no time
        // stored, opens the menu entry and rebuilds the task bar. `getBrachTaskTalkStr` later
        // measures its free hour from this time.
        const std::string old = des->getCallPhoneResidueTime();
        des->alterUserDataDes(DesData_CallPhoneTime, now());
        if (old.empty()) {
            MenuStatueManager::getInstance()->setCallPhoneMenuStatue(kOpening);
            if (homeScene)
                homeScene->createTaskBar();
        }
        break;
    }
    case 10001:
        if (ItemData* child = main->getCurMainTaskCountTimeItemTask()) {
            // Moves the start so that one hour of the count-down is left. At time 10000 with a
            // count of 7200 the start becomes 10000 - 7200 + 3600 = 6400, and 6400 + 7200 = 13600
            // lies 3600 ahead.
            des->alterUserDataDes(DesData_MainTaskCountTime, std::to_string(TimeManager::getInstance()->getCurTime() -
                                                                            child->getcountTime() + 3600));
            if (homeScene)
                homeScene->createTaskBar();
        }
        break;
    case 10002:
        GuideManager::getInstance()->openGuide(getParent(), GameManager::getInstance()->getcurLocationId(),
                                               kCountDownGuideStep);
        des->alterUserDataDes(DesData_MainTaskCountTime, "");
        if (main->getStartTask())
            main->completeChildTask();
        else
            main->taskGetSuccess();
        if (sceneTaskLayer)
            sceneTaskLayer->refreshSceneryBtn();
        break;
    case 10003:
        des->alterUserDataDes(DesData_CountTimeCallPhone, now());
        break;
    case 91003: {
        // A started task moves its child talk index on, one not yet started its start talk index.
        // The new index is stored before the next talk is set up.
        const _mainInfoType field = main->getStartTask() ? MainInfo_ChildItemTalkIndex : MainInfo_StartTalkIndex;
        des->setMainInfoData(field, nextIndex(des->getMainInfoStatue(field)));
        if (main->getStartTask())
            main->nextItemTalk();
        else
            main->initDataTask();
        break;
    }
    case 11001: {
        // The task bar is not rebuilt: the trigger's item reads the count-down itself.
        TriggerTaskVecManager* triggers = TriggerTaskVecManager::getInstance();
        const int taskId = choice->getCurTaskId();
        TriggerTaskManager* runner = triggers->getCurTriggerTaskData(taskId);
        if (ItemData* child = runner ? runner->getCurMainTaskCountTimeItemTask() : nullptr) {
            const int start = TimeManager::getInstance()->getCurTime() - child->getcountTime() + 3600;
            // Record TC holds one start per trigger task: only this task's entry is replaced.
            triggers->removeCountTime(taskId);
            triggers->insertNewCountTime(taskId, start);
        }
        break;
    }
    case 11002: {
        TriggerTaskVecManager* triggers = TriggerTaskVecManager::getInstance();
        // This code works on the bar's own task id, whereas 11001 and 92003 take the id from the
        // choice.
        const int taskId = getCurTaskId();
        const std::vector<int> entry = triggers->getTriggerTaskMainId(taskId);
        // Held for the call: completing a child rebuilds the runners.
        const engine::RefPtr<TriggerTaskManager> runner(triggers->getCurTriggerTaskData(taskId));
        if (entry.size() < 2 || !runner)
            break;
        // The second number is the child index. At -1 the task itself is taken on; otherwise the
        // current child is completed and its count-down entry dropped.
        if (entry[1] == -1) {
            runner->taskGetSuccess();
        } else {
            runner->completeChildTask();
            triggers->removeCountTime(taskId);
            if (homeScene)
                homeScene->refreshTaskItemState(TaskType_Trigger, taskId);
        }
        if (homeScene)
            homeScene->createTaskBar();
        if (sceneTaskLayer)
            sceneTaskLayer->refreshSceneryBtn();
        break;
    }
    case 92003: {
        TriggerTaskVecManager* triggers = TriggerTaskVecManager::getInstance();
        const int taskId = choice->getCurTaskId();
        const engine::RefPtr<TriggerTaskManager> runner(triggers->getCurTriggerTaskData(taskId));
        if (!runner)
            break;
        triggers->setTriXmlInfo(TriXML_StartTalk, taskId, nextIndex(triggers->getTriXmlInfo(TriXML_StartTalk, taskId)));
        runner->initDataTask();
        break;
    }
    case 1004:
        if (sceneTaskLayer)
            sceneTaskLayer->talkEndRefreshMainTask(false);
        break;
    case 93005:
        if (choice->getCurCallPhonePeoId() > 0)
            HandlerGame::getInstance()->requestAddFriend(choice->getCurCallPhonePeoId(), 1, 3);
        else
            ENGINE_LOGI(kTag, "current people id less than or equal 0");
        break;
    case 91006:
        // Both ids are set before `initDataTask`, so the task is loaded from its new main id with
        // no child begun.
        UserDB::getInstance()->setMainTaskId(choice->getMainTaskId());
        UserDB::getInstance()->setChildTaskId(-1);
        main->initDataTask();
        HandlerGame::getInstance()->requestCompleteTask(0, 0);
        break;
    default:
        break;
    }
}

std::string IncomingTelegramBar::getFansRuleId(int time, int grade) const {
    for (const protodata::PunishmentDataPro* rule : LoginDB::getInstance()->getpunishmentDataVec()) {
        // The readers look the field up by the rule's id.
        if (rule && rule->time() == time && rule->grade() == grade)
            return std::to_string(rule->id());
    }
    return "";
}

void IncomingTelegramBar::initBranchData(TalkButtonData* choice) {
    const int sceneryType = LocationDB::getInstance()->getSceneryType(choice->getLocalID());
    std::string name = TextDB::getInstance()->getStringById(kBranchNameText);
    int kind = 0;
    int party = 0;
    // Types 3 and 7 take the name of the party person and types 2 and 9 a random advert name. Text
    // 98 stays for other types and for a person without a record.
    if (sceneryType == 3 || sceneryType == 7) {
        kind = 3;
        party = choice->getPartyPersonId();
        if (const protodata::PlayerDataPro* npc = LoginDB::getInstance()->getNpcDataByUID(party))
            name = npc->playname();
    } else if (sceneryType == 2 || sceneryType == 9) {
        kind = 5;
        name = FeedDB::getInstance()->getRandBranchAdName();
    }
    const int count = SourceCtrl::getInstance()->GetChildCount(XmlTaskStartContent, kind);
    const int index = count > 0 ? static_cast<int>(engine::Random::lrand48() % count) : 0;
    std::string rule = getFansRuleId(choice->getWorkHours(), choice->getBranchGradeId());
    // An empty field and a "/" in the name would shift the fields when read back.
    if (rule.empty())
        rule = "-1";
    std::string cleanName;
    for (char c : name)
        if (c != '/')
            cleanName += c;
    // The fields are time, place, 0, rule, talk index, person and name: "1800/12/0/4/2/35/Club".
    // With no matching rule the fourth field is -1.
    const std::string record = std::to_string(choice->getWorkHours()) + "/" + std::to_string(choice->getLocalID()) +
                               "/0/" + rule + "/" + std::to_string(index) + "/" + std::to_string(party) + "/" +
                               cleanName;
    ManagerUserDataDes* des = ManagerUserDataDes::getInstance();
    des->alterUserDataDes(DesData_Branch, record);
    // An empty time makes the next branch call free again and lets the next refusal open its menu
    // entry.
    des->alterUserDataDes(DesData_CallPhoneTime, "");
}
