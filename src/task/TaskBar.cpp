/*
 * Turns the menu model's list into a column of TaskItem nodes and keeps them stacked. A build
 * takes a new list, settles the first fold states, then makes one item per shown entry; an item
 * whose state is "opening" gets a delayed click that unfolds it. Requests find their item by kind
 * and task id, and the per-frame update restacks the column from the items' current heights.
 */
#include "src/task/TaskBar.h"

#include "engine/actions/Actions.h"
#include "src/home/HomeScene.h"
#include "src/task/ManagerTaskMenu.h"
#include "src/task/MenuStatueManager.h"
#include "src/task/TaskItem.h"

namespace {

const char* const kOpening = "opening";

// Places for entries: one more when the list starts with the info hint.
constexpr size_t kPlaces = 3;

} // namespace

TaskBar* TaskBar::create() {
    return engine::createWithInit(new TaskBar);
}

TaskBar::~TaskBar() = default;

bool TaskBar::init() {
    if (!Node::init())
        return false;
    createTaskBarShow();
    scheduleUpdate();
    return true;
}

// ---- building ----------------------------------------------------------------------------------

void TaskBar::createTaskBarShow() {
    // Removal stops each item's actions, so a delayed unfold of a thrown-away item never runs.
    for (const engine::RefPtr<TaskItem>& item : items)
        item->removeFromParent();
    items.clear();

    MenuVec = ManagerTaskMenu::getInstance()->getMenuTaskVec();
    // Has to come before the first createMenu, which reads these states while filling an item and
    // again to decide on the delayed unfold.
    MenuStatueManager::getInstance()->initMenuStatue(MenuVec);

    const MenuTaskList list = MenuVec; // an item's refresh may replace MenuVec meanwhile
    const size_t places =
        !list.empty() && list.front() && list.front()->taskType == TaskType_Info ? kPlaces + 1 : kPlaces;
    if (list.size() <= places) {
        for (const std::shared_ptr<MenuTask>& entry : list) {
            if (entry)
                createMenu(entry);
        }
        return;
    }
    // With five entries and no hint, entries 0 and 1 are shown before the goals entry; with a hint
    // in front, entries 0 to 2.
    for (size_t i = 0; i + 1 < places; ++i) {
        if (list[i])
            createMenu(list[i]);
    }
    // The goals entry lives in its item alone and is not added to MenuVec.
    auto goals = std::make_shared<MenuTask>();
    goals->taskType = TaskType_Goals;
    createMenu(goals);
}

void TaskBar::createMenu(const std::shared_ptr<MenuTask>& entry) {
    if (!entry)
        return;
    TaskItem* item = TaskItem::create();
    // The order matters: initView picks its pictures by kind, the title and lines need the nodes
    // it makes, and the lines look up the fold state by the entry's id.
    item->setMenu(entry);
    item->setCurTaskType(entry->taskType);
    item->initView();
    item->setTaskBar(this);
    item->setTitle(entry->title);
    item->setChildrenTask(entry->childTasks);
    addChild(item, 0);
    // Appended before the state is tested, because openTaskItem searches this list.
    items.emplace_back(item);
    if (MenuStatueManager::getInstance()->getMenuStatue(entry.get()) == kOpening)
        openTaskItem(entry->taskType, entry->taskId);
}

// ---- requests ----------------------------------------------------------------------------------

TaskItem* TaskBar::findItem(_taskType type, int taskId, bool foldedOnly, size_t* place) const {
    for (size_t i = 0; i < items.size(); ++i) {
        TaskItem* item = items[i].get();
        const std::shared_ptr<MenuTask> menu = item->getMenu();
        if (item->getCurTaskType() != type || !menu || menu->taskId != taskId)
            continue;
        // An open match is passed over and the search goes on, so a folded item further down with
        // the same kind and id can still be found.
        if (foldedOnly && item->getIsOpen())
            continue;
        if (place)
            *place = i;
        return item;
    }
    return nullptr;
}

void TaskBar::openTaskItem(_taskType type, int taskId) {
    size_t place = 0;
    TaskItem* item = findItem(type, taskId, true, &place);
    if (!item)
        return;
    // The third item, at place 2, waits 0.035 s.
    const double delay = static_cast<double>(place) * 0.01 + 0.015;
    // On the item itself: it dies with the item, and a rebuild in between stops it.
    item->runAction(engine::Sequence::create(engine::DelayTime::create(static_cast<float>(delay)),
                                             engine::CallFunc::create([this, item] { callItemBtnBack(item); })));
}

void TaskBar::callItemBtnBack(TaskItem* item) {
    // Tested again after the delay: btnClick toggles, so an item the player unfolded meanwhile
    // would be folded.
    if (item && !item->getIsOpen())
        item->btnClick(nullptr);
}

void TaskBar::openMenu(_taskType type, int taskId) {
    TaskItem* item = findItem(type, taskId, false);
    if (item && !item->getIsOpen())
        item->btnClick(nullptr);
}

void TaskBar::refreshTaskItem(_taskType type, int taskId) {
    if (TaskItem* item = findItem(type, taskId, false))
        item->refreshItemState(type, taskId);
}

void TaskBar::closeAllMenu() {
    // The copy holds references, so the loop stays valid even if folding an item changes the list.
    const std::vector<engine::RefPtr<TaskItem>> snapshot = items;
    for (const engine::RefPtr<TaskItem>& item : snapshot)
        item->closeCurMenu();
}

void TaskBar::openTaskPop() {
    if (homeScene)
        homeScene->openTaskPop();
}

// ---- stacking ----------------------------------------------------------------------------------

void TaskBar::update(float) {
    int above = 0;
    for (const engine::RefPtr<TaskItem>& item : items) {
        // Each item hangs below the sum of the heights before it: after heights of 60 and 90, the
        // third sits at y = -150.
        item->setPositionY(-static_cast<float>(above));
        above += item->getBarH();
    }
}
