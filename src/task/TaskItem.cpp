/*
 * Shows one task entry as a header with a background that folds and unfolds, and runs the timers
 * of its lines. The bar sets the entry and its kind, then calls initView, then hands over title
 * and lines, from which rows are built in the same order as the lines. A click flips isOpen,
 * stores the state and starts the fades, while update eases the background towards the size isOpen
 * asks for. One-second ticks rewrite the timed texts and start the phone call or task completion
 * when time runs out. Several paths hold a reference to the item, because such a call can rebuild
 * the bar that owns it.
 */
#include "src/task/TaskItem.h"

#include <algorithm>

#include "engine/actions/Actions.h"
#include "engine/core/Ref.h"
#include "engine/gfx/Scale9Sprite.h"
#include "engine/gfx/Sprite.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/EventListener.h"
#include "engine/input/Touch.h"
#include "engine/scene/Director.h"
#include "engine/text/Label.h"
#include "src/app/GameManager.h"
#include "src/store/ItemData.h"
#include "src/store/MainTaskData.h"
#include "src/store/ManagerUserDataDes.h"
#include "src/store/TextDB.h"
#include "src/store/UserDB.h"
#include "src/task/MainTaskManagement.h"
#include "src/task/ManagerTaskMenu.h"
#include "src/task/MenuStatueManager.h"
#include "src/task/TaskBar.h"
#include "src/task/TriggerTaskVecManager.h"
#include "src/ui/FrameSprite.h"
#include "src/util/Tools.h"

using engine::Label;
using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Sprite;

namespace {

const char* const kOpen = "open";
const char* const kClose = "close";
// Names under which a row's children are found again later; not every row has all of them.
const char* const kFrame = "frame";
const char* const kHook = "hook";
const char* const kContent = "content";
const char* const kCallButton = "btnCallPhone";

// Texts of the text database.
constexpr int kCountDownOver = 133;
constexpr int kTimeLeft = 137;

// Main tasks whose count-down is special: 44 has no call, 78 completes its child when time is up.
constexpr int kSilentMainTask = 44;
constexpr int kTimedChildMainTask = 78;
// The trigger task whose timed line gets a call button.
constexpr int kCallTriggerTask = 4;

constexpr float kFontSize = 18;
constexpr float kRowX = 40;
constexpr float kLabelWidth = 200;
constexpr uint8_t kShownLabelOpacity = 180;
const engine::Color4B kInk(10, 10, 10, 255);
constexpr float kUnfoldTime = 0.25f;
constexpr float kFoldTextTime = 0.05f;
constexpr float kFoldRowTime = 0.02f;
constexpr float kOpenAtOnceTime = 0.01f;
// Pauses after the text fades during which taps are ignored.
constexpr float kFoldPause = 0.3f;
constexpr float kUnfoldPause = 0.1f;
// The eased background counts as arrived within half a point (the thirds never quite get there).
constexpr float kArrived = 0.5f;

std::string text(int id) {
    return TextDB::getInstance()->getStringById(id);
}

engine::EventDispatcher* dispatcher() {
    return engine::Director::getInstance()->getEventDispatcher();
}

bool isTimedKind(_taskType type) {
    return type == TaskType_Main || type == TaskType_Trigger;
}

// Does nothing for a row without that child. Earlier actions are stopped first, so a fade out that
// is still running cannot work against a new fade in.
void fadeChild(Node* row, const char* name, engine::FiniteTimeAction* fade) {
    if (Node* child = row->getChildByName(name)) {
        child->stopAllActions();
        child->runAction(fade);
    }
}

// `content` with the count placeholder "~N" as done/needed.
std::string withCount(const std::string& content, const MenuItemTask& line) {
    return Tools::replaceStr(content, "N", std::to_string(line.completeNum) + "/" + std::to_string(line.needNum));
}

} // namespace

TaskItem* TaskItem::create() {
    return engine::createWithInit(new TaskItem);
}

bool TaskItem::init() {
    return Layer::init();
}

TaskItem::~TaskItem() = default;

// ---- making ------------------------------------------------------------------------------------

void TaskItem::initView() {
    // The kind must be set before this runs, as it decides the pictures; kinds without a branch
    // here keep the default pair.
    const char* headerName = "btn_task.png";
    const char* backgroundName = "task_bk.png";
    if (CurTaskType == TaskType_Info) {
        headerName = "btn_task_01.png";
        backgroundName = "task_bk_01.png";
    } else if (CurTaskType == TaskType_CallPhone) {
        headerName = "btn_task_01.png";
    } else if (CurTaskType == TaskType_Goals) {
        headerName = "btn_task_02.png";
    }

    // If the frame cannot be made, an empty sprite takes its place, so the listener, the arrow and
    // the resizing below still have a node to work on.
    background = engine::Scale9Sprite::createWithSpriteFrameName(backgroundName, Rect(30, 20, 10, 1));
    if (!background)
        background = engine::Scale9Sprite::create();
    background->setOpacity(180);
    // Anchored at the top left, so the background grows to the right and downwards as the item
    // unfolds.
    background->setAnchorPoint(engine::Vec2(0, 1));
    background->setPosition(0, 0);

    auto* listener = engine::EventListenerTouchOneByOne::create();
    // Touches are passed on, so each item of the bar can test the same touch against its own area.
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](engine::Touch* touch, engine::Event* event) { return onTouchBegan(touch, event); };
    listener->onTouchMoved = [this](engine::Touch* touch, engine::Event* event) { onTouchMoved(touch, event); };
    listener->onTouchEnded = [this](engine::Touch* touch, engine::Event* event) { onTouchEnded(touch, event); };
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, background);

    header = frameSprite(headerName);
    header->setPosition(10, -10);
    header->setScale(0.49f);

    title = gameTextLabel("title", kFontSize, kInk, engine::Vec2(0, 1));
    title->setPosition(40, -5);
    // Starts invisible; unfolding fades it in.
    title->setOpacity(0);

    arrow = frameSprite("ico_t.png");
    arrow->setPosition(background->getContentSize().width - 20, 0);

    addChild(background, 0);
    addChild(header, 0);
    addChild(title, 0);
    addChild(arrow, 0);
    scheduleUpdate();
}

void TaskItem::setTitle(const std::string& text) {
    if (!title)
        return;
    title->setString(text);
    // An entry without a header text hides the label, and btnClick then leaves out its fades.
    title->setVisible(!text.empty());
}

void TaskItem::setChildrenTask(const std::vector<std::shared_ptr<MenuItemTask>>& childTasks) {
    // Meant for a newly made item: the builders append to rows and do not clear earlier ones.
    lines = childTasks;
    float height = 0;
    if (CurTaskType == TaskType_Info)
        height = buildInfoRows();
    else if (CurTaskType == TaskType_CallPhone)
        height = buildPhoneCallRows();
    else
        height = buildNormalRows();
    // Without rows openSize keeps the height it had.
    if (!rows.empty())
        openSize.height = height;
    // Only "open" is restored at once, without animation. An "opening" item stays folded here and
    // is unfolded by the bar's delayed click.
    if (foldState() == kOpen)
        showOpen();
}

// Rows are appended in the order of the lines, so rows[i] belongs to lines[i]; the fades, ticks
// and refreshes rely on that.
Node* TaskItem::addRow(float y) {
    Node* row = Node::create();
    row->setPosition(kRowX, y);
    addChild(row, 0);
    rows.push_back(row);
    return row;
}

Label* TaskItem::addContentLabel(Node* row, const std::string& content) {
    // The label wraps at a fixed width and grows in height, which the builders measure to place
    // the next row. It starts invisible because the item starts folded.
    Label* label =
        gameTextLabel(content, kFontSize, kInk, engine::Vec2(0, 1), Size(kLabelWidth, 0), engine::TextHAlignment::LEFT);
    label->setName(kContent);
    label->setOpacity(0);
    row->addChild(label);
    return label;
}

// Stacks the texts and returns the open height. Labels 20 and 40 high give a first row at -18 and
// height 56, then a second row at -61 and a total of 96.
float TaskItem::buildInfoRows() {
    float height = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        Node* row = addRow(i == 0 ? -18 : -5 - height);
        const float labelHeight = addContentLabel(row, lines[i]->content)->getBoundingBox().size.height;
        height = i == 0 ? labelHeight + 36 : height + labelHeight;
    }
    return height;
}

// The first row's height also has to hold the button: a label of 20 and a button of 30 make 86,
// with the button at y = -40 inside the row.
float TaskItem::buildPhoneCallRows() {
    float height = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        Node* row = addRow(i == 0 ? -15 : -5 - height);
        const float labelHeight = addContentLabel(row, lines[i]->content)->getBoundingBox().size.height;
        Sprite* button = addCallButton(row, true);
        const float buttonHeight = button->getContentSize().height;
        button->setPosition(openSize.width / 2 - button->getContentSize().width / 2, -labelHeight - buttonHeight + 10);
        height = i == 0 ? labelHeight + 36 + buttonHeight : height + labelHeight;
    }
    // The remaining time is rewritten every second, even while the item is folded; an entry
    // without lines needs no tick.
    if (!lines.empty())
        schedule(&TaskItem::updateContentTime, 1.0f);
    return height;
}

// Rows carry a box, an initially hidden tick and a text. With labels 20 high and no button, the
// first row sits at -40 and makes the height 56; the second sits at -66 and makes it 86.
float TaskItem::buildNormalRows() {
    float height = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const MenuItemTask& line = *lines[i];
        Node* row = addRow(i == 0 ? -40 : -10 - height);
        Sprite* box = frameSprite("ico_frame.png");
        box->setName(kFrame);
        box->setOpacity(0);
        row->addChild(box);
        Sprite* hook = frameSprite("ico_hook.png");
        hook->setName(kHook);
        hook->setOpacity(0);
        row->addChild(hook);
        Label* label = addContentLabel(row, normalRowText(line));
        const Size boxSize = box->getContentSize();
        label->setPosition(boxSize.width, boxSize.height / 2);
        const float labelHeight = label->getBoundingBox().size.height;

        int buttonHeight = 0;
        // A limit of 0 means the line is not timed.
        if (isTimedKind(CurTaskType) && line.limitTime != 0) {
            // A completed line shows its time text but starts no tick, so building its row cannot
            // lead to the action at the end of the count-down.
            if (!line.isComplete)
                schedule(&TaskItem::updateMainCountTime, 1.0f);
            if (timedRowHasCallButton()) {
                Sprite* button = addCallButton(row, false);
                const Size size = button->getContentSize();
                buttonHeight = static_cast<int>(size.height);
                button->setPosition(openSize.width / 2 - size.width / 2, -size.height / 2 - labelHeight + 10);
            }
        }
        height = i == 0 ? labelHeight + 36 + buttonHeight : height + labelHeight + 10 + buttonHeight;
    }
    return height;
}

std::string TaskItem::normalRowText(const MenuItemTask& line) {
    std::string content = line.content;
    // Passes false, so making the text does not set off the action for a count-down that is
    // already over.
    if (isTimedKind(CurTaskType) && line.limitTime != 0)
        content += getMainCountTime(line.limitTime, false);
    return line.needNum > 0 ? withCount(content, line) : content;
}

bool TaskItem::timedRowHasCallButton() const {
    // A main task gets the button while a count-down is stored, apart from the two special tasks.
    // Of the trigger tasks only kCallTriggerTask can have one, and it needs both its progress list
    // and its count-down to be present.
    ManagerUserDataDes* des = ManagerUserDataDes::getInstance();
    if (CurTaskType == TaskType_Main) {
        const int mainId = UserDB::getInstance()->getUserData()->getcur_main_task_id();
        return !des->getMainTaskCountTime().empty() && mainId != kSilentMainTask && mainId != kTimedChildMainTask;
    }
    if (CurTaskType == TaskType_Trigger && Menu && Menu->taskId == kCallTriggerTask)
        return !TriggerTaskVecManager::getInstance()->getTriggerTaskMainId(kCallTriggerTask).empty() &&
               !des->getTriggerTaskCountTime().empty();
    return false;
}

Sprite* TaskItem::addCallButton(Node* row, bool phoneCallRow) {
    Sprite* button = frameSprite("btn_bk5.png");
    button->setName(kCallButton);
    button->setOpacity(0);
    row->addChild(button);

    // Claims and swallows a touch on the open item's button: neither the item's own listener nor anything
    // under the bar (the mail box) sees it. Other touches pass.
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [this, button, phoneCallRow](engine::Touch* touch, engine::Event*) {
        // The button of a folded item is merely transparent and still receives touches, so isOpen
        // has to be tested as well as the area.
        if (!isOpen || !getBtnCallPhoneRect(button).containsPoint(button->convertTouchToNodeSpaceAR(touch)))
            return false;
        engine::RefPtr<TaskItem> keep(this); // the call may rebuild the bar
        GameManager* game = GameManager::getInstance();
        game->setCurClickTaskBar(true);
        if (phoneCallRow) {
            callPhoneCallBack(nullptr);
        } else {
            game->setCurClickCallPhone(true);
            callPhoneMainCallBack(nullptr);
        }
        // The call has already been made at this point, on touch-down; claiming the touch keeps
        // the item from folding under the same tap.
        return true;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(listener, button);
    return button;
}

void TaskItem::showOpen() {
    // Restores an open item without going through btnClick: nothing is stored, taps are not
    // blocked, and the background gets its full size at once, so update has nothing left to ease.
    isOpen = true;
    background->setPreferredSize(openSize);
    arrow->setPosition(openSize.width - 20, -20);
    arrow->setRotation(180);
    title->runAction(engine::FadeIn::create(kOpenAtOnceTime));
    for (size_t i = 0; i < rows.size(); ++i) {
        Node* row = rows[i];
        const std::shared_ptr<MenuItemTask> line = i < lines.size() ? lines[i] : nullptr;
        // The time text is refreshed before the row fades in, so the row appears with the current
        // reading.
        if (line && line->limitTime != 0) {
            if (isTimedKind(CurTaskType))
                setMainContent(row, *line);
            else if (CurTaskType == TaskType_CallPhone)
                setBranchContent(row);
        }
        fadeChild(row, kFrame, engine::FadeIn::create(kOpenAtOnceTime));
        if (line && line->isComplete)
            fadeChild(row, kHook, engine::FadeIn::create(kOpenAtOnceTime));
        fadeChild(row, kCallButton, engine::FadeIn::create(kOpenAtOnceTime));
        fadeChild(row, kContent, engine::FadeIn::create(kOpenAtOnceTime));
    }
}

// ---- fold states -------------------------------------------------------------------------------

std::string TaskItem::foldState() const {
    // Builds a throw-away key, since the manager looks at nothing but kind and id. Without an
    // entry the id is 0, and a goals item reads "close".
    MenuTask key;
    key.taskType = CurTaskType;
    key.taskId = Menu ? Menu->taskId : 0;
    return MenuStatueManager::getInstance()->getMenuStatue(&key);
}

void TaskItem::storeFoldState(const std::string& state) {
    // Uses the same kind and id as foldState, so a stored state is found again by the item that
    // replaces this one after a rebuild.
    MenuTask key;
    key.taskType = CurTaskType;
    key.taskId = Menu ? Menu->taskId : 0;
    MenuStatueManager::getInstance()->setMenuStatue(&key, state);
}

// ---- folding -----------------------------------------------------------------------------------

void TaskItem::btnClick(engine::Ref*) {
    // This is a toggle: callers that want one direction have to test isOpen first. It stores the
    // new state at once and starts the fades, while the size follows in update over the next
    // frames.
    if (!background)
        return;
    isOpen = !isOpen;
    storeFoldState(isOpen ? kOpen : kClose);
    // Only rows clear this flag, at the end of their text fades. Set without rows it would stay
    // on, and taps would be ignored from then on.
    if (!rows.empty())
        isAnimating = true;
    const bool hasTitle = !title->getString().empty();
    // Ends the time in which taps are ignored, about 0.35 s both ways: 0.05 + 0.3 when folding,
    // 0.25 + 0.1 when unfolding. All rows run the same timing, so it does not matter which of them
    // clears the flag first.
    auto done = [this] { isAnimating = false; };

    if (!isOpen) {
        if (hasTitle) {
            title->stopAllActions();
            title->runAction(engine::FadeOut::create(kFoldTextTime));
        }
        arrow->setRotation(0);
        for (Node* row : rows) {
            for (const char* name : {kFrame, kHook, kCallButton})
                fadeChild(row, name, engine::FadeOut::create(kFoldRowTime));
            fadeChild(row, kContent,
                      engine::Sequence::create(engine::FadeOut::create(kFoldTextTime),
                                               engine::DelayTime::create(kFoldPause), engine::CallFunc::create(done)));
        }
        return;
    }

    if (hasTitle) {
        title->stopAllActions();
        title->runAction(engine::FadeIn::create(kUnfoldTime));
    }
    arrow->setRotation(180);
    for (size_t i = 0; i < rows.size(); ++i) {
        Node* row = rows[i];
        const std::shared_ptr<MenuItemTask> line = i < lines.size() ? lines[i] : nullptr;
        fadeChild(row, kFrame, engine::FadeIn::create(kUnfoldTime));
        // The tick exists in each normal row but is shown only for a completed line; for the
        // others it stays transparent.
        if (line && line->isComplete)
            fadeChild(row, kHook, engine::FadeIn::create(kUnfoldTime));
        fadeChild(row, kCallButton, engine::FadeIn::create(kUnfoldTime));
        if (line && line->limitTime != 0) {
            if (isTimedKind(CurTaskType))
                setMainContent(row, *line);
            else if (CurTaskType == TaskType_CallPhone)
                setBranchContent(rows.front());
        }
        fadeChild(row, kContent,
                  engine::Sequence::create(engine::FadeIn::create(kUnfoldTime), engine::DelayTime::create(kUnfoldPause),
                                           engine::CallFunc::create(done)));
    }
}

void TaskItem::closeCurMenu() {
    // The test is needed because btnClick would unfold a folded item.
    if (isOpen)
        btnClick(nullptr);
}

int TaskItem::getBarH() const {
    // Adds 30 to the background's present height, so 56 gives 86. Since that height is still being
    // eased, the items below slide along instead of jumping.
    return background ? static_cast<int>(background->getPreferredSize().height + 30) : 30;
}

// ---- refresh -----------------------------------------------------------------------------------

void TaskItem::fadeInTick(Node* row) {
    if (Node* hook = row->getChildByName(kHook))
        hook->runAction(engine::FadeIn::create(kUnfoldTime));
}

void TaskItem::showDoneLines() {
    // Bounded by both lists, because a refresh replaces the lines while the rows stay as they were
    // built.
    for (size_t i = 0; i < lines.size() && i < rows.size(); ++i) {
        if (!lines[i]->isComplete)
            continue;
        if (!isOpen)
            btnClick(nullptr); // fades in the ticks of every done line
        else
            fadeInTick(rows[i]);
    }
}

void TaskItem::refreshItemState(_taskType type, int taskId) {
    engine::RefPtr<TaskItem> keep(this);
    // Fetched once and given to the bar as well, so the bar's list and this item's lines come from
    // the same build. The local copy keeps the entries alive during the loop.
    const MenuTaskList fresh = ManagerTaskMenu::getInstance()->getMenuTaskVec();
    if (taskBar)
        taskBar->setMenuVec(fresh);
    const int location = GameManager::getInstance()->getcurLocationId();
    for (const std::shared_ptr<MenuTask>& entry : fresh) {
        if (!entry || entry->taskType != type || entry->taskId != taskId)
            continue;
        // Only the data changes; no rows are added or removed, and each case below updates just
        // the texts and ticks it needs.
        lines = entry->childTasks;
        switch (type) {
        case TaskType_Main:
        case TaskType_Branch:
            showDoneLines();
            break;
        case TaskType_Trigger:
            for (size_t i = 0; i < lines.size() && i < rows.size(); ++i) {
                const MenuItemTask& line = *lines[i];
                if (!line.isComplete) {
                    // A counted line keeps its done/needed count current.
                    if (line.needNum > 0)
                        setContentCompleteNum(rows[i], line, line.needNum);
                    continue;
                }
                if (!isOpen) {
                    btnClick(nullptr);
                } else if (line.needNum < 1) {
                    fadeInTick(rows[i]);
                } else {
                    // A counted line gets its tick only when both numbers agree, but its text is
                    // brought up to date either way.
                    if (line.needNum == line.completeNum)
                        fadeInTick(rows[i]);
                    setContentCompleteNum(rows[i], line, line.needNum);
                }
            }
            break;
        case TaskType_Work:
            // The id of a work entry is its place, so it reacts only while the player is there,
            // and only its first line is looked at.
            if (taskId == location && !lines.empty() && !rows.empty() && lines.front()->isComplete) {
                if (!isOpen)
                    btnClick(nullptr);
                else
                    fadeInTick(rows.front());
            }
            break;
        case TaskType_Date:
            // Dates are bound to the current place in the same way, but any of their done lines
            // can show its tick.
            if (taskId == location)
                showDoneLines();
            break;
        default: // info, phone call, goals
            break;
        }
    }
}

// ---- texts -------------------------------------------------------------------------------------

int TaskItem::remainingSeconds(int limit) const {
    // Main and trigger entries ask the model, each for its own count-down. For other kinds the 0
    // returned would read as time over, so callers test the kind first.
    ManagerTaskMenu* model = ManagerTaskMenu::getInstance();
    if (CurTaskType == TaskType_Main)
        return model->getMainCountTime(limit);
    if (CurTaskType == TaskType_Trigger && Menu)
        return model->getTriggerCountTime(limit, Menu->taskId);
    return 0;
}

std::string TaskItem::getMainCountTime(int limit, bool callAtEnd) {
    // Exactly 0 counts as over. Reaching it raises countDownOver even when the caller only wants
    // the text; the end action additionally needs callAtEnd.
    const int remaining = remainingSeconds(limit);
    if (remaining != 0)
        return "(" + text(kTimeLeft) + ManagerTaskMenu::getTimeText(remaining) + ")";
    countDownOver = true;
    if (callAtEnd)
        countDownEnded();
    return text(kCountDownOver);
}

void TaskItem::countDownEnded() {
    if (countDownFired)
        return;
    // Set before anything is started, so the action is tried once per item, even if it leads back
    // here or the checks below turn it down.
    countDownFired = true;
    engine::RefPtr<TaskItem> keep(this); // completing a child rebuilds the bar
    if (CurTaskType == TaskType_Main) {
        if (ManagerUserDataDes::getInstance()->getMainTaskCountTime().empty() || !Menu)
            return;
        if (Menu->taskId == kTimedChildMainTask) {
            MainTaskManagement* main = MainTaskManagement::getInstance();
            const MainTaskData* task = main->getTaskData();
            const int child = UserDB::getInstance()->getChildTaskId();
            // Only while a child is left: the runner would queue its completion again past the last one.
            if (task && task->getitemId() == kTimedChildMainTask && child >= 0 &&
                child < static_cast<int>(task->getTaskVec().size()))
                main->completeChildTask();
        } else if (Menu->taskId != kSilentMainTask) {
            callPhoneMainCallBack(nullptr);
        }
    } else if (CurTaskType == TaskType_Trigger && Menu) {
        // A trigger task without a stored count-down makes no call.
        if (!TriggerTaskVecManager::getInstance()->getCountTime(Menu->taskId).empty())
            callPhoneMainCallBack(nullptr);
    }
}

void TaskItem::setMainContent(Node* row, const MenuItemTask& line, bool callAtEnd) {
    // Judged by this reading: a count-down started again since the last one is running.
    const bool ended = isTimedKind(CurTaskType) && remainingSeconds(line.limitTime) == 0;
    if (Label* label = row ? row->getChildByName<Label>(kContent) : nullptr) {
        std::string content = line.content;
        if (isTimedKind(CurTaskType))
            content += getMainCountTime(line.limitTime, false);
        // The tick goes on while the item is folded, so the label must stay transparent then.
        label->setOpacity(isOpen ? kShownLabelOpacity : 0);
        label->setString(content);
    }
    // Only the one-second tick acts on the end and stops itself; formatting never does.
    if (callAtEnd && ended) {
        // Stopped first, because the action may rebuild the bar and take this item out of it.
        unschedule(&TaskItem::updateMainCountTime);
        countDownEnded();
    }
}

std::string TaskItem::getBranchRemainingInfo(int hours, bool callAtEnd) {
    ManagerTaskMenu* model = ManagerTaskMenu::getInstance();
    const int remaining = model->getBranchRemainingTime(hours);
    // The call needs all four conditions: time is up, the caller is the tick, this item has not
    // called yet, and a phone-call time is still stored. The flag goes up before the call, so the
    // next tick cannot repeat it.
    if (remaining == 0 && callAtEnd && !phoneCallFired &&
        !ManagerUserDataDes::getInstance()->getCallPhoneResidueTime().empty()) {
        phoneCallFired = true;
        callPhoneCallBack(nullptr);
    }
    return model->getBranchRemainingInfo(remaining);
}

void TaskItem::setBranchContent(Node* row, bool callAtEnd) {
    if (Label* label = row ? row->getChildByName<Label>(kContent) : nullptr) {
        const std::string content =
            CurTaskType == TaskType_CallPhone ? getBranchRemainingInfo(1, callAtEnd) : std::string();
        label->setOpacity(isOpen ? kShownLabelOpacity : 0);
        label->setString(content);
    }
    // Only a main or trigger count-down sets the flag: the phone call's refresh runs while the item exists.
    if (countDownOver)
        unschedule(&TaskItem::updateContentTime);
}

void TaskItem::setContentCompleteNum(Node* row, const MenuItemTask& line, int needNum) {
    // Both numbers have to be positive; a line without a count keeps its text. The new text is
    // made from the line and not from the label, whose placeholder has already been replaced.
    if (needNum <= 0 || line.needNum <= 0 || !row)
        return;
    if (Label* label = row->getChildByName<Label>(kContent))
        label->setString(withCount(line.content, line));
}

// ---- timers ------------------------------------------------------------------------------------

void TaskItem::update(float) {
    if (!background)
        return;
    // Each frame covers a third of the remaining width, and the height follows in proportion.
    // Between 60 x 30 and 240 x 120, the first step from 60 gives a width of 120 and a height of
    // 30 + 60 * 90 / 180 = 60. The two widths have to differ for the division.
    const Size target = isOpen ? openSize : foldedSize;
    const float width = background->getPreferredSize().width;
    Size next = target;
    // Once the width is there, next stays the exact target, so a changed target height is taken
    // over at once.
    const bool reached = isOpen ? width >= target.width : width <= target.width;
    if (!reached) {
        const float nextWidth = width + (target.width - width) / 3;
        const bool arrived = isOpen ? nextWidth >= target.width - kArrived : nextWidth <= target.width + kArrived;
        if (!arrived) {
            // The height moves in step with the width between the folded and the open size.
            next = Size(nextWidth, foldedSize.height + (nextWidth - foldedSize.width) *
                                                           (openSize.height - foldedSize.height) /
                                                           (openSize.width - foldedSize.width));
        }
    }
    background->setPreferredSize(next);
    // Keeps the arrow 20 from the right edge, which moves with the width.
    arrow->setPosition(next.width - 20, -20);
}

void TaskItem::updateMainCountTime(float) {
    engine::RefPtr<TaskItem> keep(this);
    for (size_t i = 0; i < lines.size() && i < rows.size(); ++i) {
        // Only the first line with a positive limit is ticked; the method returns right after it,
        // as the end action may have replaced lines and rows.
        if (lines[i]->limitTime > 0) {
            const std::shared_ptr<MenuItemTask> line = lines[i]; // a refresh may replace the lines
            setMainContent(rows[i], *line, true);
            return;
        }
    }
}

void TaskItem::updateContentTime(float) {
    // The first row alone shows the remaining time. Passing true makes this tick the place where
    // the phone call can start.
    if (!lines.empty() && !rows.empty())
        setBranchContent(rows.front(), true);
}

// ---- calls -------------------------------------------------------------------------------------

void TaskItem::callPhoneCallBack(engine::Ref*) {
    GameManager::getInstance()->pushPopData(0, 3, 0, 4);
}

void TaskItem::callPhoneMainCallBack(engine::Ref*) {
    engine::RefPtr<TaskItem> keep(this); // a kind-7 child completes and rebuilds the bar under us
    if (CurTaskType == TaskType_Main) {
        UserData* user = UserDB::getInstance()->getUserData();
        // A main task's call is requested only while the current child id is 0; with any other
        // child the tap or time-out does nothing.
        if (user->getcur_child_task_id() == 0)
            GameManager::getInstance()->pushPopData(user->getcur_main_task_id(), 1, 0, 4);
        return;
    }
    if (CurTaskType != TaskType_Trigger || !Menu)
        return;
    TriggerTaskVecManager* set = TriggerTaskVecManager::getInstance();
    const int triggerId = Menu->taskId;
    const std::vector<int> open = set->getTriggerTaskMainId(triggerId);
    // The list must have at least two numbers with a second one of 0, otherwise no call is due.
    // The size test also protects the index.
    if (open.size() < 2 || open[1] != 0)
        return;
    const MainTaskData* task = set->getTaskData(triggerId);
    if (!task || task->getTaskVec().empty())
        return;
    // The kind of the task's first child decides: a MainTaskType_TimeStamp child is completed
    // directly, any other leads to a call.
    if (task->getTaskVec().front()->gettaskType() != MainTaskType_TimeStamp) {
        GameManager::getInstance()->pushPopData(triggerId, 2, 0, 4);
    } else if (TriggerTaskManager* runner = set->getCurTriggerTaskData(triggerId)) {
        // Held during completion, since finishing the child may make the set let go of its runner.
        engine::RefPtr<TriggerTaskManager> hold(runner);
        runner->completeChildTask();
    }
}

// ---- touch -------------------------------------------------------------------------------------

Rect TaskItem::getCurrentRect() const {
    // The area is relative to the background's top left corner, with y negative downwards, and
    // reaches a third of the header beyond it to the left and top. For a folded size of 60 x 30
    // and a header of 45 x 45 it runs from x = -15 to 60 and from y = -30 to 15. It uses the final
    // size, not the eased one.
    const Size headerSize = header ? header->getBoundingBox().size : Size::ZERO;
    if (!isOpen)
        return Rect(-headerSize.width / 3, -foldedSize.height, foldedSize.width + headerSize.width / 3,
                    foldedSize.height + headerSize.height / 3);
    return Rect(-headerSize.width / 3, -openSize.height, openSize.width + headerSize.width / 3,
                openSize.height + headerSize.height / 3);
}

Rect TaskItem::getBtnCallPhoneRect(Node* button) const {
    // Centred on the origin to match touch positions measured from the button's anchor, which has
    // to be its middle. A null button gives an empty area.
    const Size size = button ? button->getContentSize() : Size::ZERO;
    return Rect(-size.width / 2, -size.height / 2, size.width, size.height);
}

bool TaskItem::onTouchBegan(engine::Touch* touch, engine::Event*) {
    // Remembers whether the touch began inside. The touch is claimed in any case, so that its end
    // is reported and can be judged there.
    pressed = background && getCurrentRect().containsPoint(background->convertTouchToNodeSpaceAR(touch));
    return true;
}

void TaskItem::onTouchMoved(engine::Touch*, engine::Event*) {}

void TaskItem::onTouchEnded(engine::Touch* touch, engine::Event*) {
    // A tap counts when it both began and ended inside and no fold animation is running. The area
    // is worked out again, as the item may have moved or changed its state in between.
    if (!background || !pressed || isAnimating ||
        !getCurrentRect().containsPoint(background->convertTouchToNodeSpaceAR(touch)))
        return;
    engine::RefPtr<TaskItem> keep(this);
    // The goals item has nothing to unfold, so its tap opens the goals pop through the bar and
    // leaves isOpen alone.
    if (CurTaskType == TaskType_Goals) {
        if (taskBar)
            taskBar->openTaskPop();
    } else {
        GameManager::getInstance()->setCurClickTaskBar(true);
        btnClick(nullptr);
    }
}
