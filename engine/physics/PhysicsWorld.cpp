/*
 * Moves dynamic boxes against static edge boxes on each physics tick and tracks bodies from
 * attachment to removal. An attached body sits in a process-wide waiting list until the root of
 * its node is a physics scene, then moves into that scene's world. A step first reads positions
 * from the nodes and gathers walls, then moves the awake bodies and writes the results back to
 * their nodes. Removing a body can destroy it or its node, so loops that may remove bodies run
 * over retained copies.
 */
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/base/Log.h"
#include "engine/base/ResetRegistry.h"
#include "engine/core/Rect.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsShape.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

constexpr const char* kTag = "physics";
// Bounds the work per body. With a reach of 5 points, sub-steps stay within that reach up to 320
// points of travel per step; faster bodies take longer ones.
constexpr int kMaxSubSteps = 64;

// Per-process state of the module, dropped between tests.
struct PhysicsState {
    // `current` lets `unindex` and `stopWaiting` see whether the state exists without asking
    // `processSingleton` for it.
    PhysicsState() { current = this; }
    ~PhysicsState() { current = nullptr; } // before the members go: bodies dying now find no state
    PhysicsState(const PhysicsState&) = delete;
    PhysicsState& operator=(const PhysicsState&) = delete;

    std::vector<RefPtr<PhysicsBody>> waiting;
    // Holds no references. A body retains its node while indexed and removes its entry before
    // letting go, so neither pointer outlives its object.
    std::map<const Node*, PhysicsBody*> byNode;
    bool landAtOnce = false;
    static PhysicsState* current;
};

PhysicsState* PhysicsState::current = nullptr;

PhysicsState& state() {
    return *processSingleton<PhysicsState>();
}

// Held only by its body: out of the tree for good.
bool isOrphan(const Node& node) {
    // The body's own reference accounts for the one allowed here. A parentless node that the game
    // still holds counts at least 2 and keeps its body.
    return !node.getParent() && node.getReferenceCount() <= 1;
}

Scene* sceneOf(Node* node) {
    Node* root = node;
    while (root->getParent())
        root = root->getParent();
    return dynamic_cast<Scene*>(root);
}

Vec2 worldPositionOf(const Node& node) {
    const Node* parent = node.getParent();
    return parent ? parent->convertToWorldSpace(node.getPosition()) : node.getPosition();
}

// One solid side of an edge box.
struct Wall {
    Rect rect;
    const PhysicsShape* shape;
    const PhysicsBody* body;
};

void addWalls(const PhysicsBody& body, std::vector<Wall>& out) {
    for (const RefPtr<PhysicsShape>& shape : body.getShapes()) {
        if (shape->getType() != PhysicsShape::Type::EdgeBox)
            continue;
        const Rect r = shape->getRect(body.getPosition());
        const float b = shape->getBorder();
        // The border straddles the outline, half inside and half outside. A 100 x 50 outline from
        // (0, 0) with border 2 gets a bottom wall from (-1, -1) measuring 102 x 2, so the walls
        // also cover the corners.
        const float h = b / 2;
        out.push_back({Rect(r.getMinX() - h, r.getMinY() - h, r.size.width + b, b), shape.get(), &body});
        out.push_back({Rect(r.getMinX() - h, r.getMaxY() - h, r.size.width + b, b), shape.get(), &body});
        out.push_back({Rect(r.getMinX() - h, r.getMinY() - h, b, r.size.height + b), shape.get(), &body});
        out.push_back({Rect(r.getMaxX() - h, r.getMinY() - h, b, r.size.height + b), shape.get(), &body});
    }
}

// The union of a body's boxes relative to its position; false when it has none.
bool boxExtent(const PhysicsBody& body, Rect& out) {
    // The boxes merge into one rectangle, so a gap between two of them collides as if filled.
    // `out` is left unwritten when there is no box.
    bool any = false;
    for (const RefPtr<PhysicsShape>& shape : body.getShapes()) {
        if (shape->getType() != PhysicsShape::Type::Box)
            continue;
        const Rect r = shape->getRect(Vec2::ZERO);
        out = any ? out.unionWithRect(r) : r;
        any = true;
    }
    return any;
}

const PhysicsShape* firstShape(const PhysicsBody& body) {
    return body.getShape(0);
}

Rect placed(const Rect& extent, const Vec2& position) {
    return Rect(extent.origin + position, extent.size);
}

float overlap(float minA, float maxA, float minB, float maxB) {
    // [0, 10] and [8, 20] overlap by 2. Touching ranges give 0 and separate ones a negative gap,
    // and callers treat both as no contact.
    return std::min(maxA, maxB) - std::max(minA, minB);
}

} // namespace

// --- worlds ------------------------------------------------------------------------------------

PhysicsWorld* PhysicsWorld::forScene(Scene* scene) {
    if (!scene || !scene->isPhysicsScene())
        return nullptr;
    if (auto* world = dynamic_cast<PhysicsWorld*>(scene->getPhysicsWorld()))
        return world;
    auto* world = new PhysicsWorld();
    world->scene_ = scene;
    scene->setPhysicsWorld(world);
    // Must follow `setPhysicsWorld`, because until then the creation reference is the only one.
    world->release(); // the scene holds it
    ensureTickHook();
    return world;
}

PhysicsWorld* PhysicsWorld::ofRunningScene() {
    return forScene(Director::getInstance()->getRunningScene());
}

PhysicsWorld::~PhysicsWorld() {
    // Bodies may be retained elsewhere, and their `world_` is a raw pointer that would dangle.
    for (const RefPtr<PhysicsBody>& body : bodies_)
        body->world_ = nullptr;
}

void PhysicsWorld::addBody(PhysicsBody* body) {
    if (!body || body->world_ == this)
        return;
    // Leaving the old world or the waiting list could drop the last reference before the new list
    // takes one.
    const RefPtr<PhysicsBody> keep(body);
    if (body->world_)
        body->world_->dropBody(body);
    stopWaiting(body);
    bodies_.emplace_back(body);
    body->world_ = this;
}

void PhysicsWorld::removeBody(PhysicsBody* body) {
    // Goes through the body so that its node is untied too; `dropBody` alone leaves that tie in
    // place.
    if (body && body->world_ == this)
        body->removeFromWorld();
}

void PhysicsWorld::dropBody(PhysicsBody* body) {
    // Cleared before the erase, which may destroy the body.
    body->world_ = nullptr;
    auto it =
        std::find_if(bodies_.begin(), bodies_.end(), [body](const RefPtr<PhysicsBody>& b) { return b.get() == body; });
    if (it != bodies_.end())
        bodies_.erase(it);
}

// --- waiting bodies and the tick ----------------------------------------------------------------

void PhysicsWorld::wait(PhysicsBody* body) {
    auto& waiting = state().waiting;
    // A body already waiting is not listed twice.
    for (const RefPtr<PhysicsBody>& b : waiting)
        if (b.get() == body)
            return;
    waiting.emplace_back(body);
    ensureTickHook();
}

void PhysicsWorld::stopWaiting(PhysicsBody* body) {
    if (!PhysicsState::current)
        return;
    auto& waiting = PhysicsState::current->waiting;
    auto it =
        std::find_if(waiting.begin(), waiting.end(), [body](const RefPtr<PhysicsBody>& b) { return b.get() == body; });
    if (it == waiting.end())
        return;
    const RefPtr<PhysicsBody> keep(body); // the erase may hold the last reference
    waiting.erase(it);
}

void PhysicsWorld::joinWaiting() {
    // A copy: joining and dropping change the list.
    const std::vector<RefPtr<PhysicsBody>> waiting = state().waiting;
    for (const RefPtr<PhysicsBody>& body : waiting) {
        Node* node = body->getNode();
        if (!node || isOrphan(*node)) {
            body->removeFromWorld();
            continue;
        }
        Scene* scene = sceneOf(node);
        if (!scene)
            continue; // not in a tree yet
        if (PhysicsWorld* world = forScene(scene)) {
            // Read again because the node may have moved, or gained a parent, since it was
            // attached.
            body->position_ = worldPositionOf(*node);
            body->writtenNodePosition_ = node->getPosition();
            world->addBody(body.get());
        } else if (!body->warnedNoWorld_) {
            // Warns once per attachment instead of on each tick; `attachToNode` clears the flag.
            body->warnedNoWorld_ = true;
            ENGINE_LOGW(kTag, "a body's node is in a scene without physics; the body waits and does not move");
        }
    }
}

void PhysicsWorld::ensureTickHook() {
    // Hooks are module wiring and outlive director resets: one per process.
    static bool hooked = false;
    if (hooked)
        return;
    hooked = true;
    // Waiting bodies join first, so a body can be stepped on the tick it joins. Only the running
    // scene's world advances.
    Director::getInstance()->addPhysicsStep([](float dt) {
        if (!state().waiting.empty())
            joinWaiting();
        if (PhysicsWorld* world = ofRunningScene())
            world->step(dt);
    });
}

void PhysicsWorld::index(const Node* node, PhysicsBody* body) {
    state().byNode[node] = body;
}

void PhysicsWorld::unindex(const Node* node, const PhysicsBody* body) {
    if (!PhysicsState::current)
        return; // the state is going; nothing to make again for this
    auto& byNode = PhysicsState::current->byNode;
    auto it = byNode.find(node);
    // The node may already be indexed to another body, whose entry must survive the late removal
    // of the old one.
    if (it != byNode.end() && it->second == body)
        byNode.erase(it);
}

PhysicsBody* PhysicsWorld::indexed(const Node* node) {
    auto& byNode = state().byNode;
    auto it = byNode.find(node);
    return it == byNode.end() ? nullptr : it->second;
}

void PhysicsWorld::setLandAtOnce(bool on) {
    state().landAtOnce = on;
}

bool PhysicsWorld::isLandAtOnce() {
    return state().landAtOnce;
}

// --- the step ----------------------------------------------------------------------------------

void PhysicsWorld::step(float dt) {
    // Refuses zero, negative and NaN time steps.
    if (!(dt > 0))
        return;
    const RefPtr<PhysicsWorld> keep(this);
    // Removals below change `bodies_`. The copy also keeps alive the bodies that `movers` and
    // `walls` point to without holding them.
    const std::vector<RefPtr<PhysicsBody>> bodies = bodies_;

    // Nodes first: orphans leave, static bodies and moved nodes carry their bodies.
    std::vector<PhysicsBody*> movers;
    // Gathered completely before anything moves, so a mover meets the same walls whatever the
    // order of the bodies.
    std::vector<Wall> walls;
    for (const RefPtr<PhysicsBody>& body : bodies) {
        // An earlier removal in this loop may have taken this body out as well.
        if (body->world_ != this)
            continue;
        Node* node = body->getNode();
        if (node && isOrphan(*node)) {
            body->removeFromWorld();
            continue;
        }
        // Bodies of nodes that are not running neither move nor contribute walls.
        if (node && !node->isRunning())
            continue;
        if (node) {
            // A node moved by the game carries its body (and wakes it); a resting body follows its node.
            const bool moved = node->getPosition() != body->writtenNodePosition_;
            // Static and resting bodies are read afresh each step, so they follow a moving parent.
            // An awake dynamic body keeps its own world position unless the node's local position
            // was changed.
            if (!body->dynamic_ || body->resting_ || moved) {
                body->position_ = worldPositionOf(*node);
                body->writtenNodePosition_ = node->getPosition();
            }
            if (moved)
                body->resting_ = false;
        }
        if (body->dynamic_) {
            // A resting body gets no gravity and no collision work until something wakes it.
            if (!body->resting_)
                movers.push_back(body.get());
        } else {
            addWalls(*body, walls);
        }
    }

    const bool landAtOnce = isLandAtOnce();
    for (PhysicsBody* body : movers) {
        Rect extent;
        const bool solid = boxExtent(*body, extent);
        // The first shape's restitution and friction stand for the whole body, even when it has
        // several boxes.
        const PhysicsShape* own = firstShape(*body);
        const Vec2 gravity = body->gravityEnabled_ ? gravity_ : Vec2::ZERO;

        if (landAtOnce) {
            // Onto the highest edge below that it meets, else where it is.
            if (solid) {
                const Rect box = placed(extent, body->position_);
                float best = -INFINITY;
                for (const Wall& w : walls) {
                    if (!body->canCollideWith(*w.body))
                        continue;
                    if (overlap(box.getMinX(), box.getMaxX(), w.rect.getMinX(), w.rect.getMaxX()) <= 0)
                        continue;
                    // Only wall tops at or below the box's bottom qualify, with a small tolerance
                    // for a box already touching. With the bottom at 100 and the best top at 40,
                    // the body drops by 60.
                    if (w.rect.getMaxY() <= box.getMinY() + 1e-3f && w.rect.getMaxY() > best)
                        best = w.rect.getMaxY();
                }
                if (best > -INFINITY)
                    body->position_.y += best - box.getMinY();
            }
            // Applies also with no wall below or no box shape: the body then stops where it is.
            body->velocity_ = Vec2::ZERO;
            body->resting_ = true;
        } else {
            // Velocity is updated before position, so this step's gravity already counts in this
            // step's movement.
            body->velocity_ += gravity * dt;
            bool bounced = false;
            bool held = false;
            if (solid) {
                // Half the shorter side, so that a sub-step does not jump across a wall. A 20 x 40
                // box has reach 10, and 30 points of travel take 3 sub-steps.
                const float reach = std::max(0.5f, std::min(extent.size.width, extent.size.height) / 2);
                const float distance = (body->velocity_ * dt).length();
                const int subSteps = std::clamp(static_cast<int>(std::ceil(distance / reach)), 1, kMaxSubSteps);
                const float sub = dt / static_cast<float>(subSteps);
                for (int i = 0; i < subSteps; ++i) {
                    const Vec2 before = body->position_;
                    body->position_ += body->velocity_ * sub;
                    for (const Wall& w : walls) {
                        if (!body->canCollideWith(*w.body))
                            continue;
                        // Recomputed for each wall because the previous one may have pushed the
                        // body.
                        const Rect box = placed(extent, body->position_);
                        const float ox = overlap(box.getMinX(), box.getMaxX(), w.rect.getMinX(), w.rect.getMaxX());
                        const float oy = overlap(box.getMinY(), box.getMaxY(), w.rect.getMinY(), w.rect.getMaxY());
                        if (ox <= 0 || oy <= 0)
                            continue;
                        // The axis it came in on: the one it was clear on before this sub-step.
                        const Rect was = placed(extent, before);
                        const bool clearY =
                            overlap(was.getMinY(), was.getMaxY(), w.rect.getMinY(), w.rect.getMaxY()) <= 0;
                        const bool clearX =
                            overlap(was.getMinX(), was.getMaxX(), w.rect.getMinX(), w.rect.getMaxX()) <= 0;
                        // A box falling onto a floor was clear in y before, so it is pushed
                        // vertically. Clear on both axes also counts as vertical; clear on neither
                        // picks the axis with the smaller overlap, vertical on a tie.
                        const bool alongY = clearY || (!clearX && oy <= ox);
                        Vec2 normal;
                        if (alongY) {
                            // The side comes from the position before the sub-step, so a box that
                            // has sunk past the wall's middle is still pushed back the way it
                            // came.
                            normal = Vec2(0, was.getMidY() >= w.rect.getMidY() ? 1.f : -1.f);
                            body->position_.y += normal.y * oy;
                        } else {
                            normal = Vec2(was.getMidX() >= w.rect.getMidX() ? 1.f : -1.f, 0);
                            body->position_.x += normal.x * ox;
                        }
                        const float into = body->velocity_.dot(normal);
                        // Already moving away or sliding along: the position is corrected, but a
                        // second bounce would turn the body back into the wall.
                        if (into >= 0)
                            continue;
                        const float e = (own ? own->getRestitution() : 1.f) * w.shape->getRestitution();
                        const float mu = (own ? own->getFriction() : 1.f) * w.shape->getFriction();
                        const Vec2 tangent(normal.y, -normal.x);
                        const float along = body->velocity_.dot(tangent);
                        // Friction takes speed along the wall in proportion to the bounce and
                        // stops at zero, so it cannot reverse the slide. With velocity (50, -100)
                        // on a floor and e and mu both 0.25, the loss is 0.25 * 1.25 * 100 =
                        // 31.25, leaving (18.75, 25).
                        const float slowed = std::max(0.f, std::fabs(along) - mu * (1 + e) * -into);
                        body->velocity_ = normal * (-e * into) + tangent * std::copysign(slowed, along);
                        bounced = true;
                        // Only a wall that pushes against gravity can hold a body up; without
                        // this, a slow touch on a side wall or ceiling would freeze it in mid-air.
                        // With no gravity any wall will do.
                        if (gravity == Vec2::ZERO || normal.dot(gravity) < 0)
                            held = true;
                    }
                }
            } else {
                body->position_ += body->velocity_ * dt;
            }
            // Ends the series of ever smaller bounces. Speed is tested after the last sub-step, so
            // a body that is slow merely at the top of its flight, without a bounce in this step,
            // keeps moving.
            if (bounced && held && body->velocity_.length() < kRestSpeed) {
                body->velocity_ = Vec2::ZERO;
                body->resting_ = true;
            }
        }

        if (Node* node = body->getNode()) {
            const Node* parent = node->getParent();
            // The node is written once, after all sub-steps. Its position is then read back, so
            // the next step compares equal values and does not take this write for a move by the
            // game.
            node->setPosition(parent ? parent->convertToNodeSpace(body->position_) : body->position_);
            body->writtenNodePosition_ = node->getPosition();
        }
    }
}

} // namespace engine
