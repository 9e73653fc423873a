#include "src/scenery/SceneryTaskLayer.h"

#include <deque>

#include "src/app/GameManager.h"
#include "src/app/ProData.h"
#include "src/home/HomeScene.h"
#include "src/task/GuideManager.h"
#include "src/task/MainTaskManagement.h"
#include "src/task/TaskProgressBar.h"
#include "src/task/TriggerTaskVecManager.h"
#include "src/ui/GeneralPop.h"

SceneryTaskLayer* SceneryTaskLayer::create() {
    return engine::createWithInit(new SceneryTaskLayer());
}

SceneryTaskLayer::SceneryTaskLayer() {
    MainTaskManagement::getInstance()->setSceneTaskLayer(this);
    TriggerTaskVecManager::getInstance()->setSceneryTaskLayer(this);
    HandlerGame::getInstance()->registerListener(this);
}

// A newer layer may have registered already: only links that still point here are cleared.
SceneryTaskLayer::~SceneryTaskLayer() {
    if (HandlerGame* handler = HandlerGame::getExisting())
        handler->releaseListener(this);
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

// ---- progress strip ------------------------------------------------------------------------------

namespace {

constexpr int kStripZOrder = 6;

// Takes `pro` off the progress queue when it is the head; the queue's later records stay.
void popIfHead(const std::shared_ptr<ProData>& pro) {
    std::deque<std::shared_ptr<ProData>>& queue = GameManager::getInstance()->getproDataQue();
    if (pro && !queue.empty() && queue.front() == pro)
        queue.pop_front();
}

} // namespace

void SceneryTaskLayer::taskProShow(std::shared_ptr<ProData> pro, float unused) {
    (void)unused;
    if (taskProgressBar || !pro)
        return;
    HomeScene* home = dynamic_cast<HomeScene*>(getParent());
    if (!home)
        return;
    TaskProgressBar* strip = TaskProgressBar::create();
    if (!strip)
        return;
    shownPro = pro;
    taskProgressBar = strip;
    strip->setM_proData(pro);
    strip->setHomeScene(home);
    strip->setM_func([this](engine::Ref* sender) { taskProClick(sender); });
    strip->initData();
    home->addChild(strip, kStripZOrder);
    if (strip->getAutoClose())
        popIfHead(pro);
}

void SceneryTaskLayer::taskProClick(engine::Ref* sender) {
    auto* strip = dynamic_cast<TaskProgressBar*>(sender);
    if (!strip)
        return;
    engine::RefPtr<SceneryTaskLayer> keep(this);
    engine::RefPtr<TaskProgressBar> hold(strip);
    const std::shared_ptr<ProData> pro = strip->getM_proData();
    const bool tapped = strip->getTag() == 1;
    if (tapped && pro)
        stripCompletions.emplace_back(strip->getCurProType(), pro->taskId);
    strip->removeFromParent();
    if (taskProgressBar.get() == strip)
        taskProgressBar.reset();
    shownPro.reset();
    GuideManager::getInstance()->openGuide(dynamic_cast<engine::Node*>(getParent()),
                                           GameManager::getInstance()->getcurLocationId(), 11);
    if (tapped)
        popIfHead(pro);
}
