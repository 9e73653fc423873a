#pragma once
// The server choice: a plain background under the server list pop. The scene base's jump
// (`GameScene::gotoChooseServerScene`) makes it, opens the pop and runs it in place of the current scene.
//
//   Lifecycle   createGameScene, getScene (engine scene), create, init (background)
//   Pop         showPop (the close button by the flag), autoIntoGame (the pop's start), getPop
//
// Registered as a reply listener for its whole life; it handles no reply itself. Engine thread only.

#include "src/net/HandlerGame.h"
#include "src/ui/GameScene.h"

class ServerListPop;

class ChooseServerScene : public GameScene, public HandlerGame::Listener {
public:
    // The background picture, under the resource path.
    static constexpr const char* kBackground = "bk_normal.png";

    static ChooseServerScene* create();
    // A new scene layer inside a new engine scene (getScene()).
    static ChooseServerScene* createGameScene();
    ~ChooseServerScene() override;
    bool init() override;
    void initView();
    // Opens the server list pop (with its close button when `showClose`).
    void showPop(bool showClose);
    // Starts with the selected server as the pop's start button does.
    void autoIntoGame();
    bool isStartUpScene() const override { return true; }
    // The pop this scene opened (owned by the scene graph), or null.
    ServerListPop* getPop() const { return pop; }

protected:
    ChooseServerScene();

private:
    ServerListPop* pop = nullptr;
};
