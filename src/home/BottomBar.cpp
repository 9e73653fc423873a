#include "src/home/BottomBar.h"

#include <vector>

#include "engine/scene/Director.h"
#include "src/home/HomeScene.h"
#include "src/home/InterflowPop.h"
#include "src/task/TaskPop.h"

BottomBar* BottomBar::create() {
    return engine::createWithInit(new BottomBar());
}

void BottomBar::openTaskPop() {
    createTaskPop(0);
}

void BottomBar::createTaskPop(float unused) {
    (void)unused;
    if (!homeScene)
        return;
    TaskPop* pop = TaskPop::create();
    if (!pop)
        return;
    if (taskPop)
        taskPop->removeFromParent();
    taskPop = pop;
    pop->initData({}, [this](engine::Ref* sender) { flowPopCallBack(sender); });
    pop->setPosition(engine::Director::getInstance()->getWinSize().width - 50, 80);
    homeScene->addChild(pop, kTaskPopZOrder);
}

void BottomBar::flowPopCallBack(engine::Ref* sender) {
    auto* node = dynamic_cast<engine::Node*>(sender);
    if (!node || node->getName() != InterflowPop::kRemoveName || !taskPop)
        return;
    engine::RefPtr<TaskPop> pop = taskPop;
    taskPop.reset();
    pop->removeAllChildren();
    pop->removeFromParent();
}
