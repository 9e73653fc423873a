#include "src/task/TriggerTaskVecManager.h"

#include <string>

#include "engine/base/ResetRegistry.h"
#include "src/store/ManagerUserDataDes.h"

TriggerTaskVecManager* TriggerTaskVecManager::getInstance() {
    return engine::processSingleton<TriggerTaskVecManager>();
}

void TriggerTaskVecManager::removeTriggerIds(int taskId) {
    ManagerUserDataDes* des = ManagerUserDataDes::getInstance();
    const std::string kept = ManagerUserDataDes::withoutTask(des->getTriggerTaskId(), taskId);
    des->alterUserDataDes(DesData_TriggerTasks, kept);
    des->setTriggerTaskIdDes(kept);
}

TriggerTaskManager* TriggerTaskVecManager::getCurTriggerTaskData(int taskId) const {
    auto it = runners.find(taskId);
    return it == runners.end() ? nullptr : it->second.get();
}

TriggerTaskManager* TriggerTaskVecManager::addTriggerTask(int taskId) {
    std::unique_ptr<TriggerTaskManager>& runner = runners[taskId];
    if (!runner)
        runner = std::make_unique<TriggerTaskManager>();
    return runner.get();
}
