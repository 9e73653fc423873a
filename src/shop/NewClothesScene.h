#pragma once
// The wardrobe scene. The figure, the catalogue and the purchase come with the wardrobe.

#include "src/ui/GameScene.h"

class UserSkeletonModel;

class NewClothesScene : public GameScene {
public:
    static NewClothesScene* create();
    // A new scene layer inside a new engine scene (getScene()).
    static NewClothesScene* createGameScene();
    bool init() override;
    // Builds the wardrobe for `model` (null: the player's own figure); `fromCreateRole` when opened from role creation.
    void initSceneWithModel(UserSkeletonModel* model, bool fromCreateRole);
    void collectAll() override {}
    void setUIVisible(bool visible) { uiVisible = visible; }
    bool getBuilt() const { return built; }

protected:
    NewClothesScene() = default;

private:
    bool built = false;
    bool uiVisible = true;
};
