#include "src/scenery/SceneryTaskLayer.h"

#include "src/app/GameManager.h"
#include "src/task/MainTaskManagement.h"
#include "src/task/TriggerTaskVecManager.h"
#include "src/ui/GeneralPop.h"

SceneryTaskLayer* SceneryTaskLayer::create() {
    return engine::createWithInit(new SceneryTaskLayer());
}

SceneryTaskLayer::SceneryTaskLayer() {
    MainTaskManagement::getInstance()->setSceneTaskLayer(this);
    TriggerTaskVecManager::getInstance()->setSceneryTaskLayer(this);
}

// A newer layer may have registered already: only links that still point here are cleared.
SceneryTaskLayer::~SceneryTaskLayer() {
    if (MainTaskManagement* main = MainTaskManagement::getExisting()) {
        if (main->getSceneTaskLayer() == this)
            main->setSceneTaskLayer(nullptr);
    }
    if (TriggerTaskVecManager* set = TriggerTaskVecManager::getExisting()) {
        if (set->getSceneryTaskLayer() == this)
            set->setSceneryTaskLayer(nullptr);
    }
}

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

void SceneryTaskLayer::addMaintaskPerson(std::vector<TalkDirectData*> talks) {
    runnerCalls.people.push_back(std::move(talks));
}

void SceneryTaskLayer::setTalk(TalkDirectData* talk, PointerTaskType type, int taskId, bool autoOpen) {
    runnerCalls.talks.push_back({talk, type, taskId, autoOpen});
}

void SceneryTaskLayer::initPoints(PointerTaskType type, int taskId) {
    runnerCalls.points.emplace_back(type, taskId);
}

void SceneryTaskLayer::createProgressBar(PointerDirectData* data, _ProgressType kind, std::string title, int taskId) {
    runnerCalls.bars.push_back({data, kind, std::move(title), taskId});
}

void SceneryTaskLayer::addSimplePointTaskShow(ItemData* item, int sceneryId) {
    runnerCalls.markers.push_back({item, sceneryId});
}

void SceneryTaskLayer::initPeoplePositionManager() {
    ++runnerCalls.peoplePlacements;
}
