#pragma once
// A node of a scenery: one component of the scenery file (a picture, button, animation, marker place,
// person place, call place, car place, piece of garbage or furniture slot). It keeps the component's texts,
// its kind (`_NodeType`) and tap meaning (`_ActType`), and hands every tap on its button to the callback the
// scenery layer installs, with itself as the sender.
//
//   Set-up     create, initNode, setCallback, setHomeScene, the get/set pairs
//   Taps       clickNode (a sender tagged 111, or no callback: the mail box)
//   Following  setPointerTarget, updataPos
//   Buttons    lockButton, setIsHaveTask, getLocationId, getNodeSize, playCollecting
//   Persons    clearPerson
//   Slots      showBuyButton, hideBuyButton, changeFurnitureUI, updataFurnitureUI
//
// For now a picture or button node shows its "pat" image as a button; an animation, a furniture slot, the
// task star, the collect animation and the mail box are recorded only (they come with the home scene). The
// fields that point at other nodes do not own them. Engine thread only.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Size.h"
#include "engine/core/Vec2.h"
#include "engine/scene/Node.h"
#include "src/scenery/SceneryNodeType.h"
#include "src/util/Field.h"

class BaseButton;
class HomeScene;
class SceneryLayer;

class SceneryNode : public engine::Node {
public:
    using Callback = std::function<void(engine::Ref*)>;
    // The tag of the mail box's button: its taps never reach the callback.
    static constexpr int kEmailTag = 111;
    // The tag of the task star on a button.
    static constexpr int kTaskStarTag = 101;

    // A new node with no content, autoreleased.
    static SceneryNode* create();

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
    // anchor of its picture (handed on unchanged), the picture, the action word, the command and the
    // animation command; sets the node type and action type by the type word and then the action word.
    void initNode(const std::string& typ, const engine::Vec2& pos, const engine::Size& scale,
                  const engine::Vec2& anchor, const std::string& pat, const std::string& act, const std::string& cmd,
                  const std::string& ani);
    // Called with the node on every tap of its button.
    void setCallback(Callback onClick) { callback = std::move(onClick); }
    // The home scene (not owned).
    void setHomeScene(HomeScene* scene) { homeScene = scene; }
    HomeScene* getHomeScene() const { return homeScene; }

    // ---- taps -----------------------------------------------------------------------------------
    // The tap handler of the node's button: the callback with the node, unless the sender is tagged 111 or
    // there is no callback (then the mail box would open).
    void clickNode(engine::Ref* sender);

    // ---- following ------------------------------------------------------------------------------
    // The node whose local point `offset` (in the target's scaled units) this node stands on (not owned).
    void setPointerTarget(engine::Node* target, const engine::Vec2& offset);
    // Moves the node to the world point of its target's offset; nothing without a target.
    void updataPos();

    // ---- buttons --------------------------------------------------------------------------------
    // The size of a picture node's button; zero for other nodes.
    engine::Size getNodeSize() const { return nodeSize; }
    // Locks (the lock picture) or unlocks (its own picture) a button node and stores the state.
    void lockButton(bool lock);
    // Shows (the star picture and mark) or removes the task star of a button node.
    void setIsHaveTask(bool has);
    // The destination of a scene button: the current city for "back", else the command's leading integer;
    // -1 for a command reading 0 and for every node that is no scene button.
    int getLocationId() const;
    // Plays the node's collect animation (recorded).
    void playCollecting() { ++collectingPlays; }
    // On a person node, removes every figure standing on it; other nodes are unchanged.
    void clearPerson();

    // ---- furniture slots (recorded) -------------------------------------------------------------
    void showBuyButton();
    void hideBuyButton();
    // Shows the item of `imageKey` on the slot as a preview.
    void changeFurnitureUI(const std::string& imageKey);
    // Shows the item placed on the slot.
    void updataFurnitureUI();

    // ---- state, for the layers and tests --------------------------------------------------------
    // The button of a picture or button node (a child), or null.
    BaseButton* getButton() const { return button; }
    bool getIsHaveTask() const { return hasTask; }
    bool getIsFurnitureSlot() const { return furnitureSlot; }
    bool getBuyButtonShown() const { return buyButtonShown; }
    const std::string& getFurniturePreview() const { return furniturePreview; }
    int getFurnitureRefreshes() const { return furnitureRefreshes; }
    int getCollectingPlays() const { return collectingPlays; }
    engine::Node* getPointerTarget() const { return pointerTarget; }
    const engine::Vec2& getPointerOffset() const { return pointerOffset; }

protected:
    SceneryNode() = default;

private:
    void makeButton(const std::string& picture, const engine::Vec2& anchor, bool listMode, bool isEmail);

    Callback callback;
    HomeScene* homeScene = nullptr;
    BaseButton* button = nullptr; // a child
    std::string btnImage;
    engine::Size nodeSize;
    engine::Node* pointerTarget = nullptr;
    engine::Vec2 pointerOffset;
    bool hasTask = false;
    bool furnitureSlot = false;
    bool buyButtonShown = false;
    std::string furniturePreview;
    int furnitureRefreshes = 0;
    int collectingPlays = 0;
};
