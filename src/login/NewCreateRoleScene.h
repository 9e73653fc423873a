#pragma once
// The role-creation scene, as far as the wardrobe uses it: a scene holding the role's figure, which the
// wardrobe dresses again on a fresh scene (`initUserModel`) when it hands the outfit back. The name box,
// the gender, random, dress-up, server and start buttons come with the login flow. Engine thread only.

#include <string>

#include "src/figure/UserSkeletonModel.h"
#include "src/ui/GameScene.h"

class NewCreateRoleScene : public GameScene {
public:
    static NewCreateRoleScene* create();
    // A new scene layer inside a new engine scene (getScene()).
    static NewCreateRoleScene* createGameScene();
    // The base's init, then a lady figure in random free clothes.
    bool init() override;
    bool isStartUpScene() const override { return true; }

    // Builds the figure of `gender` anew, dressed in `clothes` (random free clothes when empty), and stores
    // its outfit as the new role's clothes.
    void initUserModel(UserSkeletonModel::Gender gender, const std::string& clothes);

protected:
    NewCreateRoleScene() = default;

private:
    engine::Node* root = nullptr;           // a child, owned by the scene graph
    UserSkeletonModel* userModel = nullptr; // a child of `root`
};
