#pragma once
// The home scene at a location. The scenery layer and the bars come with the home screen.

#include <vector>

#include "src/app/ChangeLocationIds.h"
#include "src/home/ControlNodeState.h"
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
    // Hides (false) or shows (true) every child but the scenery layer; returns each one's previous visibility.
    std::vector<ControlNodeState> setUIVisible(bool visible);
    // Puts back the visibilities `setUIVisible` returned (children gone since are skipped).
    void setUIReturnBack(const std::vector<ControlNodeState>& states);
    // The scenery layer, which `setUIVisible` leaves alone; null until the home screen builds one.
    engine::Node* getSceneryLayer() const { return sceneryLayer; }
    void setSceneryLayer(engine::Node* layer) { sceneryLayer = layer; }
    PointerTaskType getPointerType() const { return pointerType; }

protected:
    HomeScene() = default;

private:
    int locationId = 0;
    PointerTaskType pointerType = 0;
    engine::Node* sceneryLayer = nullptr; // a child, owned by the scene graph
};
