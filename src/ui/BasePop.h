#pragma once
// Base of every pop-up: a layer over the running scene with a full-screen dim image, one content node (the
// window, built by the derived class), an entrance and an exit animation, modality (every touch the window's
// own controls leave is swallowed), closing on a touch that begins and ends outside a centred rectangle, and
// one event callback.
//
//   Set-up    init, setNode/getNode, setCallback, setCloseWinSize, setBackLayerVisable
//   Events    sendPopEvent
//   Show      show (adds at z-order 1001), showIn (the same on any node), showOver, hide(true: exit then removal;
//             false: window sent away)
//
// A close asked while an animation runs (or without content) removes the pop at once. Engine thread only.

#include <functional>

#include "engine/core/Size.h"
#include "engine/scene/Layer.h"

namespace engine {
class Action;
class EventListenerTouchOneByOne;
class Sprite;
} // namespace engine

class BaseScene;

enum _PopActionType {
    PopAction_Scale = 0,
    PopAction_Left = 1,
    PopAction_Top = 2,
};

enum _PopEventType {
    PopEvent_Cancel = 0,
    PopEvent_OK = 1,
    PopEvent_Wait = 2,
};

// Pauses everything below `node` (actions, schedules, touch listeners), not `node` itself.
void pauseNode(engine::Node* node);

class BasePop : public engine::Layer {
public:
    using PopCallback = std::function<void(BasePop*, _PopEventType)>;

    static constexpr int kPopZOrder = 1001;
    static constexpr float kActionTime = 0.2f;

    ~BasePop() override;
    void onEnter() override;
    void onExit() override;
    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

    // --- set-up ---
    // The window node (not null); it replaces the previous one and is placed at the window centre.
    void setNode(engine::Node* node);
    engine::Node* getNode() const;
    void setCallback(PopCallback callback) { popCallback = std::move(callback); }
    void setCloseWinSize(const engine::Size& size) { closeWinSize = size; }
    void setBackLayerVisable(bool visible);

    // --- events ---
    void sendPopEvent(_PopEventType event);

    // --- show and hide ---
    void show(BaseScene* scene, _PopActionType actionType);
    // As `show`, on any node: added to `parent` at z-order 1001 (to nothing when it is null). The parent scene is
    // `parent` itself when that is a BaseScene and null otherwise: it is not looked up through a child layer's
    // ancestors.
    void showIn(engine::Node* parent, _PopActionType actionType);
    void showOver();
    void hide(bool remove);
    void deleteMe();
    // Sets the content's starting scale or position and returns the entrance (isIn) or exit action.
    engine::Action* getActionByIsIn(bool isIn, _PopActionType actionType);
    // True when the touch lies outside the close rectangle (its edge counts as inside).
    bool getIsTouchCloseBg(engine::Touch* touch) const;

    bool getIsInAction() const { return isInAction; }
    bool getIsHidden() const { return isHidden; }
    engine::Sprite* getBackLayer() const { return backLayer; }
    BaseScene* getParentScene() const { return parentScene; }

protected:
    BasePop();

    engine::Node* popNode = nullptr;
    engine::Sprite* backLayer = nullptr;
    engine::Size closeWinSize;
    bool isTouchCloseBg = false;
    bool isInAction = false;
    _PopActionType popActionType = PopAction_Scale;
    bool isHidden = false;
    engine::Size winSize;
    PopCallback popCallback;
    BaseScene* parentScene = nullptr;

private:
    engine::EventListenerTouchOneByOne* popListener = nullptr; // retained
};
