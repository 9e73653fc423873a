#pragma once
// One location's scene, built from its scenery file (SceneryDB): the parallax layers with their pictures,
// buttons, animations and person nodes, the pointer markers above them, the ground the falling collectibles
// bounce on, the private car; and what the base layer does with taps, collectibles, the home-rent figures
// and the furniture slots. The home scene owns one layer of a subclass (SceneryMoveLayer and the task, bar,
// work and visit layers): it calls setHomeScene, setlocationId, setScenery, then adds the layer at z-order 3.
//
//   Building      setScenery, updatePointers, the node and marker lookups
//   Clicks        nodeClick (scene buttons, collection points, travel lists), unlockRK, lockSceneBtn,
//                 curSceneHaveTask, curItemTaskAtThisScene, updateIsEmail
//   Travel lists  createBtnData (by kind; createTaskBtnData, createDateWorkBtnData), createListBtnData,
//                 addListButton, listClick, lightLoc
//   Collectibles  createFallCollect (at a node, at a world point), collectRes, collectAll
//   Home rent     homePayLogic, talkBtnClick (landlord), talkBtnClick3 (house owner)
//   Furniture     createEditFurnitureBtn, updateEditFurnitureBtn, showBuyFurnitureBtn, hideBuyFurnitureBtn,
//                 openFurnitureBar, closeFurnitureBar, changeFurnitureShow, updataFurnitureShow,
//                 getFurtureActionCommands, onCarClick, closeCarBar
//   Hooks         refreshFeedUpInfo, initMainTaskData, initBranchTaskData, refreshSceneryBtn (empty here)
//
// Ownership: every node named here lives in the engine tree (the layer's children, or the home scene's for
// the bars and the edit-furniture button); the layer keeps plain links to them, valid while they stay in the
// tree, and clears a bar's link when it removes the bar. The falling collectibles lying in the scenery are
// retained until collected. A layer is built once. Engine thread only.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Vec2.h"
#include "engine/scene/Layer.h"
#include "src/app/ChangeLocationIds.h"
#include "src/scenery/FallType.h"

class BaseButton;
class CarBar;
class FallCollect;
class FurnitureBar;
class HomeScene;
class ListButton;
class People;
class SceneryBtnData;
class SceneryNode;
class UserData;
class UserSkeletonModel;

class SceneryLayer : public engine::Layer {
public:
    // The person node the landlord and the house owner stand on.
    static constexpr int kRentPersonNode = 70;
    static constexpr int kPointerLayerZOrder = 100;
    static constexpr int kCollectLayerZOrder = 101;
    // The ground box of the falling collectibles: size, height of its centre, z-order and tag in the main
    // layer.
    static constexpr float kGroundHeight = 600;
    static constexpr float kGroundY = 380;
    static constexpr int kGroundZOrder = 6;
    static constexpr int kGroundTag = 0;

    ~SceneryLayer() override;
    // The engine layer's initialisation only.
    bool init() override;

    // ---- building -------------------------------------------------------------------------------
    // Builds the scenery of `sceneryId` from its file: the layers with their components (each given
    // `ownedFurniture`, the owned furniture ids as texts, and `garbage`, the garbage ids lying there), the
    // markers, the ground box, the private car, the edit-furniture button of a home, the guide steps 23, 26
    // and 34, then places the pointers and the home-rent figures. A file that cannot be read builds an empty
    // scenery.
    virtual void setScenery(int sceneryId, std::vector<std::string> ownedFurniture, std::vector<int> garbage);
    // The click handler of every node and marker (subclasses call it first); see nodeClick in the source.
    virtual void nodeClick(engine::Ref* sender);
    // The collect callback of every collectible made here; the sender is the FallCollect.
    virtual void collectRes(engine::Ref* sender);
    // A figure of `peopleId` with `talkId`, placed nowhere (nothing calls it).
    virtual void addPerson(int peopleId, int talkId);
    virtual void initMainTaskData() {}
    virtual void initBranchTaskData() {}
    virtual void refreshFeedUpInfo() {}
    // The private-car button's callback: opens the car bar unless it is open or a task-bar click is handled.
    virtual void onCarClick(engine::Ref* sender);
    virtual void refreshSceneryBtn() {}
    // Holds the pointer markers and the open list menu (a child at z-order 100).
    virtual engine::Node* getpointerLayer() const { return pointerLayer; }
    virtual void setpointerLayer(engine::Node* layer) { pointerLayer = layer; }
    virtual int getlocationId() const { return locationId; }
    virtual void setlocationId(int id) { locationId = id; }
    virtual bool getisStuckLocation() const { return isStuckLocation; }
    virtual void setisStuckLocation(bool stuck) { isStuckLocation = stuck; }

    // The owning home scene (not owned).
    void setHomeScene(HomeScene* scene) { homeScene = scene; }
    HomeScene* getHomeScene() const { return homeScene; }
    // The player's own figure in this scenery (a child), or null.
    UserSkeletonModel* getLeadPerson() const { return leadPerson; }
    void setLeadPerson(UserSkeletonModel* person) { leadPerson = person; }
    // The person nodes by each id of their "cmd" list (a copy).
    std::map<int, SceneryNode*> getPersonVec() const { return personNodes; }
    // Moves every pointer marker, then every single-pointer marker, onto its target (in key order).
    void updatePointers();
    // The bubble end of a figure's talk: a null sender logs the end.
    void talkBtnClickCallBack(engine::Ref* sender);

    // ---- clicks ---------------------------------------------------------------------------------
    // One tap on a locked destination; the fourth since the last unlock unlocks that destination's city.
    void unlockRK(int locationId);
    // Task stars and locks of the travel lists and scene buttons; `lock` is the state of the others.
    void lockSceneBtn(bool lock);
    // Whether the main task, a trigger task, the branch job, or a date or work task is at the location.
    bool curSceneHaveTask(int locationId);
    bool curItemTaskAtThisScene(int locationId);
    // Hides the mail node once there is no unread mail (it never shows again).
    void updateIsEmail();

    // ---- travel lists ---------------------------------------------------------------------------
    // The entry of one task kind at `locationId` (0 main, 1 trigger, 2 the branch job named `name`, 4 a
    // date or work task), autoreleased; null when it cannot be made.
    SceneryBtnData* createBtnData(int locationId, const std::string& name, int price, PointerTaskType type);
    // The main-task (0) or trigger-task (1) entry for the chosen destination, or null. (A task kind is an
    // int, so the two one-argument forms carry their kind in the name.)
    SceneryBtnData* createTaskBtnData(PointerTaskType type);
    // The date or work entry at `locationId`, or null.
    SceneryBtnData* createDateWorkBtnData(int locationId);
    // A new entry (autoreleased): free in the current city block and for change type 3 (always open then).
    SceneryBtnData* createListBtnData(int locationId, const std::string& name, int price, PointerTaskType type,
                                      bool fly, int carId, SceneChangeType change, bool highlighted);
    // Opens a list menu of `entries` at `node`, unless one is open.
    void addListButton(const std::vector<SceneryBtnData*>& entries, SceneryNode* node);
    // The list menu's callback: the chosen entry, or null when the menu closed itself.
    virtual void listClick(engine::Ref* sender);
    // The destination to highlight on the current main task's route, or -1.
    int lightLoc(const std::vector<int>& destinations);

    // ---- collectibles ---------------------------------------------------------------------------
    // Drops a collectible (never a shell drop) at `node`: into the collectible layer with `inCollectLayer`,
    // else into the node's own layer, raised by the node's height.
    void createFallCollect(_FallType type, int value, SceneryNode* node, bool inCollectLayer);
    // Drops a collectible at a world point into the collectible layer; a shell drop's value is in the reward
    // buffer already.
    void createFallCollect(_FallType type, int value, const engine::Vec2& worldPoint, bool shell);
    // Collects every collectible still lying.
    void collectAll();

    // ---- home rent ------------------------------------------------------------------------------
    // The landlord (locations 10 and 12) or the house owner (a home not owned yet) on person node 70.
    void homePayLogic();
    // The landlord's and the house owner's talk callbacks.
    void talkBtnClick(engine::Ref* sender);
    void talkBtnClick3(engine::Ref* sender);

    // ---- furniture and car ----------------------------------------------------------------------
    void createEditFurnitureBtn();
    // Shows the edit-furniture button (and hides the buy buttons) once the player owns furniture here.
    void updateEditFurnitureBtn();
    void onEditFurnitureBtnClick(engine::Ref* sender);
    void showBuyFurnitureBtn();
    void hideBuyFurnitureBtn();
    // Opens the furnishing bar for a slot key, or reloads the open one.
    void openFurnitureBar(const std::string& key);
    void closeFurnitureBar();
    // Previews `imageKey` on every slot keyed `slotId`.
    void changeFurnitureShow(int slotId, const std::string& imageKey);
    // Every slot shows what is placed on it.
    void updataFurnitureShow();
    // The slot keys as integers, in the text order of the keys.
    std::vector<int> getFurtureActionCommands() const;
    void closeCarBar();

    // ---- what was built, for the subclasses and tests --------------------------------------------
    const std::vector<engine::Node*>& getLayerNodes() const { return layerNodes; }
    // The "width" of layer `index` as written in the file (0 past the end).
    int getLayerWidth(size_t index) const { return index < layerWidths.size() ? layerWidths[index] : 0; }
    float getSceneryWidth() const { return sceneryWidth; }
    int getsceneryId() const { return static_cast<int>(sceneryId); }
    engine::Node* getCollectLayer() const { return collectLayer; }
    // The main layer (the last one as wide as the scenery), or the unattached stand-in when none is.
    engine::Node* getMainLayer() const { return mainLayer.get(); }
    const std::map<int, SceneryNode*>& getPointerMarkers() const { return pointerMarkers; }
    const std::map<int, SceneryNode*>& getSinglePointerMarkers() const { return singlePointerMarkers; }
    const std::vector<SceneryNode*>& getSceneButtons() const { return sceneButtons; }
    const std::vector<SceneryNode*>& getTravelListNodes() const { return travelListNodes; }
    const std::map<int, SceneryNode*>& getRubbishNodes() const { return rubbishNodes; }
    const std::map<std::string, SceneryNode*>& getFurnitureSlots() const { return furnitureSlots; }
    SceneryNode* getCallNode() const { return callNode; }
    SceneryNode* getCarNode() const { return carNode; }
    SceneryNode* getCarListNode() const { return carListNode; }
    SceneryNode* getBusListNode() const { return busListNode; }
    SceneryNode* getPlaneListNode() const { return planeListNode; }
    SceneryNode* getMailNode() const { return mailNode; }
    SceneryNode* getClickedNode() const { return clickedNode; }
    int getChosenDestination() const { return chosenDestination; }
    ListButton* getOpenListButton() const { return openListButton; }
    int getUnlockTapCount() const { return unlockTapCount; }
    // The collectibles still lying, in creation order.
    std::vector<FallCollect*> getCollectibles() const;
    People* getLandlord() const { return landlord; }
    People* getHouseOwner() const { return houseOwner; }
    BaseButton* getEditFurnitureButton() const { return editFurnitureButton; }
    FurnitureBar* getFurnitureBar() const { return furnitureBar; }
    BaseButton* getPrivateCarButton() const { return privateCarButton; }
    CarBar* getCarBar() const { return carBar; }

protected:
    SceneryLayer();

    // The player record, fetched on first use by the task layers (not owned).
    UserData* userData = nullptr;
    // The parallax layers in file order (children at z-order = index, tagged with it).
    std::vector<engine::Node*> layerNodes;
    // Each layer's "width" as written.
    std::vector<int> layerWidths;
    float sceneryWidth = 0;
    float sceneryId = 0;
    engine::Node* pointerLayer = nullptr;
    engine::Node* collectLayer = nullptr;
    SceneryNode* clickedNode = nullptr;
    // Opens a list menu of `entries` reporting to listClick at `node`, moved by `offset`, unless one is open:
    // to the right, or to the left when the node stands within 300 points of its layer's right end. The new
    // menu, or null.
    ListButton* openListMenu(const std::vector<SceneryBtnData*>& entries, SceneryNode* node,
                             const engine::Vec2& offset);

private:
    // One component of layer `layerIndex` into `layerNode`.
    void buildComponent(int layerIndex, int component, engine::Node* layerNode,
                        const std::vector<std::string>& ownedFurniture, const std::vector<int>& garbage);
    // The markers of one "ppp" or "spp" text aimed at `target`.
    void buildMarkers(const std::string& entries, const char* typeWord, SceneryNode* target, const std::string& ani,
                      const std::vector<std::string>& ownedFurniture, const std::vector<int>& garbage,
                      std::map<int, SceneryNode*>& markers);
    void buildGround(engine::Node* parent);
    void buildPrivateCar();
    // The click callback every node gets (dispatched to the subclass's nodeClick).
    std::function<void(engine::Ref*)> clickHandler();
    void sceneButtonClick(SceneryNode* node);
    void collectionClick(SceneryNode* node);
    void travelListClick(SceneryNode* node);
    // The width of the layer a node stands in, found by its parent's tag; 0 when unknown.
    int widthOfNodeLayer(const SceneryNode* node) const;
    // The location's home data split at ",".
    std::vector<std::string> homeData() const;
    // "house" followed by the location id.
    std::string houseKey() const;
    People* makeRentFigure(int peopleId, int talkId, SceneryNode* holder, std::function<void(engine::Ref*)> callback);

    UserSkeletonModel* leadPerson = nullptr;
    ListButton* openListButton = nullptr;
    int locationId = 0;
    bool isStuckLocation = false;
    int unlockTapCount = 0;
    engine::RefPtr<engine::Node> mainLayer;
    std::map<int, SceneryNode*> pointerMarkers;
    std::map<int, SceneryNode*> singlePointerMarkers;
    std::vector<SceneryNode*> sceneButtons;
    SceneryNode* callNode = nullptr;
    SceneryNode* carNode = nullptr;
    SceneryNode* carListNode = nullptr;
    std::vector<SceneryNode*> travelListNodes;
    SceneryNode* busListNode = nullptr;
    SceneryNode* planeListNode = nullptr;
    SceneryNode* mailNode = nullptr;
    int chosenDestination = 0;
    std::map<int, SceneryNode*> personNodes;
    std::map<int, SceneryNode*> rubbishNodes;
    HomeScene* homeScene = nullptr;
    std::vector<engine::RefPtr<FallCollect>> collectibles;
    People* landlord = nullptr;
    People* houseOwner = nullptr;
    std::map<std::string, SceneryNode*> furnitureSlots;
    BaseButton* editFurnitureButton = nullptr;
    FurnitureBar* furnitureBar = nullptr;
    BaseButton* privateCarButton = nullptr;
    CarBar* carBar = nullptr;
};
