#pragma once
// The manager of temporary jobs and dates, as far as the person lookup uses it today: the temporary persons
// (ids 1000 and above) made for jobs and dates. The jobs themselves come with the task engine.

#include <map>
#include <memory>

namespace engine {
struct SingletonAccess;
}

namespace protodata {
class PlayerDataPro;
}

class TemporaryTaskManager {
public:
    static TemporaryTaskManager* getInstance();
    ~TemporaryTaskManager();

    // A copy of the map of temporary persons; the records stay owned by the manager.
    std::map<int, protodata::PlayerDataPro*> getTemporaryAllPeople() const;
    // Keeps a copy of the person under its uid.
    void setTemporaryPerson(const protodata::PlayerDataPro& person);

private:
    friend struct engine::SingletonAccess;
    TemporaryTaskManager();

    std::map<int, std::unique_ptr<protodata::PlayerDataPro>> _people;
};
