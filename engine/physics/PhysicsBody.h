#pragma once
// A physics body: shapes, mass, velocity, filtering, and the node it moves.
//
// A box body is dynamic: gravity (unless disabled), impulses and its velocity move it, and it
// bounces off static edge boxes. An edge body is static: it follows its node and never moves
// otherwise. Dynamic boxes do not meet each other (only edge boxes stop them).
//
// Filtering of a pair: the same non-zero group always meets (positive) or never meets (negative);
// otherwise they meet when each one's category mask shares a bit with the other's collision mask.
// Defaults: categories and collisions all bits, contact tests none, group 0.
//
// Mass: the shapes' density x area (an edge box has none) until `setMass` sets it; a shape's
// density changed later adds the change of that shape's mass. An impulse changes the velocity by
// impulse / mass at once, also before the body is in a world.
//
// Attaching: `attachToNode(node)` ties the body to the node (both retained until the body is
// removed or the node leaves the tree for good). The body joins the physics world of the node's
// scene as soon as the node is in a physics scene (PhysicsWorld.h), and starts from the node's
// world position. While in a world, a dynamic body writes the node's position each step
// (a node moved by the game carries its body along); a node off the running tree is not stepped.
// Rotation is never simulated (`setRotationEnable` is kept for callers).
// Engine thread only.

#include <cstdint>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Size.h"
#include "engine/core/Vec2.h"
#include "engine/physics/PhysicsMaterial.h"

namespace engine {

class Node;
class PhysicsShape;
class PhysicsWorld;

class PhysicsBody : public Ref {
public:
    // --- creation (autoreleased) --------------------------------------------------------------
    static PhysicsBody* createBox(const Size& size, const PhysicsMaterial& material = PHYSICSBODY_MATERIAL_DEFAULT,
                                  const Vec2& offset = Vec2::ZERO);
    // The outline of a box, `border` points thick, static.
    static PhysicsBody* createEdgeBox(const Size& size, const PhysicsMaterial& material = PHYSICSBODY_MATERIAL_DEFAULT,
                                      float border = 1, const Vec2& offset = Vec2::ZERO);
    ~PhysicsBody() override;

    // --- shapes -------------------------------------------------------------------------------
    // The shape at `index` in creation order, or null.
    PhysicsShape* getShape(int index = 0) const;
    const std::vector<RefPtr<PhysicsShape>>& getShapes() const { return shapes_; }
    // Adds a shape (retained); an edge shape makes the body static.
    void addShape(PhysicsShape* shape);

    // --- motion -------------------------------------------------------------------------------
    bool isDynamic() const { return dynamic_; }
    void setMass(float mass);
    float getMass() const;
    void setRotationEnable(bool enable) { rotationEnabled_ = enable; }
    bool isRotationEnabled() const { return rotationEnabled_; }
    void setGravityEnable(bool enable) { gravityEnabled_ = enable; }
    bool isGravityEnabled() const { return gravityEnabled_; }
    void applyImpulse(const Vec2& impulse);
    void setVelocity(const Vec2& velocity);
    const Vec2& getVelocity() const { return velocity_; }
    // World position of the body (its node's anchor point in world coordinates). Setting it moves
    // the attached node too.
    const Vec2& getPosition() const { return position_; }
    void setPosition(const Vec2& worldPosition);
    // Snapped to rest after a slow bounce; woken by an impulse or a new velocity.
    bool isResting() const { return resting_; }

    // --- filtering ----------------------------------------------------------------------------
    void setCategoryBitmask(uint32_t mask) { category_ = mask; }
    uint32_t getCategoryBitmask() const { return category_; }
    void setContactTestBitmask(uint32_t mask) { contactTest_ = mask; }
    uint32_t getContactTestBitmask() const { return contactTest_; }
    void setCollisionBitmask(uint32_t mask) { collision_ = mask; }
    uint32_t getCollisionBitmask() const { return collision_; }
    void setGroup(int group) { group_ = group; }
    int getGroup() const { return group_; }
    // Whether the two bodies meet under the rule above.
    bool canCollideWith(const PhysicsBody& other) const;

    // --- node and world -----------------------------------------------------------------------
    // Ties the body to `node` (see above). A body has one node; attaching again moves it.
    void attachToNode(Node* node);
    Node* getNode() const { return node_.get(); }
    PhysicsWorld* getWorld() const { return world_; }
    // Takes the body out of its world (or out of the wait for one) and unties its node.
    // Safe to call at any time, more than once.
    void removeFromWorld();
    // The body attached to `node`, or null.
    static PhysicsBody* ofNode(const Node* node);

private:
    friend class PhysicsWorld;
    friend class PhysicsShape;
    PhysicsBody() = default;

    void detachNode();
    void shapeMassChanged(float delta);

    std::vector<RefPtr<PhysicsShape>> shapes_;
    bool dynamic_ = true;
    float mass_ = 0; // 0: from the shapes
    bool rotationEnabled_ = true;
    bool gravityEnabled_ = true;
    Vec2 velocity_;
    Vec2 position_;
    bool resting_ = false;
    uint32_t category_ = 0xFFFFFFFFu;
    uint32_t contactTest_ = 0;
    uint32_t collision_ = 0xFFFFFFFFu;
    int group_ = 0;

    RefPtr<Node> node_;
    PhysicsWorld* world_ = nullptr; // holds this body while set
    Vec2 writtenNodePosition_;      // the node position the last step wrote (or read)
    bool positionKnown_ = false;
    bool warnedNoWorld_ = false;
};

} // namespace engine
