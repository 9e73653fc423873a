#include "src/home/HomeScene.h"

HomeScene* HomeScene::create() {
    return engine::createWithInit(new HomeScene);
}

HomeScene* HomeScene::createGameScene() {
    return inNewScene(create());
}

bool HomeScene::init() {
    if (!GameScene::init())
        return false;
    setName("home scene");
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
