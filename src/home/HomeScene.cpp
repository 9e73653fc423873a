#include "src/home/HomeScene.h"

#include "src/task/MainTaskManagement.h"
#include "src/task/TriggerTaskVecManager.h"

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

void HomeScene::createTaskBar() {
    ++taskBarBuilds;
}

void HomeScene::refreshTaskItemState(_taskType type, int taskId) {
    refreshedTaskItems.emplace_back(type, taskId);
}

void HomeScene::setExclamatoryMarkClothVisible(bool visible) {
    exclamatoryMarkCloth = visible;
}
