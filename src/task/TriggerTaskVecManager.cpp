#include "src/task/TriggerTaskVecManager.h"

#include <cstdlib>
#include <string>

#include "engine/base/ResetRegistry.h"
#include "src/app/Tools.h"
#include "src/store/ManagerUserDataDes.h"

TriggerTaskVecManager* TriggerTaskVecManager::getInstance() {
    return engine::processSingleton<TriggerTaskVecManager>();
}

void TriggerTaskVecManager::removeTriggerIds(int taskId) {
    ManagerUserDataDes* des = ManagerUserDataDes::getInstance();
    std::string kept;
    for (const std::string& entry : Tools::getDelimitedVec(des->getTriggerTaskId(), "~")) {
        if (std::atoi(entry.c_str()) == taskId)
            continue;
        kept += (kept.empty() ? "" : "~") + entry;
    }
    des->alterUserDataDes(DesData_TriggerTasks, kept);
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
