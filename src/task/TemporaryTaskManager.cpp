#include "src/task/TemporaryTaskManager.h"

#include "engine/base/ResetRegistry.h"
#include "proto/base.data.pb.h"

TemporaryTaskManager* TemporaryTaskManager::getInstance() {
    return engine::processSingleton<TemporaryTaskManager>();
}

TemporaryTaskManager::TemporaryTaskManager() = default;
TemporaryTaskManager::~TemporaryTaskManager() = default;

void TemporaryTaskManager::setTemporaryPeople(protodata::PlayerDataPro* person) {
    if (!person || person->uid() <= 0)
        return;
    _people.emplace(person->uid(), person);
}
