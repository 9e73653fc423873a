/*
 * Passes the tests' switch on to a static PhysicsWorld setting, so callers need no world object.
 */
#include "engine/testing/PhysicsDriver.h"

#include "engine/physics/PhysicsWorld.h"

namespace engine::testing {

void setPhysicsLandAtOnce(bool on) {
    PhysicsWorld::setLandAtOnce(on);
}

} // namespace engine::testing
