#pragma once
// The physics world of a physics scene: gravity, its bodies, and one step per engine tick.
//
// A physics scene (`Scene::createWithPhysics`) gets its world on first use (`forScene`); the scene
// keeps it. A plain scene has none: `forScene` gives null there, and a body attached to a node
// of a plain scene waits without moving (logged once). At frame step 2 of every tick the module
// lets waiting bodies join the world of their node's scene, then steps the running scene's world.
//
// A step of dt (semi-implicit Euler): each awake dynamic body's velocity gains gravity x dt, then
// it moves by velocity x dt in sub-steps short enough not to pass through an edge; on meeting an
// edge it is pushed out to the edge's surface, its velocity into the edge is reversed and scaled by
// the combined restitution, and the combined friction takes off along the edge up to
// friction x (1 + restitution) x the speed into it. After a bounce on an edge that holds it against
// gravity, a body slower than kRestSpeed comes to rest: its velocity is zero and it stays exactly
// where it is (its node's position is then equal on consecutive frames) until an impulse, a new
// velocity or its node is moved. A resting body follows its node.
//
// Test switch "land at once": every awake dynamic body is put at once on the highest edge below it
// that it meets (else where it is) and comes to rest there.
// Engine thread only.

#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Vec2.h"

namespace engine {

class Node;
class PhysicsBody;
class Scene;

class PhysicsWorld : public Ref {
public:
    // Points per second; a bounce leaving a body slower than this puts it to rest.
    static constexpr float kRestSpeed = 12.f;
    static constexpr float kDefaultGravityY = -98.f;

    // The world of `scene`, made (and kept by the scene) on first use; null for a null scene or a
    // scene without physics.
    static PhysicsWorld* forScene(Scene* scene);
    // The running scene's world, or null.
    static PhysicsWorld* ofRunningScene();
    ~PhysicsWorld() override;

    // The scene that keeps this world (not retained).
    Scene* getScene() const { return scene_; }
    void setGravity(const Vec2& gravity) { gravity_ = gravity; }
    const Vec2& getGravity() const { return gravity_; }

    // Adds a body (retained) at its current position; a body in another world leaves that one.
    void addBody(PhysicsBody* body);
    // The same as `body->removeFromWorld()`.
    void removeBody(PhysicsBody* body);
    const std::vector<RefPtr<PhysicsBody>>& getAllBodies() const { return bodies_; }

    // One step of `dt` seconds (the tick hook calls it for the running scene).
    void step(float dt);

    // --- test switch --------------------------------------------------------------------------
    static void setLandAtOnce(bool on);
    static bool isLandAtOnce();

private:
    friend class PhysicsBody;
    PhysicsWorld() = default;

    void dropBody(PhysicsBody* body);
    // Bodies attached to nodes not yet in a physics scene.
    static void wait(PhysicsBody* body);
    static void stopWaiting(PhysicsBody* body);
    static void joinWaiting();
    // Which body is attached to which node.
    static void index(const Node* node, PhysicsBody* body);
    static void unindex(const Node* node, const PhysicsBody* body);
    static PhysicsBody* indexed(const Node* node);
    static void ensureTickHook();

    Scene* scene_ = nullptr;
    Vec2 gravity_{0, kDefaultGravityY};
    std::vector<RefPtr<PhysicsBody>> bodies_;
};

} // namespace engine
