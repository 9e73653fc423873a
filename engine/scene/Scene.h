#pragma once
// A scene: the root of a tree the director runs. Plain, or a physics scene whose physics world (an
// object of the physics module, retained here) is stepped at frame step 2 by the physics module's
// director hook.

#include "engine/scene/Node.h"

namespace engine {

class Scene : public Node {
public:
    static Scene* create();
    static Scene* createWithPhysics();
    // Content size = window size, anchor (0.5, 0.5), position = lower-left corner.
    bool init() override;
    bool initWithPhysics();
    ~Scene() override;

    bool isPhysicsScene() const { return physics_; }
    // The physics module's world for this scene; retained.
    void setPhysicsWorld(Ref* world);
    Ref* getPhysicsWorld() const { return physicsWorld_; }

    std::string describe() const override;

protected:
    Scene() = default;

private:
    bool physics_ = false;
    Ref* physicsWorld_ = nullptr;
};

} // namespace engine
