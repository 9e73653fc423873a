#pragma once
// The furnishing bar of a home scenery. For now it keeps the links it is given and records the slot keys
// it is asked to show; its lists, tabs and purchases come with the apartments. Engine thread only.

#include <string>
#include <vector>

#include "engine/scene/Layer.h"

class HomeScene;
class SceneryLayer;

class FurnitureBar : public engine::Layer {
public:
    // A new bar, autoreleased.
    static FurnitureBar* create();

    // Builds the bar's lists for a furniture slot key (recorded).
    void loadView(const std::string& key) { loadedKeys.push_back(key); }
    // The home scene (not owned).
    void setHomeScene(HomeScene* scene) { homeScene = scene; }
    HomeScene* getHomeScene() const { return homeScene; }
    // The scenery layer whose slots the bar edits (not owned); only the first call counts.
    void setSceneryLayer(SceneryLayer* layer) {
        if (!sceneryLayer)
            sceneryLayer = layer;
    }
    SceneryLayer* getSceneryLayer() const { return sceneryLayer; }
    const std::vector<std::string>& getLoadedKeys() const { return loadedKeys; }

protected:
    FurnitureBar() = default;

private:
    HomeScene* homeScene = nullptr;
    SceneryLayer* sceneryLayer = nullptr;
    std::vector<std::string> loadedKeys;
};
