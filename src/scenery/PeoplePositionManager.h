#pragma once
// The placer of the story characters: when a playable scenery is set up it puts the player's own figure and
// the character of the current multi-point child task (photo shoot, date, fashion show, ceremony, work) on
// fixed person nodes of the scenery, chosen by the kind of the task and by whether its point task has begun;
// when such a character's talk ends it starts the point task and sends the player where it runs.
//
//   Set-up      getInstance, setHomeScene, initData, clearData
//   Placing     createPeople, managerManyPointPeoPlePosition, mainPointPhoto, mainPointDate, mainPointFashion,
//               mainPointCeremony, mainPointWork, mainPointParty (nothing)
//   Figures     sceneHaveThisPeopleId, removePeopleVec, clearPersonNode
//   Talk ends   talkBtnClick (80001, 80002, 91004, 101, 102), initPoint
//
// "Key" is a number of a person node's "cmd" list (`SceneryLayer::getPersonVec`). A missing person node
// skips its figure. The figures belong to their person nodes; the manager keeps plain pointers to them while
// the scenery stands, and a person node is emptied only through `clearPersonNode`, which drops its figures
// from every list and link first. Engine thread only.

#include <vector>

#include "src/app/ChangeLocationIds.h"

namespace engine {
class Ref;
struct SingletonAccess;
} // namespace engine

class HomeScene;
class ItemData;
class People;
class PointerDirectData;
class SceneryNode;
class SceneryTaskLayer;
class UserData;

class PeoplePositionManager {
public:
    // Talks of the generator: the start talk of a multi-point task and that of a main-task job.
    static constexpr int kManyPointStartTalk = 9888;
    static constexpr int kMainWorkTalk = 9887;

    static PeoplePositionManager* getInstance();
    // The manager if it exists, else null (never makes one).
    static PeoplePositionManager* getExisting();
    ~PeoplePositionManager();

    // The log-out reset: no home scene, layer or item, location 0, no figures (they are not touched),
    // pointer task type 4, both flags off.
    void clearData();
    // The home scene handed to the figures (not owned; the home scene clears it when it goes while still its own).
    void setHomeScene(HomeScene* scene) { homeScene = scene; }
    HomeScene* getHomeScene() const { return homeScene; }
    // Places the characters of the location's main, trigger or side-job point task on `layer` (not owned).
    // Null forgets the layer and its figures (the layer is going).
    void initData(SceneryTaskLayer* layer);
    SceneryTaskLayer* getLayer() const { return layer; }
    int getTaskType() const { return pointerTaskType; }
    void setTaskType(int type) { pointerTaskType = type; }

    // ---- placing --------------------------------------------------------------------------------
    // Places or updates one figure: an existing one standing right gets the talk; else a new one on the
    // person node of `key` (the node emptied first). A negative people id does nothing.
    void createPeople(int peopleId, int talkId, int key, int facing, bool removable, int taskId);
    // The multi-point placement for the current pointer task type (the argument is not used).
    void managerManyPointPeoPlePosition(UserData* unused);
    void mainPointPhoto(PointerDirectData* data, int taskId);
    void mainPointDate(PointerDirectData* data, int taskId);
    void mainPointFashion(PointerDirectData* data, int taskId);
    void mainPointCeremony(PointerDirectData* data, int taskId);
    void mainPointWork(PointerDirectData* data, int taskId);
    void mainPointParty(PointerDirectData* data, int taskId) { (void)data, (void)taskId; }

    // ---- figures --------------------------------------------------------------------------------
    // The figure of that id to reuse for `key`, or null; one standing on a node that does not list the key
    // is removed.
    People* sceneHaveThisPeopleId(int peopleId, int key);
    // Removes the first figure of that id from the scene and from the figures.
    void removePeopleVec(int peopleId);
    // The layer's person node of `key`; null (logged with the figure that cannot stand there) when the
    // scenery has none.
    static SceneryNode* personNode(SceneryTaskLayer* layer, int key, int peopleId);
    // Empties a person node after dropping its figures from both placers' lists, the layer's figure list,
    // the layer's lead figure and the home scene's player figure.
    static void clearPersonNode(SceneryNode* node, SceneryTaskLayer* layer);
    // The figures of the layer and those made here (owned by the scene graph).
    const std::vector<People*>& getFigures() const { return figures; }
    // Drops one figure from the list (the figure is not touched).
    void forgetFigure(const People* figure);
    ItemData* getCurItem() const { return curItem; }
    bool getMain8Photo() const { return main8Photo; }
    bool getMain8Figure() const { return main8Figure; }

    // ---- talk ends ------------------------------------------------------------------------------
    // Starts the point task of a child's multi-point data at its place when none of type 0 runs there.
    void initPoint(ItemData* item);
    // The figures' bubble callback: applies the taken choice's code.
    void talkBtnClick(engine::Ref* sender);

private:
    friend struct engine::SingletonAccess;
    PeoplePositionManager();

    // The child's multi-point data to the handler of their kind.
    void dispatchItem(ItemData* item, int taskId);
    // The point-task record of the current type at `location` exists.
    bool hasRecord(int location) const;
    // Starts the type-0-guarded point task of `data` at `location` with `type`.
    static void startIfIdle(PointerDirectData* data, int location, PointerTaskType type);
    // The current item, taken from the runner of the current pointer task type when missing.
    ItemData* currentItem(int taskId);
    void choiceStart(int taskId);
    void choiceLeaveCeremony(int taskId);
    // The player's own figure at a key.
    void player(int key, int facing = 0) { createPeople(0, 0, key, facing, true, 0); }

    HomeScene* homeScene = nullptr;
    SceneryTaskLayer* layer = nullptr;
    ItemData* curItem = nullptr; // the task store's
    int locationId = 0;
    std::vector<People*> figures;
    PointerTaskType pointerTaskType = 4;
    bool main8Photo = false;
    bool main8Figure = false;
};
