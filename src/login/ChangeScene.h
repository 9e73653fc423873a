#pragma once
// An empty scene shell that nothing creates: it runs the scene base and a per-frame update that does nothing.
// It is a reply listener by type only (it never registers).

#include "src/net/HandlerGame.h"
#include "src/ui/GameScene.h"

class ChangeScene : public GameScene, public HandlerGame::Listener {
public:
    static ChangeScene* create();
    // Scene base, then the per-frame update.
    bool init() override;
    void update(float dt) override { (void)dt; }
    void enterScene(int value) { (void)value; }

protected:
    ChangeScene() = default;
};
