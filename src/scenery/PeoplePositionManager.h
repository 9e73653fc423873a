#pragma once
// The people placer of the scenery, as far as the reset uses it so far: it drops its people and its task
// type goes back to 4. The placement comes with the scenery world. Engine thread only.

namespace engine {
struct SingletonAccess;
}

class PeoplePositionManager {
public:
    static PeoplePositionManager* getInstance();

    void clearData();
    int getTaskType() const { return taskType; }
    void setTaskType(int type) { taskType = type; }

private:
    friend struct engine::SingletonAccess;
    PeoplePositionManager() = default;

    int taskType = 4;
};
