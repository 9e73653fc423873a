#include "src/scenery/SceneryTaskLayer.h"

#include "src/app/GameManager.h"
#include "src/ui/GeneralPop.h"

SceneryTaskLayer* SceneryTaskLayer::create() {
    return engine::createWithInit(new SceneryTaskLayer());
}

SceneryTaskLayer::~SceneryTaskLayer() = default;

int SceneryTaskLayer::getCurManyPointTaskStarNum(PointerTaskType type, int taskId) {
    (void)type;
    (void)taskId;
    return 0;
}

void SceneryTaskLayer::removeGeneralPop(int taskId) {
    (void)taskId;
    if (!generalPop)
        return;
    generalPop->removeFromParent();
    generalPop = nullptr;
    std::deque<RewardStruct>& rewards = GameManager::getInstance()->getrewardQue();
    if (!rewards.empty())
        rewards.pop_front();
}
