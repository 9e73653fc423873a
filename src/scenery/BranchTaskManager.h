#pragma once
// The branch-task manager of the scenery, as far as the reset uses it so far: it drops its layer and scene
// pointers and its people. The branch tasks come with the scenery world. Engine thread only.

namespace engine {
struct SingletonAccess;
}

class BranchTaskManager {
public:
    static BranchTaskManager* getInstance();

    void clearData();

private:
    friend struct engine::SingletonAccess;
    BranchTaskManager() = default;
};
