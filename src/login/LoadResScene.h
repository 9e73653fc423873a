#pragma once
// The scene that downloads and unpacks the second resource packages. The downloads come with the login flow.

#include "src/ui/GameScene.h"

class LoadResScene : public GameScene {
public:
    static LoadResScene* create();
    // A new scene layer inside a new engine scene (getScene()).
    static LoadResScene* createGameScene();
    bool init() override;
    // Starts the downloads.
    void beginLoadRes();
    bool isStartUpScene() const override { return true; }
    bool getIsLoading() const { return loading; }

protected:
    LoadResScene() = default;

private:
    bool loading = false;
};
