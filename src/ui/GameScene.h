#pragma once
// Base of every full-screen game scene. It runs the main loop while on screen (every 0.02 s: the player
// listeners, the loading expiry, the network pump and the wait layer; every 1.0 s: the game clock), hosts
// the network-wait layer, turns server and socket errors into resends, gateway re-logins or alerts, and
// offers alerts, text bubbles, a manual loading indication and the jumps to the login scene, the server
// choice and the first game location.
//
//   Lifecycle   create (derived), init, onEnter (current scene), onExit/destructor (no longer current)
//   Loop        updateGame, updateTime, showLoading, closeLoading
//   Errors      onErrorResp, reLogin, webAlert
//   Services    showAlert, showDialog, dialogAction, dialogActionEnd, gotoLoginScene, gotoChooseServerScene,
//               gotoFirstGame, collectAll (scenes with collectibles override it)
//
// While the connection is on hold, the running scene shows the network alert (texts 31 and 32, `webAlert`)
// whenever no alert of its own is open, so a scene entering during a hold still lets the player retry or give
// up. An error alert still open when the hold is lifted without it (the server answered the failed request after
// all, or another live scene answered the error) closes itself without starting over: the player stays in the game.
//
// Scenes are made with the derived class's `createGameScene()`: an engine scene holding a new layer of the
// class; `getScene()` is that engine scene. Engine thread only.

#include <cstdint>
#include <queue>
#include <string>

#include "engine/core/Ref.h"
#include "engine/scene/Scene.h"
#include "src/net/HandlerGame.h"
#include "src/ui/BasePop.h"
#include "src/ui/BaseScene.h"

class AlertPop;
class NetLoadLayer;

class GameScene : public BaseScene, public HandlerGame::SysListener {
public:
    static constexpr float kGameInterval = 0.02f;
    static constexpr float kTimeInterval = 1.0f;
    static constexpr float kLoadingTimeOut = 30.0f;
    static constexpr int kNetLoadZOrder = 1002;
    static constexpr int kDialogZOrder = 10000;
    static constexpr int kSilentRetries = 3;

    ~GameScene() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;

    // --- main loop ---
    virtual void updateGame(float dt);
    virtual void updateTime(float dt);
    // Collects every collectible on screen; nothing here.
    virtual void collectAll() {}
    // Shows the wait layer for at most 30 s, unless closeLoading comes first.
    void showLoading();
    void closeLoading() { loadingFlag = 0; }

    // --- errors ---
    // Answers an error while the connection is still on hold for it (the first live scene does; the others
    // find the hold lifted); nothing while this scene's alert is open.
    void onErrorResp(protodata::ErrorResponse* error) override;
    void reLogin(BasePop* pop, _PopEventType event);
    void webAlert(BasePop* pop, _PopEventType event);

    // --- services ---
    // An alert of 601 x 376 with layout 1 (OK) or 2 (cancel and OK), shown with the scale entrance.
    AlertPop* showAlert(const std::string& title, const std::string& content, BasePop::PopCallback callback,
                        int buttonLayout, bool autoHide);
    // A transient text bubble in the middle of the screen (1.1 s).
    void showDialog(const std::string& text);
    void dialogAction(engine::Node* holder);
    void dialogActionEnd();
    static void gotoLoginScene(bool flag = false);
    // A new server choice whose pop always opens (its close button by `showClose`), started at once when
    // `autoIntoGame`.
    void gotoChooseServerScene(bool showClose, bool autoIntoGame);
    void gotoFirstGame();
    // Loads `images` and `sheets` (paths under the resource root; missing ones are skipped) off the engine
    // thread, then calls `then` on the engine thread once all of them are in the caches: a screen made then
    // finds its pictures decoded. Inside the call when all of them are already there.
    static void preloadThen(const std::vector<std::string>& images, const std::vector<std::string>& sheets,
                            std::function<void()> then);

    // --- state, for the scenes and tests ---
    NetLoadLayer* getNetLoadLayer() const { return netLoadLayer; }
    bool getIsAlertShown() const { return isAlertShown; }
    int getRetryCount() const { return retryCount; }
    int getLoadingFlag() const { return loadingFlag; }
    // The scenes of the start-up flow resend after an error alert's OK instead of starting again.
    virtual bool isStartUpScene() const { return false; }
    // Running, or held by the engine scene the director swaps to next: work posted for this scene (download
    // steps) acts only then, never for a scene that has been replaced or was never shown.
    bool isLive() const;

protected:
    GameScene();

    // Wraps a new scene layer in an engine scene (the createGameScene pattern); returns the layer.
    template <class T> static T* inNewScene(T* layer) {
        if (!layer)
            return nullptr;
        engine::Scene* scene = engine::Scene::create();
        scene->addChild(layer);
        return layer;
    }

    std::queue<engine::Node*> dialogQueue;
    bool isAlertShown = false;
    int loadingFlag = 0;
    float loadingTime = 0;
    int retryCount = 0;
    NetLoadLayer* netLoadLayer = nullptr;

private:
    void showErrorAlert(int titleId, int contentId, int buttonLayout, bool relogin);
    // Closes the open error alert without its callback.
    void closeErrorAlert();
    void startOver();
    // The error alert open on this scene (a child of it), held until it is answered or closed.
    engine::RefPtr<AlertPop> errorAlert;
    // The connection's answered count when the last silent resend went out; any reply since ends the run.
    uint32_t resendAnswered = 0;
};
