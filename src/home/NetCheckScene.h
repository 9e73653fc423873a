#pragma once
// The location-change scene between the old scene and the new one. It tells the game server about the
// change (ChangeScene 13019, or EnterHouse 13008 for another player's apartment), preloads the target's
// scenery sheets in two stages, with the screen's own sheets and its figures' clothes, and shows a loading
// picture with a tip and a figure, or the plane or car animation of a travel. While it lives it holds the bars'
// armature files the screen it replaced registered, so that screen's tear-down does not unload them for the next one.
// 0.75 s after the last of the reply, the textures and the start of the animation it hands over to
// `GameManager::toLocation`, once.
//
//   Entry       createGameScene, initView (plain: picture, then enterScene), enterScene (animated)
//   Travel      initPlaneSceneView, initCarSceneView, animationEvent
//   Waiting     onLoadOverCallBack, onChangeSceneResp, onEnterHouseResp, update, successHandle
//
// A target without a preload (the three special screens, and any target that is not positive) counts as
// loaded at once; a missing first-stage sheet answers with no texture, so every change ends. Replies that
// reach the scene after it was replaced are ignored with it (it leaves the listeners when destroyed).
// Engine thread only.

#include <string>
#include <vector>

#include "engine/armature/ArmatureAnimation.h"
#include "engine/core/Ref.h"
#include "src/app/ChangeLocationIds.h"
#include "src/net/HandlerGame.h"
#include "src/ui/GameScene.h"

namespace engine {
class Armature;
class Texture2D;
} // namespace engine

class NetCheckScene : public GameScene, public HandlerGame::Listener {
public:
    static constexpr float kHandOverDelay = 0.75f;
    static constexpr float kPictureFadeTime = 1.0f;
    static constexpr int kTravelZOrder = 100;
    static constexpr int kNamesZOrder = 99;

    static NetCheckScene* create();
    static NetCheckScene* createGameScene();
    ~NetCheckScene() override;
    // The game scene's set-up and the per-frame check.
    bool init() override;

    // The plain path: once the loading picture is decoded (off the engine thread), it fades in over 1.0 s,
    // then enterScene.
    void initView(ChangeLocationIds* ids);
    // The request, the first preload stage and, for an animated travel, its animation.
    void enterScene(ChangeLocationIds* ids);
    void initPlaneSceneView();
    void initCarSceneView(int carId);
    // Any movement event of the travel animation: it no longer holds the change.
    virtual void animationEvent(engine::Armature* armature, engine::MovementEventType type,
                                const std::string& movementId);
    // The preload callback: the first starts the second stage, the next ends the preload.
    void onLoadOverCallBack(engine::Texture2D* texture);
    void onChangeSceneResp(protodata::ChangeSceneResponse* reply) override;
    void onEnterHouseResp(protodata::EnterHouseResponse* reply) override;
    void update(float dt) override;
    void successHandle(float dt);

    // ---- state, for tests -----------------------------------------------------------------------
    ChangeLocationIds* getRecord() const { return changeIds.get(); }
    int getTargetLocationId() const { return targetLocationId; }
    int getCarId() const { return carId; }
    bool getReplyReceived() const { return replyReceived; }
    bool getTexturesLoaded() const { return texturesLoaded; }
    bool getAnimating() const { return animating; }
    bool getHandOverScheduled() const { return handOverScheduled; }
    engine::Armature* getPlaneArmature() const { return planeArmature; }
    engine::Armature* getCarArmature() const { return carArmature; }

protected:
    NetCheckScene() = default;

private:
    // The loading picture with its tip and figure, fading in; enterScene at once when there is no picture.
    void buildView(ChangeLocationIds* ids);
    // Loads one stage of the target's sheets with the callback held by a weak token; whether it will call.
    bool loadStage(bool second);
    // Loads the sheets of the screen the change opens and the clothes of its figures, off the engine thread;
    // the hand-over waits for them.
    void loadScreenSheets();
    // Takes a reference on the armature files the screens' bars and buttons register that are registered now (by
    // the screen this scene replaces), so that screen's tear-down does not unload them for the next screen to read
    // and lay out again; the references go with this scene.
    void holdArmatureFiles();

    int targetLocationId = 0;
    int carId = 0;
    bool replyReceived = false;
    bool texturesLoaded = false;
    bool animating = false;
    bool firstTextureCallback = true;
    int screenSheetsPending = 0;
    bool handOverScheduled = false;
    engine::RefPtr<ChangeLocationIds> changeIds;
    engine::Armature* planeArmature = nullptr; // a child
    engine::Armature* carArmature = nullptr;   // a child
    std::vector<std::string> heldArmatureFiles;
};
