#pragma once
// A node of a scenery: one component of the scenery file (a picture, button, animation, marker place,
// person place, call place, car place, piece of garbage or furniture slot). It keeps the component's texts,
// its kind (`_NodeType`) and tap meaning (`_ActType`), and hands every tap on its button or its point-task
// marker to the callback the scenery layer installs, with itself as the sender. The one tap it handles
// itself is the mail box's (a button tagged 111, or any tap before a callback is set).
//
//   Set-up     create, initNode, setCallback, setHomeScene, the get/set pairs
//   Taps       clickNode
//   Markers    startPoint, endPoint, getPData
//   Following  setPointerTarget, updataPos
//   Buttons    lockButton, setIsHaveTask, getLocationId, getNodeSize, playCollecting
//   Persons    clearPerson, isSeat
//   Slots      showBuyButton, hideBuyButton, changeFurnitureUI, updataFurnitureUI
//   Idle       updateWaitAni (every 0.5 s), aniSpriteTouchBegan (never claims a touch)
//
// Every node gets the 0.5 s schedule and a touch listener that never claims. A furniture or car slot shows
// the item its apartment's owner placed (the last shown id of its key), a hidden buy button, and previews;
// an animation node plays its idle movement every few seconds and mews or barks when touched; a rubbish
// node shows its garbage while the apartment holds it.
// The fields that point at other nodes do not own them; children belong to the scene graph.
// Engine thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Size.h"
#include "engine/core/Vec2.h"
#include "engine/scene/Node.h"
#include "src/scenery/SceneryNodeType.h"
#include "src/util/Field.h"

namespace engine {
class Armature;
class Event;
class Sprite;
class Touch;
} // namespace engine

class BaseButton;
class HomeScene;
class PointTask;
class SceneryLayer;
struct PData;

class SceneryNode : public engine::Node {
public:
    using Callback = std::function<void(engine::Ref*)>;
    // The tag of the mail box's button: its taps never reach the callback.
    static constexpr int kEmailTag = 111;
    // The tag of the task star on a button.
    static constexpr int kTaskStarTag = 101;
    static constexpr float kWaitInterval = 0.5f;

    // A new node with no content, autoreleased.
    static SceneryNode* create();
    ~SceneryNode() override;

    GROVE_FIELD(_NodeType, nodeType, NodeType_None)
    GROVE_FIELD(_ActType, actionType, ActType_None)
    // The component's "act", unchanged.
    GROVE_FIELD(std::string, actionTypeStr, {})
    // The component's "cmd": a destination, a list of destinations, a collection id, a slot key, person ids.
    GROVE_FIELD(std::string, actionCommand, {})
    GROVE_FIELD(std::string, aniCmd, {})
    GROVE_FIELD(std::string, path, {})
    GROVE_FIELD(int, sceneyrID, 0)
    // The layer that built the node (not owned).
    GROVE_FIELD(SceneryLayer*, sceneryLayer, nullptr)
    GROVE_FIELD(bool, isLock, false)
    // The ids of the furniture the apartment's owner has, as texts.
    GROVE_FIELD(std::vector<std::string>, FitmentData, {})
    // The ids of the garbage lying in the apartment.
    GROVE_FIELD(std::vector<int>, RubishData, {})

public:
    // ---- set-up ---------------------------------------------------------------------------------
    // Builds the node from one component: position, x and y scale (the size's width and height), the
    // anchor of its picture (handed on unchanged; (-1, -1) when the component gives none), the picture, the
    // action word, the command and the animation command; sets the node type and action type by the type
    // word and then the action word. A type word that is none keeps NodeType_None.
    void initNode(const std::string& typ, const engine::Vec2& pos, const engine::Size& scale,
                  const engine::Vec2& anchor, const std::string& pat, const std::string& act, const std::string& cmd,
                  const std::string& ani);
    // Called with the node on every tap of its button or marker.
    void setCallback(Callback callback) { this->callback = std::move(callback); }
    // The home scene the mail box opens on (not owned).
    void setHomeScene(HomeScene* scene) { homeScene = scene; }
    HomeScene* getHomeScene() const { return homeScene; }

    // ---- taps -----------------------------------------------------------------------------------
    // The tap handler of the node's buttons and marker: the callback with the node, unless the sender is
    // tagged 111 or there is no callback; then the mail box opens on the home scene (nothing without one).
    void clickNode(engine::Ref* sender);

    // ---- point-task marker ----------------------------------------------------------------------
    // Puts a marker for `record` on the node; a marker already there is removed first, without a sound.
    void startPoint(std::shared_ptr<PData> record);
    // Plays the point-done sound (also without a marker) and removes the marker.
    void endPoint();
    // The marker's pointer, or null without a marker.
    PData* getPData() const;
    // The marker (a child), or null.
    PointTask* getPointTask() const { return pointTask; }

    // ---- following ------------------------------------------------------------------------------
    // The node whose local point `offset` (in the target's scaled units) this node stands on (not owned).
    void setPointerTarget(engine::Node* target, const engine::Vec2& offset);
    // Moves the node to the world point of its target's offset; nothing without a target.
    void updataPos();

    // ---- buttons --------------------------------------------------------------------------------
    // The size of a picture node's button or an animation node's armature; zero for other nodes.
    engine::Size getNodeSize() const { return nodeSize; }
    // Locks (the lock picture) or unlocks (its own picture) a button node and stores the state.
    void lockButton(bool lock);
    // Shows (the star picture and the star animation, once) or removes the task star of a button node.
    void setIsHaveTask(bool has);
    // The destination of a scene button: the current city for "back", else the command's leading integer;
    // -1 for a command reading 0 and for every node that is no scene button.
    int getLocationId() const;
    // Plays the armature's "collect" movement once, when the node has one (every call is counted).
    void playCollecting();
    // On a person node, removes every figure standing on it; other nodes are unchanged.
    void clearPerson();
    // A person node seats the figures placed on it when its action word is "sit" (the command holds the
    // places it stands for), or when its command is "sit" itself (which stands for place 0 only).
    bool isSeat() const;

    // ---- furniture slots ------------------------------------------------------------------------
    void showBuyButton();
    void hideBuyButton();
    // Shows the item of `imageKey` on the slot as a preview (the node type picks picture or armature); the
    // key already shown changes nothing, the empty key clears the slot.
    void changeFurnitureUI(const std::string& imageKey);
    // Shows the item placed on the slot: the last id of the shown list (the visited player's in a visit)
    // that fits this slot's key and scenery; an empty car slot of the own apartment shows its buy button.
    void updataFurnitureUI();
    // The buy button's and a placed car's tap: opens the furnishing bar at this slot (not in a visit).
    void onBuyFurnitureClick(engine::Ref* sender);

    // ---- idle -----------------------------------------------------------------------------------
    // The 0.5 s tick of the idle movement: counts down the wait of an animation node's "ani" command.
    void updateWaitAni(float dt);
    // The touch-began handler of every node; never claims the touch.
    bool aniSpriteTouchBegan(engine::Touch* touch, engine::Event* event);

    // ---- state, for the layers and tests --------------------------------------------------------
    // The button of a picture, button or rubbish node (a child), or null.
    BaseButton* getButton() const { return button; }
    BaseButton* getRubbishButton() const { return rubbishButton; }
    engine::Armature* getAniArmature() const { return aniArmature; }
    const std::string& getBtnImage() const { return btnImage; }
    bool getIsHaveTask() const { return hasTask; }
    bool getIsFurnitureSlot() const { return furnitureSlot; }
    bool getIsCarSlot() const { return isCarSlot; }
    bool getBuyButtonShown() const;
    // The key of the item the slot shows or previews, empty when none.
    std::string getFurniturePreview() const { return getpath(); }
    BaseButton* getBuyButton() const { return buyButton; }
    engine::Sprite* getFurnitureSprite() const { return furnitureSprite; }
    BaseButton* getCarButton() const { return carButton; }
    engine::Armature* getFurnitureArmature() const { return furnitureArmature; }
    int getFurnitureRefreshes() const { return furnitureRefreshes; }
    engine::Node* getPointerTarget() const { return pointerTarget; }
    const engine::Vec2& getPointerOffset() const { return pointerOffset; }
    float getWaitTime() const { return waitTime; }
    int getCollectingPlays() const { return collectingPlays; }

protected:
    SceneryNode() = default;

private:
    void makeButton(const std::string& picture, const engine::Vec2& anchor, bool listMode, bool isEmail);
    // The slot set-up: its kind, anchor and buy button, then what is placed.
    void furnitureShowManager(const std::string& typ, const engine::Vec2& anchor, const std::string& act,
                              const std::string& cmd);
    // The armature of an animation node: the file resPath + `pat`, named by its base name.
    void animalShowManager(const std::string& pat, const engine::Vec2& anchor, const std::string& act,
                           const std::string& cmd);
    // The button of a rubbish node.
    void rubbishShowManager(const std::string& pat, const engine::Vec2& anchor, const std::string& act,
                            const std::string& cmd);
    // Removes what the slot displays.
    void clearFurnitureDisplay();
    // Shows item `key` of show type 1 (picture) or 2 (armature) on the slot.
    void showFurniture(const std::string& key, int showType);
    // The armature that idles and hears touches: the slot's furniture, else the node's own.
    engine::Armature* idleArmature() const { return furnitureArmature ? furnitureArmature : aniArmature; }
    void openMailBox();

    Callback callback;
    HomeScene* homeScene = nullptr;
    BaseButton* button = nullptr;        // a child
    BaseButton* rubbishButton = nullptr; // a child
    engine::Armature* aniArmature = nullptr;
    BaseButton* buyButton = nullptr;               // a child
    engine::Sprite* furnitureSprite = nullptr;     // a child
    BaseButton* carButton = nullptr;               // a child
    engine::Armature* furnitureArmature = nullptr; // a child
    PointTask* pointTask = nullptr;                // a child
    std::string btnImage;
    engine::Size nodeSize;
    engine::Node* pointerTarget = nullptr;
    engine::Vec2 pointerOffset;
    engine::Vec2 slotAnchor;
    float waitTime = 0;
    bool hasTask = false;
    bool furnitureSlot = false;
    bool isCarSlot = false;
    int furnitureRefreshes = 0;
    int collectingPlays = 0;
};
