#pragma once
// The manager of temporary jobs and dates, as far as the person lookup and the apartment visit use it today:
// the temporary persons (visited players, job and date persons) by uid. The jobs themselves come with the
// task engine.

#include <map>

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

    // A copy of the map of temporary persons; the records are not owned by the manager.
    std::map<int, protodata::PlayerDataPro*> getTemporaryAllPeople() const { return _people; }
    // Registers the person under its uid; null or a uid of 0 or below is ignored, and the first person
    // registered under a uid stays. The owner keeps the record alive for the run.
    void setTemporaryPeople(protodata::PlayerDataPro* person);

private:
    friend struct engine::SingletonAccess;
    TemporaryTaskManager();

    std::map<int, protodata::PlayerDataPro*> _people;
};
