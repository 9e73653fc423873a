#pragma once
// The server-choice scene of the start-up flow, as far as the error handling reaches it: the server list pop and the
// automatic start come with the login flow.

#include "src/ui/GameScene.h"

class ChooseServerScene : public GameScene {
public:
    static ChooseServerScene* create();
    // A new scene layer inside a new engine scene (getScene()).
    static ChooseServerScene* createGameScene();
    bool init() override;
    // Shows the server list pop (its close button by the flag).
    void showPop(bool showClose);
    // Starts the game with the chosen server.
    void autoIntoGame();
    bool isStartUpScene() const override { return true; }
    bool getPopShown() const { return popShown; }
    bool getAutoIntoGame() const { return autoStarted; }

protected:
    ChooseServerScene() = default;

private:
    bool popShown = false;
    bool autoStarted = false;
};
