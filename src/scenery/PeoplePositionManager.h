#pragma once
// The people placer of the scenery, as far as the reset uses it so far: it drops its people and its task
// type goes back to 4. The placement comes with the scenery world. Engine thread only.

namespace engine {
struct SingletonAccess;
}

class HomeScene;
class SceneryTaskLayer;

class PeoplePositionManager {
public:
    static PeoplePositionManager* getInstance();
    // The manager if it exists, else null (never makes one).
    static PeoplePositionManager* getExisting();
    ~PeoplePositionManager();

    void clearData();
    // The home scene it reports to (not owned; the home scene clears it when it goes while still its own).
    void setHomeScene(HomeScene* scene) { homeScene = scene; }
    HomeScene* getHomeScene() const { return homeScene; }
    // Places the scenery's characters on `layer` (for now: the layer is remembered; not owned).
    void initData(SceneryTaskLayer* layer) { this->layer = layer; }
    SceneryTaskLayer* getLayer() const { return layer; }
    int getTaskType() const { return taskType; }
    void setTaskType(int type) { taskType = type; }

private:
    friend struct engine::SingletonAccess;
    PeoplePositionManager();

    HomeScene* homeScene = nullptr;
    SceneryTaskLayer* layer = nullptr;

    int taskType = 4;
};
