#include "src/task/TemporaryTaskManager.h"

#include "engine/base/ResetRegistry.h"
#include "proto/base.data.pb.h"

TemporaryTaskManager* TemporaryTaskManager::getInstance() {
    return engine::processSingleton<TemporaryTaskManager>();
}

TemporaryTaskManager::TemporaryTaskManager() = default;
TemporaryTaskManager::~TemporaryTaskManager() = default;

std::map<int, protodata::PlayerDataPro*> TemporaryTaskManager::getTemporaryAllPeople() const {
    std::map<int, protodata::PlayerDataPro*> people;
    for (const auto& [id, person] : _people)
        people[id] = person.get();
    return people;
}

void TemporaryTaskManager::setTemporaryPerson(const protodata::PlayerDataPro& person) {
    _people[person.uid()] = std::make_unique<protodata::PlayerDataPro>(person);
}
