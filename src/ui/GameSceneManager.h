#pragma once
// A list of scene kinds, empty at construction and freed with the object; nothing creates it yet.

#include <vector>

// A kind of game scene, as kept by GameSceneManager.
using _SceneType = int;

class GameSceneManager {
public:
    GameSceneManager();
    ~GameSceneManager();

    const std::vector<_SceneType>& getSceneTypes() const { return sceneTypes; }

private:
    std::vector<_SceneType> sceneTypes;
};
