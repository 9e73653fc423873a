#include "src/home/HomeScene.h"

#include "engine/scene/Director.h"
#include "src/app/GameManager.h"
#include "src/app/ProData.h"
#include "src/home/BottomBar.h"
#include "src/social/BadgePop.h"
#include "src/task/MainTaskManagement.h"
#include "src/task/ShowRoom.h"
#include "src/task/TaskBar.h"
#include "src/task/TriggerTaskVecManager.h"

namespace {

constexpr int kBottomBarZOrder = 5;
constexpr int kShowRoomZOrder = 7;
constexpr int kTaskBarZOrder = 6;
} // namespace

HomeScene* HomeScene::create() {
    return engine::createWithInit(new HomeScene);
}

HomeScene* HomeScene::createGameScene() {
    return inNewScene(create());
}

// A newer home scene may have registered already: only links that still point here are cleared.
HomeScene::~HomeScene() {
    if (MainTaskManagement* main = MainTaskManagement::getExisting()) {
        if (main->getHomeScene() == this)
            main->setHomeScene(nullptr);
    }
    if (TriggerTaskVecManager* set = TriggerTaskVecManager::getExisting()) {
        if (set->getHomeScene() == this)
            set->setHomeScene(nullptr);
    }
}

bool HomeScene::init() {
    if (!GameScene::init())
        return false;
    setName("home scene");
    MainTaskManagement::getInstance()->setHomeScene(this);
    TriggerTaskVecManager::getInstance()->setHomeScene(this);
    return true;
}

void HomeScene::setData(int location, PointerTaskType pointer) {
    locationId = location;
    pointerType = pointer;
}

std::vector<ControlNodeState> HomeScene::setUIVisible(bool visible) {
    std::vector<ControlNodeState> states;
    for (engine::Node* child : getChildren()) {
        if (child == sceneryLayer)
            continue;
        states.push_back({engine::RefPtr<engine::Node>(child), child->isVisible()});
        child->setVisible(visible);
    }
    return states;
}

void HomeScene::setUIReturnBack(const std::vector<ControlNodeState>& states) {
    for (const ControlNodeState& state : states) {
        if (state.node && state.node->getParent() == this)
            state.node->setVisible(state.visible);
    }
}

// ---- task bar ----------------------------------------------------------------------------------

void HomeScene::createMenu() {
    if (taskBar)
        return;
    taskBar = TaskBar::create();
    addChild(taskBar.get(), kTaskBarZOrder);
    taskBar->setHomeScene(this);
    taskBar->setPosition(30, engine::Director::getInstance()->getWinSize().height - 80);
}

void HomeScene::createTaskBar() {
    ++taskBarBuilds;
    createMenu();
    // Held for the call: a rebuild may come from inside one of the bar's items.
    const engine::RefPtr<TaskBar> bar = taskBar;
    bar->createTaskBarShow();
}

void HomeScene::removeMenu() {
    if (!taskBar)
        return;
    taskBar->removeFromParent();
    taskBar = nullptr;
}

void HomeScene::refreshTaskItemState(_taskType type, int taskId) {
    refreshedTaskItems.emplace_back(type, taskId);
    if (const engine::RefPtr<TaskBar> bar = taskBar)
        bar->refreshTaskItem(type, taskId);
}

void HomeScene::openTaskItemShow(_taskType type, int taskId) {
    if (taskBar)
        taskBar->openMenu(type, taskId);
}

void HomeScene::closeAllMenu() {
    GameManager::getInstance()->setCurClickTaskBar(false);
    if (taskBar)
        taskBar->closeAllMenu();
}

void HomeScene::openTaskPop() {
    closeAllMenu();
    ++taskPopRequests;
    if (!bottomBar)
        return;
    engine::RefPtr<BottomBar> bar = bottomBar;
    bar->openTaskPop();
}

void HomeScene::setBottomBar(BottomBar* bar) {
    if (bottomBar.get() == bar)
        return;
    if (bottomBar)
        bottomBar->removeFromParent();
    bottomBar = bar;
    if (bar) {
        bar->setHomeScene(this);
        if (!bar->getParent())
            addChild(bar, kBottomBarZOrder);
    }
}

ShowRoom* HomeScene::popShowRoom(const std::string& title, const std::string& content, const std::string& reward) {
    ShowRoom* show = ShowRoom::create();
    if (!show)
        return nullptr;
    show->openShowRoom(title, content, reward);
    addChild(show, kShowRoomZOrder);
    return show;
}

void HomeScene::runGetMedalAction(const ProData* pro, const std::string& picture) {
    (void)picture;
    BadgePop* card = BadgePop::create();
    if (!card)
        return;
    card->show(this, PopAction_Scale);
    card->initView(nullptr);
    if (pro)
        card->getMedal(pro->medalId);
}

// ---- bottom bar --------------------------------------------------------------------------------

void HomeScene::setExclamatoryMarkClothVisible(bool visible) {
    exclamatoryMarkCloth = visible;
}
