/*
 * Decides when a guide step may appear and where it points, then hands it to the overlay. An offer
 * is put in the history, checked against the finished flag, the pending flag and the step's table
 * row, and then waits on the director's scheduler. When the delay ends, the row's second gate is
 * tested against the player's progress at that moment, and the target comes from a registered
 * node, a named button or a constant point. Only one step can wait at a time; offers made
 * meanwhile are recorded and dropped. Node positions are read at the show, so nodes may be
 * registered during the delay.
 */
#include "src/task/GuideManager.h"

#include <algorithm>
#include <string>

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/store/KeyValueStore.h"
#include "src/app/GameManager.h"
#include "src/scenery/ListButton.h"
#include "src/scenery/SceneryNode.h"
#include "src/store/UserDB.h"
#include "src/task/Guide.h"
#include "src/ui/BaseButton.h"

namespace {

const char* const kTag = "GuideManager";
// Identifies the timer together with the manager's pointer. scheduleOnce and the destructor's
// unschedule must use the same key, or the waiting show could not be cancelled.
const char* const kShowKey = "GuideManager.show";
constexpr int kAnyLocation = -1;

// Centre and Fixed need no node, Named searches the scenery buttons for the row's name, and each
// other value reads one registered node. TalkButton, FinishTask and ListBtn also try fixedPoint
// when their node is gone.
enum class Target {
    TalkFigure,
    TalkButton,
    PointerTask,
    FinishTask,
    Centre,
    Named,
    Fixed,
    RankBtn,
    SeeHouseBtn,
    TakePhotoBtn,
    ListBtn,
};

// There are two gates because progress may move on during the delay. Step 11 is offered at main
// task 2, child 2 but shown at main task 3, child 0, so a player still at 2/2 after 0.5 seconds
// sees nothing. Where both gates are equal, the step is dropped if progress has moved meanwhile.
struct StepRow {
    int offerMain, offerChild;
    int showMain, showChild;
    int location; // kAnyLocation: not tested
    Target target;
    const char* name; // the named button of Target::Named
    float delay;
    const char* log;     // printed when the step is accepted
    const char* showLog; // printed when it is shown
};

// Steps 1 to 43 of the opening story, in order.
const StepRow kSteps[] = {
    {1, -1, 1, -1, 13, Target::TalkFigure, "", 0.5f, "对话", "对话"},
    {1, -1, 1, -1, 13, Target::TalkButton, "", 0.8f, "点击按钮", "点击按钮"},
    {1, 0, 1, 0, 13, Target::PointerTask, "", 0.5f, "引导点击指针", "引导点击指针"},
    {1, 1, 1, 1, 13, Target::FinishTask, "", 0.5f, "引导点击完成任务按钮", "引导点击完成任务按钮"},
    {2, -1, 2, -1, 13, Target::TalkFigure, "", 0.5f, "引导再次对话", "引导再次对话"},
    {2, 0, 2, 0, 13, Target::Centre, "", 0.5f, "向右", "向右"},
    {2, 0, 2, 0, 13, Target::PointerTask, "", 0.5f, "点击指针按钮，完成折叠衣服", "点击指针按钮，完成折叠衣服"},
    {2, 1, 2, 1, 13, Target::Centre, "", 0.5f, "向左", "向左"},
    {2, 1, 2, 1, 13, Target::PointerTask, "", 0.5f, "点击指针按钮，完成折叠衣服", "点击指针按钮，完成折叠衣服"},
    {2, 2, 2, 2, 13, Target::FinishTask, "", 0.5f, "点击完成任务", "点击完成任务"},
    {2, 2, 3, 0, 13, Target::Centre, "", 0.5f, "向左", "向左"},
    {3, 0, 3, 0, 13, Target::Named, "back", 0.5f, "出门", "出门"},
    {3, 1, 3, 1, 10, Target::FinishTask, "", 0.5f, "完成按钮", "完成按钮"},
    {4, -1, 4, -1, 10, Target::TalkFigure, "", 0.5f, "对话", "对话"},
    {4, 0, 4, 0, 10, Target::Named, "13", 0.5f, "指引进入服装店", "指引进入服装店"},
    {5, 0, 5, 0, 13, Target::Named, "back", 0.5f, "离开服装店", "离开服装店"},
    {5, 1, 5, 1, 10, Target::Named, "12", 0.5f, "指引进入公寓", "指引进入公寓"},
    {6, 0, 6, 0, 12, Target::Centre, "", 0.5f, "向右", "向右"},
    {6, 0, 6, 0, 12, Target::PointerTask, "", 0.5f, "点击指针任务", "点击指针任务"},
    {6, 1, 6, 1, 12, Target::Fixed, "", 1.5f, "换装按钮", "换装按钮"},
    {6, 1, 6, 1, 12, Target::Fixed, "", 0.5f, "引导点击服装", "引导点击服装"},
    {6, 1, 6, 1, 12, Target::Fixed, "", 0.5f, "引导点击换装OK按钮", "引导点击换装OK按钮"},
    {7, 0, 7, 0, 10, Target::Centre, "", 0.5f, "向左", "向左"},
    {7, 0, 7, 0, 10, Target::Named, "20,30,60,90", 0.5f, "点击车站", "点击车站"},
    {7, 0, 7, 0, 10, Target::ListBtn, "", 0.5f, "点击江南区", "点击江南区"},
    {7, 0, 7, 1, 20, Target::Centre, "", 0.5f, "引导向右", "引导向右"},
    {7, 1, 7, 1, 20, Target::Named, "21", 0.5f, "引导点击Vogue Korea杂志社", "引导点击Vogue Korea杂志社"},
    {7, 2, 7, 2, 21, Target::TalkButton, "", 0.8f, "引导对话", "引导对话"},
    {7, 2, 7, 2, 21, Target::FinishTask, "", 0.1f, "完成任务按钮", "完成任务按钮"},
    {7, 2, 8, -1, 21, Target::Centre, "", 0.1f, "引导向右", "引导向右"},
    {8, -1, 8, -1, 21, Target::TalkFigure, "", 0.1f, "引导点击对话", "引导点击对话"},
    {9, 0, 9, 0, 21, Target::Centre, "", 0.5f, "引导向左", "引导向左"},
    {9, 0, 9, 0, 21, Target::Named, "back", 0.5f, "引导离开", "引导离开"},
    {9, 0, 9, 0, 20, Target::Centre, "", 0.5f, "引导向左", "引导向左"},
    {9, 0, 9, 0, 20, Target::Named, "10,30,60,90", 0.5f, "引导点击坐车", "引导点击坐车"},
    {1, 0, 1, 0, 13, Target::PointerTask, "", 0.1f, "插入在3和4之间，进行任务", "进行任务"},
    {2, 0, 2, 0, 13, Target::PointerTask, "", 0.5f, "插入在7和8之间，进行任务", "进行任务"},
    {2, 1, 2, 1, 13, Target::PointerTask, "", 0.1f, "插入在9和10之间，进行任务", "进行任务"},
    {7, -1, 7, 0, 12, Target::Centre, "", 0.5f, "插入在9和10之间，门在左边", "门在左边"},
    {7, 0, 7, 0, 12, Target::Named, "back", 0.5f, "插入在9和10之间，出口按钮,离开公寓！", "出口按钮,离开公寓！"},
    {17, 0, 17, 0, kAnyLocation, Target::RankBtn, "", 0.5f, "点击排行榜按钮查看排行榜！", "点击排行榜按钮查看排行榜"},
    {17, 0, 17, 0, kAnyLocation, Target::SeeHouseBtn, "", 0.5f, "点击拜访公寓按钮,去拜访公寓",
     "点击拜访公寓按钮,去拜访公寓"},
    {17, 0, 17, 0, kAnyLocation, Target::TakePhotoBtn, "", 0.5f, "点击拍照分享按钮,可以进行拍照分享！",
     "点击拍照分享按钮,可以进行拍照分享！"},
};
// A row's place in the table is its step number, and the code below also tests some steps by
// number (20, 26, 41 and others). A row inserted in the middle would shift every later step, so
// new rows belong at the end.
constexpr int kStepCount = static_cast<int>(sizeof(kSteps) / sizeof(kSteps[0]));

// Steps count from 1: step 1 is index 0 and step 43 is index 42. Steps 0 and 44 give null, which
// callers treat as a refusal.
const StepRow* rowOf(int step) {
    return step >= 1 && step <= kStepCount ? &kSteps[step - 1] : nullptr;
}

// The first three numbers come from the table row and the last three from the player. All are
// ints, so the compiler will not notice a swapped pair. Only the location has a wildcard; a child
// of -1 must match exactly.
bool gateHolds(int main, int child, int location, int mainId, int childId, int locationId) {
    return mainId == main && childId == child && (location == kAnyLocation || location == locationId);
}

// The fixed point of a step, or the fallback of a step whose node was never registered (or has gone).
bool fixedPoint(int step, engine::Vec2& point) {
    // Some x values are scaled or measured from the right edge, while the y values are constants.
    // With a window 960 wide and a scale of 1, step 20 gives x = 960 - 183 = 777 and y = 45.
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const float s = GameManager::getInstance()->getWinScale();
    switch (step) {
    case 2:
        point = {470, 316};
        return true;
    case 20:
        point = {win.width - 183 * s, 45};
        return true;
    case 21:
        point = {662 * s, 460};
        return true;
    case 22:
        point = {100, 100};
        return true;
    case 25:
        point = {435 * s, 490};
        return true;
    case 28:
        point = {480 - 10 * s, 370};
        return true;
    case 29:
        point = {win.width - 175, 45};
        return true;
    // Steps 4, 10 and 13 point at the finish strip too but have no constant here, so they are
    // skipped when that node is gone.
    default:
        return false;
    }
}

// Takes the node's local (0, 0) in world space, not its centre; the offsets in the step's record
// move the hole from there. On failure the point is left untouched, so a caller can go on to a
// fallback.
template <class T> bool nodePoint(const WeakHandle<T>& handle, engine::Vec2& point) {
    T* node = handle.get();
    if (!node)
        return false;
    point = node->convertToWorldSpace(engine::Vec2::ZERO);
    return true;
}

} // namespace

GuideManager* GuideManager::getInstance() {
    return engine::processSingleton<GuideManager>();
}

GuideManager::~GuideManager() {
    // The timer's callback holds a bare pointer to this manager, so it must not outlive it.
    engine::Director::getInstance()->getScheduler()->unschedule(kShowKey, this);
}

// ---- offers -------------------------------------------------------------------------------------

void GuideManager::remember(std::vector<OpenedStep>& into, const OpenedStep& entry) {
    // Drops the oldest entry first, so the 65th offer pushes out the first and the size never
    // passes 64.
    if (into.size() >= kHistory)
        into.erase(into.begin());
    into.push_back(entry);
}

void GuideManager::openGuide(engine::Node* parent, int locationId, int step) {
    // Recorded before any test, so refused offers show up in the history as well.
    remember(_opened, {parent, locationId, step});
    if (getPass() || _pending)
        return;
    // Stored only after the pending test: an offer that arrives during a wait cannot change the
    // location the waiting step's show gate will compare. An offer refused by the gate below still
    // changes it.
    _locationId = locationId;
    UserDB* user = UserDB::getInstance();
    const int mainId = user->getMainTaskId();
    const int childId = user->getChildTaskId();
    const StepRow* row = rowOf(step);
    if (!row || !gateHolds(row->offerMain, row->offerChild, row->location, mainId, childId, locationId))
        return;
    // Step 41 is accepted once in the manager's life. The flag is set on acceptance, not on
    // display, and clearData does not reset it.
    if (step == 41) {
        if (_rankStepUsed)
            return;
        _rankStepUsed = true;
    }
    // Handed over before the delay, because the overlay keeps its own weak handle: clearing the
    // named buttons during the wait does not lose the picture.
    if (step == 26)
        setVogue_Korea("21");

    ENGINE_LOGI(kTag, "guide step %d: %s", step, row->log);
    _pending = true;
    Guide::getInstance()->setPress(false);
    // Only accepted offers get this far, so a null parent reuses that of the last accepted offer
    // that named one.
    if (parent)
        _parent.reset(parent);
    _step = step;
    // On the director's scheduler, not on the parent: a parent that leaves first must not keep pending set.
    engine::Director::getInstance()->getScheduler()->scheduleOnce([this](float) { setGuide(); }, this, row->delay,
                                                                  false, kShowKey);
}

void GuideManager::closeGuide(int step) {
    if (_closed.size() >= kHistory)
        _closed.erase(_closed.begin());
    _closed.push_back(step);
    ENGINE_LOGD(kTag, "close guide (step %d expected)", step);
    Guide::getInstance()->closeGuide();
}

bool GuideManager::showGateHolds(int step, int mainId, int childId) const {
    const StepRow* row = rowOf(step);
    if (!row || !gateHolds(row->showMain, row->showChild, row->location, mainId, childId, _locationId))
        return false;
    // Step 42 also needs its button alive and visible at show time. This is tested only here, so
    // an offer made while the button is hidden is still accepted and may succeed after the delay.
    if (step == 42) {
        BaseButton* button = _seeHouseBtn.get();
        return button && button->isEffectivelyVisible();
    }
    return true;
}

void GuideManager::setGuide() {
    const int step = _step;
    // Cleared before the tests, so each early return below leaves the way open for the next offer.
    _pending = false;
    ENGINE_LOGI(kTag, "%s",
                "***************************************************************************"
                "++++++++++++++++++++++++++++++");
    UserDB* user = UserDB::getInstance();
    if (!showGateHolds(step, user->getMainTaskId(), user->getChildTaskId()))
        return;
    engine::Node* parent = _parent.get();
    // A parent may still be alive but no longer on a running screen, so a live handle alone is not
    // enough.
    if (!parent || !parent->isRunning()) {
        ENGINE_LOGW(kTag, "guide step %d not shown: its screen has gone", step);
        return;
    }
    engine::Vec2 point;
    if (!targetPoint(step, point)) {
        ENGINE_LOGW(kTag, "guide step %d not shown: its target has gone or was never registered", step);
        return;
    }
    // The row cannot be null here, since showGateHolds has already refused unknown steps.
    ENGINE_LOGI(kTag, "show guide step %d: %s", step, rowOf(step)->showLog);
    Guide::getInstance()->showGuide(parent, step, point);
}

bool GuideManager::targetPoint(int step, engine::Vec2& point) const {
    const StepRow* row = rowOf(step);
    if (!row)
        return false;
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    switch (row->target) {
    case Target::TalkFigure:
        return nodePoint(_talkFigure, point);
    case Target::TalkButton:
        // The constant is used only when the node is gone; a live node takes precedence.
        return nodePoint(_talkBtn, point) || fixedPoint(step, point);
    case Target::PointerTask:
        return nodePoint(_pointerTask, point);
    case Target::FinishTask:
        return nodePoint(_finishTask, point) || fixedPoint(step, point);
    case Target::Centre:
        // Lies 50 units right of and above the middle: a 960 by 640 window gives (530, 370).
        point = {win.width / 2 + 50, win.height / 2 + 50};
        return true;
    case Target::Named:
        // This case does not fail: a name without a live button yields (0, 0).
        point = getReferBtnPos(row->name);
        return true;
    case Target::Fixed:
        return fixedPoint(step, point);
    case Target::RankBtn:
        return nodePoint(_rankBtn, point);
    case Target::SeeHouseBtn:
        return nodePoint(_seeHouseBtn, point);
    case Target::TakePhotoBtn:
        return nodePoint(_takePhotoBtn, point);
    case Target::ListBtn:
        return nodePoint(_listBtn, point) || fixedPoint(step, point);
    }
    return false;
}

// ---- finished flag ------------------------------------------------------------------------------

bool GuideManager::getPass() {
    // Reads the store once and then answers from memory, so a later change of the stored value is
    // noticed only after reloadPass.
    if (!_passRead) {
        _pass = engine::KeyValueStore::getInstance()->getBool(kPassKey, false);
        _passRead = true;
    }
    return _pass;
}

void GuideManager::setPass(bool pass) {
    // Changes memory only and writes nothing to the store. Marking the flag as read keeps the next
    // getPass from replacing this value with the stored one.
    _pass = pass;
    _passRead = true;
}

// ---- registered nodes ---------------------------------------------------------------------------

void GuideManager::setReferNode_TalkBtn(SceneryNode* figure) {
    // The two overloads fill different handles, the figure here and the dialogue button below. A
    // bare nullptr is ambiguous between them and does not compile, so the pointer's type must be
    // given.
    _talkFigure.reset(figure);
}

void GuideManager::setReferNode_TalkBtn(BaseButton* button) {
    _talkBtn.reset(button);
}

void GuideManager::setReferNode_PointerTask(SceneryNode* marker) {
    _pointerTask.reset(marker);
}

void GuideManager::setReferNode_FinishTask(engine::Node* strip) {
    _finishTask.reset(strip);
}

void GuideManager::setReferNode_RankBtn(BaseButton* button) {
    _rankBtn.reset(button);
}

void GuideManager::setReferNode_SeeHouseBtn(BaseButton* button) {
    _seeHouseBtn.reset(button);
}

void GuideManager::setReferNode_TakephotoBtn(BaseButton* button) {
    _takePhotoBtn.reset(button);
}

void GuideManager::setReferNode_ListBtn(ListButton* listButton) {
    _listBtn.reset(listButton);
}

void GuideManager::setReferNode_VecBtn(engine::Node* picture, const std::string& name) {
    // Names are not checked for duplicates. Lookups take the oldest match, so a button registered
    // again under the same name is found only after clearData has dropped the earlier record.
    GuideReferBtn record;
    record.picture.reset(picture);
    record.name = name;
    _referBtns.push_back(std::move(record));
}

engine::Vec2 GuideManager::getReferBtnPos(const std::string& name) const {
    for (const GuideReferBtn& record : _referBtns) {
        if (record.name != name)
            continue;
        // The search ends at the first matching name, even if its picture has died.
        engine::Node* picture = record.picture.get();
        return picture ? picture->convertToWorldSpace(engine::Vec2::ZERO) : engine::Vec2::ZERO;
    }
    return engine::Vec2::ZERO;
}

void GuideManager::setVogue_Korea(const std::string& name) {
    // Without a match the overlay keeps the picture it was given before.
    for (const GuideReferBtn& record : _referBtns) {
        if (record.name == name) {
            Guide::getInstance()->setVogue_Korea(record.picture.get());
            return;
        }
    }
}
