#pragma once
// The branch-task manager of the scenery, as far as the reset uses it so far: it drops its layer and scene
// pointers and its people. The branch tasks come with the scenery world. Engine thread only.

namespace engine {
struct SingletonAccess;
}

class HomeScene;
class SceneryTaskLayer;

class BranchTaskManager {
public:
    static BranchTaskManager* getInstance();
    // The manager if it exists, else null (never makes one).
    static BranchTaskManager* getExisting();
    ~BranchTaskManager();

    void clearData();
    // The home scene it reports to (not owned; the home scene clears it when it goes while still its own).
    void setHomeScene(HomeScene* scene) { homeScene = scene; }
    HomeScene* getHomeScene() const { return homeScene; }
    // Places the scenery's characters on `layer` (for now: the layer is remembered; not owned).
    void initData(SceneryTaskLayer* layer) { this->layer = layer; }
    SceneryTaskLayer* getLayer() const { return layer; }

private:
    friend struct engine::SingletonAccess;
    BranchTaskManager();

    HomeScene* homeScene = nullptr;
    SceneryTaskLayer* layer = nullptr;
};
