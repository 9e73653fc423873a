/*
 * Builds plain and physics scenes through the same init; the physics variant only adds a flag, and
 * its world arrives separately through setPhysicsWorld.
 */
#include "engine/scene/Scene.h"

namespace engine {

Scene* Scene::create() {
    return createWithInit(new Scene);
}

Scene* Scene::createWithPhysics() {
    return makeObject(new Scene, [](Scene& s) { return s.initWithPhysics(); });
}

bool Scene::init() {
    if (!Node::init())
        return false;
    fitToWindow();
    return true;
}

bool Scene::initWithPhysics() {
    if (!init())
        return false;
    physics_ = true;
    return true;
}

Scene::~Scene() {
    if (physicsWorld_)
        physicsWorld_->release();
}

void Scene::setPhysicsWorld(Ref* world) {
    // Retained before the old one is released, so setting the same world again cannot destroy it;
    // null just clears.
    if (world)
        world->retain();
    if (physicsWorld_)
        physicsWorld_->release();
    physicsWorld_ = world;
}

std::string Scene::describe() const {
    return Node::describe() + (physics_ ? " physics" : "");
}

} // namespace engine
