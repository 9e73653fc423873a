#pragma once
// The point-task manager of the scenery, as far as the reset uses it so far: its task id goes back to 0.
// The point tasks come with the scenery world. Engine thread only.

namespace engine {
struct SingletonAccess;
}

class MPointerTaskManager {
public:
    static MPointerTaskManager* getInstance();

    void clearData();
    int getTaskId() const { return taskId; }
    void setTaskId(int id) { taskId = id; }

private:
    friend struct engine::SingletonAccess;
    MPointerTaskManager() = default;

    int taskId = 0;
};
