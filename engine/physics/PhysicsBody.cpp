/*
 * Keeps what a body carries between steps (mass, velocity, masks, rest state) and ties it to a
 * node, while PhysicsWorld does the moving. Attaching first undoes earlier ties, then records the
 * node in the world's index, puts the body on the waiting list and tries to join at once. Removal
 * leaves the world, then the waiting list, then the node. Since each of these may hold the last
 * reference, the methods that let go keep one of their own.
 */
#include "engine/physics/PhysicsBody.h"

#include <algorithm>

#include "engine/base/Log.h"
#include "engine/physics/PhysicsShape.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Node.h"

namespace engine {
namespace {

constexpr const char* kTag = "physics";

Vec2 worldPositionOf(const Node& node) {
    const Node* parent = node.getParent();
    return parent ? parent->convertToWorldSpace(node.getPosition()) : node.getPosition();
}

} // namespace

PhysicsBody* PhysicsBody::createBox(const Size& size, const PhysicsMaterial& material, const Vec2& offset) {
    auto* body = new PhysicsBody();
    body->addShape(PhysicsShape::createBox(size, material, offset));
    body->autorelease();
    return body;
}

PhysicsBody* PhysicsBody::createEdgeBox(const Size& size, const PhysicsMaterial& material, float border,
                                        const Vec2& offset) {
    auto* body = new PhysicsBody();
    body->addShape(PhysicsShape::createEdgeBox(size, material, border, offset));
    body->autorelease();
    return body;
}

// A shape retained elsewhere can outlive the body, so its raw back pointer is cleared here.
PhysicsBody::~PhysicsBody() {
    if (node_)
        PhysicsWorld::unindex(node_.get(), this);
    for (const RefPtr<PhysicsShape>& shape : shapes_)
        shape->body_ = nullptr;
}

PhysicsShape* PhysicsBody::getShape(int index) const {
    return index >= 0 && index < static_cast<int>(shapes_.size()) ? shapes_[index].get() : nullptr;
}

void PhysicsBody::addShape(PhysicsShape* shape) {
    if (!shape)
        return;
    if (shape->body_ && shape->body_ != this) {
        ENGINE_LOGE(kTag, "a shape already belongs to another body, not added");
        return;
    }
    shape->body_ = this;
    shapes_.emplace_back(shape);
    // One edge shape is enough to make the whole body static, and later box shapes do not turn it
    // back.
    if (shape->getType() == PhysicsShape::Type::EdgeBox)
        dynamic_ = false;
}

void PhysicsBody::setMass(float mass) {
    // Written as a negation so that NaN is refused along with zero and negative masses.
    if (!(mass > 0)) {
        ENGINE_LOGE(kTag, "body mass %g ignored: it must be above 0", double(mass));
        return;
    }
    mass_ = mass;
}

float PhysicsBody::getMass() const {
    // An explicit mass wins. Otherwise a 10 x 20 box of density 0.1 gives 20, and a sum of zero
    // falls back to 1 so that `applyImpulse` has a usable divisor.
    if (mass_ > 0)
        return mass_;
    float mass = 0;
    for (const RefPtr<PhysicsShape>& shape : shapes_)
        mass += shape->getDensity() * shape->getArea();
    return mass > 0 ? mass : 1.f;
}

// A derived mass picks up the new density by itself, so only an explicit one is adjusted. The
// floor matters because 0 would mean "derive it": mass 5 with a delta of -8 becomes 0.001.
void PhysicsBody::shapeMassChanged(float delta) {
    if (mass_ > 0)
        mass_ = std::max(mass_ + delta, 1e-3f);
}

void PhysicsBody::applyImpulse(const Vec2& impulse) {
    if (!dynamic_)
        return;
    velocity_ += impulse / getMass();
    resting_ = false;
}

void PhysicsBody::setVelocity(const Vec2& velocity) {
    if (!dynamic_)
        return;
    velocity_ = velocity;
    resting_ = false;
}

void PhysicsBody::setPosition(const Vec2& worldPosition) {
    position_ = worldPosition;
    positionKnown_ = true;
    if (!node_)
        return;
    const Node* parent = node_->getParent();
    node_->setPosition(parent ? parent->convertToNodeSpace(worldPosition) : worldPosition);
    // Recorded so that the next step does not mistake this write for a move made by the game.
    writtenNodePosition_ = node_->getPosition();
}

bool PhysicsBody::canCollideWith(const PhysicsBody& other) const {
    // Two bodies in group -1 never meet, whatever their masks. Different groups, or group 0, fall
    // through to the masks, where both directions must agree.
    if (group_ != 0 && group_ == other.group_)
        return group_ > 0;
    return (category_ & other.collision_) != 0 && (other.category_ & collision_) != 0;
}

void PhysicsBody::attachToNode(Node* node) {
    if (!node) {
        ENGINE_LOGE(kTag, "body attached to a null node, ignored");
        return;
    }
    if (node_.get() == node)
        return;
    // The world or the waiting list may hold the only reference, and `removeFromWorld` drops both.
    const RefPtr<PhysicsBody> keep(this);
    removeFromWorld();
    // A node has one indexed body, so the previous one is untied before its entry is replaced.
    if (PhysicsBody* previous = PhysicsWorld::indexed(node))
        previous->removeFromWorld();
    node_ = node;
    PhysicsWorld::index(node, this);
    position_ = worldPositionOf(*node);
    writtenNodePosition_ = node->getPosition();
    positionKnown_ = true;
    warnedNoWorld_ = false;
    // If the node is not in a physics scene yet, the body stays on the list and the tick tries
    // again.
    PhysicsWorld::wait(this);
    PhysicsWorld::joinWaiting();
}

void PhysicsBody::removeFromWorld() {
    const RefPtr<PhysicsBody> keep(this);
    if (world_)
        world_->dropBody(this);
    PhysicsWorld::stopWaiting(this);
    detachNode();
}

void PhysicsBody::detachNode() {
    if (!node_)
        return;
    // The node is the key of the index entry, so this must happen before `node_` is emptied.
    PhysicsWorld::unindex(node_.get(), this);
    // Released last: the node may die here, and its destructor may reach this body again.
    RefPtr<Node> node;
    node.swap(node_);
}

PhysicsBody* PhysicsBody::ofNode(const Node* node) {
    return node ? PhysicsWorld::indexed(node) : nullptr;
}

} // namespace engine
