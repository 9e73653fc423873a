#pragma once
// The home scene at a location. The scenery layer and the bars come with the home screen.

#include "src/app/ChangeLocationIds.h"
#include "src/ui/GameScene.h"

class HomeScene : public GameScene {
public:
    static HomeScene* create();
    // A new scene layer inside a new engine scene (getScene()).
    static HomeScene* createGameScene();
    bool init() override;
    // Builds the screen for the location, entered for a point task of `pointerType`.
    void setData(int locationId, PointerTaskType pointerType);
    void collectAll() override {}
    int getLocationId() const { return locationId; }
    PointerTaskType getPointerType() const { return pointerType; }

protected:
    HomeScene() = default;

private:
    int locationId = 0;
    PointerTaskType pointerType = 0;
};
